// Every delete that takes rows kept below its row in another table (a format's keys and values, a
// template's lines, a currency's rates, an item's links of every unit, a pay item's layout columns,
// a pay format's layouts), run while another copy of
// the program adds a row below at the moment the delete waits for its write lock: the delete
// compares the rows below with those its list read and is refused, nothing deleted, the user told.
// The control beside each: the same row added under another format, template, currency or item,
// and the delete goes through as before.
#include "accounting/Currencies.h"
#include "accounting/EntryTemplates.h"
#include "accounting/ZwDataType.h"
#include "admin/OperatorRights.h"
#include "payroll/GzDataType.h"
#include "payroll/GzSetupRecords.h"
#include "platform/db/Database.h"
#include "reports/BbDataType.h"
#include "reports/ReportGroups.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/BesideAnotherCopy.h"
#include "tests/support/QueryRows.h"
#include "tests/support/RecordedLog.h"
#include "tests/support/YearFileFixture.h"
#include "tests/unified/UnifiedFixture.h"
#include "unified/IncomeItems.h"

#include <functional>
#include <memory>

namespace {

// The unified fixture's central file, made afresh for a row.
class BrdCentral : public UnifiedFixture {
public:
    // The loop makes this object itself, outside the test runner that would otherwise call SetUp,
    // so the constructor has to call it before Db() can hand out the central file.
    BrdCentral() { SetUp(); }
    // The base class is a test fixture whose TestBody is pure virtual; without this empty body the
    // class could not be instantiated.
    void TestBody() override {}
    platform::Database &Db() { return *m_central; }
};

// Runs the statements in the order given. dbFailOnError turns a failing statement into an error,
// so a mistyped row cannot leave a scenario quietly half prepared. The same helper serves the
// preparation and the other copy's change, the latter on the other copy's own connection.
void BrdRun(platform::Database &db, std::initializer_list<const char *> sql) {
    for (const char *statement : sql)
        db.Execute(QString::fromUtf8(statement), platform::dbFailOnError);
}

// One scenario: what is stored first, what the other copy commits, the delete to run, and then
// three expectations (answer, message boxes, stored rows). The table fills the fields by position,
// so a field added or moved here must be added or moved in each row below.
struct BrdRow {
    const char *name;
    bool central; // the central account set's file, else a year file
    // The rows as the window lists them.
    std::initializer_list<const char *> prepare;
    // The other copy's change, committed at the delete's wait for the write lock.
    std::initializer_list<const char *> otherCopy;
    // The delete as the window runs it, with the rows below as its list read them; whether it went.
    std::function<bool(platform::Database &db)> run;
    // The answer expected from run: false where the other copy touched rows below the deleted one,
    // true in the controls.
    bool deleted;
    // Message texts in the order shown, a confirming question included. An empty list does not by
    // itself mean success: the operator rows that are refused expect no box either.
    QStringList boxes;
    // What is stored afterwards.
    const char *query;
    // Compared in order with what the query returns, so a query without Order By ties this list to
    // the order in which rows were inserted.
    QStringList rows;
};

// Format 9 has keys 1 and 2, with one value under key 1; format 8 has one key. The spare branches
// serve the controls: a key added to format 8 lies outside format 9, and a value added under key 2
// lies outside key 1.
const std::initializer_list<const char *> kBrdFormats = {
    "Insert Into Fmt1(N1,Na) Values(9,'格式九')",         "Insert Into Fmt1(N1,Na) Values(8,'格式八')",
    "Insert Into Fmt2(N1,N2,Na) Values(9,1,'年')",        "Insert Into Fmt2(N1,N2,Na) Values(9,2,'季')",
    "Insert Into Fmt3(N1,N2,N3,Na) Values(9,1,1,'2026')", "Insert Into Fmt2(N1,N2,Na) Values(8,1,'年')"};
// The number of slashes tells the level: 9 is a format, 9/1 a key, 9/1/1 a value. The condition
// N1>7 limits the result to the formats prepared here. There is no sorting, which is why a key 9/3
// added by the other copy is expected after 8/1 and before the values.
const char *const kBrdFormatRows =
    "Select N1 From Fmt1 Where N1>7 Union All Select N1 & '/' & N2 From Fmt2 Where N1>7 Union All "
    "Select N1 & '/' & N2 & '/' & N3 From Fmt3 Where N1>7";

// Level 0 deletes format 9 and level 1 a key of it; shown is the row as the window displays it.
// The whole branch of format 9 is handed over in both cases, yet the key control expects success
// when 9/2/1 appears during the deletion of key 1. The delete must therefore compare just the part
// of the branch below the row it removes.
bool BrdDeleteFormatRow(platform::Database &db, int level, const CGroupFormatRow &shown) {
    // The format list read the keys and values of the current format with the lists below it.
    const QList<CRowName> read = reportgroups::FormatBranch(9, db);
    CRecordedLog log;
    // A format has no format above it, hence -1; a key passes 9, the format it belongs to.
    return reportgroups::DeleteFormatRow(level, level == 0 ? -1 : 9, -1, shown, read, db, log);
}

const std::initializer_list<const char *> kBrdTemplates = {
    "Insert Into AutDir(N,NA,bz) Values(1,'工资','0')", "Insert Into AutDir(N,NA,bz) Values(2,'折旧','0')",
    "Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) Values(1,1,'工资','5001',1,'gz','')"};

// Currency 0002 starts with one rate and 0003 with none. A second rate for 0002 must stop its
// deletion, while a first rate for 0003 must not.
const std::initializer_list<const char *> kBrdCurrencies = {
    "Insert Into WBT(WNO,NA,HO) Values('0002','美元','')",
    "Insert Into WBT(WNO,NA,HO) Values('0003','欧元','')",
    "Insert Into WBR(WNO,T,MY1,MY2) Values('0002','20260105',100,682.75)"};

// The rows under 9102 are the items; those under 9103 and 9104 are links, with the item number in
// CsN and the unit in CsNa. Item 5 is linked in unit 1 and item 6 nowhere, so the other copy can
// add a link in unit 2 to either one.
const std::initializer_list<const char *> kBrdItems = {
    "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,5,'工资','00')",
    "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,6,'办公','00')",
    "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,5,'1','401')",
    "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,5,'1','01')"};

// One operator with a single right. The other copy can then make the stored rights differ from the
// list in both directions, by granting 0102 or by taking 0101 away.
const std::initializer_list<const char *> kBrdOperators = {
    "Insert Into OPR(OPNO,NA,PSD) Values('105','会计','')", "Insert Into PWR(OPNO,PWR) Values('105','0101')"};

// The rights are read as an argument, thus before DeleteOperator starts and before it can wait for
// the lock. Reading them any later would pick up the other copy's change and leave nothing to
// refuse. Each result other than Deleted counts as not deleted.
bool BrdDeleteOperator(platform::Database &db) {
    CRecordedLog log;
    return DeleteOperator(db, "105", "会计", OperatorRightsBelow(db, "105"), {}, log) ==
           OperatorDeleteResult::Deleted;
}

bool BrdDeleteItem(platform::Database &db) {
    CSysCsRecord item;
    // These values repeat the prepared row of item 5. Change one without the other and the delete
    // would be asked about a row that is not stored in that form.
    item.Set(9102, 5, QStringLiteral("工资"), QStringLiteral("00"));
    // DeleteItems is given one item with the links read just before the call, and answers with a
    // number; 1 means that this item went.
    return CIncomeItems(db, nullptr).DeleteItems({{item, CIncomeItems::ItemLinks(db, 5)}}) == 1;
}

// Pay formats 1 and 2, items 01 and 02 of format 1, and a pay sheet layout of each format with the
// items' columns.
const std::initializer_list<const char *> kBrdPayroll = {
    "Insert Into GzFmt(KNO,NA) Values('1','干部')",
    "Insert Into GzFmt(KNO,NA) Values('2','工人')",
    "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','01','基本工资','1','0','')",
    "Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values('1','02','津贴','1','0','')",
    "Insert Into TqFormList(nFlag,nForm,sFna,nOpen,nTopNum) Values(145,1,'干部',0,0)",
    "Insert Into TqFormList(nFlag,nForm,sFna,nOpen,nTopNum) Values(145,2,'工人',0,0)",
    "Insert Into TqFormFormula(nFlag,nForm,nCol,nType,nFact,nLess,nMore,sFormula) "
    "Values(145,1,0,101,1010,0,2,'基本工资/NUMBER/0/0/')",
    "Insert Into TqFormFormula(nFlag,nForm,nCol,nType,nFact,nLess,nMore,sFormula) "
    "Values(145,1,1,102,1010,0,2,'津贴/NUMBER/0/0/')"};
// The first letter tells the kind of row: f a pay format, i an item, l a layout column, n a note.
// Thus l1/101 is the column of item 01 in layout 1. A column's formula is not listed, so a changed
// formula looks the same here and shows itself through the delete's answer and message instead.
const char *const kBrdPayrollRows =
    "Select 'f' & KNO From GzFmt Union All Select 'i' & FMT & '/' & KNO From GzCol Union All "
    "Select 'l' & nForm & '/' & nType From TqFormFormula Where nFlag=145 Union All "
    "Select 'n' & nForm From TqFormHeadNote Where nFlag=145";

// Deletes item 01 of format 1, whose layout column has nType 101. In the control i1/01 and l1/101
// both disappear, so the column goes with its item.
bool BrdDeletePayItem(platform::Database &db) {
    CGzColRecord item;
    item.Load(QStringLiteral("1"), QStringLiteral("01"), &db);
    // The columns as stored when the delete is asked for, before its wait for the lock.
    return item.Delete(&db, item.LayoutColumns(db));
}

// Format 2 has a layout but no items or columns, so nothing except the note added by the other
// copy can make the outcome differ. LayoutRows is read before Delete is entered, as the window's
// list would have been.
bool BrdDeletePayFormat(platform::Database &db) {
    return CGzFmtRecord{QStringLiteral("2"), QStringLiteral("工人")}.Delete(
        &db, CGzFmtRecord::LayoutRows(QStringLiteral("2"), db));
}

} // namespace

