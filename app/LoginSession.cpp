#include "app/LoginSession.h"

#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/DbErrorText.h"
#include "app/PasswordHash.h"
#include "app/PathChecker.h"
#include "app/TextChecks.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <stdexcept>

CLoginSession::CLoginSession() : m_strDataRoot(GetDefaultDataRoot()) {}

CLoginSession::CLoginSession(const CLoginSession &other) : m_strDataRoot() {
    CopyFrom(other);
}

CLoginSession &CLoginSession::operator=(const CLoginSession &other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CLoginSession::~CLoginSession() = default;

void CLoginSession::CopyFrom(const CLoginSession &other) {
    // The database is not shared: a copy carries the login, its own database stays as it is.
    m_strFolder = other.m_strFolder;
    m_strFilePath = other.m_strFilePath;
    m_strPassword = other.m_strPassword;
    m_strIdentCode = other.m_strIdentCode;
    m_strLegalRep = other.m_strLegalRep;
    m_strT13 = other.m_strT13;
    m_strRights = other.m_strRights;
    m_nYear = other.m_nYear;
    m_nClosedMonth = other.m_nClosedMonth;
    m_bOpened = other.m_bOpened;
    m_strExtension = other.m_strExtension;
    m_pWindowServices = other.m_pWindowServices;
    m_strUnitName = other.m_strUnitName;
    m_strSupervisor = other.m_strSupervisor;
    m_strOperatorNo = other.m_strOperatorNo;
    m_strOperatorName = other.m_strOperatorName;
}

bool CLoginSession::Open(const QString &path, const QString &operatorNo, bool bShowErrors,
                         const QString &extension) {
    m_strExtension = extension;
    m_bOpened = false;
    m_strOpenFailure.clear();
    QString filePath = path;
    QString folder;
    int year = 0;
    if (!ValidateYearFile(filePath, folder, year, bShowErrors))
        return false;
    CloseDatabase();
    // What a restore or an import killed half-way left beside the file goes at the next opening
    // of its folder; files of copies that still run stay.
    RemoveStaleTemporaryDatabases(QFileInfo(filePath).absolutePath());
    m_database.Open(filePath);
    m_strFolder = folder;
    m_nYear = year;
    // "101 " is operator 101: a number is never kept with blanks around it.
    m_strOperatorNo = operatorNo.trimmed();
    if (!ReadAccountHeader(bShowErrors))
        return false;
    UpgradeOperatorTable();
    // A number that is not in the file logs nobody in; only an empty one takes the default
    // operator (who still has to pass the login dialog's password check).
    if (!CheckOperator(bShowErrors)) {
        if (!m_strOperatorNo.isEmpty() || !PickDefaultOperator(bShowErrors))
            return false;
    }
    m_bOpened = true;
    m_strFilePath = filePath;
    return true;
}

void CLoginSession::CloseDatabase() {
    if (m_database.IsOpen())
        m_database.Close();
}

bool CLoginSession::ValidateYearFile(QString &path, QString &folder, int &year, bool bShowErrors) {
    year = 0;
    if (path.isEmpty())
        return ReportOpenError(-2, bShowErrors);

    QString p = platform::FromWindowsPath(path);
    // The extension belongs to the last element only: a dot in a folder name is no extension.
    const int lastSep = p.lastIndexOf(QLatin1Char('/'));
    const int lastDot = p.lastIndexOf(QLatin1Char('.'));
    if (lastDot <= lastSep)
        p += QLatin1Char('.') + m_strExtension;
    else if (lastDot == p.size() - 1)
        p += m_strExtension;
    else
        m_strExtension = p.mid(lastDot + 1);
    path = p;

    const QFileInfo info(p);
    if (!info.exists())
        return ReportOpenError(-1, bShowErrors);
    if (info.isDir())
        return ReportOpenError(-4, bShowErrors);
    // The read-only attribute is a file without any write permission bit.
    constexpr QFile::Permissions kWriteBits = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!info.isWritable() || !(info.permissions() & kWriteBits))
        return ReportOpenError(-5, bShowErrors);
    // No system attribute on this file system; hidden means a dot file.
    if (info.isHidden())
        return ReportOpenError(-7, bShowErrors);

    const QString name = info.completeBaseName();
    const bool ok = !name.isEmpty() && name.size() <= 9 && IsAllDigits(name);
    const int nameYear = ok ? name.toInt() : 0;
    if (!ok || nameYear < 1990)
        return ReportOpenError(-8, bShowErrors);
    year = nameYear;
    folder = QDir::cleanPath(info.absolutePath());

    // The file must really open as a year data file: an empty, damaged or foreign file, or one
    // without the system tables, fails here with the system's message, before the login goes
    // on with it.
    if (info.size() == 0)
        return ReportOpenError(-13, bShowErrors);
    // A file another program holds (in exclusive locking mode, say) is waited for briefly, the
    // wait shown and cancellable, instead of the database's long wait for its lock; still held,
    // it is in use.
    int code = 0;
    try {
        const FileWaitResult waited = RunWhenFileFree(m_pWindowServices, p, [&] {
            platform::Database probe;
            probe.SetBusyTimeout(kFileWaitStepMs);
            probe.Open(p);
            code = probe.IsOpen() ? CheckSystemTables(probe) : -13;
        });
        if (waited == FileWaitResult::Cancelled)
            return false;
        if (waited == FileWaitResult::InUse)
            code = -14;
    } catch (const platform::DbError &e) {
        // A damaged or foreign file: the database's reason goes after the system's sentence.
        m_strOpenFailure = DbFailureText(LoginErrorText(-13, m_nYear, m_strExtension), e);
        if (bShowErrors)
            platform::ShowMessage(m_strOpenFailure, platform::MB_OK);
        return false;
    }
    return code == 0 ? true : ReportOpenError(code, bShowErrors);
}

