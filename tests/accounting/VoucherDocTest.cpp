// The voucher document on a real year file: its form definitions and open parameters, the
// line collection, the save with its refusals in order, a failed save that keeps the stored
// voucher, the question before a cleared voucher is deleted, two windows on one voucher, the
// change test and browsing.
#include "accounting/VoucherDoc.h"

#include "app/DataAccess.h"
#include "app/OperationLog.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/VoucherContextFixture.h"
#include "tests/accounting/VoucherDocDriving.h"
#include "tests/support/AnotherCopy.h"
#include "tests/support/FileHolder.h"
#include "tests/support/SteppedWaitClock.h"

#include <cmath>
#include <memory>
#include <sqlite3.h>
#include <utility>

namespace {

using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using platform::ScriptedMessageBoxes;

class InfoListSpy : public IVoucherInfoList {
public:
    void ResetContent() override { lines.clear(); }
    void AddString(const QString &text) override { lines << text; }
    QStringList lines;
};

class VoucherDocTest : public VoucherContextFixture {
protected:
    void SetUp() override {
        VoucherContextFixture::SetUp();
        AddSubjects({{"1001", "现金"},
                     {"1002", "银行存款"},
                     {"1002-1", "工行"},
                     {"1002-2", "农行"},
                     {"5001", "收入"}});
        AddSubject(QStringLiteral("1201"), QStringLiteral("材料"), QStringLiteral("1"));
        AddSubject(QStringLiteral("1102"), QStringLiteral("美元存款"), QStringLiteral("2"));
        AddClasses({{"A", "记账"}});
        File().AddOperator(QStringLiteral("104"), QStringLiteral("张三"), {QStringLiteral("0116")});
        File().AddOperator(QStringLiteral("105"), QStringLiteral("李四"), {QStringLiteral("0116")});
        Login(QStringLiteral("104"));
    }
    void TearDown() override { VoucherContextFixture::TearDown(); }
    void Login(const QString &opno) {
        m_app->GetLoginSession().CloseDatabase();
        ASSERT_TRUE(m_app->GetLoginSession().Open(File().Path(), opno, false, QStringLiteral("hsd")));
        m_app->GetLoginSession().LoadRights();
    }

    // A document as the template makes it: open mode 0 new, 1 opened from a key.
    std::unique_ptr<CTqzwpzDoc> MakeDoc(int openMode, const QString &key = QString()) {
        return voucherdriving::MakeVoucherDoc(*m_app, openMode, key, &m_info);
    }
    // Types a row: summary, subject, debit, credit and (form 1) quantity; the rows grow as needed.
    static void TypeRow(CTqzwpzDoc &doc, int row, const QString &subject, const QString &debit,
                        const QString &credit = QString(), const QString &quantity = QString()) {
        voucherdriving::TypeVoucherRow(doc, row, subject, debit, credit, quantity);
    }
    static void SetHead(CTqzwpzDoc &doc, const QString &note, const QString &text) {
        voucherdriving::SetVoucherHead(doc, note, text);
    }
    // The stored lines of a voucher as "KNO F MY".
    QStringList StoredLines(const QString &tt, const QString &cer) {
        CVoucherLineArray lines;
        LoadVoucherLines(tt, cer, lines, Db());
        QStringList out;
        for (const CVoucherLineRecord &l : lines)
            out << QStringLiteral("%1 %2 %3")
                       .arg(l.KNO.trimmed(), QString::number(l.F), QString::number(l.MY.ToDouble()));
        return out;
    }

    // Types a voucher of 7.00 into a window whose number another window has stored: the save is
    // refused as a duplicate and 03_A001 keeps the other window's lines of the amount given.
    void ExpectRefusedAsDuplicateOf(CTqzwpzDoc &doc, const QString &storedAmount) {
        TypeRow(doc, 0, QStringLiteral("1001"), QStringLiteral("7"));
        TypeRow(doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("7"));
        {
            ScriptedMessageBoxes boxes({IDOK});
            EXPECT_FALSE(doc.SaveData(false));
            EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("该凭证号已存在，不能存盘！")});
        }
        EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A001")),
                  (QStringList{QStringLiteral("1001 1 ") + storedAmount,
                               QStringLiteral("5001 -1 ") + storedAmount}));
    }

    // A statement the program's SQL does not offer (triggers), run on the file directly.
    void ExecRaw(const char *sql) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(File().Path().toUtf8().constData(), &db), SQLITE_OK);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    InfoListSpy m_info;
};

TEST_F(VoucherDocTest, FormsParametersAndANewVoucher) {
    auto doc = MakeDoc(0);
    ASSERT_TRUE(doc);
    // Form 0: summary, subject, debit, credit displayed; the name column kept hidden; three
    // hidden texts per row.
    QList<int> shown;
    for (int index : doc->m_dataIndexes)
        shown << doc->m_definition.m_columns[index].nType % 100;
    EXPECT_EQ(shown, (QList<int>{1, 2, 20, 22}));
    EXPECT_EQ(doc->m_definition.m_columns.size(), 5);
    EXPECT_EQ(doc->m_definition.m_headNotes.size(), 23);
    EXPECT_EQ(doc->m_rows.value(0).size(), 4 + 3);
    EXPECT_EQ(doc->OpenParameters().size(), 14);
    EXPECT_EQ(doc->OpenParameters().value(12), QStringLiteral("1"));
    // A new voucher: today's date moved into the year, the first free number, the operator as maker.
    EXPECT_EQ(doc->m_current.CER, QStringLiteral("A001"));
    EXPECT_EQ(doc->m_current.OPP, QStringLiteral("104"));
    EXPECT_EQ(doc->m_strMakerText, QStringLiteral("张三(104)"));
    QString number = QStringLiteral("凭证号");
    ASSERT_TRUE(doc->LookupHeadFootValue(number));
    EXPECT_EQ(number, QStringLiteral("A001"));
    QString attachments = QStringLiteral("附件数");
    ASSERT_TRUE(doc->LookupHeadFootValue(attachments));
    EXPECT_TRUE(attachments.isEmpty());
    EXPECT_FALSE(doc->IsReadOnly());

    // Form 1 adds quantity and rate, displayed.
    doc->SwitchForm(1);
    shown.clear();
    for (int index : doc->m_dataIndexes)
        shown << doc->m_definition.m_columns[index].nType % 100;
    EXPECT_EQ(shown, (QList<int>{1, 2, 10, 14, 20, 22}));

    // Stored parameters of the right count are kept; another count is replaced by the defaults.
    QStringList &params = doc->OpenParameters();
    params[5] = QStringLiteral("B");
    doc->InitParameters();
    EXPECT_EQ(params.value(5), QStringLiteral("B"));
    params.removeLast();
    doc->InitParameters();
    EXPECT_EQ(params.size(), 14);
    EXPECT_TRUE(params.value(5).isEmpty());

    // Without the right to make vouchers no new voucher is made.
    Login(QStringLiteral("103"));
    ScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(MakeDoc(0));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("您无记账凭证制作权！")});
}

TEST_F(VoucherDocTest, TheVoucherTemplateOpensTheVoucherDocument) {
    m_zw.SetApplication(&*m_app);
    m_zw.InitTemplates();
    CTqDocTemplate *tpl = m_zw.FindTemplate(CTqzwpzDoc::kFlag);
    ASSERT_TRUE(tpl);
    ASSERT_EQ(tpl->m_forms.size(), 1);
    EXPECT_EQ(tpl->m_forms[0].strName, QStringLiteral("记账凭证"));
    EXPECT_EQ(tpl->m_forms[0].strRight, QStringLiteral("0114"));
    auto *doc = dynamic_cast<CTqzwpzDoc *>(tpl->OpenForm(tpl->m_forms[0], 0, false, false));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->m_current.CER, QStringLiteral("A001"));
    EXPECT_EQ(doc->RowCount(), 1);
    tpl->CloseDocument(doc);
}

