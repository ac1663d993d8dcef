// Subjects on the coded-table base, and the stores that follow a changed code: lines, currency
// gain and loss subjects, asset cards; first children taking over their parent's lines; the
// leaf rule of quantity accounting; opening balances.
#include "accounting/OpeningBalance.h"
#include "accounting/SubjectSetup.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/accounting/OpeningSave.h"
#include "tests/support/ListedBranch.h"

#include <QFile>
#include <cmath>

namespace {

// Saves code's opening balance over its own rows as stored now, as the subject dialog does.
OpeningSaveResult SubjectsSaveOpening(const COpeningBalance &ob, const QString &code, int nDirection,
                                      Quantity quantity, Amount amount, platform::Database &db,
                                      QStringList *removed = nullptr) {
    return SaveOpeningAsStored(ob, code, nDirection, quantity, amount, QStringLiteral("102"), db, removed);
}

class SubjectsTest : public AccountingFixture {
protected:
    void SetUp() override {
        AccountingFixture::SetUp();
        AddSubjects({{"1001", "现金"}, {"1001-1", "人民币"}, {"10011", "其他"}, {"2001", "借款"}});
    }
    void Line(const char *kno, double my) {
        Exec(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                            "Values('20260110','0001',1,'x',?,1,%1,0,'0','01','102','0','0')")
                 .arg(QString::number(my)),
             {QString::fromLatin1(kno)});
    }
    CZwSubt Subject(const QString &code) {
        CZwSubt s(1);
        s.Text(CZwSubt::KNO) = code;
        s.LoadFirst(&Db(), CTqData::ExactRecord, false);
        return s;
    }
};

TEST_F(SubjectsTest, RenameCarriesLinesOfTheSubjectAndItsChildrenOnly) {
    Line("1001", 1);
    Line("1001-1", 2);
    Line("10011", 3);
    Exec("Insert Into WBT(WNO,NA,HO) Values('0001','美元','1001-1')");
    Exec("Insert Into AST(KNO,MO,ZO) Values('2001','1001','1001-1')");
    CZwSubt old = Subject("1001");
    CZwSubt renamed = old;
    renamed.Text(CZwSubt::KNO) = "1009";
    ASSERT_TRUE(renamed.ModifyRecord(&Db(), old)) << qPrintable(renamed.LastMessage());
    EXPECT_EQ(Column("Select KNO From P0 Order By MY"), (QStringList{"1009", "1009-1", "10011"}));
    EXPECT_EQ(Column("Select HO From WBT"), QStringList{"1009-1"});
    EXPECT_EQ(Column("Select MO & '/' & ZO From AST"), QStringList{"1009/1009-1"});
    EXPECT_EQ(Column("Select KNO From SUBT Order By KNO"), (QStringList{"10011", "1009", "1009-1", "2001"}));
}

// A subject's change compares what names it, code and name, with blanks at either end counting for
// nothing: a name another program stored padded is the name the list showed, and the change goes
// through; another name is refused.
TEST_F(SubjectsTest, AChangeComparesTheNameAsTheListShowsIt) {
    for (const char *stored : {" 其他 ", "其它"}) {
        SCOPED_TRACE(stored);
        Exec("Update SUBT Set NA=? Where KNO='10011'", {QString::fromUtf8(stored)});
        CSubjectSave save;
        save.bAdd = false;
        save.strGivenCode = save.strFullCode = "10011";
        save.strLoadedName = "其他";
        save.strName = "其他货币";
        save.strOperatorNo = "102";
        QString message;
        const bool renamed = QString::fromUtf8(stored).trimmed() == QStringLiteral("其他");
        EXPECT_EQ(SaveSubjectWithBalance(Db(), save, nullptr, message, Log(), m_modules),
                  renamed ? SubjectSaveResult::Saved : SubjectSaveResult::Refused)
            << message.toStdString();
        EXPECT_EQ(Column("Select NA From SUBT Where KNO='10011'"),
                  QStringList{renamed ? QStringLiteral("其他货币") : QStringLiteral("其它")});
    }
}

