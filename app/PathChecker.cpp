/*
 * Splits a path into root, rest, title and extension, and sums up the outcome in one status code
 * that also selects the operator's message. Splitting resets every field first, so an object can
 * be reused for another path; the later steps go on only while the status is 1. Folder creation
 * splits its path again, then builds from the stored root and rest. The free functions at the end
 * give the default data root and guard folder walks through a set of canonical paths that the
 * caller keeps for the whole walk.
 */
#include "app/PathChecker.h"

#include "platform/settings/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kBadChars = QStringLiteral("?*|<>\"");
// The colon is refused only below the root, because "D:" needs one in the root itself.
const QString kBadRestChars = QStringLiteral(":?*|<>\"");

bool ContainsAny(const QString &text, const QString &chars) {
    for (QChar c : chars)
        if (text.contains(c))
            return true;
    return false;
}

} // namespace

CPathChecker::CPathChecker(const QString &path) {
    Split(path);
}

// Of these codes, the methods here set 0, 1, 2, 4, 5, -1 and -21.
QString CPathChecker::StatusText(int status) {
    switch (status) {
    case 0:
        return QStringLiteral("文件名为空！");
    case 1:
        return QStringLiteral("文件名正确！");
    case 2:
        return QStringLiteral("文件名已存在！");
    case 3:
        return QStringLiteral("非本机文件名！");
    case 4:
        return QStringLiteral("文件名中含有无效驱动器名！");
    case 5:
        return QStringLiteral("文件名无驱动器名！");
    case 6:
        return QStringLiteral("此文件夹已经存在！");
    case -21:
        return QStringLiteral("创建文件夹失败！");
    case -20:
        return QStringLiteral("不是一个文件夹而是一个已存在的文件！");
    case -5:
        return QStringLiteral("磁盘空间不够！");
    case -4:
        return QStringLiteral("文件名语法出错！");
    case -3:
        return QStringLiteral("此文件夹的父文件夹不存在！");
    case -2:
        return QStringLiteral("当前路径不存在！");
    case -1:
        return QStringLiteral("文件名不能包含以下字母！\n\n\t/?*|<>\"");
    default:
        return QString();
    }
}

int CPathChecker::GetStatusText(QString &text) const {
    text = StatusText(m_nStatus);
    return m_nStatus;
}