// One row in the form with quantities: what it becomes, or why it is refused.
TEST_F(VoucherDocTest, LineCollection) {
    struct Case {
        const char *name, *subject, *debit, *credit, *quantity;
        int problems;
        const char *line; // "F MY NU", empty when nothing is collected
        const char *message;
        int errorCode; // column code of the cell named, 0 none
    };
    const Case cases[] = {
        {"debit", "1001", "100", "", "", 0, "1 100 0", "", 0},
        {"credit", "1001", "", "50.5", "", 0, "-1 50.5 0", "", 0},
        {"quantity only", "1201", "", "", "3", 0, "1 0 3", "", 0},
        {"blank", "", "", "", "", 0, "", "", 0},
        {"summary and subject only", "1001", "", "", "", 0, "", "", 0},
        {"missing subject", "9999", "100", "", "", 1, "", "第1行：会计科目不存在", CTqzwpzDoc::kSubject},
        {"amount without subject", "", "100", "", "", 1, "", "第1行：会计科目不存在", CTqzwpzDoc::kSubject},
        {"parent subject", "1002", "", "80", "", 1, "", "第1行：会计科目非最低级", CTqzwpzDoc::kSubject},
        {"quantity sign", "1201", "-100", "", "3", 1, "", "第1行：数量、金额的符号不匹配！",
         CTqzwpzDoc::kQuantity},
        {"currency sign", "1102", "", "100", "-2", 1, "", "第1行：外币与本位币金额的符号不匹配！",
         CTqzwpzDoc::kQuantity},
        {"sign on a plain subject", "1001", "-100", "", "3", 0, "1 -100 3", "", 0},
        // From 10^13 yuan (10^11 of a quantity) on, the file would not keep the last cent.
        {"debit beyond the file", "1001", "10000000000000", "", "", 1, "",
         "第1行：金额10,000,000,000,000.00超出了能精确保存的范围（须小于10万亿元）", CTqzwpzDoc::kDebit},
        {"credit beyond the file", "1001", "", "-70368744177664.5", "", 1, "",
         "第1行：金额-70,368,744,177,664.50超出了能精确保存的范围（须小于10万亿元）", CTqzwpzDoc::kCredit},
        {"quantity beyond the file", "1201", "100", "", "100000000000", 1, "",
         "第1行：数量或外币100,000,000,000超出了能精确保存的范围（须小于1000亿）", CTqzwpzDoc::kQuantity},
        // What a number cell lets through short of a number is no empty figure.
        {"a lone minus for the debit", "1001", "-", "", "", 1, "", "第1行：借方金额“-”不是数字",
         CTqzwpzDoc::kDebit},
        {"a lone point for the quantity", "1201", "100", "", ".", 1, "", "第1行：外币或数量“.”不是数字",
         CTqzwpzDoc::kQuantity},
        {"a lone sign and point for the credit", "", "", "-.", "", 1, "", "第1行：贷方金额“-.”不是数字",
         CTqzwpzDoc::kCredit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = MakeDoc(0);
        ASSERT_TRUE(doc);
        doc->SwitchForm(1);
        doc->AddBlankRow();
        TypeRow(*doc, 0, QString::fromUtf8(c.subject), QString::fromUtf8(c.debit),
                QString::fromUtf8(c.credit), QString::fromUtf8(c.quantity));
        CVoucherLineArray lines;
        m_info.lines.clear();
        EXPECT_EQ(doc->CollectVoucherLines(lines), c.problems);
        QString got;
        if (!lines.isEmpty())
            got = QStringLiteral("%1 %2 %3")
                      .arg(QString::number(lines[0].F), QString::number(lines[0].MY.ToDouble()),
                           QString::number(lines[0].NU.ToDouble()));
        EXPECT_EQ(got, QString::fromUtf8(c.line));
        // The heading stands only above a line of its own.
        const QStringList expected =
            *c.message ? QStringList{QStringLiteral("文档存盘信息："), QString::fromUtf8(c.message)}
                       : QStringList();
        EXPECT_EQ(m_info.lines, expected);
        int row = -1, column = -1;
        EXPECT_EQ(doc->GetErrorCell(row, column), c.errorCode != 0);
        if (c.errorCode) {
            EXPECT_EQ(row, 0);
            EXPECT_EQ(column, doc->FindDisplayedColumn(c.errorCode));
        }
    }
}

TEST_F(VoucherDocTest, TheVoucherListFirstShowsTheLatestMonthWithAVoucher) {
    Exec(QStringLiteral("Update SysTab Set MM=2"));
    QString shown;
    m_app->GetWindowServices().SetHook<CTqzwpzDoc::VoucherListRunner>([&shown](CTqzwpzDoc &doc, bool &) {
        shown = doc.OpenParameters().value(0);
        return false;
    });
    // Opens the list with the form's stored parameters, which keep what the opening left.
    const auto openList = [&](QStringList &stored) {
        auto doc = std::make_unique<CTqzwpzDoc>();
        doc->m_nFlag = CTqzwpzDoc::kFlag;
        doc->m_nOpenMode = 1;
        doc->TakeContext(*m_app);
        doc->Initialize();
        doc->OpenParameters() = stored;
        doc->AskConditions(1);
        stored = doc->OpenParameters();
        return shown;
    };
    // A new voucher made before any voucher exists does not choose the list's month.
    const QStringList made = MakeDoc(0)->OpenParameters();
    QStringList early = made;
    EXPECT_EQ(openList(early), QStringLiteral("03")); // no voucher yet: the first open month
    AddVoucher(QStringLiteral("05"), QStringLiteral("A001"), {{"1001", 10}, {"5001", -10}});
    AddVoucher(QStringLiteral("04"), QStringLiteral("A001"), {{"1001", 10}, {"5001", -10}});
    QStringList stored = made;
    EXPECT_EQ(openList(stored), QStringLiteral("05"));
    // After its first opening the list keeps its month.
    AddVoucher(QStringLiteral("06"), QStringLiteral("A001"), {{"1001", 10}, {"5001", -10}});
    EXPECT_EQ(openList(stored), QStringLiteral("05"));
    EXPECT_EQ(openList(early), QStringLiteral("03"));
}

TEST_F(VoucherDocTest, SaveRefusalsInOrder) {
    Exec(QStringLiteral("Update SysTab Set MM=2"));
    AddVoucher(QStringLiteral("04"), QStringLiteral("A001"), {{"1001", 10}, {"5001", -10}},
               QStringLiteral("104"));
    auto doc = MakeDoc(0);
    ASSERT_TRUE(doc);
    TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("100"));
    TypeRow(*doc, 1, QStringLiteral("9999"), QString(), QStringLiteral("100"));
    SetHead(*doc, QStringLiteral("凭证号"), QString());
    SetHead(*doc, QStringLiteral("制证年"), QStringLiteral("2025"));
    SetHead(*doc, QStringLiteral("制证月"), QStringLiteral("4"));
    SetHead(*doc, QStringLiteral("制证日"), QStringLiteral("10"));

    // Each step mends the fault named by the refusal before it, so the next refusal shows.
    struct Step {
        std::function<void()> mend;
        const char *refusal;
    };
    const Step steps[] = {
        {[] {}, "时间不在本年度内\n\n不能存盘！"},
        {[&] { SetHead(*doc, QStringLiteral("制证年"), QStringLiteral("2026")); }, nullptr},
        {[&] { SetHead(*doc, QStringLiteral("制证月"), QStringLiteral("13")); }, "月份超界\n\n不能存盘！"},
        {[&] { SetHead(*doc, QStringLiteral("制证月"), QStringLiteral("2")); },
         "本月已作月结，不能再作凭证！\n\n不能存盘！"},
        {[&] { SetHead(*doc, QStringLiteral("制证月"), QStringLiteral("4")); },
         "未录入有效凭证号\n\n不能存盘！"},
        {[&] { SetHead(*doc, QStringLiteral("凭证号"), QStringLiteral("A1")); },
         "该凭证号已存在，不能存盘！"},
        {[&] { SetHead(*doc, QStringLiteral("凭证号"), QStringLiteral("A2")); },
         "第2行：会计科目不存在\n一共有 1 行记录有问题\n\n不能存盘！"},
    };
    for (const Step &s : steps) {
        s.mend();
        if (!s.refusal)
            continue;
        SCOPED_TRACE(s.refusal);
        ScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(doc->SaveData(false));
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(s.refusal)});
        EXPECT_EQ(m_info.lines.last(), QStringLiteral("存盘失败！"));
        // The save heading stands only above a row's own line, never alone over the refusal.
        const qsizetype heading = m_info.lines.indexOf(QStringLiteral("文档存盘信息："));
        if (heading >= 0) {
            EXPECT_TRUE(m_info.lines.value(heading + 1).startsWith(QStringLiteral("第")))
                << m_info.lines.join('|').toStdString();
        }
        EXPECT_EQ(Count(QStringLiteral("CerDir")), 1);
    }
    int row = -1, column = -1;
    ASSERT_TRUE(doc->GetErrorCell(row, column));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, doc->FindDisplayedColumn(CTqzwpzDoc::kSubject));

    TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("100"));
    ScriptedMessageBoxes none;
    ASSERT_TRUE(doc->SaveData(false));
    EXPECT_TRUE(none.Texts().isEmpty());
    EXPECT_EQ(StoredLines(QStringLiteral("04"), QStringLiteral("A002")),
              (QStringList{QStringLiteral("1001 1 100"), QStringLiteral("5001 -1 100")}));
    EXPECT_EQ(m_info.lines.mid(m_info.lines.size() - 2),
              (QStringList{QStringLiteral("有效记录：2行"), QStringLiteral("存盘成功！")}));
    EXPECT_EQ(doc->OpenParameters().value(8), QStringLiteral("04_A002"));
    EXPECT_EQ(doc->OpenParameters().value(11), QStringLiteral("20260410"));
    EXPECT_EQ(LogNotes(105).value(0), QStringLiteral("新增凭证：04_A002"));
    EXPECT_EQ(doc->m_nOpenMode, 1);
}