// A new subject goes under its parent while the parent is stored with the name the list showed,
// blanks at either end aside; a parent renamed meanwhile refuses it.
TEST_F(SubjectsTest, AnAddComparesTheParentsNameAsTheListShowsIt) {
    for (const char *stored : {" 现金 ", "库存现金"}) {
        SCOPED_TRACE(stored);
        Exec("Delete From SUBT Where KNO='1001-2'");
        Exec("Update SUBT Set NA=? Where KNO='1001'", {QString::fromUtf8(stored)});
        CSubjectSave save;
        save.bAdd = true;
        save.strGivenCode = save.strFullCode = "1001-2";
        save.strParentName = "现金";
        save.strName = "外币";
        save.strOperatorNo = "102";
        QString message;
        const bool same = QString::fromUtf8(stored).trimmed() == QStringLiteral("现金");
        EXPECT_EQ(SaveSubjectWithBalance(Db(), save, nullptr, message, Log(), m_modules),
                  same ? SubjectSaveResult::Saved : SubjectSaveResult::Refused)
            << message.toStdString();
        EXPECT_EQ(Column("Select Count(*) From SUBT Where KNO='1001-2'"), QStringList{same ? "1" : "0"});
    }
}

TEST_F(SubjectsTest, UsedSubjectsCannotBeDeleted) {
    Line("1001-1", 2);
    CZwSubt parent = Subject("1001");
    EXPECT_FALSE(testsupport::DeleteAsListedNow(parent, Db()));
    Exec("Delete From P0");
    Exec("Update SUBT Set OP='a' Where KNO='1001-1'");
    parent = Subject("1001");
    EXPECT_FALSE(testsupport::DeleteAsListedNow(parent, Db()));
    Exec("Update SUBT Set OP='0'");
    // An asset card of a descendant does not block the ancestor; one of the subject does.
    Exec("Insert Into AST(KNO) Values('1001-1')");
    Exec("Insert Into AST(KNO) Values('2001')");
    CZwSubt other = Subject("2001");
    EXPECT_FALSE(testsupport::DeleteAsListedNow(other, Db()));
    parent = Subject("1001");
    EXPECT_TRUE(testsupport::DeleteAsListedNow(parent, Db())) << qPrintable(parent.LastMessage());
}

// A module that keeps subject codes in a table of its own.
class CodeKeeper : public CTqDataType {
public:
    void GetReferencingFields(QString key, QStringList &tables, QStringList &columns) override {
        if (key == QLatin1String("SUBT")) {
            tables << QStringLiteral("KeptCodes");
            columns << QStringLiteral("KNO");
        }
    }
};

TEST_F(SubjectsTest, TheModulesHandedInHoldBackADeletionAndFollowAMove) {
    Db().ExecuteNativeSchema(QStringLiteral("CREATE TABLE KeptCodes(KNO TEXT)"));
    Exec("Insert Into KeptCodes(KNO) Values('2001')");
    CodeKeeper keeper;
    const QList<CTqDataType *> modules{&m_zw, &keeper};
    QString message;
    EXPECT_FALSE(DeleteSubject(Db(), 1, Subject("2001"), message, Log(), modules,
                               testsupport::RowsBelowNow(Subject("2001"), Db())));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(Count("SUBT Where KNO='2001'"), 1);
    QString moved = QStringLiteral("2009");
    ASSERT_TRUE(PasteSubject(Db(), Db(), 1, QStringLiteral("2001"), moved, true, message, Log(), modules, {}))
        << qPrintable(message);
    EXPECT_EQ(Column("Select KNO From KeptCodes"), QStringList{"2009"});
    // Without the module its table is not its business: the subject goes.
    EXPECT_TRUE(DeleteSubject(Db(), 1, Subject("2009"), message, Log(), {&m_zw},
                              testsupport::RowsBelowNow(Subject("2009"), Db())))
        << qPrintable(message);
}

