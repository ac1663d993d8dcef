// The interest table and the balance reconciliation sheet in the running program, opened from
// the single-entry module's template box: the interest table's dialog (a refused day, the rate
// unit changed with the keyboard, calendar days clicked), its head texts, the walk down and
// back, and the posting of its interest once per window, also when an insert fails; the
// sheet's dialog (a parent account refused) and the sheet printed with its two sides' headers.
#include "books/InterestTable.h"
#include "books/TqxmDoc3.h"
#include "books/TqxmDoc4.h"
#include "books/ZwSanLDoc.h"
#include "books/widgets/InterestConditionDlg.h"
#include "books/widgets/InterestPostingDlg.h"
#include "books/widgets/ReconcileQueryDlg.h"
#include "books/widgets/TqxmView3.h"
#include "books/widgets/TqxmView4.h"
#include "books/widgets/ZwSanLView.h"
#include "forms/widgets/FormView.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/Printer.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/ModalDialog.h"
#include "tests/books/widgets/BooksViewFixture.h"
#include "ui/widgets/FilterEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using V3 = CTqxmView3;

class InterestAndReconcileViewTest : public BooksViewFixture {
protected:
    void SetUp() override {
        BooksViewFixture::SetUp();
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0208"), QStringLiteral("0213"), QStringLiteral("0214")});
        StartBooks(QStringLiteral("103"));
        for (const auto &[code, name] :
             {std::pair{"1002", "银行存款"}, {"1002-1", "工行"}, {"1002-2", "农行"}, {"2001", "借款"}})
            YearDb().Execute(QStringLiteral("Insert Into XM(KNO,NA,CLAS) Values(?,?,1)"),
                             {QString::fromUtf8(code), QString::fromUtf8(name)}, platform::dbFailOnError);
        // The bank over the first quarter: openings, a deposit, a payment marked by both sides,
        // one the other party alone recorded, and one this book alone recorded.
        Line("20260101", "", 0, "1002-1", 1, 10000.00, "上年结转");
        Line("20260101", "", 0, "1002-2", 1, 2000.00, "上年结转");
        Line("20260115", "2", 1, "1002-1", 1, 5000.00, "存入");
        Line("20260210", "2", 1, "1002-1", -1, 3000.00, "支付货款");
        Line("20260305", "1", 1, "1002-1", 1, 800.00, "银行代收");
        Line("20260320", "0", 1, "1002-1", -1, 1200.00, "开出支票");
    }
    void ResetHooks() override {
        CInterestConditionDlg::SetAccountPicker(nullptr);
        CReconcileQueryDlg::SetAccountPicker(nullptr);
        RegisterFormView(CTqxmDoc3::kAccountingFlag, nullptr);
        RegisterFormView(CTqxmDoc3::kSingleEntryFlag, nullptr);
        RegisterFormView(CTqxmDoc4::kSingleEntryFlag, nullptr);
    }
    void Line(const char *t, const char *cer, int rn, const char *kno, int f, double my, const char *mry) {
        YearDb().Execute(
            QStringLiteral("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                           "Values(?,?,?,?,?,?,?,0,?,?,'103','0','0')"),
            {QString::fromUtf8(t), QString::fromUtf8(cer), rn, QString::fromUtf8(mry), QString::fromUtf8(kno),
             f, my, QString::fromUtf8(cer) == QLatin1String("1") ? "0" : "4", QString::fromUtf8(t).mid(4, 2)},
            platform::dbFailOnError);
    }
    // Opens the single-entry module's template-box row of the form with Ctrl+O.
    void OpenSingleEntryForm(const QString &name) {
        CTqTemplateBox *box = Frame().TemplateBox();
        int tab = -1;
        for (int i = 0; i < box->GetTabCount(); ++i)
            if (box->TabText(i) == QStringLiteral("单式账"))
                tab = i;
        ASSERT_GE(tab, 0);
        box->SelectModuleTab(tab);
        auto *list = qobject_cast<CTqTemplateList *>(box->ModuleWindow(tab));
        ASSERT_NE(list, nullptr);
        QTreeWidgetItem *item = nullptr;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == name)
                item = list->topLevelItem(i);
        ASSERT_NE(item, nullptr) << name.toStdString();
        const QRect rect = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, rect.center().y()));
        QTest::keyClick(list, Qt::Key_O, Qt::ControlModifier);
    }
    // Types the text as key presses, one character each (also characters no key has).
    static void Type(CFilterEdit *edit, const QString &text) {
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Delete);
        for (QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // Each grid row's displayed cells joined by "|".
    static std::string Rows(const CTqDoc &doc) {
        QStringList rows;
        for (const QStringList &row : doc.m_rows)
            rows << row.mid(0, doc.m_nDisplayCols).join('|');
        return ("\n" + rows.join('\n')).toStdString();
    }
    static std::string Lines(const QStringList &rows) { return ("\n" + rows.join('\n')).toStdString(); }
    // The posted interest lines as "T|CER|RN|MRY|KNO|F|MY|MK|TT|OPNO".
    QStringList Posted() {
        QStringList out;
        platform::Recordset rs(&YearDb());
        rs.Open(QStringLiteral("Select T,CER,RN,MRY,KNO,F,MY,MK,TT,OPNO From PX Where MRY Like '*利息*' "
                               "Order By KNO,RN"));
        for (; !rs.IsEOF(); rs.MoveNext())
            out << QStringList{rs.GetText(0).trimmed(),
                               rs.GetText(1).trimmed(),
                               QString::number(rs.GetLong(2)),
                               rs.GetText(3).trimmed(),
                               rs.GetText(4).trimmed(),
                               QString::number(rs.GetLong(5)),
                               Amount::FromDouble(rs.GetDouble(6)).Text(),
                               rs.GetText(7).trimmed(),
                               rs.GetText(8).trimmed(),
                               rs.GetText(9).trimmed()}
                       .join('|');
        return out;
    }
    // Opens the interest table over the first quarter, in calendar days, with a monthly rate
    // of 9 ‰ reached by turning the typed daily 0.3 into months.
    V3 *OpenQuarter() {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        platform::ScriptedDialogs dialogs;
        QString monthly;
        dialogs.Then([&](QDialog &d) {
            auto &dlg = static_cast<CInterestConditionDlg &>(d);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Norvan财务管理(利息计算)"));
            EXPECT_FALSE(dlg.m_checkUnposted->isVisible());
            const QStringList dates{"2026", "01", "01", "2026", "04", "31"};
            for (int i = 0; i < 6; ++i)
                Type(dlg.m_edits[i], dates[i]);
            Type(dlg.m_editRate, QStringLiteral("0.3"));
            dlg.m_comboUnit->setFocus();
            QTest::keyClick(dlg.m_comboUnit, Qt::Key_Down);
            monthly = dlg.m_editRate->text();
            QTest::mouseClick(dlg.m_radioCalendar, Qt::LeftButton);
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
            // Refused: 30 April is the last day.
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.focusWidget(), dlg.m_edits[5]);
            Type(dlg.m_edits[4], QStringLiteral("03"));
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
        });
        OpenSingleEntryForm(QStringLiteral("利息计算表"));
        EXPECT_EQ(boxes.Texts(), QStringList({"止息日的日不合理，请重输!"}));
        EXPECT_EQ(monthly, QStringLiteral("9"));
        return ActiveView<V3>();
    }
};

