// The settings of a related inventory data file (the file another application keeps, whose
// bills the voucher generator turns into vouchers) and the finding of files by a path pattern.
//
// The inventory file is outside input: its settings are read as values and bounded, and the
// pattern it names for its linked accounting file is resolved against the inventory file's own
// folder explicitly; the process's current folder is never changed. The linked accounting file
// is only checked (opened read-only for its tables), never logged into.
#pragma once

#include <QString>
#include <array>

namespace platform {
class Database;
}

// The first regular file that matches pattern (a file pattern with * and ?, relative patterns
// taken against baseFolder) and whose name without extension equals title, compared without
// regard to case; folders are skipped. Candidates are looked at in name order, so the result
// does not depend on the file system's order. Empty when none.
QString FindFileByTitle(const QString &pattern, const QString &baseFolder, const QString &title);

class CInvDataSettings {
public:
    static constexpr int kOptionCount = 11;
    CInvDataSettings();

    // Reads the path and the options from the inventory file, then Validate.
    void Load(platform::Database &inv, int year);
    // Reads the options alone, each missing or negative one of the first ten at its default: what
    // the voucher generator books by, without looking for the linked accounting file.
    void LoadOptions(platform::Database &inv);
    // Defaults for negative options, option 10 bounded by the stored list size, the default
    // pattern for an empty path, then LocateAccountingFile.
    void Validate(platform::Database &inv, int year);
    // Finds the linked accounting data file beside the inventory file; the path becomes its full
    // path, or empty when no qualifying file is found.
    bool LocateAccountingFile(platform::Database &inv, int year);
    bool LoadAndValidate(platform::Database &inv, int year);

    QString m_strPath;
    std::array<int, kOptionCount> m_options;

    static int DefaultOption(int i);
};