// Each place that holds subject codes finds the subject (and, where children count, the codes
// below it) and never a code that merely starts with the same digits.
TEST_F(SubjectsTest, EachPlaceFindsItsOwnCodesOnly) {
    struct Case {
        const char *write, *clear;
        bool below; // a code under the subject counts too
    } places[] = {
        {"Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
         "Values('20260110','0001',1,'x',?,1,1,0,'0','01','102','0','0')",
         "Delete From P0", true},
        {"Insert Into WBT(WNO,NA,HO) Values('0001','美元',?)", "Delete From WBT", true},
        {"Update SUBT Set OP='a' Where KNO=?", "Update SUBT Set OP='0'", true},
        {"Insert Into PM(KNO) Values(?)", "Delete From PM", false},
        {"Insert Into AST(KNO) Values(?)", "Delete From AST", false},
        {"Insert Into AST(MO) Values(?)", "Delete From AST", false},
        {"Insert Into AST(ZO) Values(?)", "Delete From AST", false},
    };
    for (const auto &place : places) {
        for (const char *code : {"1001", "1001-1", "10011"}) {
            Db().Execute(QString::fromUtf8(place.write), {QString::fromLatin1(code)},
                         platform::dbFailOnError);
            const bool expected = QByteArray(code) == "1001" || (place.below && QByteArray(code) == "1001-1");
            EXPECT_EQ(Subject("1001").IsReferenced(&Db()), expected) << place.write << " " << code;
            Exec(QString::fromUtf8(place.clear));
        }
    }
}

TEST_F(SubjectsTest, FirstChildTakesTheLinesAndGivesThemBack) {
    Line("2001", 7);
    CZwSubt child(1);
    child.Text(CZwSubt::KNO) = "2001-1";
    child.Text(CZwSubt::NA) = "短期";
    child.Text(CZwSubt::OP) = "0";
    child.Text(CZwSubt::FZ) = "0";
    ASSERT_TRUE(child.InsertRecord(&Db())) << qPrintable(child.LastMessage());
    EXPECT_EQ(Column("Select KNO From P0"), QStringList{"2001-1"});
    CZwSubt again = Subject("2001-1");
    ASSERT_TRUE(testsupport::DeleteAsListedNow(again, Db())) << qPrintable(again.LastMessage());
    EXPECT_EQ(Column("Select KNO From P0"), QStringList{"2001"});
}

TEST_F(SubjectsTest, QuantityAccountingOnlyForLeaves) {
    CZwSubt mask(1), values(1);
    for (QString &t : mask.m_texts)
        t = "0";
    mask.m_ints.fill(0);
    mask.Text(CZwSubt::FZ) = "1";
    CZwSubt runner(1);
    // Any auxiliary accounting, not only quantities, goes to subjects without children alone.
    for (const char *fz : {"1", "2", "3"}) {
        values.Text(CZwSubt::FZ) = QString::fromLatin1(fz);
        QList<CTqData> items{Subject("1001"), Subject("1001-1"), Subject("2001")};
        ASSERT_TRUE(runner.ApplyCommonChanges(&Db(), mask, values, items))
            << qPrintable(runner.LastMessage());
        EXPECT_EQ(
            Column("Select KNO & ':' & FZ From SUBT Where KNO In ('1001','1001-1','2001') Order By KNO"),
            (QStringList{"1001:0", QStringLiteral("1001-1:%1").arg(fz), QStringLiteral("2001:%1").arg(fz)}))
            << fz;
    }
}