TEST_F(InterestAndReconcileViewTest, TheInterestTableOverAQuarterWalksAndPostsItsInterestOnce) {
    V3 *view = OpenQuarter();
    ASSERT_NE(view, nullptr);
    CTqxmDoc3 *doc = view->GetInterestDoc();
    // 89 calendar days: the bank carries 12000, then +5000 for 75 days, -3000 for 49 and the
    // cheque of 1200 for 11; the 800 only the bank recorded is not in this book. 2001 has no line.
    EXPECT_EQ(Rows(*doc), Lines({"1002|银行存款|1282800|384.84", "2001|借款||"}));
    EXPECT_EQ(doc->m_pTemplate->m_openParameters, QStringList({"2026", "01", "01", "2026", "03", "31", "",
                                                               "0.3", "1", "0", "1", "0", "0", "1", "0"}));
    QString text;
    for (const auto &[note, expected] : {std::pair{"利率名称", "月 利 率："},
                                         {"利率", "9‰"},
                                         {"计息方法", "实月法"},
                                         {"时间", "2026年01月01日 至 2026年03月31日"}}) {
        ASSERT_TRUE(doc->HeadFootText(QString::fromUtf8(note), text));
        EXPECT_EQ(text, QString::fromUtf8(expected)) << note;
    }
    EXPECT_EQ(view->m_nFormFootLines, 1);

    // Down into the bank and back onto its row; every level has no totals line.
    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    ASSERT_TRUE(view->IsCommandEnabled(V3::kCmdSubAccounts));
    ASSERT_TRUE(view->ExecuteCommand(V3::kCmdSubAccounts));
    EXPECT_EQ(Rows(*doc), Lines({"1002-1|工行|1104800|331.44", "1002-2|农行|178000|53.4"}));
    EXPECT_FALSE(view->IsCommandEnabled(V3::kCmdSubAccounts));
    ASSERT_TRUE(view->ExecuteCommand(V3::kCmdBack));
    EXPECT_EQ(doc->m_conditions.sCode, QString());
    ASSERT_TRUE(view->ExecuteCommand(V3::kCmdAllLevels));
    EXPECT_EQ(view->m_nFormFootLines, 0);
    ASSERT_TRUE(view->ExecuteCommand(V3::kCmdDropZero));
    EXPECT_EQ(Rows(*doc), Lines({"1002|银行存款|1282800|384.84", "1002-1|  工行|1104800|331.44",
                                 "1002-2|  农行|178000|53.4"}));

    // Posting: the summary emptied disables OK; the lowest-level accounts get their lines.
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    platform::ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CInterestPostingDlg &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Norvan财务管理(利息记账)"));
        EXPECT_EQ(dlg.m_editDay->text(), QStringLiteral("31"));
        Type(dlg.m_editSummary, QString());
        EXPECT_FALSE(dlg.m_btnOk->isEnabled());
        Type(dlg.m_editSummary, QStringLiteral("一季度'利息"));
        EXPECT_EQ(dlg.m_editSummary->text(), QStringLiteral("一季度利息"));
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    });
    ASSERT_TRUE(view->IsCommandEnabled(V3::kCmdPost));
    ASSERT_TRUE(view->ExecuteCommand(V3::kCmdPost));
    EXPECT_EQ(boxes.Texts(), QStringList({"记账完毕！"}));
    EXPECT_EQ(Posted(), QStringList({"20260331|0|1|一季度利息|1002-1|1|331.44|4|03|103",
                                     "20260331|0|1|一季度利息|1002-2|1|53.40|4|03|103"}));
    // Once per window.
    EXPECT_FALSE(view->IsCommandEnabled(V3::kCmdPost));
}

