/*
 * Holds the steps the login dialogs share, from setting up controls to the checks at OK. There the
 * order is fixed: OpenForLogin leaves the database open in the session, and CheckPasswordAndStamp
 * reads from it, closes it and lets AcceptYearFileStamp decide. The search and new-file helpers go
 * through the slots of LoginServices, which may be empty.
 */
#include "frame/widgets/LoginCommon.h"

#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "app/SysCsRecord.h"
#include "frame/widgets/LoginServices.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/DbError.h"
#include "platform/settings/Paths.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/WaitBox.h"

#include <QDir>
#include <QPushButton>

bool AcceptYearFileStamp(const YearFileStamp &stamp, QWidget *parent) {
    // Format 5 passes without a question, 6 and up are refused, and 4 and below need a Yes; No and
    // Cancel both refuse. Yes only lets the login go on, as nothing is upgraded here.
    if (stamp.nFormat >= 6) {
        platform::MessageBox(
            QStringLiteral("这是高版本软件“%1”创建的数据文件,不能打开！").arg(stamp.strProgram), QString(),
            platform::MB_OK | platform::MB_ICONERROR, parent);
        return false;
    }
    if (stamp.nFormat < 5) {
        const int answer = platform::MessageBox(
            QStringLiteral("这是低版本软件“%1”创建的数据文件，要升级数据吗？").arg(stamp.strProgram),
            QString(), platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION, parent);
        if (answer != platform::IDYES)
            return false;
    }
    // Sources 0 and -1 pass in silence. The note follows the format question, so a file of format
    // 4 and source 1 shows two boxes once the first is answered Yes.
    if (stamp.nSource != 0 && stamp.nSource != -1)
        platform::MessageBox(
            QStringLiteral("此文件中的数据原来是%1数据库格式的，").arg(QStringLiteral("SQL Server")) +
                QStringLiteral("用此版软件打开后，需要手工修改部份公式，方可正常使用！"),
            QString(), platform::MB_OK | platform::MB_ICONINFORMATION, parent);
    return true;
}

// The extension carries no dot; callers add it when they build a file name.
QString YearFileExtensionOf(const CFrameworkApp *app) {
    return app && !app->GetFileExt().isEmpty() ? app->GetFileExt() : QStringLiteral("hsd");
}

QString YearFileExtension(const QObject *window) {
    return YearFileExtensionOf(AppOf(window));
}

// Works on the text alone: "a/./b/../2024.hsd" becomes "a/2024.hsd", but links are not followed
// and case is not folded, so a caller that wants to ignore case does so in its comparison.
QString CleanLoginPath(const QString &path) {
    return path.isEmpty() ? path : QDir::cleanPath(platform::FromWindowsPath(path));
}

void SetUpPasswordEdit(CFilterEdit *edit) {
    edit->SetPattern(QStringLiteral("STRING 0123456789abcdefghijklmnopqrstuvwxyz"));
    edit->setMaxLength(10);
    edit->SetPasswordRule(QStringLiteral("口令只能由数字和小写英文字母组成"));
}

void EnableLoginServiceButtons(QPushButton *search, QPushButton *newYearFile) {
    search->setEnabled(bool(LoginServices().searchAccountSets));
    newYearFile->setEnabled(bool(LoginServices().newYearFile));
}

bool RunAccountSetSearch(QWidget *parent, QString &filePath, QString &location) {
    return LoginServices().searchAccountSets && LoginServices().searchAccountSets(parent, filePath, location);
}

bool RunNewYearFile(QWidget *parent, const QString &suggestedFolder, QString &folder, QString &year) {
    if (!LoginServices().newYearFile)
        return false;
    // Success is read from the two strings, so the caller must pass them in empty.
    LoginServices().newYearFile(parent, suggestedFolder, folder, year);
    return !folder.isEmpty() && !year.isEmpty();
}

bool OpenForLogin(CLoginSession &login, const QString &filePath, const QString &opno,
                  const QString &extension, QWidget *parent) {
    // The wait box lives inside the try block, so it is gone before the handler shows its message.
    // When Open returns false without throwing, no message is shown here.
    try {
        // A year file of millions of lines takes seconds to open: the box says so meanwhile.
        CWaitBox wait;
        return login.Open(filePath, opno, true, extension);
    } catch (const platform::DbError &e) {
        platform::MessageBox(e.Text(), QString(), platform::MB_OK | platform::MB_ICONERROR, parent);
        login.CloseDatabase();
        return false;
    }
}

LoginCheck CheckPasswordAndStamp(CLoginSession &login, const QString &password, CFilterEdit *passwordEdit,
                                 QWidget *parent) {
    if (!login.VerifyOperatorPassword(password)) {
        // Closed before the message, so the file is not held open while the box waits for the
        // operator.
        login.CloseDatabase();
        platform::MessageBox(QStringLiteral("操作员口令不正确！"), QString(),
                             platform::MB_OK | platform::MB_ICONWARNING, parent);
        passwordEdit->setFocus();
        passwordEdit->selectAll();
        return LoginCheck::WrongPassword;
    }
    // The stamp has to be read before the database is closed, and is judged after, when a question
    // may wait long for its answer. If reading throws, a default stamp is judged in its place.
    YearFileStamp stamp;
    try {
        stamp = ReadYearFileStamp(login.m_database);
    } catch (const platform::DbError &) {
        stamp = YearFileStamp();
    }
    login.CloseDatabase();
    return AcceptYearFileStamp(stamp, parent) ? LoginCheck::Accepted : LoginCheck::StampRefused;
}
