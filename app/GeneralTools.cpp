/*
 * Takes paths apart, looks on disk for the report and data files they point to, and cuts cells,
 * visible text and whole numbers out of strings. The path functions work on plain text; just the
 * searches for report and data files look at the disk. ResolveYearPath splits both its paths with
 * SplitYearPath, which climbs folder by folder through GetFolderOfPath, so a change to what that
 * returns at a path's top also changes where these climbs stop. The class keeps no state.
 */
#include "app/GeneralTools.h"

#include "app/TextChecks.h"
#include "app/TextFields.h"
#include "platform/text/GbkText.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

QString Slashed(const QString &path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// The last element of a path (all of it when there is no separator).
QString LastElement(const QString &p) {
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString CGeneralTools::GetFileExtUpper(const QString &path) const {
    const QString p = Slashed(path);
    const int dot = p.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder name: "D:/a.b/file" has no extension.
    if (dot < 0 || dot < p.lastIndexOf(QLatin1Char('/')))
        return QString();
    return p.mid(dot + 1).toUpper();
}

QString CGeneralTools::GetFileTitle(const QString &path) const {
    QString last = LastElement(Slashed(path));
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        last.truncate(dot);
    return last;
}

QString CGeneralTools::GetFolderOfPath(const QString &path) const {
    QString p = Slashed(path);
    // One closing separator is dropped first, so "D:/a/b/" and "D:/a/b" both give "D:/a".
    if (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const int sep = p.lastIndexOf(QLatin1Char('/'));
    if (sep < 0)
        return QString();
    const QString folder = p.left(sep);
    // Nothing usable is left above "/x" or "//x". The empty answer is what ends the climbing loops
    // of the callers.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return QString();
    return folder;
}

// Climbs from the path towards its root and asks at each step for a report file beside the element
// and named like it. "D:/r/Sales/2003/x.BSJ" tries D:/r/Sales/2003/x.QZV, D:/r/Sales/2003.QZV,
// then D:/r/Sales.QZV. Only the last element loses its extension; dots in folder names stay.
QString CGeneralTools::FindOwningReportFile(const QString &path) const {
    QString p = Slashed(path);
    const int dot = p.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && dot > p.lastIndexOf(QLatin1Char('/')))
        p.truncate(dot);
    for (;;) {
        const QString element = LastElement(p);
        if (element.isEmpty())
            return QString();
        p = GetFolderOfPath(p);
        if (p.isEmpty())
            return QString();
        const QString candidate = p + QLatin1Char('/') + element + QStringLiteral(".QZV");
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
}

bool CGeneralTools::ReportHasDataFile(const QString &reportPath) const {
    const QString title = GetFileTitle(reportPath);
    const QString folder = GetFolderOfPath(reportPath);
    if (QFileInfo(folder + QLatin1Char('/') + title + QStringLiteral(".BSJ")).isFile())
        return true;
    // With no data file beside the report, one anywhere below the folder named like the report
    // counts too. The search writes its find into this variable, hence the local copy.
    QString search = folder + QLatin1Char('/') + title;
    return FindFileRecursive(QStringLiteral("*.BSJ"), search);
}

// Files of the folder itself come before those of its subfolders, both in name order, so the same
// tree gives the same answer. On failure the caller's folder is left unchanged.
bool CGeneralTools::FindFileRecursive(const QString &pattern, QString &folder) const {
    QString f = Slashed(folder);
    if (f.isEmpty())
        return false;
    if (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    // The pattern names files of this folder only; anything that could leave it is refused.
    for (QChar c : QStringLiteral(" #%;/\\"))
        if (pattern.contains(c))
            return false;
    const QDir dir(f);
    if (!dir.exists())
        return false;
    const QStringList files = dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    if (!files.isEmpty()) {
        folder = f + QLatin1Char('/') + files.first();
        return true;
    }
    for (const QString &sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // Goes in as the subfolder to search and comes back as the full path of the file.
        QString found = f + QLatin1Char('/') + sub;
        if (FindFileRecursive(pattern, found)) {
            folder = found;
            return true;
        }
    }
    return false;
}

// Works on GBK bytes throughout. Without maxChars the limit is 0: leading control sequences are
// consumed and the visible text comes out empty.
int CGeneralTools::TakeDisplayText(QString &text, int *maxChars) const {
    const QByteArray src = platform::ToGbk(text);
    const int limit = maxChars ? *maxChars : 0;
    QByteArray visible;
    int pos = 0;
    int taken = 0;
    const int n = src.size();
    while (pos < n) {
        if (src[pos] == '\x1b') {
            if (pos + 1 >= n) {
                ++pos;
                break;
            }
            const char c = src[pos + 1];
            // Length of the sequence including ESC: two bytes up to 'I', and for O, P and Q
            // everything through the closing 0x1C. ESC O 1 2 0x1C is five bytes. In the remaining
            // cases, an unclosed O, P or Q among them, just the ESC is dropped and what follows
            // counts as visible text.
            int len = 1;
            if (c <= 'I') {
                len = 2;
            } else if (c == 'O' || c == 'P' || c == 'Q') {
                const int fs = src.indexOf('\x1c', pos + 2);
                len = fs < 0 ? 1 : fs - pos + 1;
            }
            pos += len;
            if (pos >= n)
                break;
            continue;
        }
        if (limit - taken <= 0)
            break;
        int end = src.indexOf('\x1b', pos);
        if (end < 0)
            end = n;
        int runLen = end - pos;
        if (runLen > limit - taken) {
            runLen = limit - taken;
            // Never end inside a two-byte character: take it whole.
            int i = pos;
            // With 3 bytes left and two two-byte characters ahead, i goes to 2 and then 4, so the
            // count can pass the limit by one. The test against end keeps a lone lead byte from
            // swallowing the next ESC.
            while (i < pos + runLen)
                i += (static_cast<unsigned char>(src[i]) >= 0x80 && i + 1 < end) ? 2 : 1;
            runLen = i - pos;
        }
        visible += src.mid(pos, runLen);
        pos += runLen;
        taken += runLen;
        if (taken >= limit)
            break;
    }
    if (maxChars)
        *maxChars = taken;
    text = platform::FromGbk(visible);
    // An offset into the GBK form, control sequences included, not an index into the QString.
    return pos;
}

// Row and column count from 0: in "a\tb\nc\td" cell 1, 1 is "d". A row or column that does not
// exist gives an empty string.
QString CGeneralTools::GetTabbedTextCell(const QString &text, int row, int column) const {
    if (row < 0 || column < 0)
        return QString();
    int start = 0;
    for (int r = 0; r < row; ++r) {
        const int nl = text.indexOf(QLatin1Char('\n'), start);
        if (nl < 0)
            return QString();
        start = nl + 1;
    }
    int lineEnd = text.indexOf(QLatin1Char('\n'), start);
    if (lineEnd < 0)
        lineEnd = text.size();
    const QString line = text.mid(start, lineEnd - start);
    const QStringList cells = line.split(QLatin1Char('\t'));
    return column < cells.size() ? cells[column] : QString();
}

// Root and rest come back in upper case. For the results 2, 3 and -2 the output parameters are not
// touched.
int CGeneralTools::SplitYearPath(const QString &path, QString &root, int *year, QString &rest) const {
    const QString p = Slashed(path).toUpper();
    const QString ext = GetFileExtUpper(p);
    if (ext == QLatin1String("QZV"))
        return 2;
    if (ext == QLatin1String("BSJ"))
        return 3;
    if (!ext.isEmpty())
        return -2;
    root = p;
    rest.clear();
    QString stripped;
    for (;;) {
        const QString element = LastElement(root);
        if (element.isEmpty() || element.contains(QLatin1Char('.')) || !IsAllDigits(element))
            break;
        root = GetFolderOfPath(root);
        // The element stripped last is held back as the possible year, and joins rest only when
        // another number is found above it. "D:/ACC/2003/5" strips 5, then 2003, and gives root
        // D:/ACC, year 2003, rest 5.
        if (!stripped.isEmpty())
            rest = rest.isEmpty() ? stripped : stripped + QLatin1Char('/') + rest;
        stripped = element;
        if (root.isEmpty())
            break;
    }
    if (year)
        *year = stripped.isEmpty() ? 0 : stripped.toInt();
    return 1;
}

void CGeneralTools::ResolveYearPath(QString &path, const QString &basePath) const {
    const QString given = Slashed(path);
    path = given;
    QString baseRoot, baseRest, root, rest;
    int baseYear = 0, year = 0;
    if (SplitYearPath(basePath, baseRoot, &baseYear, baseRest) != 1 ||
        SplitYearPath(given, root, &year, rest) != 1)
        return;
    path = QStringLiteral("%1/%2/%3").arg(root, QString::number(year), rest);
    if (!root.isEmpty())
        return;
    // A path of year elements only is taken relative to the base path's year folders.
    QString t = QStringLiteral("%1/%2").arg(QString::number(baseYear), baseRest);
    const int elements = CountDelimitedFields(given, '/', '"');
    // Drops as many elements from the base's year part as the given path brings. With base
    // D:/ACC/2003/5, "6" replaces the 5 and gives D:/ACC/2003/6, while "2004/6" replaces both and
    // gives D:/ACC/2004/6.
    for (int i = 0; i < elements; ++i)
        t = GetFolderOfPath(t);
    path = t.isEmpty() ? baseRoot + QLatin1Char('/') + given
                       : baseRoot + QLatin1Char('/') + t + QLatin1Char('/') + given;
}

int TextToInt(const QString &text) {
    const QString t = text.trimmed();
    if (!IsNumericText(t, 0, 0))
        return 0;
    const int dot = t.indexOf(QLatin1Char('.'));
    bool ok = false;
    // The decimals are cut off, not rounded. A number too large for int fails the conversion and
    // gives 0.
    const int value = (dot < 0 ? t : t.left(dot)).toInt(&ok);
    return ok ? value : 0;
}

// Walks from the start because a second byte may also be 0x80 or above, so the last byte alone
// does not tell whether a character was cut. D6 D0 stays whole; D6 D0 D6 loses its last byte.
QByteArray TrimCutDbcsChar(const QByteArray &gbk) {
    int i = 0;
    while (i < gbk.size()) {
        if (static_cast<unsigned char>(gbk[i]) >= 0x80) {
            if (i + 1 >= gbk.size())
                return gbk.left(i);
            i += 2;
        } else {
            ++i;
        }
    }
    return gbk;
}