TEST_F(InterestAndReconcileViewTest, AFailedPostingWritesNothingAndMayBeTriedAgain) {
    V3 *view = OpenQuarter();
    ASSERT_NE(view, nullptr);
    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    ASSERT_TRUE(view->ExecuteCommand(V3::kCmdSubAccounts));
    YearDb().ExecuteNativeSchema(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON PX WHEN NEW.KNO='1002-2' "
                       "BEGIN SELECT RAISE(ABORT,'refused'); END"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
        platform::ScriptedDialogs dialogs;
        dialogs.Accept();
        view->ExecuteCommand(V3::kCmdPost);
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_NE(boxes.Texts().first(), QStringLiteral("记账完毕！"));
    }
    EXPECT_EQ(Posted(), QStringList());
    ASSERT_TRUE(view->IsCommandEnabled(V3::kCmdPost));
    YearDb().ExecuteNativeSchema(QStringLiteral("DROP TRIGGER refuse"));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    platform::ScriptedDialogs dialogs;
    dialogs.Accept();
    ASSERT_TRUE(view->ExecuteCommand(V3::kCmdPost));
    EXPECT_EQ(boxes.Texts(), QStringList({"记账完毕！"}));
    EXPECT_EQ(Posted().size(), 2);
}

// The table's interest is posted only while the records it was computed from are stored as they
// were: a record another copy stored into a listed account since refuses the posting, writing
// nothing; 刷新 computes the table again, and its figures are posted.
TEST_F(InterestAndReconcileViewTest, APostingOverRecordsChangedSinceTheTableWasComputedIsRefused) {
    V3 *view = OpenQuarter();
    ASSERT_NE(view, nullptr);
    CTqxmDoc3 *doc = view->GetInterestDoc();
    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    ASSERT_TRUE(view->ExecuteCommand(V3::kCmdSubAccounts));
    EXPECT_EQ(Rows(*doc), Lines({"1002-1|工行|1104800|331.44", "1002-2|农行|178000|53.4"}));

    // Another copy records a deposit of 1000 into 农行 on 1 March.
    {
        platform::Database other;
        other.Open(File().Path());
        other.Execute(
            QStringLiteral("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                           "Values('20260301','0',1,'存入','1002-2',1,1000,0,'4','03','103','0','0')"),
            platform::dbFailOnError);
    }
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
        platform::ScriptedDialogs dialogs;
        dialogs.Accept();
        view->ExecuteCommand(V3::kCmdPost);
        EXPECT_EQ(boxes.Texts(), QStringList({"利息计算表所依据的账簿记录已被其他窗口或其他程序修改，未记账！"
                                              "请刷新利息计算表，重新计算利息后再记账。"}));
    }
    EXPECT_EQ(Posted(), QStringList());
    ASSERT_TRUE(view->IsCommandEnabled(V3::kCmdPost));

    // Computed again: the deposit earns 30 days.
    ASSERT_TRUE(view->ExecuteCommand(V3::kCmdRefresh));
    EXPECT_EQ(Rows(*doc), Lines({"1002-1|工行|1104800|331.44", "1002-2|农行|208000|62.4"}));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    platform::ScriptedDialogs dialogs;
    dialogs.Accept();
    ASSERT_TRUE(view->ExecuteCommand(V3::kCmdPost));
    EXPECT_EQ(boxes.Texts(), QStringList({"记账完毕！"}));
    EXPECT_EQ(Posted(), QStringList({"20260331|0|1|利息|1002-1|1|331.44|4|03|103",
                                     "20260331|0|1|利息|1002-2|1|62.40|4|03|103"}));
}

