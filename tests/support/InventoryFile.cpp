// The related inventory file of the tests and of the sample-inventory tool.
#include "tests/support/InventoryFile.h"

#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"

#include <QDate>
#include <QDir>

// Builds a small inventory database from nothing and fills it with rows for a test to work on. The
// constructor creates the file, runs these statements in list order and adds two operators; after
// that the Add and Set methods insert rows through the same m_db, and Text reads a single value
// back. Dates are put together as yyyyMMdd text, mostly from the year kept in m_year. Each index
// statement comes after the one creating its table, so that order must be kept. No table has a
// primary key or unique index, so adding the same code or number twice leaves two rows.
QStringList TestInventoryFile::SchemaStatements() {
    // The columns GdDir and P3 both start with. The text ends in a comma, so each table's own
    // columns must follow it directly.
    const QString doc = QStringLiteral("Yw CHAR(1),GNo CHAR(6),PTT CHAR(2),PT CHAR(8),TT CHAR(2),T CHAR(8),"
                                       "Cer CHAR(10),");
    // Grows to ",NT0 CHAR(50)" through ",NT9 CHAR(50)". The comma leads here, so the text can only
    // be appended after a column already listed, as CH and GdLib do.
    QString extras;
    for (int i = 0; i < 10; ++i)
        extras += QStringLiteral(",NT%1 CHAR(50)").arg(i);
    return {
        QStringLiteral("Create Table GdDir (") + doc +
            QStringLiteral(
                "STT CHAR(2),ST CHAR(8),SCer CHAR(10),DPY CHAR(4),DNo CHAR(10),FNo CHAR(14),"
                "Op0 CHAR(3),Op1 CHAR(3),Op2 CHAR(3),Op3 CHAR(3),Nt0 CHAR(50),Nt1 CHAR(50),Nt2 CHAR(50))"),
        QStringLiteral("Create Index GdDirNo On GdDir(Yw,GNo)"),
        QStringLiteral("Create Table P3 (") + doc +
            QStringLiteral(
                "FNo CHAR(14),Op0 CHAR(3),Op1 CHAR(3),Op2 CHAR(3),Op3 CHAR(3),CNo CHAR(14),KNo CHAR(14),"
                "MRY CHAR(60),Nu DOUBLE,F LONG,My DOUBLE,Mym DOUBLE,MyPercent DOUBLE,Mys DOUBLE,"
                "Tax DOUBLE,RN LONG)"),
        QStringLiteral("Create Index P3No On P3(Yw,GNo)"),
        QStringLiteral("Create Index P3Month On P3(PTT,Yw)"),
        QStringLiteral(
            "Create Table MoneySheetDir (Yw CHAR(1),JTT CHAR(2),JT CHAR(8),JNo CHAR(6),FNo CHAR(14),"
            "Op2 CHAR(3),TT CHAR(2),Cer CHAR(10),Op3 CHAR(3))"),
        QStringLiteral("Create Index MoneySheetDirNo On MoneySheetDir(Yw,JNo)"),
        QStringLiteral("Create Table MoneySheet (Yw CHAR(1),JTT CHAR(2),JT CHAR(8),JNo CHAR(6),FNo CHAR(14),"
                       "Op2 CHAR(3),TT CHAR(2),Cer CHAR(10),Op3 CHAR(3),KNo CHAR(14),PY CHAR(4),PTT CHAR(2),"
                       "PT CHAR(8),GNo CHAR(6),F LONG,My DOUBLE)"),
        QStringLiteral("Create Index MoneySheetNo On MoneySheet(Yw,JNo)"),
        QStringLiteral("Create Table MoneyDir (KNO CHAR(14),NA CHAR(50),MNO CHAR(14))"),
        QStringLiteral("Create Table CH (KNO CHAR(14),NA CHAR(50),CLAS LONG,ISGOODS CHAR(1),BEN DOUBLE,"
                       "TAXRATE DOUBLE") +
            extras + QStringLiteral(")"),
        QStringLiteral("Create Table GdLib (KNO CHAR(14),NA CHAR(50)") + extras + QStringLiteral(")"),
        QStringLiteral("Create Table BenToZw (CNo CHAR(14),ZwNo CHAR(25))"),
        QStringLiteral("Create Table GdPrice (KNO CHAR(14),Price DOUBLE)"),
        QStringLiteral("Create Table GdNum (KNO CHAR(14),CNo CHAR(14),Nu DOUBLE)"),
        QStringLiteral("Create Table Frd (CLAS LONG,YW CHAR(1),KNO CHAR(14),NA CHAR(50),ISGOODS CHAR(1),"
                       "FNO CHAR(14),NT0 CHAR(50),NT1 CHAR(50),NT2 CHAR(50),NT3 CHAR(50),NT4 CHAR(50),"
                       "NT5 CHAR(50),NT6 CHAR(50),NT7 CHAR(50),NT8 CHAR(50),NT9 CHAR(50))"),
        QStringLiteral("Create Table Opr (OPNO CHAR(3),NA CHAR(20))"),
        QStringLiteral("Create Table SysCsTab (CS LONG,CSN LONG,CSNA CHAR(200),CSVAL CHAR(200))"),
    };
}

