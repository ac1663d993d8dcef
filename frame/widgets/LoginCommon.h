// What the two login dialogs (the account-set login and the file-dialog login) do alike: the
// rules of the password field, the administration buttons, how two spellings of one file path
// are compared, and the checks made at OK once a file and an operator are chosen. The
// administration's year-file dialogs take the extension of year data files from here too.
#pragma once

#include "app/VersionStamp.h"

#include <QString>

class CFilterEdit;
class CFrameworkApp;
class CLoginSession;
class QObject;
class QPushButton;
class QWidget;

namespace platform {
class Database;
}

// The checks both login dialogs make of the stamp before they let a file through: a newer
// format is refused, an older one needs the operator's consent to upgrade, a file converted from
// another database is accepted with a note. False: refused (the operator was told).
bool AcceptYearFileStamp(const YearFileStamp &stamp, QWidget *parent);

// The extension of year data files as the window's application sets it; "hsd" before it does
// (or without one).
QString YearFileExtension(const QObject *window);
QString YearFileExtensionOf(const CFrameworkApp *app);

// A path with its separators and "."/".." steps made plain (empty stays empty), so that two
// spellings of one file compare equal.
QString CleanLoginPath(const QString &path);

// Passwords are digits and lower-case letters, at most ten.
void SetUpPasswordEdit(CFilterEdit *edit);
// An empty administration slot disables its button.
void EnableLoginServiceButtons(QPushButton *search, QPushButton *newYearFile);
// Runs the account-set search; false when there is none to run or the operator chose no file.
bool RunAccountSetSearch(QWidget *parent, QString &filePath, QString &location);
// Runs the new-year-file dialog; false when there is none to run or no file was made.
bool RunNewYearFile(QWidget *parent, const QString &suggestedFolder, QString &folder, QString &year);

// Opens filePath for good as operator opno. A database error is shown to the operator and
// leaves the file closed; false when the file did not open.
bool OpenForLogin(CLoginSession &login, const QString &filePath, const QString &opno,
                  const QString &extension, QWidget *parent);

enum class LoginCheck { Accepted, WrongPassword, StampRefused };
// The checks after OpenForLogin: the operator's password (a wrong one is told and left selected
// in passwordEdit) and the file's version stamp. The file is closed again in every case, as
// start-up opens it itself.
LoginCheck CheckPasswordAndStamp(CLoginSession &login, const QString &password, CFilterEdit *passwordEdit,
                                 QWidget *parent);
