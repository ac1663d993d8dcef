// A rule over the program's sources: no text is built with chained QString::arg calls.
//
// In text.arg(a).arg(b) the second call replaces the lowest "%n" left after the first, and that
// may be one that a's value brought in: a unit name "北山%6" turned into "北山81" that way, and
// a "%4" in an operator's name rewrote the log row built around it. One multi-argument call,
// text.arg(a, b, c), replaces in one pass and leaves what the values hold alone; values are
// made texts first (QString::number, SqlNumber).
#include "tests/support/SourceScan.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The lines (1-based) where an .arg(...) call is followed straight by another .arg(.
QList<int> ChainedArgLines(const QString &source) {
    const QString code = BlankComments(source, true);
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
    const QStringList found = FindInProgramSources(ChainedArgLines);
    EXPECT_TRUE(found.isEmpty()) << "chained .arg() calls:\n" << found.join(QLatin1Char('\n')).toStdString();
}