// The single-entry accounts keep their opening rows in PX, written through the lines' store, by
// the same rules as the chart's in P0.
TEST_F(SubjectsTest, OpeningBalancesOfBothLineTablesFollowTheSameRules) {
    // The single-entry module's table, as it makes it.
    Exec("CREATE TABLE PX(T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,MY DOUBLE,NU DOUBLE,"
         "MK CHAR(1),TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))");
    for (const int flag : {1, 0}) {
        const QString table = flag == 1 ? QStringLiteral("P0") : QStringLiteral("PX");
        Exec(QStringLiteral("Insert Into %1(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                            "Values('20260101','',0,'x','1001',1,9,0,'4','01','102','0','0')")
                 .arg(table));
        COpeningBalance ob(flag);
        QStringList removed;
        ASSERT_EQ(SubjectsSaveOpening(ob, "1001-1", -1, Quantity::FromDouble(2), Amount::FromDouble(40.005),
                                      Db(), &removed),
                  OpeningSaveResult::Saved);
        EXPECT_EQ(removed, QStringList{"1001"}) << flag;
        EXPECT_EQ(Column(QStringLiteral(
                             "Select KNO & '|' & F & '|' & MY & '|' & NU & '|' & OPNO & '|' & TT From %1 "
                             "Where CER=''")
                             .arg(table)),
                  QStringList{"1001-1|-1|40.01|2|102|01"})
            << flag;
        COpeningBalance loaded(flag);
        EXPECT_EQ(loaded.LoadOpeningBalance("1001-1", Db()), -1);
        EXPECT_EQ(loaded.m_amount, Amount::FromCents(4001));
        EXPECT_EQ(loaded.m_quantity, Quantity::FromUnits(20000));
        ASSERT_TRUE(loaded.LoadOwnOpeningRows("1001-1", Db()));
        EXPECT_EQ(loaded.m_amount, Amount::FromCents(-4001));
        QList<COpeningBalance> sums;
        ob.SumOpeningBalances(QString(), {Subject("1001")}, sums, Db());
        ASSERT_EQ(sums.size(), 1);
        EXPECT_EQ(sums[0].m_amount, Amount::FromCents(-4001)) << flag;
        EXPECT_EQ(ob.ClearOwnOpeningRows("1001-1", Db()), 1);
        EXPECT_FALSE(loaded.LoadOwnOpeningRows("1001-1", Db()));
    }
}

// Two opening rows of one subject are its balance together, as the books sum them: loaded for
// showing, they give the sum on its side, in both line tables.
TEST_F(SubjectsTest, TwoOpeningRowsOfASubjectLoadAsTheirSum) {
    Exec("CREATE TABLE PX(T CHAR(8),CER CHAR(4),RN LONG,MRY CHAR(40),KNO CHAR(25),F LONG,MY DOUBLE,NU DOUBLE,"
         "MK CHAR(1),TT CHAR(2),OPNO CHAR(3),LY CHAR(1),bz CHAR(1))");
    const struct {
        int f1, my1, f2, my2;
        int side;
        qint64 cents;
    } cases[] = {{1, 500, 1, 300, 1, 80000},
                 {1, 500, -1, 200, 1, 30000},
                 {-1, 500, 1, 200, -1, 30000},
                 {1, 500, -1, 500, 0, 0}};
    for (const int flag : {1, 0}) {
        const QString table = flag == 1 ? QStringLiteral("P0") : QStringLiteral("PX");
        for (const auto &c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 %2/%3 %4/%5")
                             .arg(table)
                             .arg(c.f1)
                             .arg(c.my1)
                             .arg(c.f2)
                             .arg(c.my2)
                             .toStdString());
            Exec(QStringLiteral("Delete From %1").arg(table));
            for (const auto &[f, my] : {std::pair{c.f1, c.my1}, std::pair{c.f2, c.my2}})
                Exec(QStringLiteral("Insert Into %1(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                    "Values('20260101','',0,'x','1001-1',?,?,0,'4','01','102','0','0')")
                         .arg(table),
                     {f, my});
            COpeningBalance loaded(flag);
            EXPECT_EQ(loaded.LoadOpeningBalance("1001-1", Db()), c.side);
            EXPECT_EQ(loaded.m_amount, Amount::FromCents(c.cents));
        }
    }
}

TEST_F(SubjectsTest, CurrencyNameOfASubject) {
    Exec("Insert Into WBT(WNO,NA,HO) Values('0002','港币','')");
    EXPECT_EQ(CZwSubt::GetCurrencyName("0002", &Db()), QStringLiteral("港币"));
    EXPECT_EQ(CZwSubt::GetCurrencyName("", &Db()), QString());
    EXPECT_EQ(CZwSubt::GetCurrencyName("0009", &Db()), QString());
}

TEST_F(SubjectsTest, OpeningBalancesSaveAndSum) {
    COpeningBalance ob;
    ASSERT_EQ(
        SubjectsSaveOpening(ob, "1001-1", 1, Quantity::FromDouble(0), Amount::FromDouble(150.006), Db()),
        OpeningSaveResult::Saved);
    EXPECT_EQ(Column("Select T & '|' & CER & '|' & MRY & '|' & MY & '|' & TT & '|' & MK From P0"),
              QStringList{QStringLiteral("20260101||期 初 余 额|150.01|01|4")});
    // A parent's own stored row (left by an older version) goes when a child's balance is
    // saved: the books sum the parent with its children and would count it twice. Rows of
    // other subjects stay.
    Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
         "Values('20260101','    ',0,'x','1001',-1,20,3,'4','01','102','0','0')");
    Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
         "Values('20260101','    ',0,'x','10011',-1,20,3,'4','01','102','0','0')");
    QStringList removed;
    ASSERT_EQ(SubjectsSaveOpening(ob, "1001-1", -1, Quantity::FromDouble(2), Amount::FromDouble(40), Db(),
                                  &removed),
              OpeningSaveResult::Saved);
    EXPECT_EQ(removed, QStringList{"1001"});
    EXPECT_EQ(Count("P0 Where KNO='1001'"), 0);
    EXPECT_EQ(Count("P0 Where KNO='10011'"), 1);
    EXPECT_EQ(Count("P0 Where KNO='1001-1'"), 1);
    Exec("Delete From P0 Where KNO='10011'");
    COpeningBalance loaded;
    EXPECT_EQ(loaded.LoadOpeningBalance("1001-1", Db()), -1);
    EXPECT_EQ(loaded.m_amount, Amount::FromCents(4000));
    EXPECT_EQ(loaded.m_quantity, Quantity::FromUnits(20000));
    // Sums: the top level holds everything below; quantities only where FZ is not "0".
    QList<CTqData> top{Subject("1001"), Subject("2001")};
    QList<COpeningBalance> sums;
    ob.SumOpeningBalances(QString(), top, sums, Db());
    ASSERT_EQ(sums.size(), 2);
    EXPECT_EQ(sums[0].m_amount, Amount::FromCents(-4000));
    EXPECT_TRUE(sums[0].m_quantity.IsZero());
    EXPECT_TRUE(sums[1].m_amount.IsZero());
    // Stored as shown, rounded half away from zero; a balance below half a cent is none.
    ASSERT_EQ(
        SubjectsSaveOpening(ob, "1001-1", 1, Quantity::FromDouble(1.00005), Amount::FromDouble(1.005), Db()),
        OpeningSaveResult::Saved);
    EXPECT_EQ(Column("Select MY & '|' & NU From P0 Where KNO='1001-1'"), QStringList{"1.01|1.0001"});
    ASSERT_EQ(
        SubjectsSaveOpening(ob, "1001-1", 1, Quantity::FromDouble(0.00004), Amount::FromDouble(0.004), Db()),
        OpeningSaveResult::Saved);
    EXPECT_EQ(Count("P0 Where KNO='1001-1'"), 0);
    // Zero balance: the row goes, none comes.
    ASSERT_EQ(SubjectsSaveOpening(ob, "1001-1", 1, Quantity(), Amount(), Db()), OpeningSaveResult::Saved);
    EXPECT_EQ(Count("P0 Where KNO='1001-1'"), 0);
}

