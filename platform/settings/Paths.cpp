// Mapping of the program's own folders and names onto the running system.
#include "platform/settings/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryFile>

namespace platform {

namespace {
// Answers where the program's folders and files are, and finds files whose names were typed with
// other separators or letter case. Three overrides shared by the whole process come before what
// the system reports; they are read at each call, so a path obtained earlier does not follow a
// later change. Files kept beside the program go through ProgramSideFile, which falls back to the
// configuration folder. The name functions work on text alone, while ResolveNamedFile also looks
// at the disk.
QString g_programFolder;
QString g_programBase;
QString g_homeFolder;

QString ExecutablePath() {
    // Qt knows the file path only once an application object exists; before that the link in /proc
    // is followed.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

bool FolderIsWritable(const QString &folder) {
    // QFileInfo::isWritable reads the mode bits only; a trial file also catches read-only
    // mounts and ACLs.
    QTemporaryFile probe(folder + QStringLiteral("/.norvan-probe-XXXXXX"));
    // The trial file is removed again when probe goes out of scope.
    return probe.open();
}
} // namespace

void SetProgramFolderOverride(const QString &folder, const QString &baseName) {
    // Both values are replaced together: passing a folder alone also drops an earlier base name.
    g_programFolder = folder;
    g_programBase = baseName;
}

void SetHomeFolderOverride(const QString &folder) {
    g_homeFolder = folder;
}

QString ProgramFolder() {
    if (!g_programFolder.isEmpty())
        return QDir::cleanPath(g_programFolder);
    return QFileInfo(ExecutablePath()).absolutePath();
}

QString ProgramBaseName() {
    if (!g_programBase.isEmpty())
        return g_programBase;
    // Only the last extension is cut, so "norvan-1.2" gives "norvan-1".
    const QString base = QFileInfo(ExecutablePath()).completeBaseName();
    return base.isEmpty() ? QStringLiteral("norvan") : base;
}

QString HomeFolder() {
    if (!g_homeFolder.isEmpty())
        return QDir::cleanPath(g_homeFolder);
    return QDir::homePath();
}

QString UserConfigFolder() {
    // The home override counts only in the fallback; a location reported by Qt wins over it.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = HomeFolder() + QStringLiteral("/.config");
    const QString dir = base + QStringLiteral("/Norvan");
    QDir().mkpath(dir);
    return dir;
}

QString DataRootName() {
    return QStringLiteral("Norvan数据");
}

QString DataRoot() {
    return HomeFolder() + '/' + DataRootName();
}

QString ProgramSideFile(const QString &fileName) {
    // Only the folder's writability decides, tried anew at each call; whether fileName already
    // exists in either place is not looked at.
    const QString folder = ProgramFolder();
    if (FolderIsWritable(folder))
        return folder + '/' + fileName;
    return UserConfigFolder() + '/' + fileName;
}

QString ParameterDatabasePath() {
    return ProgramSideFile(ProgramBaseName() + QStringLiteral(".PST"));
}

QString FromWindowsPath(const QString &path) {
    QString p = path;
    p.replace('\\', '/');
    return p;
}

bool HasExtension(const QString &path, const QString &ext) {
    const QString p = FromWindowsPath(path);
    // Without a "/" lastIndexOf gives -1, so mid starts at 0 and takes the whole name. Cutting to
    // the last element keeps a dot in a folder name from counting: "a.hsd/file" has no extension.
    const QString last = p.mid(p.lastIndexOf('/') + 1);
    const int dot = last.lastIndexOf('.');
    if (dot < 0)
        return false;
    // A leading dot is accepted too, so "hsd" and ".hsd" ask the same.
    QString e = ext;
    if (e.startsWith('.'))
        e.remove(0, 1);
    return last.mid(dot + 1).compare(e, Qt::CaseInsensitive) == 0;
}

bool SameFileName(const QString &a, const QString &b) {
    // Compares text only, without the disk: a relative and an absolute path to one file are
    // different here.
    return QDir::cleanPath(FromWindowsPath(a))
               .compare(QDir::cleanPath(FromWindowsPath(b)), Qt::CaseInsensitive) == 0;
}

QString ResolveNamedFile(const QString &path) {
    if (path.isEmpty())
        return path;
    const QString cleaned = QDir::cleanPath(FromWindowsPath(path));
    if (QFileInfo::exists(cleaned))
        return cleaned;
    // Element by element: the names a formula or a report carries were often typed on a system
    // that ignores case, and the files beside this year file may be spelt otherwise.
    const QStringList elements = cleaned.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // An empty found stands for a relative path, whose first element is then joined without a
    // leading "/".
    QString found = cleaned.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    const auto join = [](const QString &folder, const QString &name) -> QString {
        if (folder.isEmpty())
            return name;
        return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
    };
    // found holds the part already matched to the disk. With "data/2026.hsd" there,
    // "Data/2026.HSD" becomes "data" in the first round and "data/2026.hsd" in the second.
    for (int i = 0; i < elements.size(); ++i) {
        QString next = join(found, elements[i]);
        if (!QFileInfo::exists(next)) {
            const QDir folder(found.isEmpty() ? QStringLiteral(".") : found);
            QStringList matches;
            if (QFileInfo(folder.path()).isDir()) {
                for (const QString &entry :
                     folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                    if (entry.compare(elements[i], Qt::CaseInsensitive) == 0)
                        matches << entry;
            }
            // Two entries such as "A.hsd" and "a.hsd" are no answer for "A.HSD". Elements
            // corrected before this one keep their corrected spelling.
            if (matches.size() != 1) {
                // Not there, or not one answer: the rest stays as written.
                for (int j = i + 1; j < elements.size(); ++j)
                    next = join(next, elements[j]);
                return next;
            }
            next = join(found, matches.first());
        }
        found = next;
    }
    return found;
}

QString ComputerName() {
    return QSysInfo::machineHostName();
}

QString UserName() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    // The last resort is the home folder's own name: "/home/user1" gives "user1".
    if (name.isEmpty())
        name = QFileInfo(HomeFolder()).fileName();
    return name;
}

} // namespace platform