// The subjects are checked again under the write lock of the save: a subject another copy gives a
// child, or deletes, while this window waits for the lock keeps the voucher unsaved.
TEST_F(VoucherDocTest, ASubjectChangedByAnotherCopyAsTheSaveWaitsKeepsTheVoucherOut) {
    struct Case {
        const char *otherCopy;
        const char *refusal;
    };
    const Case cases[] = {
        {"Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
         "Values('5001-1','利息',2,'0','0','','0',0,0,'','','')",
         "会计科目5001非最低级\n\n不能存盘！"},
        {"Delete From SUBT Where KNO='5001'", "会计科目5001不存在\n\n不能存盘！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.otherCopy);
        auto doc = MakeDoc(0);
        ASSERT_TRUE(doc);
        TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("100"));
        TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("100"));
        SetHead(*doc, QStringLiteral("凭证号"), QStringLiteral("A1"));
        SetHead(*doc, QStringLiteral("制证月"), QStringLiteral("4"));
        SetHead(*doc, QStringLiteral("制证日"), QStringLiteral("10"));
        ScriptedMessageBoxes boxes({IDOK});
        {
            const QString sql = QString::fromUtf8(c.otherCopy);
            testsupport::AnotherCopy other(
                File().Path(), [sql](platform::Database &db) { db.Execute(sql, platform::dbFailOnError); });
            other.WaitOn(m_app->GetLoginSession().m_database);
            EXPECT_FALSE(doc->SaveData(false));
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(Count(QStringLiteral("CerDir")), 0);
        EXPECT_EQ(Count(QStringLiteral("P0 Where CER<>''")), 0);
        // The chart as it was for the next case.
        Exec(QStringLiteral("Delete From SUBT Where KNO='5001' Or KNO='5001-1'"));
        AddSubjects({{"5001", "收入"}});
    }
}

// Lines the year file could not keep to the cent are refused before anything is written, each
// row named, the first in the box; the voucher stays unsaved.
TEST_F(VoucherDocTest, LinesBeyondWhatTheFileKeepsToTheCentAreRefusedBeforeTheSave) {
    auto doc = MakeDoc(0);
    ASSERT_TRUE(doc);
    TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("99999999999999.99"));
    TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("99999999999999.99"));
    ScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(doc->SaveData(false));
    ASSERT_EQ(boxes.Texts().size(), 1);
    EXPECT_TRUE(boxes.Texts()[0].startsWith(QStringLiteral("第1行：金额")) &&
                boxes.Texts()[0].endsWith(QStringLiteral("超出了能精确保存的范围（须小于10万亿元）\n"
                                                         "一共有 2 行记录有问题\n\n不能存盘！")))
        << boxes.Texts()[0].toStdString();
    EXPECT_TRUE(m_info.lines.value(2).startsWith(QStringLiteral("第2行：金额")))
        << m_info.lines.join('|').toStdString();
    EXPECT_EQ(m_info.lines.last(), QStringLiteral("存盘失败！"));
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 0);
    EXPECT_EQ(Count(QStringLiteral("P0")), 0);
    EXPECT_EQ(doc->m_nOpenMode, 0);
    int row = -1, column = -1;
    ASSERT_TRUE(doc->GetErrorCell(row, column));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, doc->FindDisplayedColumn(CTqzwpzDoc::kDebit));
}

TEST_F(VoucherDocTest, AnUnbalancedVoucherIsSavedAsADraftAndTheReportSaysByHowMuch) {
    auto doc = MakeDoc(0);
    ASSERT_TRUE(doc);
    TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("100.25"));
    TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("90"));
    SetHead(*doc, QStringLiteral("制证月"), QStringLiteral("4"));
    SetHead(*doc, QStringLiteral("制证日"), QStringLiteral("10")); // today's day may be past April's end
    SetHead(*doc, QStringLiteral("凭证号"), QStringLiteral("A7"));
    ScriptedMessageBoxes none;
    ASSERT_TRUE(doc->SaveData(false));
    EXPECT_EQ(m_info.lines.mid(m_info.lines.size() - 2),
              (QStringList{QStringLiteral("借贷不平：借方合计100.25，贷方合计90.00，相差10.25！"),
                           QStringLiteral("存盘成功，该凭证借贷不平，复核前须改正！")}));
    EXPECT_FALSE(m_info.lines.contains(QStringLiteral("存盘成功！")));
}