TEST_F(InterestAndReconcileViewTest, TheReconciliationSheetRefusesAParentAndPrintsBothSides) {
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    platform::ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CReconcileQueryDlg &>(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Norvan财务管理(余额调节)"));
        // The business year is the calendar year: the years stay the open year's.
        EXPECT_FALSE(dlg.m_edits[0]->isEnabled());
        EXPECT_FALSE(dlg.m_edits[3]->isEnabled());
        Type(dlg.m_edits[4], QStringLiteral("03"));
        Type(dlg.m_edits[5], QStringLiteral("31"));
        Type(dlg.m_editCode, QStringLiteral("1002"));
        Type(dlg.m_editBalance, QStringLiteral("13800"));
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
        EXPECT_EQ(d.focusWidget(), dlg.m_editCode);
        Type(dlg.m_editCode, QStringLiteral("1002-1"));
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    });
    OpenSingleEntryForm(QStringLiteral("余额调节表"));
    EXPECT_EQ(boxes.Texts(), QStringList({"指定账户不存在或非明细账户，请重输!"}));
    auto *view = ActiveView<CTqxmView4>();
    ASSERT_NE(view, nullptr);
    CTqxmDoc4 *doc = view->GetSheetDoc();
    EXPECT_EQ(Rows(*doc),
              Lines({"|调节前本账户余额|10800||调节前对方账户余额|13800", "|加：未达收入|800||加：未达收入|",
                     "2026.03.05|银行代收|800||减：未达支出|1200", "|减：未达支出||2026.03.20|开出支票|1200",
                     "|调节后本账户余额|11600||调节后对方账户余额|12600"}));
    EXPECT_EQ(doc->m_pTemplate->m_openParameters,
              QStringList({"2026", "01", "01", "2026", "03", "31", "1002-1", "13800"}));

    auto fake = std::make_shared<platform::FakePrinter>(QStringLiteral("账簿打印机"), 300);
    std::shared_ptr<platform::Printer> pdf = platform::FindPrinter(platform::PdfPrinterName());
    platform::ScopedPrinters printers{{fake, pdf}};
    platform::ApplicationPrinter().SetPrinter(fake);
    platform::ScriptedPrintDialogs print;
    print.Ok();
    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
    ASSERT_EQ(fake->Documents().size(), 1);
    const QStringList texts = fake->Documents().first().pages.value(0).Texts();
    for (const char *t : {"余额调节表", "本 账 账 户", "对 账 账 户", "金  额", "工行", "1002-1",
                          "调节后对方账户余额", "2026年01月01日至2026年03月31日"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t << "\n" << texts.join('/').toStdString();

    // The sheet in a PDF file, for people to look at.
    platform::ApplicationPrinter().SetPrinter(pdf);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("余额调节表.pdf"));
    platform::ScriptedPrintDialogs toFile;
    toFile.Ok(0, 0, path);
    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
    EXPECT_TRUE(QFile::exists(path));
    if (qEnvironmentVariableIsSet("TQ_KEEP_RECONCILE_PDF"))
        QFile::copy(path, qEnvironmentVariable("TQ_KEEP_RECONCILE_PDF"));
}

