// The login context: the open year data file of an account set, its header row and the
// operator who logged in with his rights; plus the remembered login choices and the rights
// checks of the menu update handlers.
//
// The application holds one for the whole run; operations that open a second year file make
// short-lived copies (a copy carries the login but not the open database).
#pragma once

#include "platform/db/Database.h"

#include <QString>

class CWindowServices;

class CLoginSession {
public:
    CLoginSession();
    CLoginSession(const CLoginSession &other);
    CLoginSession &operator=(const CLoginSession &other);
    virtual ~CLoginSession();

    // Checks the file, opens it, reads its header and the operator (or a default operator when
    // the given one is missing). Does not check the password and does not load the rights.
    // Throws platform::DbError when the database fails after the checks passed.
    bool Open(const QString &path, const QString &operatorNo, bool bShowErrors, const QString &extension);
    void CloseDatabase();
    bool IsOpen() const { return m_bOpened; }
    // Why the last Open failed, in the words it shows with bShowErrors (a damaged file with the
    // database's reason); empty when it did not fail on a check.
    QString GetOpenFailure() const { return m_strOpenFailure; }
    // Completes path's extension and checks the file; the first failing check's code is reported.
    bool ValidateYearFile(QString &path, QString &folder, int &year, bool bShowErrors);
    bool ReadAccountHeader(bool bShowErrors);
    // The system tables of an open year file, each row read once: 0 when sound, else the code
    // of the message (-9 SYSTAB or PWR missing, -11 OPR missing); a damaged file raises
    // platform::DbError.
    static int CheckSystemTables(platform::Database &db);
    // Widens OPR.PSD of a file of an earlier version to kPasswordColumnSize, in one
    // transaction. Raises platform::DbError.
    void UpgradeOperatorTable();
    // The width of OPR.PSD: room for the self-describing password hash.
    static constexpr int kPasswordColumnSize = 128;
    bool CheckOperator(bool bShowErrors);
    bool PickDefaultOperator(bool bShowErrors);
    bool LoadRights();
    // Shows the message of code when bShowErrors; false in every case.
    bool ReportOpenError(int code, bool bShowErrors);
    void SetPathAndOperator(const QString &path, const QString &operatorNo);

    // The entered password against the operator's stored value. A plain value stored by an
    // earlier version that matches is replaced in OPR by its hash here, so the file holds only
    // hashes after the next successful login. The password itself is never kept.
    bool VerifyOperatorPassword(const QString &entered);

    QString GetFolder() const { return m_strFolder; }
    QString GetFilePath() const { return m_strFilePath; }
    QString GetOperatorNo() const { return m_strOperatorNo; }
    QString GetOperatorName() const { return m_strOperatorName; }
    QString GetOperatorPassword() const { return m_strPassword; }
    QString GetRights() const { return m_strRights; }
    // The operator's label used in the log: name, "(", number, ")".
    QString GetOperatorLabel() const;
    QString GetUnitName(bool bRefresh = false);
    QString GetSupervisor(bool bRefresh = false);
    QString GetIdentCode(bool bRefresh = false);
    QString GetLegalRepresentative(bool bRefresh = false);
    QString GetT13(bool bRefresh = false);
    int GetYear(bool bRefresh = false);
    int GetClosedMonth(bool bRefresh = false);
    QString GetClosedMonthText(bool bRefresh = false);
    QString GetAdjacentYearFilePath(bool bPrevious) const;
    QString GetExtension() const { return m_strExtension; }

    void SetHeaderFields(const QString &unitName, const QString &supervisor, const QString &legalRep,
                         const QString &t13);
    void SetIdentCode(const QString &identCode) { m_strIdentCode = identCode; }
    void SetOperatorName(const QString &name) { m_strOperatorName = name; }
    void SetOperatorPassword(const QString &storedValue) { m_strPassword = storedValue; }

    // Whether the operator holds the right code (a whole four-character code).
    bool HasRight(const QString &code) const;

    platform::Database m_database;
    // The running program's window services, which show the wait for a year file another
    // program holds; none: the wait is not shown. The application hands its own; a copy of the
    // session takes them along.
    const CWindowServices *m_pWindowServices = nullptr;
    QString m_strDataRoot;
    int m_nFileDialogMode = 0;
    int m_nListStyle = 0;

private:
    void CopyFrom(const CLoginSession &other);
    void Refresh(bool bRefresh);

    QString m_strFolder;
    QString m_strFilePath;
    bool m_bOpened = false;
    QString m_strUnitName;
    QString m_strSupervisor;
    int m_nYear = 0;
    int m_nClosedMonth = 0;
    QString m_strOperatorNo;
    QString m_strOperatorName;
    QString m_strIdentCode;
    QString m_strPassword;
    QString m_strRights;
    QString m_strExtension = QStringLiteral("CWD");
    QString m_strLegalRep;
    QString m_strT13;
    QString m_strOpenFailure;
};

// Message of an open error code; empty for a code outside the table.
QString LoginErrorText(int code, int year, const QString &extension);

// Whether a rights text (codes each followed by a blank) holds code as one whole code. An
// empty code grants nothing.
bool RightsTextHasCode(const QString &rights, const QString &code);
// The right code of a module's two-digit right: last four characters of (module + 100, right).
QString ModuleRightCode(int nModule, const QString &right);

// Registry key of the login choices: "Software\TqFiles\<internal name>\<version>".
QString LoginSettingsKey(const QString &internalName, const QString &version);
// The login choices of the last run. Outputs read before a missing value keep their values.
bool ReadLoginSettings(QString &dataDir, QString &opno, const QString &internalName, const QString &version,
                       QString &rootDir, int &fileDialogMode, int &listStyle);
// Stores the login choices. No password is ever written here.
bool WriteLoginSettings(const QString &dataDir, const QString &opno, const QString &internalName,
                        const QString &version, const QString &rootDir, int fileDialogMode, int listStyle);