void CPathChecker::Split(const QString &path) {
    m_strPath = path;
    m_strExtension.clear();
    m_strTitle.clear();
    m_strShare.clear();
    m_strRest.clear();
    m_nStatus = 1;

    if (path.isEmpty()) {
        m_nStatus = 0;
        return;
    }
    if (ContainsAny(path, kBadChars)) {
        m_nStatus = -1;
        return;
    }
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));

    QString rest;
    if (p.startsWith(QLatin1String("//"))) {
        const QString tail = p.mid(2);
        const int slash = tail.indexOf(QLatin1Char('/'));
        const QString server = slash < 0 ? tail : tail.left(slash);
        // Catches an empty server ("///x") and an empty share ("//srv//x").
        if (server.isEmpty() || tail.mid(slash).startsWith(QLatin1String("//"))) {
            m_nStatus = -1;
            return;
        }
        if (slash < 0 || slash + 1 >= tail.size()) {
            m_nStatus = 5; // a server without a share
            return;
        }
        const QString afterServer = tail.mid(slash + 1);
        const int shareEnd = afterServer.indexOf(QLatin1Char('/'));
        const QString share = shareEnd < 0 ? afterServer : afterServer.left(shareEnd);
        m_strShare = QStringLiteral("//") + server + QLatin1Char('/') + share + QLatin1Char('/');
        rest = shareEnd < 0 ? QString() : afterServer.mid(shareEnd + 1);
        // A missing root does not end the split: title and extension are still filled in, and a
        // bad character further on replaces status 4 by -1.
        if (!QFileInfo::exists(m_strShare))
            m_nStatus = 4;
    } else if (p.startsWith(QLatin1Char('.'))) {
        if (p == QLatin1String(".") || p == QLatin1String("..")) {
            m_strShare = p;
        } else if (p.startsWith(QLatin1String("./")) || p.startsWith(QLatin1String("../"))) {
            m_strShare = p.left(p.indexOf(QLatin1Char('/')) + 1);
        } else if (p.startsWith(QLatin1String(".."))) {
            m_strShare = QStringLiteral("..");
        } else {
            // A leading dot followed by a name, such as ".abc", is refused; "./.abc" passes.
            m_nStatus = -1;
            return;
        }
        rest = p.mid(m_strShare.size());
    } else if (p.startsWith(QLatin1Char('/'))) {
        m_strShare = QStringLiteral("/");
        rest = p.mid(1);
    } else if (p.size() >= 2 && p[1] == QLatin1Char(':') && p[0].isLetter() && p[0].unicode() < 128) {
        m_strShare = p.left(2) + QLatin1Char('/');
        // "D:/x" and "D:x" both give the root "D:/" and the rest "x".
        rest = p.mid(p.size() > 2 && p[2] == QLatin1Char('/') ? 3 : 2);
        if (!QFileInfo::exists(m_strShare))
            m_nStatus = 4;
    } else {
        rest = p; // relative to the current folder
    }

    if (ContainsAny(rest, kBadRestChars)) {
        m_nStatus = -1;
        return;
    }
    m_strRest = rest;
    // The extension and title belong to the last element only.
    const QString last = rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1);
    // The last dot divides the name: "a.tar.gz" gives title "a.tar" and extension "gz", ".cfg" an
    // empty title. A path ending in "/" leaves both empty.
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        m_strTitle = last;
    } else {
        m_strExtension = last.mid(dot + 1);
        m_strTitle = last.left(dot);
    }
}

void CPathChecker::CheckExistingFile() {
    // An earlier finding is kept; only a path still at status 1 is looked up on disk.
    if (m_nStatus != 1)
        return;
    QString p = m_strPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo info(p);
    if (info.exists() && !info.isDir())
        m_nStatus = 2;
}

void CPathChecker::CreateFolderPath(const QString &path) {
    Split(path);
    CheckExistingFile();
    // Split has refused a path whose folders hold a character no folder name may have.
    if (m_nStatus != 1)
        return;
    // Level by level from the root down, so that the first level that cannot be made is known.
    QString current = m_strShare;
    // Skipping empty parts lets doubled and trailing slashes through.
    const QStringList parts = m_strRest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        // For a relative path without a root, current starts empty; a slash added then would move
        // the folders to the file system's root.
        if (!current.isEmpty() && !current.endsWith(QLatin1Char('/')))
            current += QLatin1Char('/');
        current += part;
        const QFileInfo info(current);
        if (info.isDir())
            continue;
        // A file standing where a folder is needed fails like a refused mkdir. Levels already made
        // stay in place.
        if (info.exists() || !QDir().mkdir(current)) {
            m_nStatus = -21;
            return;
        }
    }
}

int GetDefaultDataDrive() {
    // No drive letters on this system; the data root is a folder of the user's.
    return 0;
}

QString GetDefaultDataRoot() {
    const int drive = GetDefaultDataDrive();
    if (drive != 0)
        return QStringLiteral("%1:\\Norvan数据\\").arg(QChar(drive));
    return platform::DataRoot();
}

bool IsSystemFolder(const QString &canonicalPath) {
    for (const char *system : {"/proc", "/sys", "/dev"}) {
        const QLatin1String root(system);
        // The added slash keeps a sibling such as "/device" from matching "/dev".
        if (canonicalPath == root || canonicalPath.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

QString EnterFolderOnce(const QString &folder, QSet<QString> &visited) {
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty when the folder does not exist. Testing it rather than the given
    // path also stops a symbolic link that leads into a system tree.
    if (canonical.isEmpty() || !info.isDir() || IsSystemFolder(canonical) || visited.contains(canonical))
        return QString();
    visited.insert(canonical);
    return canonical;
}
