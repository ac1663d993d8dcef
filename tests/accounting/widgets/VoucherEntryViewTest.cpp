// The voucher entry view in the running program: a voucher typed with the keyboard (the subject
// picked in the chart of accounts, amounts typed) and saved into CERDIR and P0; the quantity and
// rate columns coming and going with the subjects, the rate filled on entering its cell; lines
// of an entry template inserted at the current row; a refused save showing the cell at fault.
#include "accounting/GeneratedLines.h"
#include "accounting/VoucherDoc.h"
#include "accounting/VoucherEntryCommands.h"
#include "accounting/widgets/AccountingCommands.h"
#include "accounting/widgets/TqzwpzView.h"
#include "accounting/widgets/ZwSubtDlg.h"
#include "app/AppContext.h"
#include "app/DataAccess.h"
#include "forms/FormDataType.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/TqTemplateList.h"
#include "frame/widgets/OutBox.h"
#include "frame/widgets/TqTemplateBox.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/Printer.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/StatusBar.h"
#include "tests/frame/widgets/MainFrameFixture.h"

#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The entry view noting every text it draws on head and foot lines.
class RecordingView : public CTqzwpzView {
public:
    void DrawCellText(int line, int position, CGridDC &dc, const QString &s, const QString &align,
                      const QString &region, int yOffset) override {
        drawn << s;
        CTqzwpzView::DrawCellText(line, position, dc, s, align, region, yOffset);
    }
    using CTqzwpzView::DrawCellText;
    QStringList drawn;
};

class VoucherEntryViewTest : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        m_installWidgets = InstallFormWidgets;
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0114"), QStringLiteral("0116")});
        StartApp(QStringLiteral("103"));
        InstallAccountingCommands(*m_app);
        Exec("Insert Into CERCLS(CNO,NA) Values('A','记账')");
        AddSubject("1001", "现金");
        AddSubject("1002", "银行存款");
        AddSubject("1002-1", "工行");
        AddSubject("1002-2", "美元户", "2", "0002");
        AddSubject("1405", "库存商品", "1");
        AddSubject("2001", "短期借款");
        Exec("Insert Into WBT(WNO,NA,HO) Values('0002','美元','')");
        Exec("Insert Into WBR(WNO,T,MY1,MY2) Values('0002','20260101',100,682.75)");
    }
    void TearDown() override {
        {
            // Vouchers left unsaved are closed without saving.
            platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDNO, platform::IDNO});
            MainFrameFixture::TearDown();
        }
        RegisterFormView(CTqzwpzView::kFlag, nullptr);
    }

    platform::Database &YearDb() { return m_app->GetLoginSession().m_database; }
    // The program started again by another operator holding the rights named.
    void RestartAs(const QString &op, const QString &name, const QStringList &rights) {
        File().AddOperator(op, name, rights);
        StopApp();
        StartApp(op);
        InstallAccountingCommands(*m_app);
    }
    // The voucher of key ("03_A001") opened in a window as a drill-down opens it; its view.
    CTqzwpzView *OpenVoucherWindow(const QString &key) {
        auto *module = dynamic_cast<CFormDataType *>(FindDataTypeByTab(*m_app, 1));
        if (!module || !module->OpenFormWithParameter(CTqzwpzView::kFlag, 0, key))
            return nullptr;
        QApplication::processEvents();
        auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
        return child ? qobject_cast<CTqzwpzView *>(child->GetActiveView()) : nullptr;
    }
    void Exec(const QString &sql) { YearDb().Execute(sql, platform::dbFailOnError); }
    void Exec(const QString &sql, const QVariantList &values) {
        YearDb().Execute(sql, values, platform::dbFailOnError);
    }
    void AddSubject(const QString &code, const QString &name, const QString &fz = QStringLiteral("0"),
                    const QString &fzn = QString()) {
        Exec(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                            "Values(?,?,%1,'0',?,?,'0',0,0,'','','')")
                 .arg(QString::number(code.count(QLatin1Char('-')) + 1)),
             {code, name, fz, fzn});
    }
    QStringList Rows(const QString &sql) {
        QStringList out;
        platform::Recordset rs(&YearDb());
        for (rs.Open(sql); !rs.IsEOF(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                fields << rs.GetText(i).trimmed();
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }

    // A new voucher from the template box (Ctrl+N on 记账凭证), in its entry view.
    CTqzwpzView *NewVoucher() {
        auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(0));
        if (!list)
            return nullptr;
        QTreeWidgetItem *item = list->topLevelItem(0);
        const QRect rect = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, rect.center().y()));
        QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
        QApplication::processEvents();
        auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
        auto *view = child ? qobject_cast<CTqzwpzView *>(child->GetActiveView()) : nullptr;
        if (view) {
            view->setFocus();
            QApplication::processEvents();
        }
        return view;
    }
    static void Click(CTqzwpzView &v, int row, int col) {
        const QRect r = v.GetCellRect(row, col, QStringLiteral("TEXT"));
        QTest::mouseClick(&v, Qt::LeftButton, Qt::NoModifier,
                          QPoint(r.center().x() - v.m_nScrollX, r.center().y()));
    }
    // Text as the keyboard or an input method delivers it.
    static void Type(CTqzwpzView &v, const QString &text) {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&v, &press);
        }
    }
    static void Key(CTqzwpzView &v, int key) { QTest::keyClick(&v, Qt::Key(key)); }
    // How a value reaches the current cell: typed key by key, or pasted with Ctrl+V.
    enum How { Paste, Keys };
    static void Enter(CTqzwpzView &v, How how, const QString &input) {
        if (how == Keys) {
            Type(v, input);
        } else {
            platform::SetClipboardString(platform::CF_TEXT, input);
            QTest::keyClick(&v, Qt::Key_V, Qt::ControlModifier);
        }
    }
    static QString Cell(CTqzwpzView &v, int row, int code) {
        const int col = v.Columns().Find(code);
        return col < 0 ? QStringLiteral("<none>") : v.GetVoucherDoc()->m_rows.value(row).value(col);
    }
    // The picker's answer: the code chosen in the chart of accounts.
    static platform::ScriptedDialogs::Step Pick(const QString &code) {
        return [code](QDialog &d) {
            auto &chart = static_cast<CZwSubtDlg &>(d);
            chart.m_list.clearSelection();
            ASSERT_GE(chart.m_list.SelectItemByText(code, false), 0) << code.toStdString();
            QTest::keyClick(&chart.m_list, Qt::Key_Return);
        };
    }
    // Leaves a picture of the view for people to look at when TQ_SCREENSHOT_DIR names a folder.
    static void Picture(CTqzwpzView &v, const QString &name) {
        if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
            v.grab().save(QDir(pictures).absoluteFilePath(name));
    }
    QStringList InfoLines() {
        QStringList lines;
        QListWidget *list = Frame().OutBox()->GetInfoList();
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
};

