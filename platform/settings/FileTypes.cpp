// Desktop file types in the user's folders.
#include "platform/settings/FileTypes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

namespace {

// Builds a MIME package and a desktop entry as text, each value escaped for its format, and writes
// them below the user's data folder. RegisterFileTypes drives it all: WriteIfChanged reports for
// each file whether its content is new, and only a changed file has its cache tool started through
// RunDetached. The MIME names come from two functions so that both texts agree on them. A failed
// write ends the registration with false.
QString XmlEscaped(const QString &text) {
    return text.toHtmlEscaped();
}

// Desktop entry values escape backslashes and line breaks; Exec arguments with blanks are
// quoted.
QString DesktopValue(const QString &text) {
    // Backslashes go first: done after the line breaks, the replacement would double the backslash
    // of each new "\n".
    QString v = text;
    v.replace('\\', QLatin1String("\\\\"));
    v.replace('\n', QLatin1String("\\n"));
    return v;
}

QString ExecQuoted(const QString &path) {
    // The backslash leads the list, or the ones put before the other characters would be doubled.
    // The result passes through DesktopValue as well, so a "$" in the path ends up as "\\$" in the
    // file: one level for the value, one for the quoting.
    QString p = path;
    for (const char c : {'\\', '"', '`', '$'})
        p.replace(QLatin1Char(c), QStringLiteral("\\") + QLatin1Char(c));
    // A lone "%" starts a field code ("%f" would put the opened file into the program's path).
    p.replace(QLatin1Char('%'), QLatin1String("%%"));
    return '"' + p + '"';
}

// Writes the file only when its content differs; answers whether it changed, nullopt-like
// -1 on failure.
int WriteIfChanged(const QString &path, const QByteArray &content) {
    // A missing or unreadable file counts as different and goes on to the write.
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == content)
        return 0;
    old.close();
    // The result is not tested here; a folder that could not be made shows as a failed open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // previous file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        return -1;
    return 1;
}

// Starts the tool without waiting for it. A tool that is not installed is passed over, and the
// registration's result does not depend on it.
void RunDetached(const QString &tool, const QString &folder) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (!exe.isEmpty())
        QProcess::startDetached(exe, {folder});
}

} // namespace

QString DataFileMimeType() {
    return QStringLiteral("application/x-norvan-yeardata");
}
QString LogFileMimeType() {
    return QStringLiteral("application/x-norvan-log");
}

bool RegisterFileTypes(const FileTypeRegistration &info) {
    const QString home = info.dataHome.isEmpty()
                             ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                             : info.dataHome;
    if (home.isEmpty())
        return false;

    // Globs of shared-mime-info match without regard to case unless told otherwise, so "2026.HSD"
    // opens as "2026.hsd" does.
    const QString mime =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"%1\">\n"
                       "    <comment>%2</comment>\n"
                       "    <glob pattern=\"*.%3\"/>\n"
                       "  </mime-type>\n"
                       "  <mime-type type=\"%4\">\n"
                       "    <comment>%5</comment>\n"
                       "    <glob pattern=\"*.%6\"/>\n"
                       "  </mime-type>\n"
                       "</mime-info>\n")
            .arg(DataFileMimeType(), XmlEscaped(info.dataTypeText), XmlEscaped(info.dataExtension.toLower()),
                 LogFileMimeType(), XmlEscaped(info.logTypeText), XmlEscaped(info.logExtension.toLower()));

    // The many-argument arg fills all places in one pass, so a "%1" inside a title or path is not
    // taken for a place. "%f" has no digit and stays for the desktop to fill.
    const QString desktop =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=%1\n"
                       "Exec=%2 %f\n"
                       "MimeType=%3;%4;\n"
                       "Terminal=false\n"
                       "NoDisplay=false\n"
                       "Categories=Office;Finance;\n")
            .arg(DesktopValue(info.programTitle), DesktopValue(ExecQuoted(info.programPath)),
                 DataFileMimeType(), LogFileMimeType());

    const QString mimeFolder = home + QStringLiteral("/mime");
    const QString appFolder = home + QStringLiteral("/applications");
    const int mimeChanged =
        WriteIfChanged(mimeFolder + QStringLiteral("/packages/norvan.xml"), mime.toUtf8());
    if (mimeChanged < 0)
        return false;
    const int desktopChanged =
        WriteIfChanged(appFolder + QStringLiteral("/norvan.desktop"), desktop.toUtf8());
    if (desktopChanged < 0)
        return false;
    if (info.refreshCaches) {
        // The tool is given the mime folder itself, not the packages folder below it that holds
        // the XML.
        if (mimeChanged > 0)
            RunDetached(QStringLiteral("update-mime-database"), mimeFolder);
        if (desktopChanged > 0)
            RunDetached(QStringLiteral("update-desktop-database"), appFolder);
    }
    return true;
}

} // namespace platform
