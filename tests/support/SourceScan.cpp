// The program's sources as the rule tests read them; see the header.
#include "tests/support/SourceScan.h"

#include "tests/support/TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Walks a fixed set of folders below the source root and hands each readable .cpp and .h file to a
// callback. FindInProgramSources runs on that walk, turning the line numbers its own callback
// returns into "path:line" texts. BlankComments touches no files: a rule can pass a text through
// it first and still report the right lines.
const char *const kProgramFolders[] = {
    "platform", "app",     "ui",        "forms",  "frame",     "accounting", "books",     "reports", "admin",
    "unified",  "payroll", "generator", "assets", "inventory", "program",    "resources", "bench"};

} // namespace

// Decisions read src and only out is overwritten, one character for one, so length and offsets
// stay equal. With blankLiterals, "a//b" keeps its quotes around four spaces; the slashes inside
// never start a comment.
QString BlankComments(const QString &src, bool blankLiterals) {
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
                // A backslash and the character after it are passed as a pair, so an escaped quote
                // does not end the literal.
                if (src[i] == QLatin1Char('\\') && i + 1 < n) {
                    if (blankLiterals)
                        out[i] = QLatin1Char(' ');
                    ++i;
                }
                if (blankLiterals)
                    out[i] = QLatin1Char(' ');
                ++i;
            }
            ++i;
        } else {
            ++i;
        }
    }
    return out;
}

QStringList FindInProgramSources(const std::function<QList<int>(const QString &text)> &lines,
                                 const QStringList &skipped) {
    QStringList found;
    const int files = ForEachProgramSource([&](const QString &relative, const QString &text) {
        if (skipped.contains(relative))
            return;
        for (int line : lines(text))
            found << relative + QLatin1Char(':') + QString::number(line);
    });
    // Skipped files count too, and exactly 50 still fails. The expectation is not fatal, so the
    // places found are returned anyway.
    EXPECT_GT(files, 50);
    return found;
}

int ForEachProgramSource(const std::function<void(const QString &relative, const QString &text)> &visit) {
    const QString root = TestSourceDir();
    int files = 0;
    for (const char *folder : kProgramFolders) {
        const QString dir = QDir(root).filePath(QString::fromLatin1(folder));
        // A missing folder is passed over silently; a wrong root shows only as a low count.
        if (!QDir(dir).exists())
            continue;
        QDirIterator it(dir, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            ++files;
            visit(QDir(root).relativeFilePath(path), QString::fromUtf8(f.readAll()));
        }
    }
    return files;
}