int CLoginSession::CheckSystemTables(platform::Database &db) {
    // A table that is missing (or a view that cannot be resolved) is no system table.
    if (!db.HasTable(QStringLiteral("SYSTAB")) || !db.HasTable(QStringLiteral("PWR")))
        return -9;
    if (!db.HasTable(QStringLiteral("OPR")))
        return -11;
    // Every row of them is read once, so that a damaged page shows now, not in the middle of
    // the work.
    for (const char *sql : {"SELECT PY,MM,NA,KJ,AN,T1,T13 FROM SYSTAB", "SELECT OPNO,NA,PSD FROM OPR",
                            "SELECT OPNO,PWR FROM PWR"}) {
        platform::Recordset rs(&db);
        for (rs.Open(QString::fromLatin1(sql)); !rs.IsEOF(); rs.MoveNext())
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                rs.GetValue(i);
    }
    return 0;
}

void CLoginSession::UpgradeOperatorTable() {
    // Files of earlier versions keep passwords in CHAR(10), too narrow for the hash that
    // replaces a plain password at the next login. The column is widened once, in one
    // transaction, keeping its place and its values.
    const platform::TableDef def = m_database.GetTableDef(QStringLiteral("OPR"));
    bool narrow = false;
    for (const platform::FieldDef &f : def.fields)
        if (f.name.compare(QLatin1String("PSD"), Qt::CaseInsensitive) == 0)
            narrow = f.type == platform::JetType::Text && f.size < kPasswordColumnSize;
    if (!narrow)
        return;
    const QString wide = QStringLiteral(" CHAR(") + QString::number(kPasswordColumnSize) + QLatin1Char(')');
    ScopedTransaction trans(&m_database);
    for (const QString &sql :
         {QStringLiteral("ALTER TABLE OPR ADD COLUMN PSD_tqWide") + wide,
          QStringLiteral("UPDATE OPR SET PSD_tqWide=PSD"), QStringLiteral("ALTER TABLE OPR DROP COLUMN PSD"),
          QStringLiteral("ALTER TABLE OPR ADD COLUMN PSD") + wide,
          QStringLiteral("UPDATE OPR SET PSD=PSD_tqWide"),
          QStringLiteral("ALTER TABLE OPR DROP COLUMN PSD_tqWide")})
        m_database.Execute(sql, platform::dbFailOnError);
    trans.Commit();
}

bool CLoginSession::ReadAccountHeader(bool bShowErrors) {
    platform::Recordset rs(&m_database);
    rs.Open(QStringLiteral("SELECT PY,MM,rtrim(NA),rtrim(KJ),rtrim(AN),rtrim(T1),rtrim(T13) FROM SYSTAB"));
    if (rs.IsEOF())
        return ReportOpenError(-9, bShowErrors);
    // A year that is not a whole number a file name can carry (a text, nothing, 0) is no
    // account-set header.
    bool bNumber = false;
    const QVariant value = rs.GetValue(0);
    const double year = value.toString().trimmed().toDouble(&bNumber);
    if (value.isNull() || !bNumber || year < 1990 || year > 999999999 || year != double(qint64(year)))
        return ReportOpenError(-9, bShowErrors);
    const int py = int(year);
    if (py != m_nYear) {
        m_nYear = py;
        return ReportOpenError(-10, bShowErrors);
    }
    m_nClosedMonth = rs.GetLong(1);
    m_strUnitName = rs.GetText(2).trimmed();
    m_strSupervisor = rs.GetText(3).trimmed();
    m_strIdentCode = rs.GetText(4).trimmed();
    m_strLegalRep = rs.GetText(5).trimmed();
    m_strT13 = rs.GetText(6).trimmed();
    return true;
}

