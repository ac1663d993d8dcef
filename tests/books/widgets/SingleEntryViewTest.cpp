// The single-entry entry windows in the running program, opened from the 单式账 tab and driven
// by clicks and keys: a day's lines typed, saved and opened again, the quantity and rate columns
// following the accounts with the row arithmetic and the exchange rate, the next and previous
// day, a save refused for rows with problems (a figure that is no number among them), entry by account with
// other operators' lines and the balances of the month, and 查账 opening the account book of the single-entry
// lines.
#include "accounting/widgets/ZwSubtDlg.h"
#include "app/Money.h"
#include "app/PxLineStore.h"
#include "books/BookLayout.h"
#include "books/TqxmDoc1.h"
#include "books/TqxmDoc2.h"
#include "books/ZwSanLDoc.h"
#include "books/widgets/TqxmView1.h"
#include "books/widgets/TqxmView2.h"
#include "books/widgets/XmEntryDialogs.h"
#include "books/widgets/ZwSanLView.h"
#include "forms/TqDocTemplate.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormView.h"
#include "frame/widgets/OutBox.h"
#include "frame/widgets/TqMainFrm.h"
#include "platform/db/Recordset.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/StatusBar.h"
#include "tests/books/widgets/BooksViewFixture.h"
#include "tests/support/AnotherCopy.h"
#include "ui/widgets/FilterEdit.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <sqlite3.h>

namespace {

class SingleEntryViewTest : public BooksViewFixture {
protected:
    void SetUp() override {
        BooksViewFixture::SetUp();
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0213"), QStringLiteral("0201")});
        File().AddOperator(QStringLiteral("104"), QStringLiteral("李四"), {QStringLiteral("0213")});
        StartBooks(QStringLiteral("103"));
        for (const char *sql : {"Insert Into XM(KNO,NA,CLAS,FZ,FZN) Values('1001','现金',1,'0','')",
                                "Insert Into XM(KNO,NA,CLAS,FZ,FZN) Values('1002','银行存款',1,'0','')",
                                "Insert Into XM(KNO,NA,CLAS,FZ,FZN) Values('1002-1','工行',2,'0','')",
                                "Insert Into XM(KNO,NA,CLAS,FZ,FZN) Values('1102','美元户',1,'2','01')",
                                "Insert Into XM(KNO,NA,CLAS,FZ,FZN) Values('1201','材料',1,'1','吨')",
                                "Insert Into WBT(WNO,NA,HO) Values('01','美元','')",
                                "Insert Into WBR(WNO,T,MY1,MY2) Values('01','20260101',100,650)"})
            Exec(QString::fromUtf8(sql));
    }
    void ResetHooks() override {
        SetXmAccountPicker(nullptr);
        for (int flag : {CTqxmDoc1::kFlag, CTqxmDoc2::kFlag, int(CZwSanLDoc::kAccountingFlag),
                         int(CZwSanLDoc::kSingleEntryFlag)})
            RegisterFormView(flag, nullptr);
    }
    void Line(const char *t, const char *cer, int rn, const char *mry, const char *kno, int f, double my,
              const char *mk, const char *opno, double nu = 0) {
        YearDb().Execute(QStringLiteral("Insert Into PX(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                        "Values(?,?,?,?,?,?,?,?,?,?,?,'0','0')"),
                         {QString::fromUtf8(t), QString::fromUtf8(cer), rn, QString::fromUtf8(mry),
                          QString::fromUtf8(kno), f, my, nu, QString::fromUtf8(mk),
                          QString::fromUtf8(t).mid(4, 2), QString::fromUtf8(opno)},
                         platform::dbFailOnError);
    }
    // PX rows as "T|CER|RN|MRY|KNO|F|MY|NU|MK|OPNO", amounts in cents and ten-thousandths.
    QStringList Stored(const QString &where) {
        QStringList out;
        platform::Recordset rs(&YearDb());
        for (rs.Open(QStringLiteral("Select T,CER,RN,MRY,KNO,F,MY,NU,MK,OPNO From PX Where ") + where +
                     QStringLiteral(" Order By OPNO,T,RN"));
             !rs.IsEOF(); rs.MoveNext())
            out << QStringList{rs.GetText(0).trimmed(),
                               rs.GetText(1).trimmed(),
                               QString::number(rs.GetLong(2)),
                               rs.GetText(3).trimmed(),
                               rs.GetText(4).trimmed(),
                               QString::number(rs.GetLong(5)),
                               Amount::FromDouble(rs.GetDouble(6)).Text(),
                               Quantity::FromDouble(rs.GetDouble(7)).Text(),
                               rs.GetText(8).trimmed(),
                               rs.GetText(9).trimmed()}
                       .join(QLatin1Char('|'));
        return out;
    }

    // Opens a form of the 单式账 tab with Ctrl+O: its tab clicked, then its row.
    void OpenSingleEntry(const QString &name) {
        QTabWidget *tabs = Frame().TemplateBox()->TabControl();
        int index = -1;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("单式账"))
                index = i;
        ASSERT_GE(index, 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                          tabs->tabBar()->tabRect(index).center());
        auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(index));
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
    static void Retype(QLineEdit *edit, const QString &text) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // The date dialog's answer: month and day typed, 打开 clicked.
    static platform::ScriptedDialogs::Step Date(const QString &month, const QString &day) {
        return [month, day](QDialog &d) {
            auto &dlg = static_cast<CEntryByDateDlg &>(d);
            EXPECT_EQ(dlg.windowTitle(), QStringLiteral("按日期录入数据"));
            Retype(dlg.m_editMonth, month);
            Retype(dlg.m_editDay, day);
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
        };
    }
    CTqxmView2 *OpenDate(const QString &month, const QString &day) {
        platform::ScriptedDialogs dialogs;
        dialogs.Then(Date(month, day));
        OpenSingleEntry(QStringLiteral("按日期录入数据"));
        auto *view = ActiveView<CTqxmView2>();
        if (view)
            view->setFocus();
        return view;
    }

    // Opens entry by account of the account in the month of the year file's year.
    CTqxmView1 *OpenAccount(const QString &month, const QString &code) {
        platform::ScriptedDialogs dialogs;
        dialogs.Then([month, code](QDialog &d) {
            auto &dlg = static_cast<CEntryByAccountDlg &>(d);
            Retype(dlg.m_editMonth, month);
            Retype(dlg.m_editCode, code);
            QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
        });
        OpenSingleEntry(QStringLiteral("按户录入数据"));
        auto *view = ActiveView<CTqxmView1>();
        if (view)
            view->setFocus();
        return view;
    }