TEST_F(VoucherEntryViewTest, ATwoLineVoucherTypedWithTheKeyboardIsSaved) {
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    CTqzwpzDoc *doc = view->GetVoucherDoc();
    ASSERT_NE(doc, nullptr);
    // The caret starts on the voucher number, which the class's first free number fills.
    EXPECT_EQ(view->m_szCurRegion, QStringLiteral("HEAD"));
    QString number = QStringLiteral("凭证号");
    ASSERT_TRUE(doc->LookupHeadFootValue(number));
    EXPECT_EQ(number, QStringLiteral("A001"));
    // The maker's note shows who makes the voucher; nobody has reviewed it yet.
    CFormHeadNote maker, reviewer;
    maker.sNote = QStringLiteral("制证员");
    reviewer.sNote = QStringLiteral("复核员");
    reviewer.sWords = QStringLiteral("x");
    view->FillHeadNote(maker);
    view->FillHeadNote(reviewer);
    EXPECT_EQ(maker.sWords, QStringLiteral("张三(103)"));
    EXPECT_EQ(reviewer.sWords, QString());

    // The context menu carries the voucher commands; on the number cell 查找连续可用凭证号 is offered.
    QStringList items;
    for (const resources::MenuItem &item : view->ContextMenu().children)
        items << item.text.section(QLatin1Char('\t'), 0, 0);
    EXPECT_TRUE(items.contains(QStringLiteral("复核登账"))) << items.join(' ').toStdString();
    EXPECT_TRUE(view->IsCommandEnabled(ID_VOUCHER_FIRST_FREE));

    platform::ScriptedDialogs dialogs;
    // Line 1: summary, Enter to the empty subject cell, Enter opens the picker at it.
    Click(*view, 0, 0);
    Type(*view, QStringLiteral("提取现金"));
    Key(*view, Qt::Key_Return);
    ASSERT_EQ(view->Columns().CodeAt(view->m_nCurCol), kSubjectColumn);
    dialogs.Then(Pick(QStringLiteral("1001")));
    Key(*view, Qt::Key_Return);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs()[0].className, QStringLiteral("CZwSubtDlg"));
    EXPECT_EQ(Cell(*view, 0, kSubjectColumn), QStringLiteral("1001"));
    // A lowest-level code picked: the caret went on to the debit.
    EXPECT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(view->Columns().CodeAt(view->m_nCurCol), kDebitColumn);
    Type(*view, QStringLiteral("100"));
    Key(*view, Qt::Key_Return);
    Key(*view, Qt::Key_Down); // a used last row gets a new row below it

    // Line 2: an unknown code typed, then F2 picks a subject instead.
    Click(*view, 1, 0);
    Type(*view, QStringLiteral("借款"));
    Key(*view, Qt::Key_Return);
    Type(*view, QStringLiteral("29"));
    dialogs.Then(Pick(QStringLiteral("2001")));
    Key(*view, Qt::Key_F2);
    ASSERT_EQ(dialogs.Runs().size(), 2);
    EXPECT_EQ(Cell(*view, 1, kSubjectColumn), QStringLiteral("2001"));
    Click(*view, 1, view->Columns().Find(kCreditColumn));
    Type(*view, QStringLiteral("100"));

    // Saved with Ctrl+S while the credit is still being typed: the cell counts.
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(view->ExecuteCommand(CTqzwpzView::kCmdSave));
    EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Texts().join('\n').toStdString();
    EXPECT_TRUE(InfoLines().contains(QStringLiteral("存盘成功！"))) << InfoLines().join('\n').toStdString();
    // The save names the voucher it stored, last in the information box and in the window's
    // status bar.
    const QString saved = QStringLiteral("已存盘：凭证") + doc->m_current.TT + QStringLiteral("_A001");
    EXPECT_EQ(InfoLines().value(InfoLines().size() - 1), saved);
    platform::StatusBar *bar = view->GetParentFrame() ? view->GetParentFrame()->GetStatusBar() : nullptr;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->PaneText(0), saved);
    const QStringList header = Rows("Select CER,OPP,OPN,MK From CERDIR");
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(header[0], QStringLiteral("A001|103||0"));
    EXPECT_EQ(Rows("Select RN,MRY,KNO,F,MY,CER From P0 Order By RN"),
              (QStringList{"1|提取现金|1001|1|100|A001", "2|借款|2001|-1|100|A001"}));
    EXPECT_FALSE(view->m_bModified);
    Picture(*view, QStringLiteral("voucher_entry_saved.png"));
}

TEST_F(VoucherEntryViewTest, AfterAPickTheNextKeysGoToTheNextCellNotIntoThePickedCode) {
    // A parent code opens the picker by Enter or by F2; the picked code is whole, and what is
    // typed next is the debit, as after typing the whole code and Enter.
    for (const int opener : {int(Qt::Key_Return), int(Qt::Key_F2)}) {
        SCOPED_TRACE(opener);
        CTqzwpzView *view = NewVoucher();
        ASSERT_NE(view, nullptr);
        platform::ScriptedDialogs dialogs;
        Click(*view, 0, view->Columns().Find(kSubjectColumn));
        Type(*view, QStringLiteral("1002"));
        dialogs.Then(Pick(QStringLiteral("1002-1")));
        Key(*view, opener);
        ASSERT_EQ(dialogs.Runs().size(), 1);
        Type(*view, QStringLiteral("1005"));
        EXPECT_EQ(Cell(*view, 0, kSubjectColumn), QStringLiteral("1002-1"));
        EXPECT_EQ(view->Columns().CodeAt(view->m_nCurCol), kDebitColumn);
        Key(*view, Qt::Key_Return);
        EXPECT_EQ(Cell(*view, 0, kDebitColumn), QStringLiteral("1005"));
    }
}

// A subject the voucher generator's data relations use takes its lines from the generator: typed by
// hand or picked, the cell is emptied and the operator is told why, not left to meet the save's
// "会计科目不存在" later.
TEST_F(VoucherEntryViewTest, AGeneratorSubjectTypedOrPickedIsRefusedWithTheReason) {
    Exec("Update SUBT Set OP='a' Where KNO='1002-1'");
    const struct {
        const char *how, *typed;
        int key;
        bool picks;
    } cases[] = {{"typed", "1002-1", Qt::Key_Return, false},
                 {"picked by Enter", "1002", Qt::Key_Return, true},
                 {"picked by F2", "1002", Qt::Key_F2, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        CTqzwpzView *view = NewVoucher();
        ASSERT_NE(view, nullptr);
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes;
        Click(*view, 0, view->Columns().Find(kSubjectColumn));
        Type(*view, QString::fromUtf8(c.typed));
        if (c.picks)
            dialogs.Then(Pick(QStringLiteral("1002-1")));
        Key(*view, c.key);
        EXPECT_EQ(dialogs.Runs().size(), c.picks ? 1 : 0);
        EXPECT_EQ(Cell(*view, 0, kSubjectColumn), QString());
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("科目1002-1已用于凭证生成器的数据关联，"
                                                            "它的分录由凭证生成器生成，不能手工录入！")});
    }
}