bool CLoginSession::CheckOperator(bool bShowErrors) {
    if (m_strOperatorNo.isEmpty())
        return false;
    platform::Recordset rs(&m_database);
    rs.Open(QStringLiteral("SELECT trim(NA),trim(PSD) FROM OPR WHERE OPNO=?"), {m_strOperatorNo});
    if (rs.IsEOF())
        return ReportOpenError(-12, bShowErrors);
    m_strOperatorName = rs.GetText(0).trimmed();
    m_strPassword = rs.GetText(1).trimmed();
    return true;
}

bool CLoginSession::PickDefaultOperator(bool bShowErrors) {
    m_strOperatorNo.clear();
    m_strOperatorName.clear();
    m_strPassword.clear();
    platform::Recordset rs(&m_database);
    rs.Open(QStringLiteral("select trim(opno),trim(na),trim(psd) from opr order by opno"));
    if (rs.IsEOF())
        return ReportOpenError(-11, bShowErrors);
    if (rs.GetText(0).trimmed() == QLatin1String("101")) {
        rs.MoveNext();
        if (rs.IsEOF())
            rs.MoveFirst();
    }
    m_strOperatorNo = rs.GetText(0).trimmed();
    m_strOperatorName = rs.GetText(1).trimmed();
    m_strPassword = rs.GetText(2).trimmed();
    return true;
}

bool CLoginSession::LoadRights() {
    m_strRights.clear();
    if (!m_database.IsOpen())
        return false;
    platform::Recordset rs(&m_database);
    rs.Open(QStringLiteral("SELECT trim(PWR) FROM PWR WHERE OPNO=?"), {m_strOperatorNo});
    if (rs.IsEOF())
        return false;
    for (; !rs.IsEOF(); rs.MoveNext())
        m_strRights += rs.GetText(0).trimmed() + QLatin1Char(' ');
    return true;
}

QString LoginErrorText(int code, int year, const QString &extension) {
    switch (code) {
    case -1:
        return QStringLiteral("该文件不存在！");
    case -2:
        return QStringLiteral("文件名为空！");
    case -4:
        return QStringLiteral("Norvan账务数据文件不能是文件夹！");
    case -5:
        return QStringLiteral("Norvan账务数据文件不能是只读文件！");
    case -6:
        return QStringLiteral("Norvan账务数据文件不能是系统文件！");
    case -7:
        return QStringLiteral("Norvan账务数据文件不能是隐藏文件！");
    case -8:
        return QStringLiteral("文件名不是由有效年度构成！");
    case -9:
        return QStringLiteral("无环境信息！");
    case -10:
        return QStringLiteral("文件名中的年度与实际账务年度不相符！\n") +
               QStringLiteral("文件名应当改为：“%1.%2”").arg(QString::number(year), extension);
    case -11:
        return QStringLiteral("本账套无操作员！");
    case -12:
        return QStringLiteral("无此操作员！");
    case -13:
        return QStringLiteral("无法打开此文件！");
    case -14:
        return QStringLiteral("该文件正被其他程序使用，请稍后再试！");
    default:
        return QString();
    }
}

bool CLoginSession::ReportOpenError(int code, bool bShowErrors) {
    m_strOpenFailure = LoginErrorText(code, m_nYear, m_strExtension);
    if (bShowErrors && !m_strOpenFailure.isEmpty())
        platform::ShowMessage(m_strOpenFailure, platform::MB_OK);
    return false;
}

void CLoginSession::SetPathAndOperator(const QString &path, const QString &operatorNo) {
    m_strFilePath = path;
    m_strOperatorNo = operatorNo.trimmed();
}

bool CLoginSession::VerifyOperatorPassword(const QString &entered) {
    if (!VerifyPassword(m_strPassword, entered))
        return false;
    if (PasswordNeedsRehash(m_strPassword) && m_database.IsOpen() && !m_strOperatorNo.isEmpty()) {
        try {
            const QString stored = HashPassword(entered);
            m_database.Execute(QStringLiteral("UPDATE OPR SET PSD=? WHERE OPNO=?"), {stored, m_strOperatorNo},
                               platform::dbFailOnError);
            m_strPassword = stored;
        } catch (const std::exception &) {
            // A file that cannot be written (or a hash that cannot be made) keeps the old value
            // until a login that can; the password was right all the same.
        }
    }
    return true;
}

