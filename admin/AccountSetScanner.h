// The search for account sets on this machine: folders that hold at least one year data file.
//
// One folder tree is searched when a location is given, otherwise the data root, the home
// folder and every mounted volume (the system's own file systems and optical discs left out).
// A folder reached twice (through a symbolic link, or a mount inside a searched tree) is
// searched once, so link loops end; /proc, /sys and /dev are never entered; candidate files are
// opened read-only. The caller is told of every folder entered and may stop the search there.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class CAccountSetScanner {
public:
    // Called with each folder entered; false stops the search.
    using Progress = std::function<bool(const QString &folder)>;

    explicit CAccountSetScanner(QString extension);

    void SetProgress(Progress progress) { m_progress = std::move(progress); }
    // Searches one folder tree; false when stopped.
    bool SearchFolder(const QString &folder);
    // Searches the default places in turn; false when stopped.
    bool SearchAll();
    // Asks a running search to stop at the next folder (e.g. from a button during the search).
    void Stop() { m_bStop = true; }
    bool WasStopped() const { return m_bStop; }

    // Folders found, in the order found, without a trailing "/".
    const QStringList &Found() const { return m_found; }
    void Clear();

    // The places SearchAll goes through: the data root, the home folder, then the mount points of
    // the mounted volumes other than "/" that are not system or optical file systems.
    static QStringList DefaultRoots();
    // Folders never entered.
    static bool IsExcludedFolder(const QString &canonicalPath);

private:
    bool Walk(const QString &folder);

    QString m_strExtension;
    Progress m_progress;
    QStringList m_found;
    QSet<QString> m_visited;
    bool m_bStop = false;
};