TEST_F(VoucherEntryViewTest, TypingIntoAFullDateCellOfTheHeadReplacesIt) {
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    CTqzwpzDoc *doc = view->GetVoucherDoc();
    int line = 0, cell = 0, foot = 0;
    ASSERT_TRUE(doc->FindHeadFootCell(QStringLiteral("制证月"), line, cell, foot));
    const QString head = QStringLiteral("HEAD");
    const auto shown = [&] {
        QString text, pattern;
        int size1 = 0, size2 = 0;
        view->GetCellInfo(line, cell, head, text, pattern, size1, size2, false);
        return text;
    };
    ASSERT_EQ(shown().size(), 2); // the month of a new voucher fills its cell
    // The caret at the end of the full cell, as a click or Tab leaves it.
    view->SetCurrentCell(line, cell, 2, head);
    Type(*view, QStringLiteral("03"));
    EXPECT_EQ(shown(), QStringLiteral("03"));
    // A third digit does not fit a full month whose new start it cannot be: refused, the month
    // stays.
    view->SetCurrentCell(line, cell, 2, head);
    Type(*view, QStringLiteral("x"));
    EXPECT_EQ(shown(), QStringLiteral("03"));
    // The body keeps what it had: a summary at its length is not replaced by a typed letter.
    Click(*view, 0, 0);
    const QString full(20, QChar(0x6458)); // forty bytes of "摘"
    Type(*view, full);
    Type(*view, QStringLiteral("a"));
    EXPECT_EQ(Cell(*view, 0, kSummaryColumn), full);
}

// The voucher's limited cells refuse a paste or a key they cannot hold whole: the cell keeps
// what it had, its selection included, and the operator is told the field and its length. The
// summary of a voucher is never left empty by a paste that was too long.
TEST_F(VoucherEntryViewTest, WhatALimitedCellCannotHoldLeavesItAsItWasAndIsSaid) {
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    CTqzwpzDoc *doc = view->GetVoucherDoc();
    int line = 0, cell = 0, foot = 0;
    ASSERT_TRUE(doc->FindHeadFootCell(QStringLiteral("附件数"), line, cell, foot));
    const QString head = QStringLiteral("HEAD");
    const QString tooLong(21, QChar(0x6458)); // 21 × 摘: 42 GBK bytes
    const QString full(20, QChar(0x6458));
    struct Case {
        bool summary; // the first line's summary, else the head's 附件数
        QString before;
        bool selectAll;
        How how;
        QString input;
        QString after;
        QString message;
    };
    const Case cases[] = {
        {true, QStringLiteral("提取现金"), true, Paste, tooLong, QStringLiteral("提取现金"),
         QStringLiteral("“摘要”最多40个字节（一个汉字占两个字节），现有42个字节")},
        {true, QStringLiteral("提取现金"), false, Paste, full, QStringLiteral("提取现金"),
         QStringLiteral("现有48个字节")},
        {true, full, false, Keys, QStringLiteral("a"), full, QStringLiteral("“摘要”最多40个字节")},
        {true, QStringLiteral("提取现金"), true, Paste, QStringLiteral("支付货款"),
         QStringLiteral("支付货款"), QString()},
        {false, QStringLiteral("2"), true, Paste, QStringLiteral("12345"), QStringLiteral("2"),
         QStringLiteral("“附件数”最多4个字节")},
        {false, QStringLiteral("2"), true, Paste, QStringLiteral("x"), QStringLiteral("2"),
         QStringLiteral("粘贴的内容“x”不符合“附件数”的输入要求")},
    };
    const auto shown = [&](bool summary) {
        if (summary)
            return Cell(*view, 0, kSummaryColumn);
        QString text, pattern;
        int size1 = 0, size2 = 0;
        view->GetCellInfo(line, cell, head, text, pattern, size1, size2, false);
        return text;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.before.toStdString() + " <- " + c.input.toStdString());
        if (c.summary) {
            Click(*view, 0, 0);
            view->SetCellText(0, view->Columns().Find(kSummaryColumn), QStringLiteral("TEXT"), c.before);
            Key(*view, Qt::Key_End);
        } else {
            view->SetCellText(line, cell, head, c.before);
            view->SetCurrentCell(line, cell, int(c.before.size()), head);
        }
        if (c.selectAll)
            QTest::keyClick(view, Qt::Key_Home, Qt::ShiftModifier);
        platform::ScriptedMessageBoxes boxes;
        Enter(*view, c.how, c.input);
        EXPECT_EQ(shown(c.summary), c.after);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
        } else {
            ASSERT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join('\n').toStdString();
            EXPECT_TRUE(boxes.Texts()[0].contains(c.message)) << boxes.Texts()[0].toStdString();
        }
    }
}