// A stray own row of a parent is shown first on its children's page of the balance layout,
// counts in the totals there, and can be cleared; saving any descendant's balance removes the
// own rows of all its ancestors and says which.
TEST_F(SubjectsTest, StrayParentOpeningRowsAreShownClearedAndRemoved) {
    AddSubjects({{"1001-1-1", "零钱"}});
    const auto stray = [&](const char *code, double signedAmount) {
        Exec(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                            "Values('20260101','    ',0,'x',?,%1,%2,0,'4','01','102','0','0')")
                 .arg(signedAmount < 0 ? "-1" : "1", QString::number(std::fabs(signedAmount))),
             {QString::fromLatin1(code)});
    };
    stray("1001", 30);
    stray("1001-1", -5);
    stray("1001-1-1", 12);

    CSubjectListPage page = LoadSubjectListPage(Db(), 1, "1001-1", true);
    EXPECT_EQ(page.parentOwnRow.value(0), QStringLiteral("1001-1"));
    EXPECT_EQ(page.parentOwnRow.mid(4), (QStringList{QStringLiteral("贷"), QStringLiteral("5.00")}));
    EXPECT_EQ(page.rows.value(0).value(5), QStringLiteral("12.00"));
    EXPECT_EQ(SubjectTotalsTexts(page).value(2).trimmed(), QStringLiteral("7.00"));
    // A leaf's row is its balance: no stray row, and it cannot be cleared as one.
    EXPECT_TRUE(LoadSubjectListPage(Db(), 1, "1001-1-1", true).parentOwnRow.isEmpty());
    QString message;
    EXPECT_FALSE(ClearParentOpeningBalance(Db(), 1, "1001-1-1", message, Log()));
    EXPECT_FALSE(message.isEmpty());
    ASSERT_TRUE(ClearParentOpeningBalance(Db(), 1, "1001-1", message, Log()));
    EXPECT_TRUE(LoadSubjectListPage(Db(), 1, "1001-1", true).parentOwnRow.isEmpty());
    EXPECT_EQ(Count("P0 Where KNO='1001-1'"), 0);
    EXPECT_EQ(Count("P0 Where KNO='1001-1-1'"), 1);

    stray("1001-1", -5);
    CSubjectSave save;
    save.bAdd = false;
    save.strGivenCode = save.strFullCode = "1001-1-1";
    save.strLoadedName = save.strName = "零钱";
    save.bSaveBalance = true;
    save.amount = Amount::FromCents(800);
    save.strOperatorNo = "102";
    platform::ScopedActionReports reports;
    CLoadedOpeningRows loaded = COpeningBalance(1).LoadOpeningRowsForSave("1001-1-1", Db());
    ASSERT_EQ(SaveSubjectWithBalance(Db(), save, &loaded, message, Log(), m_modules),
              SubjectSaveResult::Saved);
    EXPECT_TRUE(message.contains(QStringLiteral("1001、1001-1"))) << message.toStdString();
    // The save names the subject and the balance it stored, once.
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("已存盘：科目 1001-1-1 零钱 期初余额 借 8.00")});
    EXPECT_EQ(Column("Select KNO From P0 Where CER=''"), QStringList{"1001-1-1"});
}