    // Saves the window (Ctrl+S's command); answers the texts of the boxes it showed.
    static QStringList Save(CXmEntryView &v) {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_TRUE(v.ExecuteCommand(CXmEntryView::kCmdSave));
        return boxes.Texts();
    }

    static void Click(CTqFormView &v, int row, int col) {
        const QRect r = v.GetCellRect(row, col, QStringLiteral("TEXT"));
        QTest::mouseClick(&v, Qt::LeftButton, Qt::NoModifier,
                          QPoint(r.center().x() - v.m_nScrollX, r.center().y()));
    }
    static void Type(CTqFormView &v, const QString &text) {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&v, &press);
        }
    }
    // Replaces a cell's text with the keyboard: clicked, emptied, typed, left by a click on the
    // cell leaveTo.
    static void Enter(CXmEntryView &v, int row, int kind, const QString &text, int leaveToKind = -1) {
        const int col = v.ColumnOf(kind);
        ASSERT_GE(col, 0) << kind;
        Click(v, row, col);
        QTest::keyClick(&v, Qt::Key_End);
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(&v, Qt::Key_Backspace);
        Type(v, text);
        if (leaveToKind >= 0)
            Click(v, row, v.ColumnOf(leaveToKind));
    }
    static QString Cell(CXmEntryView &v, int row, int kind) {
        const int col = v.ColumnOf(kind);
        return col < 0      ? QStringLiteral("<none>")
               : v.Row(row) ? v.Row(row)->value(col)
                            : QStringLiteral("<no row>");
    }
    QStringList InfoLines() {
        QStringList lines;
        QListWidget *list = Frame().OutBox()->GetInfoList();
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    static void Picture(QWidget &w, const QString &name) {
        if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
            w.grab().save(QDir(pictures).absoluteFilePath(name));
    }
};

using D2 = CTqxmDoc2;
using D1 = CTqxmDoc1;

TEST_F(SingleEntryViewTest, ADayOfLinesIsTypedSavedOpenedAgainAndItsAccountBookOpens) {
    Line("20260305", "0", 1, "别人的", "1001", -1, 30, "4", "104");
    CTqxmView2 *view = OpenDate(QStringLiteral("3"), QStringLiteral("5"));
    ASSERT_NE(view, nullptr);
    CTqxmDoc2 *doc = view->GetDateDoc();
    EXPECT_EQ(doc->m_strDate, QStringLiteral("20260305"));
    EXPECT_EQ(doc->m_strTitle, QStringLiteral("2026 年 03 月 05 日"));
    EXPECT_EQ(doc->RowCount(), 1); // the other operator's line is not this operator's to see
    EXPECT_EQ(doc->m_formItem.nForm, 0);

    Enter(*view, 0, D2::kSummary, QStringLiteral("收款"));
    Enter(*view, 0, D2::kAccount, QStringLiteral("1001"));
    Enter(*view, 0, D2::kDebit, QStringLiteral("100.5"));
    QTest::keyClick(view, Qt::Key_Down); // a used last row gets a new row below it
    Enter(*view, 1, D2::kSummary, QStringLiteral("付款"));
    Enter(*view, 1, D2::kAccount, QStringLiteral("1002-1"));
    Enter(*view, 1, D2::kDebit, QStringLiteral("40"));
    Enter(*view, 1, D2::kCredit, QStringLiteral("40"), D2::kSummary);
    EXPECT_EQ(Cell(*view, 1, D2::kDebit), QString()); // the credit took the debit's place
    Enter(*view, 1, D2::kMark, QStringLiteral("x2")); // only 0, 1 and 2 can be typed
    EXPECT_EQ(Cell(*view, 1, D2::kMark), QStringLiteral("2"));

    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(view->ExecuteCommand(CXmEntryView::kCmdSave));
    EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(InfoLines(), QStringList({"文档存盘信息：", "全部记录行正确！", "有效记录：2行", "存盘成功！",
                                        QStringLiteral("已存盘：") + doc->GetTitle()}));
    EXPECT_EQ(Stored(QStringLiteral("T='20260305'")),
              QStringList({"20260305|0|1|收款|1001|1|100.50|0.0000|4|103",
                           "20260305|2|2|付款|1002-1|-1|40.00|0.0000|4|103",
                           "20260305|0|1|别人的|1001|-1|30.00|0.0000|4|104"}));
    EXPECT_FALSE(view->m_bModified);

    // Opened again, the dialog proposes the same day and the lines come back.
    CTqxmView2 *again = OpenDate(QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, view);
    EXPECT_EQ(again->GetDateDoc()->RowCount(), 2);
    EXPECT_EQ(Cell(*again, 0, D2::kSummary), QStringLiteral("收款"));
    EXPECT_EQ(Cell(*again, 0, D2::kDebit), QStringLiteral("100.5"));
    EXPECT_EQ(Cell(*again, 1, D2::kCredit), QStringLiteral("40"));
    EXPECT_EQ(Cell(*again, 1, D2::kMark), QStringLiteral("2"));
    Picture(*again, QStringLiteral("single_entry_by_date.png"));

    // 查账 on the first row opens the account book of 1001 on the single-entry lines.
    Click(*again, 0, again->ColumnOf(D2::kAccount));
    ASSERT_TRUE(again->IsCommandEnabled(CXmEntryView::kCmdLookUpBooks));
    ASSERT_TRUE(again->ExecuteCommand(CXmEntryView::kCmdLookUpBooks));
    CZwSanLView *book = ActiveView<CZwSanLView>();
    ASSERT_NE(book, nullptr);
    CZwSanLDoc *bookDoc = book->GetBookDoc();
    EXPECT_EQ(bookDoc->m_nModuleNo, 2);
    EXPECT_EQ(bookDoc->sAccountName, QStringLiteral("现金"));
    QStringList summaries;
    for (const QStringList &row : bookDoc->m_rows)
        summaries << row.value(bookDoc->FindDisplayedColumn(booklayout::kSummary)).trimmed();
    EXPECT_TRUE(summaries.contains(QStringLiteral("收款"))) << summaries.join('|').toStdString();
    EXPECT_TRUE(summaries.contains(QStringLiteral("别人的"))) << summaries.join('|').toStdString();
    Picture(*book, QStringLiteral("single_entry_account_book.png"));
}