// The amount cells take at most 13 integer digits, 9,999,999,999,999.99: the year file keeps no
// more to the cent, whatever width an older form definition gave the column. A 14th digit typed
// is refused with a beep and said in the window's status bar, a pasted value with 14 is refused
// and said in a box, and the cell keeps what it had. A third decimal only beeps.
TEST_F(VoucherEntryViewTest, TheAmountCellsTakeNoMoreIntegerDigitsThanTheFileKeepsToTheCent) {
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    platform::StatusBar *bar = view->GetParentFrame() ? view->GetParentFrame()->GetStatusBar() : nullptr;
    ASSERT_NE(bar, nullptr);
    Click(*view, 0, view->Columns().Find(kSubjectColumn));
    Type(*view, QStringLiteral("1001"));
    Key(*view, Qt::Key_Return);
    const QString said = QStringLiteral("最多13位整数（年度文件能精确保存的金额须小于10万亿元），未能输入！");
    struct Case {
        int code;
        How how;
        QString input, after;
        bool told;     // in a box
        bool saidLine; // in the status bar
    };
    const Case cases[] = {
        {kDebitColumn, Keys, QStringLiteral("99999999999999"), QStringLiteral("9999999999999"), false, true},
        {kDebitColumn, Keys, QStringLiteral("9999999999999.99"), QStringLiteral("9999999999999.99"), false,
         false},
        {kDebitColumn, Keys, QStringLiteral("12.345"), QStringLiteral("12.34"), false, false},
        {kCreditColumn, Keys, QStringLiteral("-70368744177664"), QStringLiteral("-7036874417766"), false,
         true},
        {kCreditColumn, Paste, QStringLiteral("10000000000000"), QString(), true, false},
        {kDebitColumn, Paste, QStringLiteral("99999999999999.99"), QString(), true, false},
        {kDebitColumn, Paste, QStringLiteral("9999999999999.99"), QStringLiteral("9999999999999.99"), false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const int col = view->Columns().Find(c.code);
        view->SetCellText(0, view->Columns().Find(kDebitColumn), QStringLiteral("TEXT"), QString());
        view->SetCellText(0, view->Columns().Find(kCreditColumn), QStringLiteral("TEXT"), QString());
        Click(*view, 0, col);
        bar->SetPaneText(0, QString());
        platform::ScriptedMessageBoxes boxes;
        Enter(*view, c.how, c.input);
        EXPECT_EQ(Cell(*view, 0, c.code), c.after);
        if (c.told) {
            ASSERT_EQ(boxes.Texts().size(), 1);
            EXPECT_TRUE(boxes.Texts()[0].contains(QStringLiteral("粘贴的内容“%1”").arg(c.input)))
                << boxes.Texts()[0].toStdString();
        } else {
            EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
        }
        const QString caption =
            c.code == kDebitColumn ? QStringLiteral("“借方金额”") : QStringLiteral("“贷方金额”");
        if (c.saidLine)
            EXPECT_EQ(bar->PaneText(0), QStringLiteral("输入的数字太大：") + caption + said);
        else
            EXPECT_FALSE(bar->PaneText(0).contains(said)) << bar->PaneText(0).toStdString();
    }
}

TEST_F(VoucherEntryViewTest, QuantityAndRateColumnsFollowTheSubjectsAndTheRateFills) {
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    CTqzwpzDoc *doc = view->GetVoucherDoc();
    // The rate fills even while the information box is hidden.
    Frame().Bars().Show(CTqMainFrm::ID_INFO_BOX, false);
    Click(*view, 0, 1);
    Type(*view, QStringLiteral("1002-2"));
    Key(*view, Qt::Key_Return);
    // Leaving the foreign-currency subject brings the quantity and rate columns; the caret stays
    // in the column after the subject, now the foreign amount.
    EXPECT_EQ(doc->m_formItem.nForm, 1);
    EXPECT_EQ(view->m_nCols, 6);
    EXPECT_EQ(view->Columns().CodeAt(view->m_nCurCol), kQuantityColumn);
    EXPECT_EQ(Cell(*view, 0, kSubjectColumn), QStringLiteral("1002-2"));
    Type(*view, QStringLiteral("100"));
    Key(*view, Qt::Key_Return);
    // Entering the empty rate cell fills the rate of the voucher date and the amount follows.
    EXPECT_EQ(view->Columns().CodeAt(view->m_nCurCol), kRateColumn);
    EXPECT_EQ(Cell(*view, 0, kRateColumn), QStringLiteral("6.8275"));
    EXPECT_EQ(Cell(*view, 0, kDebitColumn), QStringLiteral("682.75"));
    // A typed amount clears nothing on its own side and gives the rate back.
    Click(*view, 0, view->Columns().Find(kCreditColumn));
    Type(*view, QStringLiteral("700"));
    Click(*view, 0, 0);
    EXPECT_EQ(Cell(*view, 0, kDebitColumn), QString());
    EXPECT_EQ(Cell(*view, 0, kRateColumn), QStringLiteral("7"));

    // A plain subject instead: the columns go, the texts stay.
    Click(*view, 0, 1);
    for (int i = 0; i < 6; ++i)
        Key(*view, Qt::Key_Backspace);
    Type(*view, QStringLiteral("1001"));
    Click(*view, 0, 0);
    EXPECT_EQ(doc->m_formItem.nForm, 0);
    EXPECT_EQ(view->m_nCols, 4);
    EXPECT_EQ(Cell(*view, 0, kCreditColumn), QStringLiteral("700"));
    // Back to the dollar account: its foreign amount comes back and the rate keeps its decimals.
    Click(*view, 0, 1);
    for (int i = 0; i < 4; ++i)
        Key(*view, Qt::Key_Backspace);
    Type(*view, QStringLiteral("1002-2"));
    Click(*view, 0, 0);
    EXPECT_EQ(doc->m_formItem.nForm, 1);
    EXPECT_EQ(Cell(*view, 0, kQuantityColumn), QStringLiteral("100"));
    EXPECT_EQ(Cell(*view, 0, kRateColumn), QStringLiteral("7"));
    Click(*view, 0, view->Columns().Find(kCreditColumn));
    for (int i = 0; i < 3; ++i)
        Key(*view, Qt::Key_Backspace);
    Type(*view, QStringLiteral("682.75"));
    Click(*view, 0, 0);
    Click(*view, 0, 1);
    for (int i = 0; i < 6; ++i)
        Key(*view, Qt::Key_Backspace);
    Type(*view, QStringLiteral("1001"));
    Click(*view, 0, 0);
    Click(*view, 0, 1);
    for (int i = 0; i < 4; ++i)
        Key(*view, Qt::Key_Backspace);
    Type(*view, QStringLiteral("1002-2"));
    Click(*view, 0, 0);
    EXPECT_EQ(Cell(*view, 0, kRateColumn), QStringLiteral("6.8275"));
    Picture(*view, QStringLiteral("voucher_entry_foreign_currency.png"));
}

// Ready-made lines go where the command that asked for them says: into the view that ran it,
// above its current row; lines asked for by no view are a voucher of their own, whichever view
// was active last.
TEST_F(VoucherEntryViewTest, ReadyMadeLinesGoInAboveTheCurrentRow) {
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    Click(*view, 0, 0);
    struct ViewSink : IGeneratedLinesSink {
        CTqzwpzView &v;
        explicit ViewSink(CTqzwpzView &view) : v(view) {}
        void InsertGeneratedLines(const CVoucherLineArray &l, const QString &bz) override {
            v.InsertGeneratedLines(l, bz);
        }
    } sink(*view);
    CVoucherLineArray lines(2);
    lines[0].MRY = QStringLiteral("结转");
    lines[0].KNO = QStringLiteral("1405");
    lines[0].F = 1;
    lines[0].MY = Amount::FromCents(25000);
    lines[0].NU = Quantity::FromUnits(100000);
    lines[1].MRY = QStringLiteral("结转");
    lines[1].KNO = QStringLiteral("1001");
    lines[1].F = -1;
    lines[1].MY = Amount::FromCents(25000);
    {
        platform::ScriptedMessageBoxes boxes;
        const QString key =
            DeliverGeneratedLines(lines, QStringLiteral("3"), "20260110", YearDb(), QStringLiteral("103"));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("已生成记账凭证：") + key});
        EXPECT_EQ(view->GetVoucherDoc()->RowCount(), 1);
    }
    DeliverGeneratedLines(lines, QStringLiteral("3"), QString(), YearDb(), QStringLiteral("103"), &sink);
    CTqzwpzDoc *doc = view->GetVoucherDoc();
    ASSERT_EQ(doc->RowCount(), 3);
    EXPECT_EQ(doc->m_formItem.nForm, 1);
    EXPECT_EQ(Cell(*view, 0, kSubjectColumn), QStringLiteral("1405"));
    EXPECT_EQ(Cell(*view, 0, kQuantityColumn), QStringLiteral("10"));
    EXPECT_EQ(Cell(*view, 0, kRateColumn), QStringLiteral("25"));
    EXPECT_EQ(Cell(*view, 0, kDebitColumn), QStringLiteral("250"));
    EXPECT_EQ(Cell(*view, 1, kCreditColumn), QStringLiteral("250"));
    EXPECT_EQ(Cell(*view, 2, kSubjectColumn), QString());
    EXPECT_EQ(view->m_nCurRow, 2);
    EXPECT_EQ(doc->m_current.bz, QStringLiteral("3"));
    EXPECT_TRUE(view->m_bModified);

    platform::ScriptedMessageBoxes boxes;
    DeliverGeneratedLines({}, QString(), QString(), YearDb(), QStringLiteral("103"), &sink);
    EXPECT_EQ(boxes.Texts(), QStringList{"没有有效的凭证分录行！"});

    // Lines of which one is more than the file keeps to the cent (and more than its cell takes) go
    // in not at all, rather than without that amount.
    lines[1].MY = Amount::FromCents(1'000'000'000'000'000);
    platform::ScriptedMessageBoxes refused;
    DeliverGeneratedLines(lines, QStringLiteral("3"), QString(), YearDb(), QStringLiteral("103"), &sink);
    EXPECT_EQ(refused.Texts(), QStringList{"分录第2行：金额10,000,000,000,000.00超出了能精确保存的范围"
                                           "（须小于10万亿元），不能放入凭证！"});
    EXPECT_EQ(doc->RowCount(), 3);
}