QString CLoginSession::GetOperatorLabel() const {
    return m_strOperatorName + QLatin1Char('(') + m_strOperatorNo + QLatin1Char(')');
}

void CLoginSession::Refresh(bool bRefresh) {
    if (bRefresh && m_database.IsOpen())
        ReadAccountHeader(false);
}

QString CLoginSession::GetUnitName(bool bRefresh) {
    Refresh(bRefresh);
    return m_strUnitName;
}

QString CLoginSession::GetSupervisor(bool bRefresh) {
    Refresh(bRefresh);
    return m_strSupervisor;
}

QString CLoginSession::GetIdentCode(bool bRefresh) {
    Refresh(bRefresh);
    return m_strIdentCode;
}

QString CLoginSession::GetLegalRepresentative(bool bRefresh) {
    Refresh(bRefresh);
    return m_strLegalRep;
}

QString CLoginSession::GetT13(bool bRefresh) {
    Refresh(bRefresh);
    return m_strT13;
}

int CLoginSession::GetYear(bool bRefresh) {
    Refresh(bRefresh);
    return m_nYear;
}

int CLoginSession::GetClosedMonth(bool bRefresh) {
    Refresh(bRefresh);
    return m_nClosedMonth;
}

QString CLoginSession::GetClosedMonthText(bool bRefresh) {
    return QString::number(GetClosedMonth(bRefresh) + 100).mid(1);
}

QString CLoginSession::GetAdjacentYearFilePath(bool bPrevious) const {
    const QString path = m_strFolder + QLatin1Char('/') + QString::number(m_nYear + (bPrevious ? -1 : 1)) +
                         QLatin1Char('.') + m_strExtension;
    return QFileInfo::exists(path) ? path : QString();
}

void CLoginSession::SetHeaderFields(const QString &unitName, const QString &supervisor,
                                    const QString &legalRep, const QString &t13) {
    m_strUnitName = unitName;
    m_strSupervisor = supervisor;
    m_strLegalRep = legalRep;
    m_strT13 = t13;
}

bool CLoginSession::HasRight(const QString &code) const {
    return RightsTextHasCode(m_strRights, code);
}

bool RightsTextHasCode(const QString &rights, const QString &code) {
    const QString wanted = code.trimmed();
    if (wanted.isEmpty())
        return false;
    const QStringList codes = rights.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return codes.contains(wanted);
}

QString ModuleRightCode(int nModule, const QString &right) {
    return (QString::number(nModule + 100) + right).right(4);
}

QString LoginSettingsKey(const QString &internalName, const QString &version) {
    return QStringLiteral("Software\\TqFiles\\%1\\%2").arg(internalName, version);
}

bool ReadLoginSettings(QString &dataDir, QString &opno, const QString &internalName, const QString &version,
                       QString &rootDir, int &fileDialogMode, int &listStyle) {
    platform::RegistryKey key;
    if (key.Open(LoginSettingsKey(internalName, version)) != platform::REG_OK)
        return false;
    QString value;
    if (key.QueryString(QStringLiteral("DataDir"), value) != platform::REG_OK)
        return false;
    dataDir = value;
    if (key.QueryString(QStringLiteral("Opno"), value) != platform::REG_OK)
        return false;
    opno = value;
    if (key.QueryString(QStringLiteral("RootDir"), value) != platform::REG_OK)
        return false;
    rootDir = value;
    if (key.QueryString(QStringLiteral("IsFileDialogOpenMode"), value) != platform::REG_OK)
        return false;
    fileDialogMode = value.trimmed().toInt();
    if (key.QueryString(QStringLiteral("ListStyle"), value) != platform::REG_OK)
        return false;
    listStyle = value.trimmed().toInt();
    return true;
}

bool WriteLoginSettings(const QString &dataDir, const QString &opno, const QString &internalName,
                        const QString &version, const QString &rootDir, int fileDialogMode, int listStyle) {
    platform::RegistryKey key;
    if (key.Open(LoginSettingsKey(internalName, version), true) != platform::REG_OK)
        return false;
    return key.SetString(QStringLiteral("DataDir"), dataDir) == platform::REG_OK &&
           key.SetString(QStringLiteral("Opno"), opno) == platform::REG_OK &&
           key.SetString(QStringLiteral("IsFileDialogOpenMode"), QString::number(fileDialogMode)) ==
               platform::REG_OK &&
           key.SetString(QStringLiteral("ListStyle"), QString::number(listStyle)) == platform::REG_OK &&
           key.SetString(QStringLiteral("RootDir"), rootDir) == platform::REG_OK;
}