// The amount cells take at most 13 integer digits, whatever the form definition allows: the
// year file keeps no more to the cent. A 14th digit typed is refused, the cell keeps its text, and
// the window's status bar says why; a third decimal is refused without a word.
TEST_F(SingleEntryViewTest, TheAmountCellsTakeNoMoreIntegerDigitsThanTheFileKeepsToTheCent) {
    CTqxmView2 *view = OpenDate(QStringLiteral("3"), QStringLiteral("5"));
    ASSERT_NE(view, nullptr);
    platform::StatusBar *bar = view->GetParentFrame() ? view->GetParentFrame()->GetStatusBar() : nullptr;
    ASSERT_NE(bar, nullptr);
    Enter(*view, 0, D2::kAccount, QStringLiteral("1001"));
    const QString said = QStringLiteral("最多13位整数（年度文件能精确保存的金额须小于10万亿元），未能输入！");
    struct Case {
        int kind;
        const char *typed, *kept;
        bool saidLine;
    } cases[] = {
        {D2::kDebit, "99999999999999", "9999999999999", true},
        {D2::kDebit, "9999999999999.99", "9999999999999.99", false},
        {D2::kDebit, "12.345", "12.34", false},
        {D2::kCredit, "-12345678901234.5", "-1234567890123.5", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        bar->SetPaneText(0, QString());
        Enter(*view, 0, c.kind, QString::fromUtf8(c.typed));
        EXPECT_EQ(Cell(*view, 0, c.kind), QString::fromUtf8(c.kept));
        if (c.saidLine)
            EXPECT_TRUE(bar->PaneText(0).startsWith(QStringLiteral("输入的数字太大：“")) &&
                        bar->PaneText(0).endsWith(said))
                << bar->PaneText(0).toStdString();
        else
            EXPECT_FALSE(bar->PaneText(0).contains(said)) << bar->PaneText(0).toStdString();
    }
}

TEST_F(SingleEntryViewTest, AClickOnTheBlankLinesUnderTheLastRowTypesIntoANewRow) {
    CTqxmView2 *view = OpenDate(QStringLiteral("3"), QStringLiteral("5"));
    ASSERT_NE(view, nullptr);
    Enter(*view, 0, D2::kSummary, QStringLiteral("收款"));
    Enter(*view, 0, D2::kAccount, QStringLiteral("1001"));
    Enter(*view, 0, D2::kDebit, QStringLiteral("100"));

    // Two lines under the only row: the typing goes to a new row under it, not into the debit.
    Click(*view, 2, view->ColumnOf(D2::kSummary));
    EXPECT_EQ(view->GetDateDoc()->RowCount(), 2);
    EXPECT_EQ(view->m_nCurRow, 1);
    Type(*view, QStringLiteral("付款"));
    Click(*view, 1, view->ColumnOf(D2::kAccount));
    EXPECT_EQ(Cell(*view, 0, D2::kDebit), QStringLiteral("100"));
    EXPECT_EQ(Cell(*view, 1, D2::kSummary), QStringLiteral("付款"));

    // Under a row still empty no further row comes: the click goes to that row.
    Click(*view, 3, view->ColumnOf(D2::kSummary));
    ASSERT_EQ(view->GetDateDoc()->RowCount(), 3);
    Click(*view, 5, view->ColumnOf(D2::kDebit));
    EXPECT_EQ(view->GetDateDoc()->RowCount(), 3);
    EXPECT_EQ(view->m_nCurRow, 2);
    EXPECT_EQ(view->m_nCurCol, view->ColumnOf(D2::kDebit));
}

TEST_F(SingleEntryViewTest, QuantityAndRateColumnsFollowTheAccountsAndTheDaysChange) {
    CTqxmView2 *view = OpenDate(QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_NE(view, nullptr);
    CTqxmDoc2 *doc = view->GetDateDoc();
    Enter(*view, 0, D2::kSummary, QStringLiteral("购料"));
    // Leaving the code of an account with quantities brings the quantity and rate columns.
    Enter(*view, 0, D2::kAccount, QStringLiteral("1201"), D2::kSummary);
    EXPECT_EQ(doc->m_formItem.nForm, 1);
    ASSERT_GE(view->ColumnOf(D2::kQuantity), 0);
    EXPECT_EQ(Cell(*view, 0, D2::kSummary), QStringLiteral("购料"));
    EXPECT_EQ(Cell(*view, 0, D2::kAccount), QStringLiteral("1201"));
    Enter(*view, 0, D2::kQuantity, QStringLiteral("4"));
    Enter(*view, 0, D2::kDebit, QStringLiteral("10"));
    Enter(*view, 0, D2::kRate, QStringLiteral("3"), D2::kSummary);
    EXPECT_EQ(Cell(*view, 0, D2::kDebit), QStringLiteral("12"));
    // A foreign-currency account: entering the empty rate cell fills the day's rate and the amount.
    QTest::keyClick(view, Qt::Key_Down);
    Enter(*view, 1, D2::kAccount, QStringLiteral("1102"));
    Enter(*view, 1, D2::kQuantity, QStringLiteral("100"));
    Click(*view, 1, view->ColumnOf(D2::kRate));
    EXPECT_EQ(Cell(*view, 1, D2::kRate), QStringLiteral("6.5"));
    EXPECT_EQ(Cell(*view, 1, D2::kDebit), QStringLiteral("650"));

    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(view->ExecuteCommand(CXmEntryView::kCmdSave));
    EXPECT_EQ(Stored(QStringLiteral("OPNO='103'")),
              QStringList({"20260305|0|1|购料|1201|1|12.00|4.0000|4|103",
                           "20260305|0|2||1102|1|650.00|100.0000|4|103"}));

    // The next day has no lines and no quantity columns; the day before it brings them back.
    ASSERT_TRUE(view->IsCommandEnabled(CTqxmView2::kCmdNextDay));
    QTest::keyClick(view, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(doc->m_strDate, QStringLiteral("20260306"));
    EXPECT_EQ(doc->m_formItem.nForm, 0);
    EXPECT_EQ(doc->RowCount(), 1);
    ASSERT_TRUE(view->ExecuteCommand(CTqxmView2::kCmdPreviousDay));
    EXPECT_EQ(doc->m_strDate, QStringLiteral("20260305"));
    EXPECT_EQ(doc->m_formItem.nForm, 1);
    EXPECT_EQ(Cell(*view, 0, D2::kRate), QStringLiteral("3"));
    // Clearing the last such code takes the columns away again, keeping the rows.
    Enter(*view, 1, D2::kAccount, QStringLiteral("1001"));
    Enter(*view, 0, D2::kAccount, QStringLiteral("1001"), D2::kSummary);
    EXPECT_EQ(doc->m_formItem.nForm, 0);
    EXPECT_EQ(view->ColumnOf(D2::kQuantity), -1);
    EXPECT_EQ(Cell(*view, 1, D2::kDebit), QStringLiteral("650"));
    // On the business year's last day there is no next day, on its first no previous one.
    doc->GoToDate(QStringLiteral("20261231"));
    EXPECT_FALSE(view->IsCommandEnabled(CTqxmView2::kCmdNextDay));
    doc->GoToDate(QStringLiteral("20260101"));
    EXPECT_FALSE(view->IsCommandEnabled(CTqxmView2::kCmdPreviousDay));
    EXPECT_TRUE(view->IsCommandEnabled(CTqxmView2::kCmdNextDay));
}

TEST_F(SingleEntryViewTest, RowsWithProblemsRefuseTheSaveAndKeepTheStoredLines) {
    Line("20260305", "0", 1, "旧的", "1001", 1, 1, "4", "103");
    CTqxmView2 *view = OpenDate(QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetDateDoc()->RowCount(), 1);
    Enter(*view, 0, D2::kDebit, QStringLiteral("5"));
    QTest::keyClick(view, Qt::Key_Down);
    Enter(*view, 1, D2::kSummary, QStringLiteral("无账户"));
    Enter(*view, 1, D2::kDebit, QStringLiteral("7"));
    QTest::keyClick(view, Qt::Key_Down);
    Enter(*view, 2, D2::kAccount, QStringLiteral("1002"));
    Enter(*view, 2, D2::kCredit, QStringLiteral("2"));
    EXPECT_NE(view->GetCellColor(view->ColumnOf(D2::kAccount), 2, QStringLiteral("TEXT")),
              view->GetCellColor(view->ColumnOf(D2::kAccount), 0, QStringLiteral("TEXT")));
    // With the information box shown, a code cell shows its account there.
    Frame().Bars().Show(CTqMainFrm::ID_INFO_BOX, true);
    Click(*view, 2, view->ColumnOf(D2::kAccount));
    EXPECT_EQ(InfoLines(),
              QStringList({"账户：1002 非最低级！", "代码：1002", "名称：银行存款", "1  级：银行存款"}));
    Click(*view, 0, view->ColumnOf(D2::kSummary));
    EXPECT_TRUE(InfoLines().isEmpty());
    const QStringList before = Stored(QStringLiteral("1=1"));

    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    ASSERT_TRUE(view->ExecuteCommand(CXmEntryView::kCmdSave));
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(InfoLines(), QStringList({"文档存盘信息：", "第2行：账户不存在", "第3行：账户非最低级",
                                        "一共有 2 行记录有问题", "存盘失败！"}));
    EXPECT_EQ(Stored(QStringLiteral("1=1")), before);
    EXPECT_EQ(before, QStringList{"20260305|0|1|旧的|1001|1|1.00|0.0000|4|103"});
    EXPECT_TRUE(view->m_bModified);
}

// The accounts are checked again under the write lock of the save: an account another copy gives
// a sub-account, or deletes, while the save waits for the lock keeps the day's lines unsaved.
TEST_F(SingleEntryViewTest, AnAccountChangedByAnotherCopyAsTheSaveWaitsKeepsTheLinesOut) {
    struct Case {
        const char *day;
        const char *otherCopy;
        const char *refusal;
    };
    const Case cases[] = {
        {"06", "Insert Into XM(KNO,NA,CLAS,FZ,FZN) Values('1001-1','零钱',2,'0','')",
         "账户1001非最低级\n\n不能存盘！"},
        {"07", "Delete From XM Where KNO='1001'", "账户1001不存在\n\n不能存盘！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.otherCopy);
        CTqxmView2 *view = OpenDate(QStringLiteral("03"), QString::fromUtf8(c.day));
        ASSERT_NE(view, nullptr);
        Enter(*view, 0, D2::kSummary, QStringLiteral("收款"));
        Enter(*view, 0, D2::kAccount, QStringLiteral("1001"));
        Enter(*view, 0, D2::kDebit, QStringLiteral("5"));
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        {
            const QString sql = QString::fromUtf8(c.otherCopy);
            testsupport::AnotherCopy other(
                File().Path(), [sql](platform::Database &db) { db.Execute(sql, platform::dbFailOnError); });
            other.WaitOn(YearDb());
            view->ExecuteCommand(CXmEntryView::kCmdSave);
            EXPECT_TRUE(other.Committed());
        }
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.refusal)});
        EXPECT_EQ(Stored(QStringLiteral("1=1")), QStringList());
        EXPECT_TRUE(view->m_bModified);
        // The chart of accounts as it was for the next case.
        Exec(QStringLiteral("Delete From XM Where KNO='1001' Or KNO='1001-1'"));
        Exec(QStringLiteral("Insert Into XM(KNO,NA,CLAS,FZ,FZN) Values('1001','现金',1,'0','')"));
    }
}

const QString kDayChangedElsewhere =
    QStringLiteral("2026年03月05日的账簿记录已被其他窗口或其他程序修改，未存盘！\n"
                   "本窗口录入的内容仍保留，请重新打开这一天的记录，对照后再录入。");

// Two windows of one operator on one day: a window saves only over the lines it loaded, so the
// one opened first cannot delete what the other stored since. It says so and keeps what was
// typed; the window that stored can go on saving.
TEST_F(SingleEntryViewTest, TwoWindowsOfOneDayNeitherDeletesWhatTheOtherStored) {
    CTqxmView2 *first = OpenDate(QStringLiteral("03"), QStringLiteral("05"));
    CTqxmView2 *second = OpenDate(QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    Enter(*second, 0, D2::kSummary, QStringLiteral("收款"));
    Enter(*second, 0, D2::kAccount, QStringLiteral("1001"));
    Enter(*second, 0, D2::kDebit, QStringLiteral("200"), D2::kSummary);
    EXPECT_EQ(Save(*second), QStringList());
    const QStringList stored{"20260305|0|1|收款|1001|1|200.00|0.0000|4|103"};
    EXPECT_EQ(Stored(QStringLiteral("1=1")), stored);

    Enter(*first, 0, D2::kSummary, QStringLiteral("付款"));
    Enter(*first, 0, D2::kAccount, QStringLiteral("1002-1"));
    Enter(*first, 0, D2::kCredit, QStringLiteral("50"), D2::kSummary);
    EXPECT_EQ(Save(*first), QStringList{kDayChangedElsewhere});
    EXPECT_EQ(InfoLines().last(), QStringLiteral("存盘失败！"));
    // The other window's "已存盘" no longer stands in the status bars as if this save had gone through.
    ASSERT_NE(first->GetParentFrame(), nullptr);
    ASSERT_NE(first->GetParentFrame()->GetStatusBar(), nullptr);
    EXPECT_EQ(first->GetParentFrame()->GetStatusBar()->PaneText(0), QStringLiteral("未存盘：按日期录入数据"));
    ASSERT_NE(GetTqMainFrm(), nullptr);
    EXPECT_EQ(GetTqMainFrm()->GetStatusBar()->PaneText(0), QStringLiteral("未存盘：按日期录入数据"));
    EXPECT_EQ(Stored(QStringLiteral("1=1")), stored);
    EXPECT_EQ(Cell(*first, 0, D2::kAccount), QStringLiteral("1002-1"));
    EXPECT_EQ(Cell(*first, 0, D2::kCredit), QStringLiteral("50"));
    EXPECT_TRUE(first->m_bModified);

    Enter(*second, 0, D2::kDebit, QStringLiteral("210"), D2::kSummary);
    EXPECT_EQ(Save(*second), QStringList());
    EXPECT_EQ(Stored(QStringLiteral("1=1")), QStringList{"20260305|0|1|收款|1001|1|210.00|0.0000|4|103"});
}

// A window of one day and a window of one account and month over the same line: whichever saves
// second, having loaded the line before the other changed it, writes nothing.
TEST_F(SingleEntryViewTest, ADayWindowAndAnAccountWindowNeitherDeletesWhatTheOtherStored) {
    Line("20260305", "0", 1, "旧的", "1001", 1, 100, "4", "103");
    CTqxmView1 *account = OpenAccount(QStringLiteral("03"), QStringLiteral("1001"));
    CTqxmView2 *day = OpenDate(QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_NE(account, nullptr);
    ASSERT_NE(day, nullptr);
    ASSERT_EQ(account->GetAccountDoc()->RowCount(), 1);
    Enter(*day, 0, D2::kDebit, QStringLiteral("120"), D2::kSummary);
    EXPECT_EQ(Save(*day), QStringList());
    const QStringList byDay{"20260305|0|1|旧的|1001|1|120.00|0.0000|4|103"};
    ASSERT_EQ(Stored(QStringLiteral("1=1")), byDay);
    Enter(*account, 0, D1::kSummary, QStringLiteral("按户改的"), D1::kDebit);
    EXPECT_EQ(Save(*account),
              QStringList{"账户1001在2026年03月的账簿记录已被其他窗口或其他程序修改，未存盘！\n"
                          "本窗口录入的内容仍保留，请重新打开该账户这个月的记录，对照后再录入。"});
    EXPECT_EQ(Stored(QStringLiteral("1=1")), byDay);
    EXPECT_EQ(Cell(*account, 0, D1::kSummary), QStringLiteral("按户改的"));

    // The other way round: the account opened again stores first, and the day's window, whose
    // last save is no longer what is stored, writes nothing.
    CTqxmView1 *again = OpenAccount(QStringLiteral("03"), QStringLiteral("1001"));
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, account);
    Enter(*again, 0, D1::kDebit, QStringLiteral("130"), D1::kSummary);
    EXPECT_EQ(Save(*again), QStringList());
    const QStringList byAccount{"20260305|0|1|旧的|1001|1|130.00|0.0000|4|103"};
    ASSERT_EQ(Stored(QStringLiteral("1=1")), byAccount);
    Enter(*day, 0, D2::kSummary, QStringLiteral("按日改的"), D2::kDebit);
    EXPECT_EQ(Save(*day), QStringList{kDayChangedElsewhere});
    EXPECT_EQ(Stored(QStringLiteral("1=1")), byAccount);
}

// What a number cell lets through short of a number, a lone "-" or ".", is no figure: nothing is
// worked out from it as from a 0, and the save names it and keeps the stored lines.
TEST_F(SingleEntryViewTest, AFigureThatIsNoNumberIsNamedAndNothingIsWorkedOutFromIt) {
    Line("20260305", "0", 1, "购料", "1201", 1, 12, "4", "103", 4);
    CTqxmView2 *view = OpenDate(QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_NE(view, nullptr);
    ASSERT_GE(view->ColumnOf(D2::kQuantity), 0);
    EXPECT_EQ(Cell(*view, 0, D2::kRate), QStringLiteral("3"));
    Enter(*view, 0, D2::kQuantity, QStringLiteral("-"), D2::kSummary);
    EXPECT_EQ(Cell(*view, 0, D2::kQuantity), QStringLiteral("-"));
    EXPECT_EQ(Cell(*view, 0, D2::kDebit), QStringLiteral("12"));
    QTest::keyClick(view, Qt::Key_Down);
    Enter(*view, 1, D2::kAccount, QStringLiteral("1001"));
    Enter(*view, 1, D2::kDebit, QStringLiteral("."), D2::kSummary);
    const QStringList before = Stored(QStringLiteral("1=1"));

    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    ASSERT_TRUE(view->ExecuteCommand(CXmEntryView::kCmdSave));
    EXPECT_EQ(boxes.Texts().size(), 1);
    EXPECT_EQ(InfoLines(),
              QStringList({"文档存盘信息：", "第1行：外币或数量“-”不是数字", "第2行：借方金额“.”不是数字",
                           "一共有 2 行记录有问题", "存盘失败！"}));
    EXPECT_EQ(Stored(QStringLiteral("1=1")), before);
    EXPECT_EQ(before, QStringList{"20260305|0|1|购料|1201|1|12.00|4.0000|4|103"});
}

TEST_F(SingleEntryViewTest, EntryByAccountShowsOtherOperatorsLinesLockedAndTheBalancesOfTheMonth) {
    Line("20260101", "", 0, "上年结转", "1001", 1, 1000, "4", "103");
    Line("20260210", "0", 1, "二月", "1001", 1, 200, "4", "103");
    Line("20260303", "0", 1, "别人的", "1001", -1, 30, "4", "104");
    Line("20260304", "0", 1, "本人", "1001", 1, 50, "4", "103");
    Line("20260306", "1", 2, "对方记的", "1001", 1, 999, "0", "103");

    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CEntryByAccountDlg &>(d);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("按账户录入数据"));
        Retype(dlg.m_editMonth, QStringLiteral("3"));
        // A code field takes digits and the level separator only.
        Retype(dlg.m_editCode, QStringLiteral("10'02"));
        EXPECT_EQ(dlg.m_editCode->text(), QStringLiteral("1002"));
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible()); // an account with sub-accounts is refused
        Retype(dlg.m_editCode, QStringLiteral("1001"));
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    });
    OpenSingleEntry(QStringLiteral("按户录入数据"));
    EXPECT_EQ(boxes.Texts(), QStringList{"账户“1002”不存在或还有子账户，请重输！"});
    CTqxmView1 *view = ActiveView<CTqxmView1>();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    CTqxmDoc1 *doc = view->GetAccountDoc();
    EXPECT_EQ(doc->m_strMonth, QStringLiteral("202603"));
    EXPECT_EQ(doc->m_formItem.nForm, 0);
    ASSERT_EQ(doc->RowCount(), 3);
    EXPECT_EQ(Cell(*view, 0, D1::kSummary), QStringLiteral("别人的"));
    EXPECT_TRUE(doc->IsOtherOperatorsRow(0));
    EXPECT_FALSE(view->CanEditCell(0, view->ColumnOf(D1::kSummary), QStringLiteral("TEXT")));
    EXPECT_TRUE(view->CanEditCell(1, view->ColumnOf(D1::kSummary), QStringLiteral("TEXT")));
    const auto note = [&](const char *name) {
        CFormHeadNote n;
        n.sNote = QString::fromUtf8(name);
        n.sWords = QStringLiteral("系统生成");
        view->FillHeadNote(n);
        return n.sWords;
    };
    EXPECT_EQ(note("月初余额"), QStringLiteral("月初：1,200.00(借)"));
    EXPECT_EQ(note("账户名称"), QStringLiteral("现金"));
    EXPECT_EQ(note("时间"), QStringLiteral("2026年03月"));
    EXPECT_EQ(note("辅助核算"), QString()); // a plain account keeps no placeholder words
    // The other party's 999.00 is no part of the balance, as in the books.
    EXPECT_EQ(note("月末余额"), QStringLiteral("月末：1,220.00(借)"));

    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    Click(*view, 2, view->ColumnOf(D1::kSummary));
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(doc->RowCount(), 4);
    Enter(*view, 3, D1::kDay, QStringLiteral("31"));
    Enter(*view, 3, D1::kSummary, QStringLiteral("月末"));
    Enter(*view, 3, D1::kCredit, QStringLiteral("20.5"), D1::kSummary);
    EXPECT_EQ(note("月末余额"), QStringLiteral("月末：1,199.50(借)"));
    Picture(*view, QStringLiteral("single_entry_by_account.png"));

    ASSERT_TRUE(view->ExecuteCommand(CXmEntryView::kCmdSave));
    EXPECT_EQ(InfoLines().mid(InfoLines().size() - 3),
              QStringList({"有效记录：3行", "存盘成功！", QStringLiteral("已存盘：") + doc->GetTitle()}));
    EXPECT_EQ(Stored(QStringLiteral("KNO='1001' And T>='20260301'")),
              QStringList({"20260304|0|1|本人|1001|1|50.00|0.0000|4|103",
                           "20260306|1|2|对方记的|1001|1|999.00|0.0000|0|103",
                           "20260331|0|3|月末|1001|-1|20.50|0.0000|4|103",
                           "20260303|0|1|别人的|1001|-1|30.00|0.0000|4|104"}));
    // What the month ends with is what the next month starts with.
    EXPECT_EQ(QueryPxOpeningBalance(QStringLiteral("1001"), QStringLiteral("202604"), YearDb()),
              doc->MonthEndBalance());

    // A day the month does not have turns blue and refuses the save.
    Enter(*view, 3, D1::kDay, QStringLiteral("32"), D1::kSummary);
    EXPECT_EQ(doc->m_rowFlags.value(3).at(view->ColumnOf(D1::kDay)), QLatin1Char('1'));
    platform::ScriptedMessageBoxes refusal({platform::IDOK});
    ASSERT_TRUE(view->ExecuteCommand(CXmEntryView::kCmdSave));
    EXPECT_TRUE(InfoLines().contains(QStringLiteral("第4行：非法日期！")))
        << InfoLines().join('\n').toStdString();
    EXPECT_EQ(InfoLines().last(), QStringLiteral("存盘失败！"));
    EXPECT_EQ(Stored(QStringLiteral("T='20260331'")).size(), 1);
}