TEST_F(VoucherDocTest, ReadOnlyVouchersRefuseToSave) {
    AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 10}, {"5001", -10}},
               QStringLiteral("105"));
    AddVoucher(QStringLiteral("03"), QStringLiteral("A002"), {{"1001", 20}, {"5001", -20}},
               QStringLiteral("104"));
    QString message;
    ASSERT_TRUE(CVoucherRecord::Review(message, QStringLiteral("03"), QStringLiteral("A002"), Db(),
                                       QStringLiteral("105"), {}));
    for (const char *key : {"03_A001", "03_A002"}) {
        SCOPED_TRACE(key);
        auto doc = MakeDoc(1, QString::fromUtf8(key));
        ASSERT_TRUE(doc);
        EXPECT_TRUE(doc->IsReadOnly());
        TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("999"));
        m_info.lines.clear();
        ScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(doc->SaveData(false));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("该文档是只读的，不能存盘！")});
        EXPECT_EQ(m_info.lines,
                  (QStringList{QStringLiteral("该文档是只读的，不能存盘！"), QStringLiteral("存盘失败！")}));
        EXPECT_FALSE(doc->GetSaveQuestion(message));
    }
    EXPECT_EQ(QueryIntValue(Db(), QStringLiteral("Select Count(*) From P0 Where MY=999")), 0);
    auto reviewed = MakeDoc(1, QStringLiteral("03_A002"));
    EXPECT_EQ(reviewed->m_strReviewerText, QStringLiteral("李四(105)"));
}

class RefusingHookDoc : public CTqzwpzDoc {
public:
    bool OnHeaderInserted(CVoucherRecord, const CVoucherLineArray &, platform::Database &) override {
        return false;
    }
};

TEST_F(VoucherDocTest, AFailedSaveKeepsTheStoredVoucher) {
    AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 10}, {"5001", -10}},
               QStringLiteral("104"));
    const QStringList old{QStringLiteral("1001 1 10"), QStringLiteral("5001 -1 10")};
    auto doc = MakeDoc(1, QStringLiteral("03_A001"));
    ASSERT_TRUE(doc);
    TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("70"));
    TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("70"));
    SetHead(*doc, QStringLiteral("凭证号"), QStringLiteral("A5"));
    const CVoucherRecord savedBefore = doc->m_saved;

    // The lines cannot be written: the old voucher stays under its number, the new number is
    // not taken, and the document still knows the stored voucher.
    ExecRaw("CREATE TRIGGER NoLines BEFORE INSERT ON P0 BEGIN SELECT RAISE(ABORT,'locked'); END");
    ScriptedMessageBoxes none;
    EXPECT_THROW(doc->SaveData(false), platform::DbError);
    EXPECT_EQ(m_info.lines.last(), QStringLiteral("存盘失败！"));
    EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A001")), old);
    EXPECT_EQ(Count(QStringLiteral("CerDir Where CER='A005'")), 0);
    EXPECT_EQ(doc->m_saved, savedBefore);
    EXPECT_EQ(doc->m_nOpenMode, 1);
    ExecRaw("DROP TRIGGER NoLines");

    // A refusing hook after the header undoes the whole save as well.
    auto hooked = std::make_unique<RefusingHookDoc>();
    hooked->m_nFlag = CTqzwpzDoc::kFlag;
    hooked->m_nOpenMode = 1;
    hooked->TakeContext(*m_app);
    hooked->Initialize();
    ASSERT_TRUE(hooked->TakeParameters({QStringLiteral("03_A001")}));
    hooked->LoadFormDefinition();
    hooked->LoadRows();
    TypeRow(*hooked, 0, QStringLiteral("1001"), QStringLiteral("70"));
    TypeRow(*hooked, 1, QStringLiteral("5001"), QString(), QStringLiteral("70"));
    EXPECT_FALSE(hooked->SaveData(false));
    EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A001")), old);

    // Once the file takes lines again the same save replaces the voucher under its new number.
    ASSERT_TRUE(doc->SaveData(false));
    EXPECT_EQ(Count(QStringLiteral("CerDir Where CER='A001'")), 0);
    EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A005")),
              (QStringList{QStringLiteral("1001 1 70"), QStringLiteral("5001 -1 70")}));
    EXPECT_EQ(LogNotes(105).last(), QStringLiteral("修改凭证：03_A005"));

    // Reviewed by another operator while it was open: the stored voucher cannot be replaced.
    QString message;
    ASSERT_TRUE(CVoucherRecord::Review(message, QStringLiteral("03"), QStringLiteral("A005"), Db(),
                                       QStringLiteral("105"), {}));
    TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("90"));
    TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("90"));
    ScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(doc->SaveData(false));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("原凭证已被复核，不能存盘！")});
    EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A005")),
              (QStringList{QStringLiteral("1001 1 70"), QStringLiteral("5001 -1 70")}));
    EXPECT_EQ(Count(QStringLiteral("CerDir Where CER='A005' And OPN='105'")), 1);
}

// Another running copy holds the log (compacting it, say) while vouchers are saved: each is
// stored and said stored, nothing offers to save it again, and its row, kept by the program,
// reaches the log in order once the log is free.
TEST_F(VoucherDocTest, AVoucherSavedWhileAnotherProgramHoldsTheLogIsStoredAndLoggedLater) {
    testsupport::ScopedSteppedWaitClock clock(m_app->GetWindowServices(), 1000);
    COperationLog &log = m_app->GetLog();
    auto doc = MakeDoc(0);
    ASSERT_TRUE(doc);
    TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("70"));
    TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("70"));
    SetHead(*doc, QStringLiteral("制证月"), QStringLiteral("3"));
    SetHead(*doc, QStringLiteral("制证日"), QStringLiteral("10"));
    SetHead(*doc, QStringLiteral("凭证号"), QStringLiteral("A1"));
    {
        testsupport::FileHolder holder(log.GetDatabase().GetName(), testsupport::HoldKind::WalWrite);
        ASSERT_TRUE(holder.Held()) << holder.Problem().toStdString();
        ScriptedMessageBoxes none;
        platform::ScopedActionReports reports;
        bool saved = false;
        EXPECT_NO_THROW(saved = doc->SaveData(false));
        EXPECT_TRUE(saved);
        EXPECT_TRUE(none.Texts().isEmpty()) << none.Texts().join(u'\n').toStdString();
        EXPECT_EQ(m_info.lines.last(), QStringLiteral("存盘成功！"));
        EXPECT_EQ(doc->m_nOpenMode, 1);
        EXPECT_EQ(doc->m_saved, doc->m_current);
        EXPECT_EQ(reports.Texts(), QStringList{COperationLog::LogHeldText()});
        EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A001")),
                  (QStringList{QStringLiteral("1001 1 70"), QStringLiteral("5001 -1 70")}));

        // A second save meanwhile keeps its row after the first.
        TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("80"));
        TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("80"));
        EXPECT_NO_THROW(saved = doc->SaveData(false));
        EXPECT_TRUE(saved);
        EXPECT_EQ(log.KeptRowCount(), 2);
        EXPECT_TRUE(LogNotes(105).isEmpty());
    }
    // The log is free again: the next row takes the kept ones with it, in order, with the
    // operator who saved them.
    platform::ScopedActionReports reports;
    log.Write(3, QStringLiteral("下一次操作"));
    EXPECT_EQ(log.KeptRowCount(), 0);
    EXPECT_EQ(LogNotes(105),
              (QStringList{QStringLiteral("新增凭证：03_A001"), QStringLiteral("修改凭证：03_A001")}));
    EXPECT_EQ(LogNotes(3), QStringList{QStringLiteral("下一次操作")});
    EXPECT_EQ(QueryCount(log.GetDatabase(),
                         QStringLiteral("Select Count(*) From TqLog Where nTaskID=105 And sOp=?"),
                         {m_app->GetLoginSession().GetOperatorLabel()}),
              2);
    EXPECT_EQ(reports.Texts(), QStringList{COperationLog::KeptRowsWrittenText(2)});
}