// Most refusals are paired with a control that differs in where the other copy writes. Some
// changes leave the number of rows as it was: a template formula goes from gz to gz*2 and a layout
// column gets a new formula. A comparison by count alone would let those deletes through.
TEST(CheckedWritesTest, DeletesCompareTheRowsBelowAsListed) {
    const auto format = [](platform::Database &db) { return BrdDeleteFormatRow(db, 0, {9, "格式九"}); };
    const auto key = [](platform::Database &db) { return BrdDeleteFormatRow(db, 1, {1, "年"}); };
    const auto entryTemplate = [](platform::Database &db) {
        QString refusal;
        // The template and its lines travel together in one argument, which is built in full
        // before the call, so the lines are those stored ahead of the other copy's commit.
        const bool deleted = DeleteEntryTemplate(
            {{QStringLiteral("1"), QStringLiteral("工资"), 0}, EntryLinesBelow(QStringLiteral("1"), db)}, db,
            refusal);
        // The delete returns its refusal as text instead of showing it. Showing it here, as a
        // window would, brings it among the recorded boxes; after a success the text is empty and
        // the control expects no box.
        if (!refusal.isEmpty())
            platform::ShowMessage(refusal);
        return deleted;
    };
    const auto currency = [](platform::Database &db) {
        QString refusal;
        const bool deleted = DeleteCurrency({{QStringLiteral("0002"), QStringLiteral("美元"), QString()},
                                             CurrencyRatesBelow(QStringLiteral("0002"), db)},
                                            db, &refusal);
        if (!refusal.isEmpty())
            platform::ShowMessage(refusal);
        return deleted;
    };
    // The common ending of the refusals. Each row puts its own object in front, for example 外币0002
    // followed by this text.
    const QString changed = QStringLiteral("已被其他窗口或其他程序修改或删除，未删除！");
    // The statement lists in a row are initializer_list values, which refer to their strings'
    // array without owning it. Lists written in this table last as long as the table, and the
    // shared ones above last for the whole program. A row copied out to outlive the table would
    // refer to arrays that are gone.
    const BrdRow rows[] = {
        {"报表组格式 删除 a format: a key added below it",
         false,
         kBrdFormats,
         {"Insert Into Fmt2(N1,N2,Na) Values(9,3,'月')"},
         format,
         false,
         {"真的要删除组格式：(9)吗？", "组格式：(9)" + changed},
         kBrdFormatRows,
         {"9", "8", "9/1", "9/2", "8/1", "9/3", "9/1/1"}},
        {"报表组格式 删除 a format: a value added below it",
         false,
         kBrdFormats,
         {"Insert Into Fmt3(N1,N2,N3,Na) Values(9,2,1,'一季')"},
         format,
         false,
         {"真的要删除组格式：(9)吗？", "组格式：(9)" + changed},
         kBrdFormatRows,
         {"9", "8", "9/1", "9/2", "8/1", "9/1/1", "9/2/1"}},
        {"报表组格式 删除 a format: control, a key added to another format",
         false,
         kBrdFormats,
         {"Insert Into Fmt2(N1,N2,Na) Values(8,3,'月')"},
         format,
         true,
         {"真的要删除组格式：(9)吗？"},
         kBrdFormatRows,
         {"8", "8/1", "8/3"}},
        {"报表组格式 删除 a key: a value added below it",
         false,
         kBrdFormats,
         {"Insert Into Fmt3(N1,N2,N3,Na) Values(9,1,2,'2027')"},
         key,
         false,
         {"真的要删除组格式：(9)的关键字(1)吗？", "组格式：(9)的关键字(1)" + changed},
         kBrdFormatRows,
         {"9", "8", "9/1", "9/2", "8/1", "9/1/1", "9/1/2"}},
        {"报表组格式 删除 a key: control, a value added below another key",
         false,
         kBrdFormats,
         {"Insert Into Fmt3(N1,N2,N3,Na) Values(9,2,1,'一季')"},
         key,
         true,
         {"真的要删除组格式：(9)的关键字(1)吗？"},
         kBrdFormatRows,
         {"9", "8", "9/2", "8/1", "9/2/1"}},
        {"凭证分录模板 删除: a line added to the template",
         false,
         kBrdTemplates,
         {"Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) Values(1,2,'奖金','5002',1,'jj','')"},
         entryTemplate,
         false,
         {"凭证分录模板1" + changed},
         "Select N & '/' & RN From AutCer Order By N,RN",
         {"1/1", "1/2"}},
        {"凭证分录模板 删除: a line changed in the template",
         false,
         kBrdTemplates,
         {"Update AutCer Set FML='gz*2' Where N=1 And RN=1"},
         entryTemplate,
         false,
         {"凭证分录模板1" + changed},
         "Select N & '/' & RN From AutCer Order By N,RN",
         {"1/1"}},
        {"凭证分录模板 删除: control, a line added to another template",
         false,
         kBrdTemplates,
         {"Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) Values(2,1,'折旧','5002',1,'zj','')"},
         entryTemplate,
         true,
         {},
         "Select N & '/' & RN From AutCer Order By N,RN",
         {"2/1"}},
        {"外币 删除: a rate added to the currency",
         false,
         kBrdCurrencies,
         {"Insert Into WBR(WNO,T,MY1,MY2) Values('0002','20260201',100,690)"},
         currency,
         false,
         {"外币0002" + changed},
         "Select WNO & '/' & T From WBR Order By WNO,T",
         {"0002/20260105", "0002/20260201"}},
        {"外币 删除: control, a rate added to another currency",
         false,
         kBrdCurrencies,
         {"Insert Into WBR(WNO,T,MY1,MY2) Values('0003','20260201',100,780)"},
         currency,
         true,
         {},
         "Select WNO & '/' & T From WBR Order By WNO,T",
         {"0003/20260201"}},
        // The operator list tells a refusal itself, with the lock given back.
        {"操作员 删除: a right granted to the operator",
         false,
         kBrdOperators,
         {"Insert Into PWR(OPNO,PWR) Values('105','0102')"},
         BrdDeleteOperator,
         false,
         {},
         "Select Trim(OPNO) & Trim(PWR) From PWR Where Trim(OPNO)='105' Or Trim(PWR)='0199' Order By OPNO,PWR",
         {"1050101", "1050102"}},
        {"操作员 删除: a right revoked from the operator",
         false,
         kBrdOperators,
         {"Delete From PWR Where OPNO='105'"},
         BrdDeleteOperator,
         false,
         {},
         "Select OPNO & NA From OPR Where OPNO='105'",
         {"105会计"}},
        {"操作员 删除: control, a right granted to another operator",
         false,
         kBrdOperators,
         {"Insert Into PWR(OPNO,PWR) Values('102','0199')"},
         BrdDeleteOperator,
         true,
         {},
         "Select Trim(OPNO) & Trim(PWR) From PWR Where Trim(OPNO)='105' Or Trim(PWR)='0199' Order By OPNO,PWR",
         {"1020199"}},
        {"收支项目 删除: the item linked in another unit",
         true,
         kBrdItems,
         {"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,5,'2','402')",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,5,'2','02')"},
         BrdDeleteItem,
         false,
         {"收支项目5 工资" + changed},
         "Select Cs & '/' & CsN & '/' & CsNa From SysCsTab Where Cs In (9102,9103,9104) Order By Cs,CsN,CsNa",
         {"9102/5/工资", "9102/6/办公", "9103/5/1", "9103/5/2", "9104/5/1", "9104/5/2"}},
        {"收支项目 删除: control, another item linked",
         true,
         kBrdItems,
         {"Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9103,6,'2','402')",
          "Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9104,6,'2','02')"},
         BrdDeleteItem,
         true,
         {},
         "Select Cs & '/' & CsN & '/' & CsNa From SysCsTab Where Cs In (9102,9103,9104) Order By Cs,CsN,CsNa",
         {"9102/6/办公", "9103/6/2", "9104/6/2"}},
        {"工资项目 删除: the item's column changed in a layout",
         false,
         kBrdPayroll,
         {"Update TqFormFormula Set sFormula='基本工资/NUMBER/2/0/' Where nFlag=145 And nForm=1 And "
          "nType=101"},
         BrdDeletePayItem,
         false,
         {"工资项目1-01" + changed},
         kBrdPayrollRows,
         {"f1", "f2", "i1/01", "i1/02", "l1/101", "l1/102"}},
        {"工资项目 删除: control, another item's column changed",
         false,
         kBrdPayroll,
         {"Update TqFormFormula Set sFormula='津贴/NUMBER/2/0/' Where nFlag=145 And nForm=1 And nType=102"},
         BrdDeletePayItem,
         true,
         {},
         kBrdPayrollRows,
         {"f1", "f2", "i1/02", "l1/102"}},
        {"工资表格式 删除: a note added to the format's layout",
         false,
         kBrdPayroll,
         {"Insert Into TqFormHeadNote(nFlag,nForm,bIsTail,nRow,sWords) Values(145,2,0,1,'单位')"},
         BrdDeletePayFormat,
         false,
         {"工资表格式2" + changed},
         kBrdPayrollRows,
         {"f1", "f2", "i1/01", "i1/02", "l1/101", "l1/102", "n2"}},
        {"工资表格式 删除: control, a note added to another format's layout",
         false,
         kBrdPayroll,
         {"Insert Into TqFormHeadNote(nFlag,nForm,bIsTail,nRow,sWords) Values(145,1,0,1,'单位')"},
         BrdDeletePayFormat,
         true,
         {},
         kBrdPayrollRows,
         {"f1", "i1/01", "i1/02", "l1/101", "l1/102", "n1"}},
    };
    for (const BrdRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Declared before the file objects and so destroyed after them, because the year file is
        // given the addresses of these three.
        CZwDataType zw;
        CBbDataType bb;
        CGzDataType gz;
        std::unique_ptr<TestYearFile> yearFile;
        std::unique_ptr<BrdCentral> central;
        // Just one of the two files is made for a row, and the pointer that is set decides below
        // which database is used. Both are new in each pass, so one scenario's leftovers cannot
        // reach the next.
        if (row.central)
            central = std::make_unique<BrdCentral>();
        else
            yearFile = std::make_unique<TestYearFile>(2026, broadcast::ModuleList{&zw, &bb, &gz});
        platform::Database &db = central ? central->Db() : yearFile->Db();
        // Must come before row.run, which reads the rows below as its first step and needs to find
        // the prepared ones.
        BrdRun(db, row.prepare);
        // Copies the reference to the statements, not the statements themselves; the lambda below
        // can keep it because the table outlives the call.
        const std::initializer_list<const char *> change = row.otherCopy;
        // Starts as false, so a delete that never ran could not pass for a success in a control.
        bool deleted = false;
        // The order under test is: row.run reads the rows below, the delete waits for the write
        // lock, the other copy commits, the delete compares. IDYES answers the question 真的要删除,
        // which the format and key deletes ask first; without a yes they would end before the
        // comparison.
        const testsupport::CTold told = testsupport::RunBesideAnotherCopy(
            db, db.GetName(), [change](platform::Database &other) { BrdRun(other, change); },
            [&] { deleted = row.run(db); }, {platform::IDYES});
        EXPECT_EQ(deleted, row.deleted);
        EXPECT_EQ(told.boxes, row.boxes);
        // Checks two things at once: a refused delete left its own rows in place, and the other
        // copy's change was kept. For the first row this means 9/1, 9/2 and 9/1/1 are still there
        // and 9/3 has joined them.
        EXPECT_EQ(testsupport::TrimmedRows(db, row.query), row.rows);
    }
}
