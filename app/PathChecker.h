// Checks of a file or folder path typed by the operator, and creation of folder paths.
//
// Paths may be written with "\" or "/". A path starting with "\\" names a network share; one
// starting with a drive letter ("D:") names a drive, which on this system only exists when
// the file system has such a path; any other path is absolute ("/...") or relative to the
// current folder.
#pragma once

#include <QSet>
#include <QString>

// Folder walks (the login's year scan, the account-set search) share these rules: the system's
// own trees (/proc, /sys, /dev) are never entered, and a folder reached a second time (through a
// symbolic link back up the tree, or another way to the same place) is passed by, so loops end.
bool IsSystemFolder(const QString &canonicalPath);
// The canonical path of folder when a walk should enter it (it is a folder, outside the system's
// trees, not in visited; it is then added to visited); otherwise the empty text.
QString EnterFolderOnce(const QString &folder, QSet<QString> &visited);

class CPathChecker {
public:
    explicit CPathChecker(const QString &path = QString());
    virtual ~CPathChecker() = default;

    // The status and its message; the text is empty for a code outside the table.
    int GetStatusText(QString &text) const;
    int GetStatus() const { return m_nStatus; }
    // A valid path naming an existing file (not a folder) gets status 2.
    void CheckExistingFile();
    // Creates every missing folder of path; status 1 on success, -21 at the first failure.
    void CreateFolderPath(const QString &path);

    static QString StatusText(int status);

    const QString &GetExtension() const { return m_strExtension; }
    const QString &GetTitle() const { return m_strTitle; }
    const QString &GetRoot() const { return m_strShare; }

private:
    void Split(const QString &path);

    QString m_strPath;
    QString m_strExtension;
    QString m_strTitle;
    QString m_strShare; // drive, share or other root of the path, with its trailing separator
    int m_nStatus = 1;
    QString m_strRest; // the path below its root, "/" separated
};

// The drive letter of the default data folder, 0 when the system has no drive letters (the
// data root then comes from platform::DataRoot()).
int GetDefaultDataDrive();
// The default data root folder: on drive systems "%c:\Norvan数据\", else platform::DataRoot().
QString GetDefaultDataRoot();