TEST_F(VoucherDocTest, AMonthClosedWhileTheVoucherWasOpenRefusesTheSave) {
    AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 10}, {"5001", -10}},
               QStringLiteral("104"));
    auto doc = MakeDoc(1, QStringLiteral("03_A001"));
    ASSERT_TRUE(doc);
    TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("70"));
    TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("70"));
    // Another copy closes March after the document was opened.
    ExecRaw("UPDATE SYSTAB SET MM=3");
    ScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(doc->SaveData(false));
    EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A001")),
              (QStringList{QStringLiteral("1001 1 10"), QStringLiteral("5001 -1 10")}));
}

TEST_F(VoucherDocTest, AClearedOrShortDayIsRefusedAndTheOtherDatePartsStay) {
    auto doc = MakeDoc(0);
    ASSERT_TRUE(doc);
    TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("10"));
    TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("10"));
    SetHead(*doc, QStringLiteral("凭证号"), QStringLiteral("A1"));
    SetHead(*doc, QStringLiteral("制证年"), QStringLiteral("2026"));
    SetHead(*doc, QStringLiteral("制证月"), QStringLiteral("3"));
    for (const char *day : {"", "0", " "}) {
        SCOPED_TRACE(day);
        SetHead(*doc, QStringLiteral("制证日"), QString::fromUtf8(day));
        ScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(doc->SaveData(false));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("时间位数不足\n\n不能存盘！")});
        // The cells shown again (as after a switch of the columns) are the ones typed.
        doc->UpdateHeadFootCells(1);
        doc->UpdateHeadFootCells(0);
        doc->UpdateHeadFootCells(1);
        for (auto [note, text] :
             {std::pair{"制证年", "2026"}, std::pair{"制证月", "03"}, std::pair{"制证日", ""}}) {
            QString value = QString::fromUtf8(note);
            ASSERT_TRUE(doc->LookupHeadFootValue(value));
            EXPECT_EQ(value, QString::fromUtf8(text)) << note;
        }
    }
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 0);
    SetHead(*doc, QStringLiteral("制证日"), QStringLiteral("5"));
    ScriptedMessageBoxes none;
    EXPECT_TRUE(doc->SaveData(false));
    EXPECT_EQ(Column(QStringLiteral("Select T From CerDir")), QStringList{QStringLiteral("20260305")});
}

TEST_F(VoucherDocTest, AClearedVoucherIsDeletedOnlyAfterAYes) {
    AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 10}, {"5001", -10}},
               QStringLiteral("104"));
    auto doc = MakeDoc(1, QStringLiteral("03_A001"));
    ASSERT_TRUE(doc);
    for (int r = 0; r < doc->RowCount(); ++r)
        TypeRow(*doc, r, QString(), QString());
    {
        ScriptedMessageBoxes boxes({IDNO});
        EXPECT_FALSE(doc->SaveData(false));
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("凭证03_A001的分录行已全部清除，删除该凭证吗？")});
        EXPECT_EQ(Count(QStringLiteral("CerDir")), 1);
        EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A001")).size(), 2);
    }
    ScriptedMessageBoxes boxes({IDYES});
    EXPECT_TRUE(doc->SaveData(false));
    EXPECT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 0);
    EXPECT_EQ(Count(QStringLiteral("P0")), 0);
    EXPECT_EQ(m_info.lines.mid(m_info.lines.size() - 2),
              (QStringList{QStringLiteral("无有效记录！"), QStringLiteral("存盘成功！")}));

    // A new voucher without lines writes nothing and asks nothing, and says it stored nothing.
    auto fresh = MakeDoc(0);
    ScriptedMessageBoxes quiet;
    m_info.lines.clear();
    EXPECT_TRUE(fresh->SaveData(false));
    EXPECT_TRUE(quiet.Texts().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 0);
    EXPECT_EQ(m_info.lines.mid(m_info.lines.size() - 2),
              (QStringList{QStringLiteral("无有效记录！"), QStringLiteral("未存盘！")}));
    EXPECT_FALSE(m_info.lines.contains(QStringLiteral("存盘成功！"))) << m_info.lines.join('|').toStdString();
    EXPECT_TRUE(fresh->SavedReport().endsWith(QStringLiteral("无有效记录，未存盘")))
        << fresh->SavedReport().toStdString();
}

// A module's table that refers to vouchers by month and number follows the voucher window's
// save: kept by a save under the same key, moved with a voucher saved under another number, and
// removed with a voucher cleared and deleted (a module's booked depreciation once stayed behind).
class VoucherReferencesModule : public CTqDataType {
public:
    void GetReferencingFields(QString key, QStringList &tables, QStringList &columns) override {
        if (key == QLatin1String("CERDIR_MOVE") || key == QLatin1String("CERDIR_REMOVE")) {
            tables << QStringLiteral("VoucherRefs");
            columns << QStringLiteral("TT,CER");
        }
    }
};

TEST_F(VoucherDocTest, ReferencesFollowTheVoucherSavedUnderAnotherNumberOrCleared) {
    VoucherReferencesModule references;
    m_app->AddDataTypeTemplate(&references, nullptr);
    Exec("Create Table VoucherRefs (TT CHAR(2),CER CHAR(4))");
    AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 10}, {"5001", -10}},
               QStringLiteral("104"));
    Exec("Insert Into VoucherRefs(TT,CER) Values('03','A001')");
    const auto refs = [this] { return Column("Select TT&'_'&Trim(CER) From VoucherRefs").join(' '); };

    auto doc = MakeDoc(1, QStringLiteral("03_A001"));
    ASSERT_TRUE(doc);
    TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("12"));
    TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("12"));
    ASSERT_TRUE(doc->SaveData(false));
    EXPECT_EQ(refs(), QStringLiteral("03_A001"));

    SetHead(*doc, QStringLiteral("凭证号"), QStringLiteral("A5"));
    ASSERT_TRUE(doc->SaveData(false));
    EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A005")).size(), 2);
    EXPECT_EQ(refs(), QStringLiteral("03_A005"));

    for (int r = 0; r < doc->RowCount(); ++r)
        TypeRow(*doc, r, QString(), QString());
    ScriptedMessageBoxes boxes({IDYES});
    ASSERT_TRUE(doc->SaveData(false));
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 0);
    EXPECT_EQ(refs(), QString());
}

TEST_F(VoucherDocTest, SaveAsCopiesAHandMadeVoucher) {
    AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 10}, {"5001", -10}},
               QStringLiteral("104"));
    auto doc = MakeDoc(1, QStringLiteral("03_A001"));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->CanSaveAs());
    {
        ScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(doc->SaveData(true));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("该凭证号已存在，不能存盘！")});
    }
    SetHead(*doc, QStringLiteral("凭证号"), QStringLiteral("A7"));
    ASSERT_TRUE(doc->SaveData(true));
    EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A001")),
              StoredLines(QStringLiteral("03"), QStringLiteral("A007")));
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 2);

    // A voucher of the generator is not copied.
    doc->m_current.LY = QStringLiteral("1");
    EXPECT_FALSE(doc->CanSaveAs());
    SetHead(*doc, QStringLiteral("凭证号"), QStringLiteral("A8"));
    EXPECT_FALSE(doc->SaveData(true));
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 2);
}