// The other party's balance is signed, as this book's is: an overdrawn account reconciles from a
// negative balance, and a minus the field cannot take where it was typed is said, never dropped.
TEST_F(InterestAndReconcileViewTest, TheOtherPartysBalanceTakesASignAndAMisplacedMinusIsSaid) {
    QStringList said;
    platform::ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CReconcileQueryDlg &>(d);
        Type(dlg.m_edits[4], QStringLiteral("03"));
        Type(dlg.m_edits[5], QStringLiteral("31"));
        Type(dlg.m_editCode, QStringLiteral("1002-1"));
        platform::ScopedActionReports reports;
        Type(dlg.m_editBalance, QStringLiteral("1234.50-"));
        EXPECT_EQ(dlg.m_editBalance->text(), QStringLiteral("1234.50"));
        dlg.m_editBalance->home(false);
        QTest::sendKeyEvent(QTest::Click, dlg.m_editBalance, Qt::Key_unknown, QStringLiteral("-"),
                            Qt::NoModifier);
        EXPECT_EQ(dlg.m_editBalance->text(), QStringLiteral("-1234.50"));
        QTest::sendKeyEvent(QTest::Click, dlg.m_editBalance, Qt::Key_unknown, QStringLiteral("-"),
                            Qt::NoModifier);
        EXPECT_EQ(dlg.m_editBalance->text(), QStringLiteral("-1234.50"));
        said = reports.Texts();
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    });
    platform::ScriptedMessageBoxes none;
    OpenSingleEntryForm(QStringLiteral("余额调节表"));
    EXPECT_TRUE(none.Texts().isEmpty()) << none.Texts().join('|').toStdString();
    const QString refusal = QStringLiteral("负号只能输在“对方账户余额”的最前面，且只能有一个，未能输入！");
    EXPECT_EQ(said, QStringList({refusal, refusal})); // after the digits, then a second minus
    auto *view = ActiveView<CTqxmView4>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(
        Rows(*view->GetSheetDoc()),
        Lines({"|调节前本账户余额|10800||调节前对方账户余额|-1234.5", "|加：未达收入|800||加：未达收入|",
               "2026.03.05|银行代收|800||减：未达支出|1200", "|减：未达支出||2026.03.20|开出支票|1200",
               "|调节后本账户余额|11600||调节后对方账户余额|-2434.5"}));

    // Opened again, the dialog offers the negative balance.
    Frame().ExecuteCommand(platform::ID_FILE_CLOSE);
    ASSERT_EQ(ActiveView<CTqxmView4>(), nullptr);
    QString offered;
    dialogs.Then([&](QDialog &d) {
        offered = static_cast<CReconcileQueryDlg &>(d).m_editBalance->text();
        d.reject();
    });
    OpenSingleEntryForm(QStringLiteral("余额调节表"));
    EXPECT_EQ(offered, QStringLiteral("-1234.5"));
}

