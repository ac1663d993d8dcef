// System tables of a year data file and their default rows.
#include "app/SystemTables.h"

#include "platform/db/Database.h"
#include "platform/db/SqlText.h"

// The table has to come first because the index names it. The index is not UNIQUE, so the database
// accepts several rows with the same CS and CSN, and code that replaces a value must delete the
// old row itself.
QStringList ParameterTableStatements() {
    return {
        QStringLiteral("CREATE TABLE SYSCSTAB(CS LONG,CSN LONG,\t\tCSNA CHAR(200),CSVAL CHAR(200))"),
        QStringLiteral("CREATE Index SYSCSTAB On SysCsTab(CS)"),
    };
}

// CreateSystemTableSet runs these in list order, so each index stands after its table.
// InsertSystemDefaultRows names columns of SYSTAB, OPR and PWR in its own SQL; a column renamed
// here must be renamed there as well.
QStringList SystemTableStatements() {
    QStringList statements = {QStringLiteral(
        "CREATE TABLE SYSTAB(NA CHAR(40),KJ CHAR(8),\t\tAN CHAR(10),PY LONG,MM LONG,JT CHAR(3),T1 "
        "CHAR(8),T13 CHAR(8))")};
    statements += ParameterTableStatements();
    statements += {
        // PSD holds the salted, self-describing password hash, far longer than a plain password.
        QStringLiteral("CREATE TABLE OPR(OPNO CHAR(3),NA CHAR(8),PSD CHAR(128))"),
        QStringLiteral("CREATE TABLE PWR(OPNO CHAR(3),PWR CHAR(4))"),
        QStringLiteral("CREATE INDEX PWR ON PWR(OPNO)"),
        QStringLiteral(
            "CREATE TABLE TqFormList(nFlag Long,nForm Long,\t\tsFna Char(200),nOpen Long,nTopNum Long)"),
        QStringLiteral(
            "CREATE TABLE TqFormFormula(nFlag Long,nForm Long,\t\tnCol Long,nType Long,nFact Long,nLess "
            "Long,nMore Long,\t\tsFormula Char(200))"),
        QStringLiteral(
            "CREATE TABLE TqFormTopWord(nFlag Long,nForm Long,\t\tnCol1 Long,nRow1 Long,nCol2 Long,nRow2 "
            "Long,sWords Char(100))"),
        QStringLiteral(
            "CREATE TABLE TqFormHeadNote(nFlag Long,nForm Long,bIsTail Long,\t\tnRow Long,nColPecent "
            "Long,bIsUse Long,bIsSystem Long,sNote Char(20),sWords Char(200))"),
        QStringLiteral(
            "CREATE TABLE TQVAR(nSoft Long,nNo Long,SVAR CHAR(10),SEXP CHAR(200),SNOTE CHAR(60),NTYPE "
            "LONG)"),
        QStringLiteral("Create Index TQVAR On TQVAR(nSoft,nNo)"),
    };
    return statements;
}

namespace {

// Column lists joined the way the page-settings tables have always been declared: every
// column LONG except the field mode (CHAR(20)) and the font's face name (CHAR(60)).
QString TableStatement(const QString &table, const QStringList &columns, const QString &lastType) {
    // A column's type is chosen by name first and by position second: sFieldMode gets CHAR(20)
    // wherever it stands, the last column gets lastType, the rest LONG. Columns nFlag, sFieldMode,
    // lfFaceName with lastType CHAR(60) give "nFlag LONG,sFieldMode CHAR(20),lfFaceName CHAR(60)".
    QStringList parts;
    for (int i = 0; i < columns.size(); ++i) {
        const QString &c = columns[i];
        QString type = QStringLiteral("LONG");
        if (c == QLatin1String("sFieldMode"))
            type = QStringLiteral("CHAR(20)");
        else if (i == columns.size() - 1)
            type = lastType;
        parts.append(c + QLatin1Char(' ') + type);
    }
    return QStringLiteral("CREATE TABLE ") + table + QLatin1Char('(') + parts.join(QLatin1Char(',')) +
           QLatin1Char(')');
}

} // namespace

QStringList PageSettingTableStatements() {
    const QStringList page = {"nFlag",     "sFieldMode", "AllPage",    "SelectPage", "MaxPage",   "FromPage",
                              "ToPage",    "PageRow",    "PageWidth",  "PageLength", "PageLeft",  "PageTop",
                              "PageRight", "PageBottom", "PageCopies", "TopicColor", "HeadColor", "TextColor",
                              "TailColor", "OutBox",     "FormLine"};
    // lfFaceName has to stay last: TableStatement gives CHAR(60) to whichever column ends the
    // list, so a column appended after it would take the text type and leave the face name LONG.
    const QStringList font = {
        "nFlag",          "sFieldMode",      "nOrd",      "lfHeight",         "lfWidth",     "lfEscapement",
        "lfOrientation",  "lfWeight",        "lfItalic",  "lfUnderline",      "lfStrikeOut", "lfCharSet",
        "lfOutPrecision", "lfClipPrecision", "lfQuality", "lfPitchAndFamily", "lfFaceName"};
    return {
        TableStatement(QStringLiteral("TQPAGESET"), page, QStringLiteral("LONG")),
        QStringLiteral("CREATE TABLE FIELDWIDTH(NFLAG LONG,SFIELDMODE CHAR(20),NFIELD LONG,NWIDTH LONG)"),
        TableStatement(QStringLiteral("TQFONT"), font, QStringLiteral("CHAR(60)")),
    };
}