// The exchange transfer's lines go into the voucher window whose command asked for them, even
// when another voucher window was activated after it.
TEST_F(VoucherEntryViewTest, TransferLinesGoToTheAskingWindowNotTheLastActivated) {
    Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
         "Values('20260105','A900',1,'x','1002-2',1,6800,1000,'4','01','101','0','0')");
    RestartAs(QStringLiteral("105"), QStringLiteral("王五"),
              {QStringLiteral("0114"), QStringLiteral("0116"), QStringLiteral("0124")});
    CTqzwpzView *asking = NewVoucher();
    ASSERT_NE(asking, nullptr);
    Click(*asking, 0, 0);
    auto *askingFrame = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
    CTqzwpzView *later = NewVoucher();
    ASSERT_NE(later, nullptr);
    ASSERT_NE(later, asking);
    Click(*later, 0, 0);
    ASSERT_NE(Frame().MDIGetActive(), askingFrame);

    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(asking->ExecuteCommand(ID_VOUCHER_EXCHANGE));
    EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Texts().join('\n').toStdString();
    ASSERT_EQ(asking->GetVoucherDoc()->RowCount(), 2);
    EXPECT_EQ(Cell(*asking, 0, kSubjectColumn), QStringLiteral("1002-2"));
    EXPECT_EQ(Cell(*asking, 0, kDebitColumn), QStringLiteral("27.5"));
    EXPECT_EQ(later->GetVoucherDoc()->RowCount(), 1);
    EXPECT_EQ(Cell(*later, 0, kSubjectColumn), QString());
    EXPECT_EQ(Rows("Select Count(*) From CERDIR"), QStringList{"0"});
}

TEST_F(VoucherEntryViewTest, ARefusedSavePutsTheCaretOnTheCellAtFault) {
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    Click(*view, 0, 1);
    Type(*view, QStringLiteral("1001"));
    Click(*view, 0, 2);
    Type(*view, QStringLiteral("50"));
    Key(*view, Qt::Key_Down);
    Click(*view, 1, 1);
    Type(*view, QStringLiteral("1002")); // not a lowest-level subject
    Click(*view, 1, 3);
    Type(*view, QStringLiteral("50"));
    // The parent subject's cell is marked (drawn in blue).
    EXPECT_EQ(view->GetVoucherDoc()->m_rowFlags.value(1).mid(1, 1), QStringLiteral("1"));
    EXPECT_EQ(view->GetCellColor(1, 1, QStringLiteral("TEXT")), 0xFF0000);
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    EXPECT_FALSE(view->SaveVoucher(false));
    EXPECT_EQ(boxes.Shown().size(), 1);
    EXPECT_EQ(view->m_nCurRow, 1);
    EXPECT_EQ(view->m_nCurCol, 1);
    EXPECT_EQ(view->m_szCurRegion, QStringLiteral("TEXT"));
    EXPECT_TRUE(InfoLines().contains(QStringLiteral("第2行：会计科目非最低级")))
        << InfoLines().join('\n').toStdString();
    EXPECT_EQ(Rows("Select CER From CERDIR"), QStringList());
    // Entering a subject cell lists the subject in the information box.
    Click(*view, 0, 1);
    EXPECT_EQ(InfoLines(), (QStringList{"代码：1001", "名称：现金", "1  级：现金"}));
}