// The accounting module's interest table: unreviewed-voucher option instead of the
// single-entry records, no posting, and 查账 opening the current row's account book.
class AccountingInterestViewTest : public BooksViewFixture {
protected:
    void SetUp() override {
        BooksViewFixture::SetUp();
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0108"), QStringLiteral("0101")});
        StartBooks(QStringLiteral("103"));
        AddSubjects();
        Voucher("01", "A001", "20260105", {{"1001", 50.10}, {"5001", -50.10}});
        Voucher("01", "A002", "20260120", {{"1002-1", 20.05}, {"1001", -20.05}});
        Exec("Update P0 Set MK='4'");
    }
    void ResetHooks() override {
        CInterestConditionDlg::SetAccountPicker(nullptr);
        RegisterFormView(CTqxmDoc3::kAccountingFlag, nullptr);
        RegisterFormView(CTqxmDoc3::kSingleEntryFlag, nullptr);
    }
};

TEST_F(AccountingInterestViewTest, TheTableReadsTheVouchersAndOpensTheAccountBookOfARow) {
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CInterestConditionDlg &>(d);
        EXPECT_TRUE(dlg.m_checkUnposted->isVisible());
        EXPECT_FALSE(dlg.m_checkOwnBook->isVisible());
        EXPECT_FALSE(dlg.m_checkOther->isVisible());
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    });
    OpenFromTemplateBox(QStringLiteral("利息计算表"));
    auto *view = ActiveView<V3>();
    ASSERT_NE(view, nullptr);
    CTqxmDoc3 *doc = view->GetInterestDoc();
    // The whole year in 30-day months at 0.3 ‰ a day.
    std::string rows;
    for (const QStringList &row : doc->m_rows)
        rows += "\n" + row.mid(0, doc->m_nDisplayCols).join('|').toStdString();
    EXPECT_EQ(rows, "\n1001|现金|10968.5|3.29\n1002|银行存款|6817|2.05\n5001|收入|-17785.5|-5.34");
    EXPECT_FALSE(view->IsCommandEnabled(V3::kCmdPost));

    view->SetCurrentCell(0, 0, 0, QStringLiteral("TEXT"));
    ASSERT_TRUE(view->IsCommandEnabled(V3::kCmdOpenBook));
    ASSERT_TRUE(view->ExecuteCommand(V3::kCmdOpenBook));
    auto *book = ActiveView<CZwSanLView>();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->GetBookDoc()->sSubjectCode, QStringLiteral("1001"));
}

} // namespace