// A refused Save As leaves the document as it was: still the stored voucher, with its maker, so
// a plain save replaces it; only a Save As that stores makes the document the new copy.
TEST_F(VoucherDocTest, ARefusedSaveAsLeavesTheDocumentAsItWas) {
    AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 10}, {"5001", -10}},
               QStringLiteral("104"));
    AddVoucher(QStringLiteral("03"), QStringLiteral("A002"), {{"1001", 20}, {"5001", -20}},
               QStringLiteral("104"));
    struct Refusal {
        const char *name;
        std::function<void(CTqzwpzDoc &)> spoil, mend;
        const char *text;
    };
    const Refusal refusals[] = {
        {"number taken", [](CTqzwpzDoc &d) { SetHead(d, QStringLiteral("凭证号"), QStringLiteral("A2")); },
         [](CTqzwpzDoc &d) { SetHead(d, QStringLiteral("凭证号"), QStringLiteral("A1")); },
         "该凭证号已存在，不能存盘！"},
        {"bad date", [](CTqzwpzDoc &d) { SetHead(d, QStringLiteral("制证月"), QStringLiteral("13")); },
         [](CTqzwpzDoc &d) { SetHead(d, QStringLiteral("制证月"), QStringLiteral("3")); },
         "月份超界\n\n不能存盘！"},
        {"unchanged number", [](CTqzwpzDoc &) {}, [](CTqzwpzDoc &) {}, "该凭证号已存在，不能存盘！"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.name);
        auto doc = MakeDoc(1, QStringLiteral("03_A001"));
        ASSERT_TRUE(doc);
        TypeRow(*doc, 0, QStringLiteral("1001"), QStringLiteral("12"));
        TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("12"));
        r.spoil(*doc);
        {
            ScriptedMessageBoxes boxes({IDOK});
            EXPECT_FALSE(doc->SaveData(true));
            EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(r.text)});
        }
        EXPECT_EQ(doc->m_nOpenMode, 1);
        EXPECT_EQ(doc->m_strMakerText, QStringLiteral("张三(104)"));
        r.mend(*doc);
        ScriptedMessageBoxes none;
        ASSERT_TRUE(doc->SaveData(false)) << none.Texts().join('|').toStdString();
        EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A001")),
                  (QStringList{QStringLiteral("1001 1 12"), QStringLiteral("5001 -1 12")}));
        EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A002")),
                  (QStringList{QStringLiteral("1001 1 20"), QStringLiteral("5001 -1 20")}));
        EXPECT_EQ(Count(QStringLiteral("CerDir")), 2);
        EXPECT_EQ(LogNotes(105).value(LogNotes(105).size() - 1), QStringLiteral("修改凭证：03_A001"));
    }
}

// Two windows on one year file. Window A saves a new voucher without a valid line: nothing is
// stored, so it stays a new voucher and no log row is written. Window B (the same operator or
// another) then stores that number. A's next save is refused as a duplicate, and B's voucher stays.
TEST_F(VoucherDocTest, ANewVoucherThatStoredNothingNeverReplacesAnotherWindowsVoucher) {
    const auto head = [](CTqzwpzDoc &doc, const QString &number) {
        SetHead(doc, QStringLiteral("制证年"), QStringLiteral("2026"));
        SetHead(doc, QStringLiteral("制证月"), QStringLiteral("3"));
        SetHead(doc, QStringLiteral("制证日"), QStringLiteral("10"));
        SetHead(doc, QStringLiteral("凭证号"), number);
    };
    for (const char *makerOfB : {"104", "105"}) {
        SCOPED_TRACE(makerOfB);
        Exec(QStringLiteral("Delete From CerDir"));
        Exec(QStringLiteral("Delete From P0"));
        Login(QStringLiteral("104"));
        const qsizetype logged = LogNotes(105).size();
        auto a = MakeDoc(0);
        ASSERT_TRUE(a);
        head(*a, QStringLiteral("A1"));
        {
            ScriptedMessageBoxes quiet;
            m_info.lines.clear();
            EXPECT_TRUE(a->SaveData(false));
            EXPECT_EQ(m_info.lines.mid(m_info.lines.size() - 2),
                      (QStringList{QStringLiteral("无有效记录！"), QStringLiteral("未存盘！")}));
        }
        EXPECT_EQ(a->m_nOpenMode, 0);
        EXPECT_EQ(LogNotes(105).size(), logged);

        Login(QString::fromUtf8(makerOfB));
        auto b = MakeDoc(0);
        ASSERT_TRUE(b);
        head(*b, QStringLiteral("A1"));
        TypeRow(*b, 0, QStringLiteral("1001"), QStringLiteral("100"));
        TypeRow(*b, 1, QStringLiteral("5001"), QString(), QStringLiteral("100"));
        ASSERT_TRUE(b->SaveData(false));
        Login(QStringLiteral("104"));
        EXPECT_TRUE(a->IsNumberTaken(QStringLiteral("03"), QStringLiteral("A001")));
        EXPECT_FALSE(b->IsNumberTaken(QStringLiteral("03"), QStringLiteral("A001"))); // its own
        EXPECT_FALSE(a->IsNumberTaken(QStringLiteral("04"), QStringLiteral("A001")));

        ExpectRefusedAsDuplicateOf(*a, QStringLiteral("100"));
        EXPECT_EQ(Column(QStringLiteral("Select OPP From CerDir")), QStringList{QString::fromUtf8(makerOfB)});

        // On a free number A's voucher is stored beside B's.
        SetHead(*a, QStringLiteral("凭证号"), QStringLiteral("A2"));
        ASSERT_TRUE(a->SaveData(false));
        EXPECT_EQ(Count(QStringLiteral("CerDir")), 2);
        EXPECT_EQ(LogNotes(105).mid(logged),
                  (QStringList{QStringLiteral("新增凭证：03_A001"), QStringLiteral("新增凭证：03_A002")}));
    }
}

// A voucher cleared and deleted frees its number: when another window stores that number, what is
// typed next in this window is a new voucher and is refused as a duplicate.
TEST_F(VoucherDocTest, ADeletedVoucherLeavesANewVoucherInItsWindow) {
    AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 10}, {"5001", -10}},
               QStringLiteral("104"));
    auto a = MakeDoc(1, QStringLiteral("03_A001"));
    ASSERT_TRUE(a);
    for (int r = 0; r < a->RowCount(); ++r)
        TypeRow(*a, r, QString(), QString());
    {
        ScriptedMessageBoxes yes({IDYES});
        ASSERT_TRUE(a->SaveData(false));
    }
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 0);
    EXPECT_EQ(a->m_nOpenMode, 0);
    AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 30}, {"5001", -30}},
               QStringLiteral("104"));
    ExpectRefusedAsDuplicateOf(*a, QStringLiteral("30"));
}