// With year 2024 and no fileName the file is 2024.CHD inside folder; a given fileName replaces
// that whole name, while m_year still comes from year.
TestInventoryFile::TestInventoryFile(const QString &folder, int year, const QString &fileName) {
    m_year = QString::number(year);
    m_path = QDir(folder).absoluteFilePath(fileName.isEmpty() ? QString::number(year) + QStringLiteral(".CHD")
                                                              : fileName);
    m_db.Create(m_path);
    for (const QString &sql : SchemaStatements())
        m_db.Execute(sql, platform::dbFailOnError);
    // These inserts need the Opr table, so they come after the schema loop.
    AddOperator(QStringLiteral("101"), QStringLiteral("系统管理员"));
    AddOperator(QStringLiteral("102"), QStringLiteral("张三"));
}

// Writes one GdDir header and one P3 row per line, tied together by the same Yw and GNo. An empty
// list leaves a header without lines. Kind, month and day are stored unchecked.
void TestInventoryFile::AddBill(int kind, const QString &gno, const QString &ptt, const QString &fno,
                                const QList<Line> &lines, const QString &op0, const QString &op1, int day) {
    const QString yw = QString::number(kind);
    // The day is padded to two digits: year 2024, ptt "03" and day 5 give "20240305". ptt is
    // joined as it stands, so it must already have two digits.
    const QString pt = m_year + ptt + QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
    // Header and lines are committed together, so a bill is not stored with only some of its
    // lines.
    platform::ScopedTransaction t(&m_db);
    m_db.Execute(
        QStringLiteral("Insert Into GdDir(Yw,GNo,PTT,PT,TT,T,Cer,STT,ST,SCer,DPY,DNo,FNo,Op0,Op1,Op2,Op3) "
                       "Values(?,?,?,?,'','','','','','','','',?,?,?,'','')"),
        {yw, gno, ptt, pt, fno, op0, op1}, platform::dbFailOnError);
    // Incremented before use, so RN runs 1, 2, 3 in the order of the list.
    int rn = 0;
    for (const Line &l : lines)
        m_db.Execute(
            QStringLiteral(
                "Insert Into P3(Yw,GNo,PTT,PT,TT,T,Cer,FNo,Op0,Op1,Op2,Op3,CNo,KNo,MRY,Nu,F,My,"
                "Mym,MyPercent,Mys,Tax,RN) Values(?,?,?,?,'','','',?,?,?,'','',?,?,'',?,?,?,0,0,?,?,?)"),
            {yw, gno, ptt, pt, fno, op0, op1, l.cno, l.kno, l.nu, l.f, l.my, l.mys, l.tax, ++rn},
            platform::dbFailOnError);
    t.Commit();
}

// Writes one MoneySheetDir header and one MoneySheet row per payment, sharing Yw and JNo. PTT and
// PT of a payment row take the settlement's own month and date; the bill named by gno is not
// looked up. The sign goes into F and not into the amount: kind 0 with my 100 stores F -1 and My
// 100, any other kind F 1.
void TestInventoryFile::AddSettlement(int kind, const QString &jno, const QString &jtt, const QString &fno,
                                      const QList<Payment> &payments, const QString &op2) {
    const QString yw = QString::number(kind);
    // Settlements fall on the 20th: jtt "03" in 2024 gives "20240320".
    const QString jt = m_year + jtt + QStringLiteral("20");
    platform::ScopedTransaction t(&m_db);
    m_db.Execute(
        QStringLiteral(
            "Insert Into MoneySheetDir(Yw,JTT,JT,JNo,FNo,Op2,TT,Cer,Op3) Values(?,?,?,?,?,?,'','','')"),
        {yw, jtt, jt, jno, fno, op2}, platform::dbFailOnError);
    for (const Payment &p : payments)
        m_db.Execute(
            QStringLiteral("Insert Into MoneySheet(Yw,JTT,JT,JNo,FNo,Op2,TT,Cer,Op3,KNo,PY,PTT,PT,GNo,F,My) "
                           "Values(?,?,?,?,?,?,'','','',?,?,?,?,?,?,?)"),
            {yw, jtt, jt, jno, fno, op2, p.kno, m_year, jtt, jt, p.gno, kind == 0 ? -1 : 1, p.my},
            platform::dbFailOnError);
    t.Commit();
}

// CLAS is the depth of the code, its dashes plus one: "01" gives 1 and "01-02" gives 2. The parent
// group is not created here. ISGOODS is '0' for a group and '1' for an entry that is not one.
void TestInventoryFile::AddCustomer(int kind, const QString &code, const QString &name, bool group) {
    m_db.Execute(QStringLiteral("Insert Into Frd(CLAS,YW,KNO,NA,ISGOODS,FNO) Values(?,?,?,?,?,'')"),
                 {int(code.count(QLatin1Char('-')) + 1), QString::number(kind), code, name,
                  group ? QStringLiteral("0") : QStringLiteral("1")},
                 platform::dbFailOnError);
}

