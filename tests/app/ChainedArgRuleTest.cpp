// A rule over the program's sources: no text is built with chained QString::arg calls.
//
// In text.arg(a).arg(b) the second call replaces the lowest "%n" left after the first, and that
// may be one that a's value brought in: a unit name "北山%6" turned into "北山81" that way, and
// a "%4" in an operator's name rewrote the log row built around it. One multi-argument call,
// text.arg(a, b, c), replaces in one pass and leaves what the values hold alone; values are
// made texts first (QString::number, SqlNumber).
#include "tests/support/TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The folders of the program (tests build texts from their own fixed data, not from users).
const char *const kSourceFolders[] = {"platform",  "app",     "ui",        "forms",   "accounting",
                                      "books",     "reports", "admin",     "unified", "payroll",
                                      "generator", "assets",  "resources", "bench"};

// The source with comments and the insides of text and character literals blanked out, line
// breaks kept, so that only code is looked at.
QString CodeOnly(const QString &src) {
    QString out = src;
    const int n = int(src.size());
    for (int i = 0; i < n;) {
        if (src.mid(i, 2) == QLatin1String("//")) {
            while (i < n && src[i] != QLatin1Char('\n'))
                out[i++] = QLatin1Char(' ');
        } else if (src.mid(i, 2) == QLatin1String("/*")) {
            const int end = src.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            for (; i < stop; ++i)
                if (src[i] != QLatin1Char('\n'))
                    out[i] = QLatin1Char(' ');
        } else if (src[i] == QLatin1Char('"') || src[i] == QLatin1Char('\'')) {
            const QChar quote = src[i++];
            while (i < n && src[i] != quote) {
                if (src[i] == QLatin1Char('\\') && i + 1 < n)
                    out[i++] = QLatin1Char(' ');
                out[i++] = QLatin1Char(' ');
            }
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

// The lines (1-based) where an .arg(...) call is followed straight by another .arg(.
QList<int> ChainedArgLines(const QString &source) {
    const QString code = CodeOnly(source);
    QList<int> lines;
    const auto isArgCall = [&code](int at) {
        if (!code.mid(at).startsWith(QLatin1String(".arg")))
            return -1;
        int k = at + 4;
        while (k < code.size() && code[k].isSpace())
            ++k;
        return k < code.size() && code[k] == QLatin1Char('(') ? k : -1;
    };
    for (int at = code.indexOf(QLatin1String(".arg")); at >= 0;
         at = code.indexOf(QLatin1String(".arg"), at + 1)) {
        int k = isArgCall(at);
        if (k < 0)
            continue;
        for (int depth = 0; k < code.size(); ++k) {
            if (code[k] == QLatin1Char('('))
                ++depth;
            else if (code[k] == QLatin1Char(')') && --depth == 0)
                break;
        }
        ++k;
        while (k < code.size() && code[k].isSpace())
            ++k;
        if (isArgCall(k) >= 0)
            lines << int(code.left(at).count(QLatin1Char('\n'))) + 1;
    }
    return lines;
}

} // namespace

TEST(ChainedArgRule, TheScannerFindsChainsAndOnlyChains) {
    struct Case {
        const char *source;
        QList<int> expected;
    } cases[] = {
        {"QString s = QStringLiteral(\"%1 %2\").arg(a).arg(b);", {1}},
        {"x = t.arg(f(a, g(b)))\n     .arg(c);", {1}},
        {"x = t.arg(a, b, c);", {}},
        {"x = t.arg(a) + u.arg(b);", {}},
        {"// t.arg(a).arg(b)\nx = \".arg(a).arg(b)\";", {}},
        {"/* t.arg(a)\n.arg(b) */ y = t.argument(a).arg(b);", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChainedArgLines(QString::fromUtf8(c.source)), c.expected) << c.source;
}

TEST(ChainedArgRule, NoSourceOfTheProgramChainsArg) {
    const QString root = TestSourceDir();
    int files = 0;
    QStringList found;
    for (const char *folder : kSourceFolders) {
        const QString dir = QDir(root).filePath(QString::fromLatin1(folder));
        if (!QDir(dir).exists())
            continue;
        QDirIterator it(dir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(root).relativeFilePath(path);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            for (int line : ChainedArgLines(QString::fromUtf8(f.readAll())))
                found << relative + QLatin1Char(':') + QString::number(line);
        }
    }
    EXPECT_GT(files, 50);
    EXPECT_TRUE(found.isEmpty()) << "chained .arg() calls:\n" << found.join(QLatin1Char('\n')).toStdString();
}