// Windows A and B show 03_A001. Meanwhile B changes it, or deletes it by clearing its lines, and
// another window or program may store a new 03_A001. Then A saves what it shows (its own change,
// or its lines cleared and the deletion confirmed): nothing is written, the box says that the
// voucher was changed elsewhere, and what A shows stays, so Save As under a free number keeps it;
// after that, A replaces only its copy. A window's next save after its own still goes through.
TEST_F(VoucherDocTest, AWindowNeverReplacesAVoucherChangedOrDeletedSinceItWasLoaded) {
    enum Meanwhile { kChanged, kDeleted, kDeletedAndStoredAgain };
    struct Case {
        const char *name;
        Meanwhile meanwhile;
        const char *storedAgainBy; // "104": a third window; "105": another program of operator 105
        bool clearedHere;          // A clears its lines and answers 是 to deleting the voucher
        bool whileAsked;           // B acts while A's question is open (A's first look found it unchanged)
        const char *kept;          // the amount under 03_A001 afterwards; empty: no voucher
    };
    const Case cases[] = {
        {"changed", kChanged, "", false, false, "100040.62"},
        {"deleted and stored again", kDeletedAndStoredAgain, "104", false, false, "100.00"},
        {"deleted and stored again by another maker", kDeletedAndStoredAgain, "105", false, false, "100.00"},
        {"deleted", kDeleted, "", false, false, ""},
        {"changed, then cleared here", kChanged, "", true, false, "100040.62"},
        {"deleted and stored again, then cleared here", kDeletedAndStoredAgain, "104", true, false, "100.00"},
        {"changed while the clearing is asked", kChanged, "", true, true, "100040.62"},
        {"deleted and stored again while the clearing is asked", kDeletedAndStoredAgain, "105", true, true,
         "100.00"},
    };
    const QString refusal = QStringLiteral("凭证03_A001已被其他窗口或其他程序修改或删除，未存盘！"
                                           "请重新打开该凭证，或用“另存为”存为新凭证。");
    const auto typeAmount = [](CTqzwpzDoc &doc, const QString &amount) {
        TypeRow(doc, 0, QStringLiteral("1001"), amount);
        TypeRow(doc, 1, QStringLiteral("5001"), QString(), amount);
    };
    const auto clearRows = [](CTqzwpzDoc &doc) {
        for (int r = 0; r < doc.RowCount(); ++r)
            TypeRow(doc, r, QString(), QString());
    };
    // The lines stored under a number of March as "KNO F MY", and the lines of a voucher of the amount.
    const auto stored = [this](const QString &cer) {
        CVoucherLineArray lines;
        LoadVoucherLines(QStringLiteral("03"), cer, lines, Db());
        QStringList out;
        for (const CVoucherLineRecord &l : lines)
            out << QStringLiteral("%1 %2 %3").arg(l.KNO, QString::number(l.F), l.MY.Text());
        return out.join(QStringLiteral(", ")).toStdString();
    };
    const auto voucherOf = [](const char *amount) {
        return *amount ? QStringLiteral("1001 1 %1, 5001 -1 %1").arg(QString::fromUtf8(amount)).toStdString()
                       : std::string();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Exec(QStringLiteral("Delete From CerDir"));
        Exec(QStringLiteral("Delete From P0"));
        AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 100037.5}, {"5001", -100037.5}},
                   QStringLiteral("104"));
        auto a = MakeDoc(1, QStringLiteral("03_A001"));
        auto b = MakeDoc(1, QStringLiteral("03_A001"));
        ASSERT_TRUE(a && b);
        const auto otherWindowActs = [&] {
            ScriptedMessageBoxes answers({IDYES});
            if (c.meanwhile == kChanged)
                typeAmount(*b, QStringLiteral("100040.62"));
            else
                clearRows(*b);
            ASSERT_TRUE(b->SaveData(false));
            if (c.meanwhile != kDeletedAndStoredAgain)
                return;
            if (QString::fromUtf8(c.storedAgainBy) == u"105") {
                AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 100}, {"5001", -100}},
                           QStringLiteral("105"));
                return;
            }
            auto third = MakeDoc(0);
            ASSERT_TRUE(third);
            SetHead(*third, QStringLiteral("制证年"), QStringLiteral("2026"));
            SetHead(*third, QStringLiteral("制证月"), QStringLiteral("3"));
            SetHead(*third, QStringLiteral("制证日"), QStringLiteral("10"));
            SetHead(*third, QStringLiteral("凭证号"), QStringLiteral("A1"));
            typeAmount(*third, QStringLiteral("100"));
            ASSERT_TRUE(third->SaveData(false));
        };

        if (!c.whileAsked) {
            otherWindowActs();
            // The number holds another voucher than the one A loaded, unless it is free.
            EXPECT_EQ(a->IsNumberTaken(QStringLiteral("03"), QStringLiteral("A001")), *c.kept != 0);
        }
        QStringList expected{refusal};
        ScriptedMessageBoxes boxes(c.whileAsked ? QList<int>{IDYES, IDOK} : QList<int>{IDOK});
        if (c.whileAsked) {
            expected.prepend(QStringLiteral("凭证03_A001的分录行已全部清除，删除该凭证吗？"));
            boxes.OnShown([&, first = true](const platform::ShownMessage &) mutable {
                if (std::exchange(first, false))
                    otherWindowActs();
            });
        }
        if (c.clearedHere)
            clearRows(*a);
        else
            typeAmount(*a, QStringLiteral("200057.88"));
        EXPECT_FALSE(a->SaveData(false));
        EXPECT_EQ(boxes.Texts(), expected);
        EXPECT_EQ(m_info.lines.last(), QStringLiteral("存盘失败！"));
        EXPECT_EQ(stored(QStringLiteral("A001")), voucherOf(c.kept));
        EXPECT_EQ(Count(QStringLiteral("CerDir")), *c.kept ? 1 : 0);
        EXPECT_EQ(a->m_nOpenMode, 1);

        if (!c.clearedHere) {
            // What A shows can be kept under a free number, and is then A's own to change.
            SetHead(*a, QStringLiteral("凭证号"), QStringLiteral("A9"));
            ScriptedMessageBoxes none;
            ASSERT_TRUE(a->SaveData(true));
            EXPECT_EQ(stored(QStringLiteral("A009")), voucherOf("200057.88"));
            typeAmount(*a, QStringLiteral("7"));
            ASSERT_TRUE(a->SaveData(false));
            EXPECT_EQ(stored(QStringLiteral("A009")), voucherOf("7.00"));
            EXPECT_EQ(stored(QStringLiteral("A001")), voucherOf(c.kept));
            EXPECT_TRUE(none.Texts().isEmpty()) << none.Texts().join('|').toStdString();
        }
        if (c.meanwhile == kChanged) {
            // B stored the voucher last: its next save replaces it.
            typeAmount(*b, QStringLiteral("100041"));
            ScriptedMessageBoxes none;
            ASSERT_TRUE(b->SaveData(false));
            EXPECT_EQ(stored(QStringLiteral("A001")), voucherOf("100041.00"));
        }
    }
}

// Another copy changes the voucher after the save has found it as the window loaded it and before
// the save takes the write lock (a statement hook on the window's connection writes through a
// second connection right after that first read): the save writes nothing and says that the voucher
// was changed elsewhere, never that its number is taken.
TEST_F(VoucherDocTest, AVoucherChangedWhileItsSaveRunsIsSaidToBeChanged) {
    AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 100}, {"5001", -100}},
               QStringLiteral("104"));
    auto a = MakeDoc(1, QStringLiteral("03_A001"));
    ASSERT_TRUE(a);
    TypeRow(*a, 0, QStringLiteral("1001"), QStringLiteral("120"));
    TypeRow(*a, 1, QStringLiteral("5001"), QString(), QStringLiteral("120"));

    struct Hook {
        platform::Database *other;
        bool linesRead = false; // the save's first look has read the stored lines
        bool written = false;
    } hook{&Db()};
    const auto onStatement = [](unsigned, void *context, void *, void *sqlText) -> int {
        auto &h = *static_cast<Hook *>(context);
        const QString sql = QString::fromUtf8(static_cast<const char *>(sqlText));
        if (h.written)
            return 0;
        if (!h.linesRead) {
            h.linesRead =
                sql.startsWith(QLatin1String("SELECT")) && sql.contains(QLatin1String("FROM \"P0\""));
            return 0;
        }
        h.other->Execute(
            QStringLiteral("Update P0 Set MRY='另一份改的' Where TT='03' And CER='A001' And RN=1"),
            platform::dbFailOnError);
        h.written = true;
        return 0;
    };
    sqlite3 *own = a->m_pDatabase->Handle();
    ASSERT_EQ(sqlite3_trace_v2(own, SQLITE_TRACE_STMT, onStatement, &hook), SQLITE_OK);
    {
        ScriptedMessageBoxes boxes({IDOK});
        EXPECT_FALSE(a->SaveData(false));
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("凭证03_A001已被其他窗口或其他程序修改或删除，未存盘！"
                                             "请重新打开该凭证，或用“另存为”存为新凭证。")});
    }
    sqlite3_trace_v2(own, 0, nullptr, nullptr);
    EXPECT_TRUE(hook.written);
    EXPECT_EQ(StoredLines(QStringLiteral("03"), QStringLiteral("A001")),
              (QStringList{QStringLiteral("1001 1 100"), QStringLiteral("5001 -1 100")}));
    EXPECT_EQ(
        QueryStringValue(Db(), QStringLiteral("Select MRY From P0 Where TT='03' And CER='A001' And RN=1")),
        QStringLiteral("另一份改的"));
}