// The bound values follow the column order BEN, TAXRATE, so cost goes before taxRate, the reverse
// of the parameters.
void TestInventoryFile::AddGoods(const QString &code, const QString &name, double taxRate, double cost) {
    m_db.Execute(QStringLiteral("Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values(?,?,?,'1',?,?)"),
                 {code, name, int(code.count(QLatin1Char('-')) + 1), cost, taxRate}, platform::dbFailOnError);
}

// Goes into the same CH table as the goods, told apart by ISGOODS '0', with BEN fixed at 0.
void TestInventoryFile::AddGoodsGroup(const QString &code, const QString &name, double taxRate) {
    m_db.Execute(QStringLiteral("Insert Into CH(KNO,NA,CLAS,ISGOODS,BEN,TAXRATE) Values(?,?,?,'0',0,?)"),
                 {code, name, int(code.count(QLatin1Char('-')) + 1), taxRate}, platform::dbFailOnError);
}

// Opening stock is a P3 row with empty Yw and GNo, no GdDir header and RN 0, dated January 1 of
// m_year. The one opno fills all four operator columns.
void TestInventoryFile::AddOpeningStock(const QString &warehouse, const QString &goods, double quantity,
                                        double amount, const QString &opno) {
    m_db.Execute(
        QStringLiteral("Insert Into P3(YW,GNO,PTT,PT,TT,T,CER,FNO,OP0,OP1,OP2,OP3,CNO,KNO,MRY,NU,F,MY,"
                       "MYM,MyPercent,MYS,TAX,RN) "
                       "Values('','','01',?,'01',?,'','',?,?,?,?,?,?,'期 初 余 额',?,1,?,0,0,0,0,0)"),
        {m_year + QStringLiteral("0101"), m_year + QStringLiteral("0101"), opno, opno, opno, opno, warehouse,
         goods, quantity, amount},
        platform::dbFailOnError);
}

void TestInventoryFile::AddWarehouse(const QString &code, const QString &name) {
    m_db.Execute(QStringLiteral("Insert Into GdLib(KNO,NA) Values(?,?)"), {code, name},
                 platform::dbFailOnError);
}

// MNO is not set and stays NULL.
void TestInventoryFile::AddCashAccount(const QString &code, const QString &name) {
    m_db.Execute(QStringLiteral("Insert Into MoneyDir(KNO,NA) Values(?,?)"), {code, name},
                 platform::dbFailOnError);
}

// The constructor has already added 101 and 102; passing either again makes a second row.
void TestInventoryFile::AddOperator(const QString &opno, const QString &name) {
    m_db.Execute(QStringLiteral("Insert Into Opr(OPNO,NA) Values(?,?)"), {opno, name},
                 platform::dbFailOnError);
}

// Kept as parameter group 6 under the month, with the voucher slots in CSNA and the operator in
// CSVAL. A second call for the same month replaces the first.
void TestInventoryFile::AddCostSheet(int month, const QString &opno, const QString &voucherSlots) {
    SetParameter(6, month, voucherSlots, opno);
}

void TestInventoryFile::SetOption(int option, const QString &value) {
    SetParameter(1, option, QString(), value);
}

// Entries 1 to 12 hold the first day of each month and entry 13 the last day of the year: for
// 2024, 1 is "20240101", 12 is "20241201" and 13 is "20241231". The year is the argument, not
// m_year.
void TestInventoryFile::AddCalendar(int year) {
    for (int m = 1; m <= 12; ++m)
        SetParameter(4, m, QString(), QDate(year, m, 1).toString(QStringLiteral("yyyyMMdd")));
    SetParameter(4, 13, QString(), QDate(year, 12, 31).toString(QStringLiteral("yyyyMMdd")));
}

// Deleting first keeps one row per CS and CSN, which the table itself does not enforce, and works
// whether or not the row existed. The transaction keeps the old value from being lost without its
// replacement.
void TestInventoryFile::SetParameter(int cs, int csn, const QString &csna, const QString &csval) {
    platform::ScopedTransaction t(&m_db);
    m_db.Execute(QStringLiteral("Delete From SysCsTab Where CS=? And CSN=?"), {cs, csn},
                 platform::dbFailOnError);
    m_db.Execute(QStringLiteral("Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(?,?,?,?)"),
                 {cs, csn, csna, csval}, platform::dbFailOnError);
    t.Commit();
}

// Gives the first column of the first row, trimmed; further rows are ignored. No row gives an
// empty string, as does a value of blanks, so the two cannot be told apart by isEmpty.
QString TestInventoryFile::Text(const QString &sql, const QVariantList &values) {
    platform::Recordset rs(&m_db);
    rs.Open(sql, values);
    return rs.IsEOF() ? QString() : rs.GetText(0).trimmed();
}