TEST_F(VoucherEntryViewTest, AnotherOperatorOpensTheVoucherReadOnlyAndReviewsItWithF11) {
    CVoucherRecord rec;
    rec.T = QStringLiteral("20260310");
    rec.TT = QStringLiteral("03");
    rec.CER = QStringLiteral("A001");
    rec.OPP = QStringLiteral("103");
    CVoucherLineArray lines(2);
    lines[0].MRY = QStringLiteral("购汇");
    lines[0].KNO = QStringLiteral("1002-2");
    lines[0].F = 1;
    lines[0].MY = Amount::FromCents(68275);
    lines[0].NU = Quantity::FromUnits(1000000);
    lines[1].MRY = QStringLiteral("购汇");
    lines[1].KNO = QStringLiteral("1001");
    lines[1].F = -1;
    lines[1].MY = Amount::FromCents(68275);
    ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, lines, YearDb(), false));
    RestartAs(QStringLiteral("104"), QStringLiteral("李四"),
              {QStringLiteral("0114"), QStringLiteral("0116"), QStringLiteral("0117")});
    CTqzwpzView *view = OpenVoucherWindow(QStringLiteral("03_A001"));
    ASSERT_NE(view, nullptr);
    auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
    ASSERT_NE(child, nullptr);
    // The foreign-currency line brings the quantity and rate columns; another maker's voucher
    // is only shown.
    EXPECT_EQ(view->m_nCols, 6);
    EXPECT_EQ(Cell(*view, 0, kRateColumn), QStringLiteral("6.8275"));
    EXPECT_FALSE(view->m_bEditable);
    // It says so in its caption and status bar, and a key that would change it says why not.
    EXPECT_TRUE(child->windowTitle().endsWith(QStringLiteral("（只读）")))
        << child->windowTitle().toStdString();
    ASSERT_NE(child->GetStatusBar(), nullptr);
    EXPECT_EQ(child->GetStatusBar()->PaneText(0), QStringLiteral("只读：该凭证由其他操作员制作，只能查看"));
    const QKeySequence keys[] = {QKeySequence(Qt::Key_5), QKeySequence(Qt::Key_Delete),
                                 QKeySequence(QKeySequence::Save)};
    for (const QKeySequence &key : keys) {
        child->GetStatusBar()->ShowIdleMessage();
        QTest::keySequence(view, key);
        EXPECT_EQ(child->GetStatusBar()->PaneText(0),
                  QStringLiteral("不能修改：该凭证由其他操作员制作，只能查看"))
            << key.toString().toStdString();
    }
    EXPECT_EQ(Cell(*view, 0, kRateColumn), QStringLiteral("6.8275"));

    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(view->ExecuteCommand(ID_VOUCHER_REVIEW_TOGGLE));
    EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(Rows("Select OPN,MK From CERDIR Where CER='A001'"), QStringList{"104|4"});
    CFormHeadNote reviewer;
    reviewer.sNote = QStringLiteral("复核员");
    view->FillHeadNote(reviewer);
    EXPECT_EQ(reviewer.sWords, QStringLiteral("李四(104)"));
    // The window's status bar says what its command did; the title keeps the read-only mark.
    EXPECT_EQ(child->GetStatusBar()->PaneText(0), QStringLiteral("凭证03_A001已复核"));
    EXPECT_TRUE(child->windowTitle().endsWith(QStringLiteral("（只读）")))
        << child->windowTitle().toStdString();
}

// A reviewer's window posts the voucher it shows: when another copy changed its amounts after the
// window opened it, F11 marks nothing and says so; a window opened afresh reviews it as stored.
TEST_F(VoucherEntryViewTest, F11InAWindowOpenedBeforeAnotherCopyChangedTheVoucherMarksNothing) {
    CVoucherRecord rec;
    rec.T = QStringLiteral("20260310");
    rec.TT = QStringLiteral("03");
    rec.CER = QStringLiteral("A001");
    rec.OPP = QStringLiteral("103");
    const auto twoLines = [](qint64 cents) {
        CVoucherLineArray lines(2);
        for (int i = 0; i < 2; ++i) {
            lines[i].MRY = QStringLiteral("提现");
            lines[i].KNO = i == 0 ? QStringLiteral("1001") : QStringLiteral("1002-1");
            lines[i].F = i == 0 ? 1 : -1;
            lines[i].MY = Amount::FromCents(cents);
        }
        return lines;
    };
    ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, twoLines(10000), YearDb(), false));
    RestartAs(QStringLiteral("104"), QStringLiteral("李四"),
              {QStringLiteral("0114"), QStringLiteral("0116"), QStringLiteral("0117")});
    CTqzwpzView *before = OpenVoucherWindow(QStringLiteral("03_A001"));
    ASSERT_NE(before, nullptr);
    EXPECT_FALSE(before->m_bEditable);

    // The maker, in another copy, stores the voucher with 250.00 in place of 100.00.
    {
        platform::Database other;
        other.Open(File().Path());
        ASSERT_TRUE(CVoucherRecord::Delete(rec.TT, rec.CER, other, false, rec.OPP, {}));
        ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, twoLines(25000), other, false));
    }
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        before->ExecuteCommand(ID_VOUCHER_REVIEW_TOGGLE);
        EXPECT_EQ(boxes.Texts(),
                  QStringList({QStringLiteral(
                      "凭证03_A001已被其他窗口或其他程序修改或删除，未复核！请重新打开该凭证。")}));
    }
    EXPECT_EQ(Rows("Select OPN,MK From CERDIR Where CER='A001'"), QStringList{"|0"});
    EXPECT_EQ(Rows("Select Count(*) From P0 Where MK='4'"), QStringList{"0"});
    EXPECT_EQ(before->GetVoucherDoc()->m_current.OPN, QString());

    CTqzwpzView *afresh = OpenVoucherWindow(QStringLiteral("03_A001"));
    ASSERT_NE(afresh, nullptr);
    ASSERT_NE(afresh, before);
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(afresh->ExecuteCommand(ID_VOUCHER_REVIEW_TOGGLE));
    EXPECT_TRUE(boxes.Shown().isEmpty()) << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(Rows("Select OPN,MK From CERDIR Where CER='A001'"), QStringList{"104|4"});
    EXPECT_EQ(Rows("Select Count(*) From P0 Where MK='4' And MY=250"), QStringList{"2"});
}