TEST_F(VoucherDocTest, LoadingAndTheChangeTest) {
    AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1002-1", 10}, {"5001", -10}},
               QStringLiteral("104"));
    auto doc = MakeDoc(1, QStringLiteral("03_A001"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->m_formItem.nForm, 0);
    ASSERT_EQ(doc->RowCount(), 2);
    EXPECT_EQ(doc->CellText(0, CTqzwpzDoc::kSubject), QStringLiteral("1002-1"));
    EXPECT_EQ(doc->CellText(0, CTqzwpzDoc::kDebit), QStringLiteral("10"));
    EXPECT_EQ(doc->CellText(1, CTqzwpzDoc::kCredit), QStringLiteral("10"));
    EXPECT_EQ(doc->HiddenText(0, CTqzwpzDoc::kHiddenName), QStringLiteral("银行存款/工行"));
    EXPECT_EQ(doc->HiddenText(0, CTqzwpzDoc::kHiddenKind), QStringLiteral("0"));

    QString question;
    EXPECT_FALSE(doc->GetSaveQuestion(question));
    TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("10.00"));
    EXPECT_FALSE(doc->GetSaveQuestion(question));
    TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("12"));
    EXPECT_TRUE(doc->GetSaveQuestion(question));
    EXPECT_TRUE(question.isEmpty());
    TypeRow(*doc, 1, QStringLiteral("5001"), QString(), QStringLiteral("10"));
    SetHead(*doc, QStringLiteral("附件数"), QStringLiteral("3"));
    EXPECT_TRUE(doc->GetSaveQuestion(question));
    // Subjects bound to the voucher generator's relations are out of the view's reach.
    EXPECT_TRUE(doc->IsSubjectUnlinked(QString()));
    EXPECT_TRUE(doc->IsSubjectUnlinked(QStringLiteral("1001")));
    Exec(QStringLiteral("Update SUBT Set OP='3' Where KNO='1001'"));
    EXPECT_FALSE(doc->IsSubjectUnlinked(QStringLiteral("1001")));
    // Without the view's edited mark nothing is asked.
    doc->SetViewsModifiedQuery([] { return false; });
    EXPECT_FALSE(doc->GetSaveQuestion(question));
    doc->SetViewsModifiedQuery([] { return true; });
    EXPECT_TRUE(doc->IsAnyViewModified());
    EXPECT_TRUE(doc->GetSaveQuestion(question));
    doc->m_bReadOnly = 1; // a read-only document has nothing modified to save
    EXPECT_FALSE(doc->IsAnyViewModified());
    doc->m_bReadOnly = 0;

    // A voucher with a quantity line opens in the form with the quantity columns.
    AddVoucher(QStringLiteral("03"), QStringLiteral("A002"), {{"1201", 40}, {"5001", -40}},
               QStringLiteral("104"));
    Exec(QStringLiteral("Update P0 Set NU=4 Where CER='A002' And KNO='1201'"));
    auto quantities = MakeDoc(1, QStringLiteral("03_A002"));
    EXPECT_EQ(quantities->m_formItem.nForm, 1);
    EXPECT_EQ(quantities->CellText(0, CTqzwpzDoc::kQuantity), QStringLiteral("4"));
    EXPECT_EQ(quantities->CellText(0, CTqzwpzDoc::kRate), QStringLiteral("10"));

    // The rows go to the view and back unchanged, rates with their decimals.
    TypeRow(*quantities, 0, QStringLiteral("1201"), QStringLiteral("10"), QString(), QStringLiteral("3"));
    CVoucherLineArray lines;
    QStringList names, kinds;
    QString marks;
    quantities->GetRowLines(lines, names, kinds, marks);
    quantities->SwitchForm(1);
    quantities->FillRowsFromLines(lines, names, kinds, marks);
    EXPECT_EQ(quantities->CellText(0, CTqzwpzDoc::kRate), QStringLiteral("3.333333"));
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
}

TEST_F(VoucherDocTest, BrowsingStepsThroughTheChosenVouchers) {
    AddVoucher(QStringLiteral("03"), QStringLiteral("A001"), {{"1001", 1}, {"5001", -1}},
               QStringLiteral("104"));
    AddVoucher(QStringLiteral("03"), QStringLiteral("A002"), {{"1001", 2}, {"5001", -2}},
               QStringLiteral("104"));
    AddVoucher(QStringLiteral("03"), QStringLiteral("A003"), {{"1201", 3}, {"5001", -3}},
               QStringLiteral("104"));
    Exec(QStringLiteral("Update P0 Set NU=1 Where CER='A003' And KNO='1201'"));
    // The list keeps its choice from the last row to the first.
    m_app->GetWindowServices().SetHook<CTqzwpzDoc::VoucherListRunner>([](CTqzwpzDoc &doc, bool &browse) {
        doc.OpenParameters()[8] = QStringLiteral("03_A00303_A00203_A001");
        browse = true;
        return true;
    });
    auto doc = std::make_unique<CTqzwpzDoc>();
    doc->m_nFlag = CTqzwpzDoc::kFlag;
    doc->m_nOpenMode = 1;
    doc->TakeContext(*m_app);
    doc->Initialize();
    ASSERT_TRUE(doc->AskConditions(1));
    doc->LoadFormDefinition();
    doc->LoadRows();
    EXPECT_TRUE(doc->IsReadOnly());
    EXPECT_EQ(doc->m_current.CER, QStringLiteral("A001"));

    Exec(QStringLiteral("Delete From CerDir Where CER='A002'"));
    QStringList seen;
    for (bool previous : {false, false, true, true}) {
        ASSERT_TRUE(doc->BrowseVoucher(previous));
        seen << doc->m_current.CER + QLatin1Char('/') + QString::number(doc->m_formItem.nForm) +
                    QLatin1Char('/') + doc->CellText(0, CTqzwpzDoc::kDebit);
    }
    // Forward wraps to the first entry, the deleted one is stepped over, and the form follows
    // the quantity line.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("A003/1/3"), QStringLiteral("A001/0/1"),
                                 QStringLiteral("A003/1/3"), QStringLiteral("A001/0/1")}));

    // With one entry there is nothing to browse to.
    doc->m_selection = QStringList{QStringLiteral("03_A001")};
    EXPECT_FALSE(doc->BrowseVoucher(false));
}

TEST_F(VoucherDocTest, OpeningWithoutTheVoucherListSaysSo) {
    auto doc = std::make_unique<CTqzwpzDoc>();
    doc->m_nFlag = CTqzwpzDoc::kFlag;
    doc->TakeContext(*m_app);
    doc->Initialize();
    ScriptedMessageBoxes boxes({IDOK});
    EXPECT_FALSE(doc->AskConditions(1));
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("本版本未提供此功能！")});
}

} // namespace
