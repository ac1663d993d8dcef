// Storing the voucher generator's set-up on a year file: the data-file path of each data
// source, proved by opening the file and answered by a back-link to the year file's folder
// written into it, and the generator in use. A change is logged only once it is stored.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CLogWriter;
class CSysCsRecord;
class CWindowServices;
class CPzMakerSettings;

namespace platform {
class Database;
}

class CGeneratorSetup {
public:
    static constexpr int kModule = 1;
    static constexpr int kSourcesOp = 9;
    static constexpr int kInUseOp = 11;

    // settings are loaded on the year file and carry the operator's rights: SaveSources needs
    // 0126, SaveGeneratorInUse 0128, and without it refuses, telling why, and changes nothing.
    CGeneratorSetup(CPzMakerSettings &settings, CLogWriter &log) : m_settings(settings), m_log(log) {}

    // The back-link a related file gets: the year file's folder, "/*." and its extension.
    QString BackLinkText() const;

    // Stores paths[i] as data source i's path where the user changed it from shown[i] (what the
    // dialog showed), or where it is the path shown while the year file holds none yet (the
    // default). A path left as shown and still stored so is opened all the same (one that leads
    // nowhere is told and listed in failed) and its file gets the back-link again where it holds
    // another; it is not written into the year file. A path left as shown that another copy
    // replaced meanwhile is that copy's: neither file is touched for it. A path is
    // stored where the file it leads to opens and takes the back-link (SysCsTab 0 of the related
    // file, one transaction there, then 9130 of the year file in one transaction). A path longer
    // than the year file keeps, one that leads nowhere, or to a file that cannot be written or
    // cannot keep the whole back-link (its CsVal column is too short for the year file's folder),
    // is told to the operator, stored neither side (the old back-link stays), and listed in
    // failed; so is a path the year file still fails to store after the back-link was written,
    // which is then put back as it was. True when no path failed. The log gets a row at every
    // call the operator's right lets through, whether a path was stored, refused or left as it
    // was; the status line names each path stored ("存货账套 ./*.CHD", or "存货账套
    // ./*.CHD中会计账套的路径" for a back-link alone), and a confirmation that wrote nothing and failed
    // nothing says "（未修改）".
    bool SaveSources(const QStringList &shown, const QStringList &paths, QList<int> &failed);

    // Stores the generator in use (-1: none) when it differs from shown, the choice the dialog
    // showed, and logs it. False when nothing changed ("未存盘：…（未修改）") or without the right.
    bool SaveGeneratorInUse(int shown, int generator);

    // The running program's window services, which show the wait for a related file another
    // program holds; none: the wait is not shown.
    const CWindowServices *m_pWindows = nullptr;

private:
    // Replaces the related file's back-link; replaced gets the rows it held before.
    bool WriteBackLink(platform::Database &related, const QString &path, QList<CSysCsRecord> &replaced);
    // Puts the rows WriteBackLink replaced back: empty when done, else what is left and why.
    QString PutBackLink(platform::Database &related, const QString &path,
                        const QList<CSysCsRecord> &replaced);

    CPzMakerSettings &m_settings;
    CLogWriter &m_log;
};