TEST_F(VoucherEntryViewTest, PrintedNumberCarriesItsPageAndTheNumberCellIsLeftOut) {
    RegisterFormView(CTqzwpzView::kFlag, [] { return new RecordingView(); });
    auto *view = static_cast<RecordingView *>(NewVoucher());
    ASSERT_NE(view, nullptr);
    CTqzwpzDoc *doc = view->GetVoucherDoc();
    QImage page(800, 1100, QImage::Format_RGB32);
    QPainter painter(&page);
    const auto printed = [&](int firstRow) {
        view->drawn.clear();
        CGridDC dc;
        dc.painter = &painter;
        dc.printing = true;
        dc.firstRow = firstRow;
        view->DrawNotes(dc);
        return view->drawn;
    };
    const QStringList onePage = printed(0);
    EXPECT_TRUE(onePage.contains(QStringLiteral("第A001号"))) << onePage.join(' ').toStdString();
    EXPECT_FALSE(onePage.contains(QStringLiteral("号")));
    EXPECT_TRUE(onePage.contains(QStringLiteral("张三(103)")));
    // On the screen the number's notes stay as they are.
    CGridDC screen;
    screen.painter = &painter;
    view->drawn.clear();
    view->DrawNotes(screen);
    EXPECT_TRUE(view->drawn.contains(QStringLiteral("第")));
    // The number cell itself is not printed.
    int line = 0, cell = 0, foot = 0;
    ASSERT_TRUE(doc->FindHeadFootCell(QStringLiteral("凭证号"), line, cell, foot));
    CGridDC paper;
    paper.painter = &painter;
    paper.printing = true;
    EXPECT_TRUE(view->DrawCellSpecial(paper, line, cell, QStringLiteral("HEAD")));
    EXPECT_FALSE(view->DrawCellSpecial(screen, line, cell, QStringLiteral("HEAD")));

    // A voucher longer than a page: each page says which it is.
    const int perPage = view->CFormLayout::GetRowsPerPage(true);
    ASSERT_GT(perPage, 0);
    doc->AddRows(perPage);
    view->m_nRows = doc->RowCount();
    EXPECT_TRUE(printed(0).contains(QStringLiteral("第A001(1/2)号")));
    EXPECT_TRUE(printed(perPage).contains(QStringLiteral("第A001(2/2)号")));
}

// A printed form lies between the margins its page setup gives: the voucher's wide binding margin
// on the left as delivered, and a table centred on the page when both sides are set alike. The
// ink of page 1 is measured on the PDF as printed.
TEST_F(VoucherEntryViewTest, APrintedVoucherLiesBetweenTheMarginsOfItsPageSetup) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    // As delivered: landscape A4, 60 mm to bind on the left, 20 mm on the right.
    EXPECT_EQ(view->m_page.PageCopies, 0);
    EXPECT_EQ(view->m_page.PageLeft, 600);
    EXPECT_EQ(view->m_page.PageRight, 200);
    std::shared_ptr<platform::Printer> pdf = platform::FindPrinter(platform::PdfPrinterName());
    platform::ScopedPrinters printers{{pdf}};
    platform::ApplicationPrinter().SetPrinter(pdf);
    QTemporaryDir dir;
    struct Case {
        int left, right; // tenths of a millimetre
    };
    for (const Case c : {Case{600, 200}, Case{250, 250}, Case{150, 450}}) {
        view->m_page.PageLeft = c.left;
        view->m_page.PageRight = c.right;
        const QString path = dir.filePath(QStringLiteral("凭证%1.pdf").arg(c.left));
        {
            platform::ScriptedPrintDialogs toFile;
            toFile.Ok(0, 0, path);
            ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
        }
        constexpr int dpi = 100;
        QProcess render;
        render.start(pdftoppm, {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi),
                                QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                QStringLiteral("1"), path});
        ASSERT_TRUE(render.waitForFinished(30000));
        QImage page;
        ASSERT_TRUE(page.loadFromData(render.readAllStandardOutput(), "PGM")) << c.left;
        int first = page.width(), last = -1;
        for (int y = 0; y < page.height(); ++y) {
            const uchar *row = page.constScanLine(y);
            for (int x = 0; x < page.width(); ++x)
                if (row[x] < 160) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        }
        ASSERT_GE(last, first) << c.left;
        const double mm = 25.4 / dpi;
        EXPECT_NEAR(page.width() * mm, 297.0, 1.0);
        // The frame's thick line and a pixel of rounding either side.
        EXPECT_NEAR(first * mm, c.left / 10.0, 1.5) << c.left;
        EXPECT_NEAR((page.width() - 1 - last) * mm, c.right / 10.0, 1.5) << c.left;
    }
}

// The voucher's frame and the foot line under it stay whole inside the window at any height and
// width, with or without scroll bars: under the frame's bottom line the foot's texts are drawn
// and blank rows follow before the window's bottom edge.
TEST_F(VoucherEntryViewTest, TheFootLineStaysInsideTheWindowAtAnyHeight) {
    Frame().resize(1280, 800);
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    QMdiSubWindow *sub = nullptr;
    for (QWidget *w = view; w && !sub; w = w->parentWidget())
        sub = qobject_cast<QMdiSubWindow *>(w);
    ASSERT_NE(sub, nullptr);
    for (const int width : {1000, 450})
        for (int height = 250; height <= 650; height += 29) {
            sub->resize(width, height);
            QApplication::processEvents();
            const QRect client = view->GetClientRect();
            const QImage image = view->grab(client).toImage();
            const auto dark = [&](int y) {
                int n = 0;
                for (int x = 0; x < image.width(); ++x)
                    n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
                return n;
            };
            // The frame's bottom line: the lowest row dark over half the window or the table.
            int frame = -1;
            for (int y = image.height() - 1; y >= 0 && frame < 0; --y)
                if (dark(y) > std::min(image.width() / 2, 300))
                    frame = y;
            ASSERT_GT(frame, 0) << width << "x" << height;
            int ink = 0, blank = 0;
            for (int y = frame + 1; y < image.height(); ++y) {
                if (dark(y) > 0) {
                    ++ink;
                    blank = 0;
                } else {
                    ++blank;
                }
            }
            EXPECT_GT(ink, 3) << width << "x" << height; // the foot's texts
            EXPECT_GE(blank, 2) << width << "x" << height;
        }
    Picture(*view, QStringLiteral("voucher_foot.png"));
}

} // namespace

TEST_F(VoucherEntryViewTest, ClosingTheProgramAfterACancelledSaveQuestion) {
    // A voucher typed in; closing its window and then the program are cancelled at the save
    // question; the next close, answered No, ends the program as the program itself ends.
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    Click(*view, 0, 0);
    Type(*view, QStringLiteral("提取现金"));
    Key(*view, Qt::Key_Return);
    {
        platform::ScriptedDialogs dialogs;
        dialogs.Then(Pick(QStringLiteral("1001")));
        Key(*view, Qt::Key_Return);
    }
    Type(*view, QStringLiteral("100"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDCANCEL});
        Frame().ExecuteCommand(platform::ID_FILE_CLOSE);
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join('\n').toStdString();
    }
    {
        platform::ScriptedMessageBoxes boxes({platform::IDCANCEL});
        EXPECT_FALSE(Frame().close());
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts().size(), 1) << boxes.Texts().join('\n').toStdString();
    }
    ASSERT_TRUE(Frame().HasActiveMdiChild());
    platform::ScriptedMessageBoxes boxes({platform::IDNO});
    EXPECT_TRUE(Frame().close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Rows("Select CER From CerDir").isEmpty());
    m_app->ExitInstance();
    m_frame.reset();
    m_app.reset();
}