TEST_F(SingleEntryViewTest, ClosingAndChangingTheDayAskToSaveOnlyRealChanges) {
    Line("20260305", "0", 1, "旧的", "1001", 1, 1, "4", "103");
    const QString question = QStringLiteral("当前文档已发生了变化，存盘吗？");
    // A summary changed and typed back is no change.
    CTqxmView2 *view = OpenDate(QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_NE(view, nullptr);
    Enter(*view, 0, D2::kSummary, QStringLiteral("新的"), D2::kDebit);
    Enter(*view, 0, D2::kSummary, QStringLiteral("旧的"), D2::kDebit);
    EXPECT_TRUE(view->m_bModified);
    {
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(Frame().ExecuteCommand(platform::ID_FILE_CLOSE));
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
    }
    EXPECT_EQ(ActiveView<CTqxmView2>(), nullptr);
    // A changed amount is asked about; No keeps the stored line.
    view = OpenDate(QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_NE(view, nullptr);
    Enter(*view, 0, D2::kDebit, QStringLiteral("2"), D2::kSummary);
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        ASSERT_TRUE(Frame().ExecuteCommand(platform::ID_FILE_CLOSE));
        EXPECT_EQ(boxes.Texts(), QStringList{question});
    }
    EXPECT_EQ(Stored(QStringLiteral("1=1")), QStringList{"20260305|0|1|旧的|1001|1|1.00|0.0000|4|103"});
    // The next day asks too; Yes saves before the day changes.
    view = OpenDate(QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_NE(view, nullptr);
    Enter(*view, 0, D2::kDebit, QStringLiteral("3"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        QTest::keyClick(view, Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(boxes.Texts(), QStringList{question});
    }
    EXPECT_EQ(view->GetDateDoc()->m_strDate, QStringLiteral("20260306"));
    EXPECT_FALSE(view->m_bModified);
    EXPECT_EQ(Stored(QStringLiteral("1=1")), QStringList{"20260305|0|1|旧的|1001|1|3.00|0.0000|4|103"});
}

// Every document saves through the login's one database object, which a re-login reopens on the
// file chosen: while a window with typed lines is open the re-login is refused before the login is
// asked, and the lines go into the year file they were opened on, never into the other one.
TEST_F(SingleEntryViewTest, AReloginWhileAWindowIsOpenIsRefusedAndItsLinesStayWithTheirFile) {
    Line("20260305", "0", 1, "旧的", "1001", 1, 10, "4", "103");
    // Another copy of the account set: the same year, accounts and operators.
    const QString otherFolder = File().Folder() + QStringLiteral("other/");
    ASSERT_TRUE(QDir().mkpath(otherFolder));
    const QString otherPath = otherFolder + QStringLiteral("2026.hsd");
    ASSERT_EQ(sqlite3_exec(YearDb().Handle(), ("VACUUM INTO '" + otherPath.toStdString() + "'").c_str(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    CTqxmView2 *view = OpenDate(QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_NE(view, nullptr);
    Enter(*view, 0, D2::kDebit, QStringLiteral("25"), D2::kSummary);
    ASSERT_TRUE(view->m_bModified);

    CLoginChoice choice;
    choice.strFile = otherPath;
    choice.strOperatorNo = QStringLiteral("103");
    m_login.m_script.push_back(choice);
    const qsizetype asked = m_login.m_requests.size();
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_FALSE(m_app->OpenYearFile(QString()));
        EXPECT_EQ(boxes.Texts(), QStringList{"请先关闭所有打开的窗口，再进行此项操作！"});
    }
    EXPECT_EQ(m_login.m_requests.size(), asked);
    m_login.m_script.clear();
    EXPECT_EQ(m_app->GetLoginSession().GetFilePath(), File().Path());
    EXPECT_TRUE(view->m_bModified);
    EXPECT_EQ(Save(*view), QStringList());

    const QStringList ownLine{"20260305|0|1|旧的|1001|1|25.00|0.0000|4|103"};
    EXPECT_EQ(Stored(QStringLiteral("1=1")), ownLine);
    platform::Database other;
    other.Open(otherPath);
    QStringList otherLines;
    platform::Recordset rs(&other);
    for (rs.Open(QStringLiteral("Select T,KNO,MY,OPNO From PX Order By T")); !rs.IsEOF(); rs.MoveNext())
        otherLines << QStringList{rs.GetText(0).trimmed(), rs.GetText(1).trimmed(),
                                  Amount::FromDouble(rs.GetDouble(2)).Text(), rs.GetText(3).trimmed()}
                          .join(QLatin1Char('|'));
    EXPECT_EQ(otherLines, QStringList{"20260305|1001|10.00|103"});
}

// A new window (the form's new mode, on today's date; the template box offers only 打开 for this
// form) reads nothing of its date: it saves while the date holds no lines of the operator (another
// operator's lines stay), and once it holds some a new window is told to open the day, not that
// another window changed them.
TEST_F(SingleEntryViewTest, ANewWindowForADayWithTheOperatorsLinesIsToldToOpenThem) {
    CTqxmView2 *opened = OpenDate(QStringLiteral("03"), QStringLiteral("05"));
    ASSERT_NE(opened, nullptr);
    CTqDocTemplate *dateForms = opened->GetDateDoc()->m_pTemplate;
    const CTemplateFormItem item = opened->GetDateDoc()->m_formItem;
    ASSERT_NE(dateForms, nullptr);
    const auto newWindow = [&]() -> CTqxmView2 * {
        platform::ScriptedMessageBoxes none;
        EXPECT_NE(dateForms->OpenForm(item, 0, true, false), nullptr);
        EXPECT_TRUE(none.Texts().isEmpty()) << none.Texts().join('|').toStdString();
        CTqxmView2 *view = ActiveView<CTqxmView2>();
        if (view) {
            EXPECT_EQ(view->GetDateDoc()->m_nOpenMode, 0);
            view->setFocus();
        }
        return view;
    };
    CTqxmView2 *first = newWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first, opened);
    const QString date = first->GetDateDoc()->m_strDate; // today's, in the open year
    ASSERT_TRUE(QDate::fromString(date, QStringLiteral("yyyyMMdd")).isValid()) << date.toStdString();
    const QByteArray day = date.toUtf8();
    Line(day.constData(), "0", 1, "别人的", "1001", -1, 30, "4", "104");
    Enter(*first, 0, D2::kSummary, QStringLiteral("收款"));
    Enter(*first, 0, D2::kAccount, QStringLiteral("1001"));
    Enter(*first, 0, D2::kDebit, QStringLiteral("20"), D2::kSummary);
    EXPECT_EQ(Save(*first), QStringList());
    const QString others = date + QStringLiteral("|0|1|别人的|1001|-1|30.00|0.0000|4|104");
    ASSERT_EQ(Stored(QStringLiteral("1=1")),
              QStringList({date + QStringLiteral("|0|1|收款|1001|1|20.00|0.0000|4|103"), others}));
    // Saved, it replaces what it stored.
    Enter(*first, 0, D2::kDebit, QStringLiteral("21"), D2::kSummary);
    EXPECT_EQ(Save(*first), QStringList());
    const QStringList stored{date + QStringLiteral("|0|1|收款|1001|1|21.00|0.0000|4|103"), others};
    ASSERT_EQ(Stored(QStringLiteral("1=1")), stored);

    CTqxmView2 *second = newWindow();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    ASSERT_EQ(second->GetDateDoc()->m_strDate, date);
    Enter(*second, 0, D2::kSummary, QStringLiteral("付款"));
    Enter(*second, 0, D2::kAccount, QStringLiteral("1001"));
    Enter(*second, 0, D2::kCredit, QStringLiteral("5"), D2::kSummary);
    EXPECT_EQ(Save(*second), QStringList{QStringLiteral("%1年%2月%3日已有您录入的账簿记录，不能新建！"
                                                        "请打开这一天的记录后再录入。")
                                             .arg(date.left(4), date.mid(4, 2), date.mid(6, 2))});
    EXPECT_EQ(InfoLines().last(), QStringLiteral("存盘失败！"));
    EXPECT_EQ(Stored(QStringLiteral("1=1")), stored);
    EXPECT_EQ(Cell(*second, 0, D2::kCredit), QStringLiteral("5"));
    EXPECT_TRUE(second->m_bModified);
}

TEST_F(SingleEntryViewTest, AReadOnlyOpeningShowsTheLinesAndNeverWrites) {
    Line("20260305", "0", 1, "旧的", "1001", 1, 1, "4", "103");
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CEntryByDateDlg &>(d);
        Retype(dlg.m_editMonth, QStringLiteral("03"));
        Retype(dlg.m_editDay, QStringLiteral("05"));
        dlg.m_checkReadOnly->setFocus();
        QTest::keyClick(dlg.m_checkReadOnly, Qt::Key_Space);
        EXPECT_TRUE(dlg.m_checkReadOnly->isChecked());
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    });
    OpenSingleEntry(QStringLiteral("按日期录入数据"));
    CTqxmView2 *view = ActiveView<CTqxmView2>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->GetDateDoc()->UpdateReadOnly());
    Enter(*view, 0, D2::kDebit, QStringLiteral("9"), D2::kSummary);
    EXPECT_EQ(Cell(*view, 0, D2::kDebit), QStringLiteral("1"));
    // Saving is not offered; the document itself refuses it with a message.
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(view->ExecuteCommand(CXmEntryView::kCmdSave));
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_TRUE(view->GetDateDoc()->SaveData(false));
    EXPECT_EQ(boxes.Texts(), QStringList{"该文档是只读的，不能存盘！"});
    EXPECT_EQ(Stored(QStringLiteral("1=1")), QStringList{"20260305|0|1|旧的|1001|1|1.00|0.0000|4|103"});
    {
        // Saved by its frame, the refusal answers TRUE (a closing window closes), and the frame
        // says that nothing was stored.
        auto *document = qobject_cast<CFormDocument *>(view->GetDocument());
        ASSERT_NE(document, nullptr);
        platform::ScriptedMessageBoxes again({platform::IDOK});
        EXPECT_TRUE(document->DoFileSave());
        EXPECT_EQ(again.Texts(), QStringList{"该文档是只读的，不能存盘！"});
        const QString unsaved = QStringLiteral("未存盘：") + view->GetDateDoc()->GetTitle();
        ASSERT_NE(view->GetParentFrame(), nullptr);
        EXPECT_EQ(view->GetParentFrame()->GetStatusBar()->PaneText(0), unsaved);
        EXPECT_EQ(GetTqMainFrm()->GetStatusBar()->PaneText(0), unsaved);
        for (const QString &line : InfoLines())
            EXPECT_FALSE(line.startsWith(QStringLiteral("已存盘"))) << line.toStdString();
    }
    // A year file without single-entry accounts has nothing to enter: the dialog says so.
    Exec(QStringLiteral("Delete From XM"));
    platform::ScriptedMessageBoxes none({platform::IDOK});
    platform::ScriptedDialogs cancelled;
    cancelled.Then([](QDialog &d) {
        QApplication::processEvents();
        EXPECT_FALSE(d.result() == QDialog::Accepted);
    });
    OpenSingleEntry(QStringLiteral("按日期录入数据"));
    EXPECT_EQ(none.Texts(), QStringList{"本年度尚未设置任何账户"});
    EXPECT_EQ(ActiveView<CTqxmView2>(), view);
}

TEST_F(SingleEntryViewTest, TheSingleEntryTabOpensTheAccountBookOfItsOwnRecords) {
    Line("20260101", "", 0, "上年结转", "1001", 1, 1000, "4", "103");
    Line("20260305", "2", 1, "收款", "1001", 1, 100.5, "4", "103");
    Line("20260306", "1", 2, "对方记的", "1001", 1, 999, "0", "104");
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &chart = static_cast<CZwSubtDlg &>(d);
        chart.m_editCode->setText(QStringLiteral("1001"));
        chart.m_editFirst->setText(QStringLiteral("01"));
        chart.m_editLast->setText(QStringLiteral("12"));
        chart.CloseOK();
    });
    OpenSingleEntry(QStringLiteral("会计账簿"));
    CZwSanLView *book = ActiveView<CZwSanLView>();
    ASSERT_NE(book, nullptr);
    CZwSanLDoc *doc = book->GetBookDoc();
    EXPECT_EQ(doc->m_nModuleNo, 2);
    EXPECT_EQ(doc->sAccountName, QStringLiteral("现金"));
    QStringList rows;
    for (const QStringList &row : doc->m_rows)
        rows << row.value(doc->FindDisplayedColumn(booklayout::kSummary)).trimmed() + u'|' +
                    row.value(doc->FindDisplayedColumn(booklayout::kBalance)).trimmed();
    // The other party's record is not in this book.
    EXPECT_TRUE(rows.contains(QStringLiteral("收款|1100.5"))) << rows.join('\n').toStdString();
    EXPECT_FALSE(rows.join('|').contains(QStringLiteral("对方记的"))) << rows.join('\n').toStdString();
}

TEST_F(SingleEntryViewTest, EntryByAccountOfAForeignCurrencyAccountFillsTheRateAndChecksTheSigns) {
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CEntryByAccountDlg &>(d);
        Retype(dlg.m_editMonth, QStringLiteral("03"));
        Retype(dlg.m_editCode, QStringLiteral("1102"));
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    });
    OpenSingleEntry(QStringLiteral("按户录入数据"));
    CTqxmView1 *view = ActiveView<CTqxmView1>();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    CTqxmDoc1 *doc = view->GetAccountDoc();
    EXPECT_EQ(doc->m_formItem.nForm, 2);
    EXPECT_EQ(doc->m_strAuxText, QStringLiteral("美元"));
    ASSERT_GE(view->ColumnOf(D1::kRate), 0);
    Enter(*view, 0, D1::kDay, QStringLiteral("10"));
    Enter(*view, 0, D1::kQuantity, QStringLiteral("100"));
    Click(*view, 0, view->ColumnOf(D1::kRate));
    EXPECT_EQ(Cell(*view, 0, D1::kRate), QStringLiteral("6.5"));
    EXPECT_EQ(Cell(*view, 0, D1::kDebit), QStringLiteral("650"));
    QTest::keyClick(view, Qt::Key_Down);
    Enter(*view, 1, D1::kDay, QStringLiteral("11"));
    Enter(*view, 1, D1::kQuantity, QStringLiteral("-2"));
    Enter(*view, 1, D1::kCredit, QStringLiteral("13"), D1::kSummary);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    ASSERT_TRUE(view->ExecuteCommand(CXmEntryView::kCmdSave));
    EXPECT_TRUE(InfoLines().contains(QStringLiteral("第2行：外币与本位币金额的符号不匹配！")))
        << InfoLines().join('\n').toStdString();
    EXPECT_TRUE(Stored(QStringLiteral("KNO='1102'")).isEmpty());
    Enter(*view, 1, D1::kQuantity, QStringLiteral("2"), D1::kSummary);
    ASSERT_TRUE(view->ExecuteCommand(CXmEntryView::kCmdSave));
    EXPECT_EQ(Stored(QStringLiteral("KNO='1102'")),
              QStringList({"20260310|0|1||1102|1|650.00|100.0000|4|103",
                           "20260311|0|2||1102|-1|13.00|2.0000|4|103"}));
}

} // namespace