// Has to run before InsertSystemDefaultRows, which fills tables created here. No transaction is
// opened, so when a statement fails, undoing the tables created before it is up to the caller.
void CreateSystemTableSet(platform::Database &db) {
    for (const QString &sql : SystemTableStatements())
        db.Execute(sql, platform::dbFailOnError);
    for (const QString &sql : PageSettingTableStatements())
        db.Execute(sql, platform::dbFailOnError);
}

void InsertSystemDefaultRows(platform::Database &db, int year, const QStringList &rightCodes) {
    const int fail = platform::dbFailOnError;
    db.Execute(QStringLiteral(
                   "INSERT INTO SYSTAB(NA,KJ,PY,MM,JT,T1,T13) \t\tVALUES('××单位','×××',?,0,'031','×××','')"),
               {year}, fail);
    // An empty password means none: a new file must be usable before any password is set.
    db.Execute(QStringLiteral("INSERT INTO OPR(OPNO,NA,PSD) VALUES('101','管理员','')"), fail);
    db.Execute(QStringLiteral("INSERT INTO OPR(OPNO,NA,PSD) VALUES('102','×××','')"), fail);
    db.Execute(QStringLiteral("INSERT INTO PWR(OPNO,PWR) VALUES('101','0001')"), fail);
    // Starting at 1 withholds the first code from operator 102. With the codes of GetSystemRights
    // in front that is "0001", and 102 gets "0006", "0003" and so on; a list of one code or none
    // gives 102 no rights at all.
    for (int i = 1; i < rightCodes.size(); ++i)
        db.Execute(QStringLiteral("INSERT INTO PWR(OPNO,PWR) VALUES('102',?)"), {rightCodes[i]}, fail);
    CreateDefaultBusinessMonths(db, year);
}

// These are the tables of SystemTableStatements and PageSettingTableStatements without SYSTAB. A
// table added to either list has to be named here too if its rows are to be copied.
QStringList SystemCopyTables() {
    return {"OPR",           "PWR",           "TQFONT",         "TQPAGESET", "FIELDWIDTH", "TqFormList",
            "TqFormFormula", "TqFormTopWord", "TqFormHeadNote", "SysCsTab",  "TQVAR"};
}

// Appends without clearing, so entries already in the lists stay in front, and ids[i] belongs to
// names[i] only if both lists had the same length on entry. The numbers are not positions: 4, 20
// and 21 do not occur, and 19 stands between 7 and 8.
void GetSystemOperationNames(QList<int> &ids, QStringList &names) {
    struct Op {
        int id;
        const char16_t *name;
    };
    static const Op ops[] = {
        {0, u"操作员注册"},       {1, u"结束工作"},         {2, u"年度文件信息"},  {3, u"口令更改"},
        {5, u"建新年度数据文件"}, {6, u"年末转账"},         {7, u"设置业务月"},    {19, u"设置相关账套"},
        {8, u"整理数据文件"},     {9, u"整理日志文件"},     {10, u"操作员管理"},   {11, u"操作日志清理"},
        {12, u"新建文档"},        {13, u"打开文档"},        {14, u"文档模板"},     {15, u"文档属性"},
        {16, u"文档页面设置"},    {17, u"打印文档"},        {18, u"套打页面设置"}, {22, u"数据备份"},
        {23, u"数据恢复"},        {24, u"SQL语言数据维护"},
    };
    for (const Op &op : ops) {
        ids.append(op.id);
        names.append(QString::fromUtf16(op.name));
    }
}

// Appends like GetSystemOperationNames. "0001" has to stay first, since InsertSystemDefaultRows
// skips the first code when it gives operator 102 its rights.
void GetSystemRights(QStringList &codes, QStringList &names) {
    struct Right {
        const char *code;
        const char16_t *name;
    };
    static const Right rights[] = {
        {"0001", u"系统管理"},         {"0006", u"数据备份"},     {"0003", u"数据关系检测"},
        {"0004", u"数据关系主题操纵"}, {"0005", u"特殊打印设置"}, {"0007", u"SQL语言数据维护"},
    };
    for (const Right &r : rights) {
        codes.append(QString::fromLatin1(r.code));
        names.append(QString::fromUtf16(r.name));
    }
}
