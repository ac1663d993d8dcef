#include "admin/AccountSetScanner.h"

#include "admin/NewYearFile.h"
#include "app/PathChecker.h"
#include "platform/settings/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

// File systems that hold no account sets of anybody: the kernel's views and optical media.
bool IsSkippedFileSystem(const QByteArray &type) {
    static const QList<QByteArray> skipped = {
        "proc",   "sysfs",   "devtmpfs",    "devpts",   "cgroup",  "cgroup2", "securityfs",
        "pstore", "debugfs", "tracefs",     "configfs", "fusectl", "mqueue",  "hugetlbfs",
        "bpf",    "autofs",  "binfmt_misc", "efivarfs", "iso9660", "udf",     "squashfs",
        "nsfs",   "ramfs",   "rpc_pipefs",  "overlay",  "tmpfs"};
    return skipped.contains(type);
}

} // namespace

CAccountSetScanner::CAccountSetScanner(QString extension) : m_strExtension(std::move(extension)) {}

void CAccountSetScanner::Clear() {
    m_found.clear();
    m_visited.clear();
    m_bStop = false;
}

bool CAccountSetScanner::IsExcludedFolder(const QString &canonicalPath) {
    return IsSystemFolder(canonicalPath);
}

QStringList CAccountSetScanner::DefaultRoots() {
    QStringList roots;
    roots << platform::DataRoot() << platform::HomeFolder();
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || volume.rootPath() == QLatin1String("/"))
            continue;
        if (IsSkippedFileSystem(volume.fileSystemType()))
            continue;
        roots << volume.rootPath();
    }
    return roots;
}

bool CAccountSetScanner::SearchFolder(const QString &folder) {
    m_bStop = false;
    return Walk(PlainFolderPath(folder));
}

bool CAccountSetScanner::SearchAll() {
    m_bStop = false;
    for (const QString &root : DefaultRoots()) {
        if (!Walk(root))
            return false;
    }
    return true;
}

bool CAccountSetScanner::Walk(const QString &folder) {
    if (m_bStop)
        return false;
    // A folder that cannot be resolved, that was searched before (a link back up the tree, a
    // second way to the same place) or that belongs to the system is passed by.
    if (EnterFolderOnce(folder, m_visited).isEmpty())
        return true;
    if (m_progress && !m_progress(folder)) {
        m_bStop = true;
        return false;
    }

    const QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                                    QDir::Name | QDir::DirsFirst);
    bool found = false;
    for (const QFileInfo &entry : entries) {
        if (m_bStop)
            return false;
        if (entry.isDir()) {
            if (!Walk(entry.filePath()))
                return false;
            continue;
        }
        // Only the first year file of a folder is tested; its subfolders are still searched.
        if (found || !entry.isFile())
            continue;
        if (entry.suffix().compare(m_strExtension, Qt::CaseInsensitive) != 0)
            continue;
        if (IsListableYearFile(entry, m_strExtension)) {
            found = true;
            if (!m_found.contains(folder))
                m_found << folder;
        }
    }
    return true;
}
