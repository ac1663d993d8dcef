// What the login dialogs open of the administration: the account-set search and the
// new-year-file dialog. The administration fills these slots at start (RegisterAdminServices in
// admin/widgets/AdminServices.h), so that this layer does not depend on it; an empty slot
// disables its button.
#pragma once

#include <QString>
#include <functional>

class QWidget;

struct CLoginServices {
    // Runs the account-set search in open mode. True when the operator chose a year file:
    // filePath is that file, location the search location shown at the end.
    std::function<bool(QWidget *parent, QString &filePath, QString &location)> searchAccountSets;
    // Runs the new-year-file dialog. suggestedFolder is the folder offered when no account set
    // is open. Afterwards folder (ending with "/") and year name the last file created; both
    // are empty when none was.
    std::function<void(QWidget *parent, const QString &suggestedFolder, QString &folder, QString &year)>
        newYearFile;
};

// The one set of slots of the program.
CLoginServices &LoginServices();