namespace {

// Another document window, or Ctrl+N in a voucher window, is new work: what the box said before
// stays, greyed above the one dividing line. Moving the caret takes away only what the view said
// about the caret's place; what a command did stays.
TEST_F(VoucherEntryViewTest, NewWindowsKeepTheEarlierLinesGreyed) {
    platform::ReportAction(QStringLiteral("已结账：01月"));
    CTqzwpzView *first = NewVoucher();
    ASSERT_NE(first, nullptr);
    QListWidget *info = Frame().OutBox()->GetInfoList();
    // The box begins with the earlier lines, greyed, and the one dividing line under them.
    const auto expectEarlier = [&](const char *where, const QStringList &earlier) {
        SCOPED_TRACE(where);
        EXPECT_EQ(InfoLines().mid(0, earlier.size() + 1), QStringList(earlier) << COutBox::OlderDivider())
            << InfoLines().join('\n').toStdString();
        for (int row = 0; row < earlier.size(); ++row)
            EXPECT_TRUE(COutBox::IsOlder(row, *info)) << row;
        EXPECT_EQ(InfoLines().count(COutBox::OlderDivider()), 1);
    };
    const QString closed = QStringLiteral("已结账：01月"), reviewed = QStringLiteral("凭证01_0001已复核");
    expectEarlier("a new voucher window", {closed});
    Click(*first, 0, 0);
    Click(*first, 0, 1);
    platform::ReportAction(reviewed);
    Click(*first, 0, 0);
    expectEarlier("the caret moved", {closed});
    EXPECT_EQ(InfoLines().last(), reviewed);
    EXPECT_FALSE(COutBox::IsOlder(info->count() - 1, *info));

    auto *firstFrame = Frame().MDIGetActive();
    // The key goes to the active window, as it does for the user.
    Frame().activateWindow();
    (void)QTest::qWaitForWindowActive(&Frame(), 2000);
    QTest::keyClick(first, Qt::Key_N, Qt::ControlModifier);
    // On a display the new window is activated a moment later.
    for (int i = 0; i < 200 && Frame().MDIGetActive() == firstFrame; ++i)
        QTest::qWait(10);
    ASSERT_NE(Frame().MDIGetActive(), firstFrame);
    expectEarlier("Ctrl+N in the voucher window", {closed, reviewed});
    if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
        Frame().grab().save(QDir(pictures).absoluteFilePath(QStringLiteral("info_box_history.png")));
}

// The foot line under the table ("会计主管：…") is drawn whole: the table's thick frame stays
// above the first pixel row of its text.
TEST_F(VoucherEntryViewTest, TheFootLineIsClearOfTheTablesFrame) {
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    Frame().resize(1280, 800);
    QApplication::processEvents();
    const QImage shot = view->grab().toImage();
    const QRect foot = view->GetCellRect(0, 0, QStringLiteral("FOOT"));
    const QRect table = view->GetCellRect(0, 0, QStringLiteral("TEXT"))
                            .united(view->GetCellRect(0, view->m_nCols - 1, QStringLiteral("TEXT")));
    ASSERT_GT(table.width(), 200);
    for (int y = foot.top(); y < foot.top() + 2; ++y) {
        int dark = 0;
        for (int x = table.left(); x < table.right(); ++x)
            dark += QColor(shot.pixel(x - view->m_nScrollX, y)).lightness() < 100 ? 1 : 0;
        EXPECT_LT(dark, table.width() / 4) << "row " << y;
    }
    if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
        Frame().grab().save(QDir(pictures).absoluteFilePath(QStringLiteral("voucher_foot_line.png")));
}

// At 1280×800 every column of a module's forms is seen whole in the template box as it opens:
// the 功能说明 column ends inside the box, and a caption too long for it shows whole on hover.
TEST_F(VoucherEntryViewTest, TheTemplateBoxShowsEveryColumnAt1280By800) {
    Frame().resize(1280, 800);
    Frame().show();
    QApplication::processEvents();
    auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(0));
    ASSERT_NE(list, nullptr);
    QHeaderView *header = list->header();
    const int last = list->columnCount() - 1;
    EXPECT_EQ(list->headerItem()->text(last), QStringLiteral("功能说明"));
    EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last), list->viewport()->width());
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = list->topLevelItem(row);
        if (list->fontMetrics().horizontalAdvance(item->text(last)) > header->sectionSize(last)) {
            EXPECT_EQ(item->toolTip(last), item->text(last)) << row;
        }
    }
    if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
        Frame().grab().save(QDir(pictures).absoluteFilePath(QStringLiteral("template_box_1280.png")));
}

TEST_F(VoucherEntryViewTest, NoToTheSaveQuestionLeavesNoStaleSaveLine) {
    // A voucher saved, then changed and its window closed with 否.
    CTqzwpzView *view = NewVoucher();
    ASSERT_NE(view, nullptr);
    Click(*view, 0, 0);
    Type(*view, QStringLiteral("提取现金"));
    Key(*view, Qt::Key_Return);
    {
        platform::ScriptedDialogs dialogs;
        dialogs.Then(Pick(QStringLiteral("1001")));
        Key(*view, Qt::Key_Return);
    }
    Type(*view, QStringLiteral("100"));
    {
        platform::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(view->ExecuteCommand(CTqzwpzView::kCmdSave));
    }
    ASSERT_TRUE(InfoLines().last().startsWith(QStringLiteral("已存盘：凭证")))
        << InfoLines().last().toStdString();
    Click(*view, 0, 0);
    Type(*view, QStringLiteral("备用金"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        Frame().ExecuteCommand(platform::ID_FILE_CLOSE);
        QApplication::processEvents();
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("当前文档已发生了变化，存盘吗？")});
    }
    EXPECT_FALSE(Frame().HasActiveMdiChild());
    // The box and the frame's status bar end with what the answer did, not the save before.
    const QString unsaved = InfoLines().last();
    EXPECT_TRUE(unsaved.startsWith(QStringLiteral("未存盘：凭证"))) << InfoLines().join('\n').toStdString();
    EXPECT_TRUE(unsaved.endsWith(QStringLiteral("_A001"))) << unsaved.toStdString();
    EXPECT_EQ(Frame().GetStatusBar()->PaneText(0), unsaved);
    // Deciding to ask checked the rows and found nothing to list: no heading without lines.
    EXPECT_FALSE(InfoLines().contains(QStringLiteral("文档存盘信息：")))
        << InfoLines().join('\n').toStdString();
    QListWidget *info = Frame().OutBox()->GetInfoList();
    EXPECT_FALSE(COutBox::IsOlder(info->count() - 1, *info));
    if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
        Frame().grab().save(QDir(pictures).absoluteFilePath(QStringLiteral("voucher_closed_unsaved.png")));
}

} // namespace