TEST_F(SubjectsTest, OpeningBalanceSummaryAndBrokenCalendar) {
    QFile(File().Folder() + "2025.hsd").open(QIODevice::WriteOnly);
    COpeningBalance ob;
    ASSERT_EQ(SubjectsSaveOpening(ob, "2001", 1, Quantity::FromDouble(0), Amount::FromDouble(5), Db()),
              OpeningSaveResult::Saved);
    EXPECT_EQ(Column("Select MRY From P0"), QStringList{QStringLiteral("上 年 结 转")});
    Exec("Delete From SysCsTab Where CS=4 And CsN=1");
    EXPECT_EQ(SubjectsSaveOpening(ob, "2001", 1, Quantity::FromDouble(0), Amount::FromDouble(9), Db()),
              OpeningSaveResult::NoBusinessMonths);
    EXPECT_EQ(Column("Select MY From P0"), QStringList{"5"});
}

// A new subject offered a balance becomes the first child of 2001, which had none then; another
// window gives 2001 a balance of 9.00 before the new subject is saved. The first child would take
// that row over and its own balance replace it: the save is refused, nothing is written.
TEST_F(SubjectsTest, ANewFirstChildDoesNotReplaceAParentBalanceStoredSince) {
    CSubjectSave save;
    save.strFullCode = "2001-1";
    save.strName = "短期";
    save.strParentName = "借款";
    save.bSaveBalance = true;
    save.amount = Amount::FromCents(500);
    save.strOperatorNo = "102";
    ASSERT_TRUE(NewSubjectMayTakeBalance(Db(), 1, "2001"));
    ASSERT_EQ(SubjectsSaveOpening(COpeningBalance(1), "2001", -1, Quantity(), Amount::FromCents(900), Db()),
              OpeningSaveResult::Saved);
    QString message;
    EXPECT_EQ(SaveSubjectWithBalance(Db(), save, nullptr, message, Log(), m_modules),
              SubjectSaveResult::BalanceChanged);
    EXPECT_EQ(message,
              QStringLiteral("上级科目2001的年初余额已被其他窗口或其他程序修改，未存盘！请关闭本窗口，"
                             "重新增加该科目。"));
    EXPECT_EQ(Count("SUBT Where KNO='2001-1'"), 0);
    EXPECT_EQ(Column("Select KNO & '|' & F & '|' & MY From P0 Where CER=''"), QStringList{"2001|-1|9"});
}

} // namespace
