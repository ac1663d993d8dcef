// The voucher summary sheet in the running program: opened from the template box with its
// vouchers chosen in the voucher list, its rows and totals on screen, drilling from 1002 into
// 1002-1 / 1002-2 and back, the subject in the information box, the context menu and its
// enabling, refresh, and the ledger jump that this version does not offer.
#include "accounting/TqzwpzAllDoc.h"
#include "accounting/VoucherDoc.h"
#include "accounting/VoucherList.h"
#include "accounting/VoucherRecord.h"
#include "accounting/widgets/AccountingCommands.h"
#include "accounting/widgets/TqzwpzAllView.h"
#include "accounting/widgets/TqzwpzView.h"
#include "accounting/widgets/VoucherEntryCommands.h"
#include "accounting/widgets/VoucherListDlg.h"
#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/SysCsRecord.h"
#include "forms/FormDataType.h"
#include "forms/TqDocTemplate.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/TqTemplateList.h"
#include "frame/widgets/OutBox.h"
#include "frame/widgets/TqTemplateBox.h"
#include "platform/db/SqlText.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"
#include "tests/frame/widgets/MainFrameFixture.h"

#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

// The summary view noting every text it draws on the totals line.
class RecordingSummaryView : public CTqzwpzAllView {
public:
    // Notes the text only for cells in the FORMFOOT region and then hands every call on to the
    // base view, so the sheet on screen is painted exactly as it would be without the recording.
    void DrawCellText(int line, int position, CGridDC &dc, const QString &s, const QString &align,
                      const QString &region, int yOffset) override {
        if (region == QStringLiteral("FORMFOOT"))
            totals << s;
        CTqzwpzAllView::DrawCellText(line, position, dc, s, align, region, yOffset);
    }
    using CTqzwpzAllView::DrawCellText;
    // Grows with each paint of the totals line and is never emptied here. Totals() clears it
    // before forcing one repaint, otherwise texts of earlier paints would be mixed in.
    QStringList totals;
};

// Each test starts from the same year file: one parent subject 1002 with two children, two
// subjects without children, and three balanced vouchers in month 01. The helpers work through the
// real widgets, so a test follows the path template box, voucher list dialog, document, view.
class VoucherSummaryViewTest : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        m_installWidgets = InstallFormWidgets;
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0114"), QStringLiteral("0115"), QStringLiteral("0116")});
        StartApp(QStringLiteral("103"));
        InstallAccountingCommands(*m_app);
        // Registered after InstallAccountingCommands so that this factory is the last one set for
        // the flag. OpenSummary depends on it: its cast to RecordingSummaryView gives null for a
        // plain summary view.
        RegisterFormView(CTqzwpzAllView::kFlag, [] { return new RecordingSummaryView(); });
        Exec("Insert Into CERCLS(CNO,NA) Values('A','记账')");
        AddSubject("1001", "现金");
        AddSubject("1002", "银行存款");
        AddSubject("1002-1", "工行");
        AddSubject("1002-2", "建行");
        AddSubject("2001", "短期借款");
        // Unreviewed vouchers count like reviewed ones; 01_A003 is not chosen.
        AddVoucher("01", "A001", {{"1002-1", 5000}, {"2001", -5000}});
        // Balanced across three lines: 300 debit against 200.50 + 99.50 credit. It touches both
        // children of 1002, which is what gives 1002 a credit side of 300 at the first level.
        AddVoucher("01", "A002", {{"1001", 300}, {"1002-2", -200.5}, {"1002-1", -99.5}});
        AddVoucher("01", "A003", {{"1001", 7}, {"2001", -7}});
    }
    void TearDown() override {
        MainFrameFixture::TearDown();
        // A null factory takes the registration back out, so the recording view defined here is
        // not handed out after the test.
        RegisterFormView(CTqzwpzAllView::kFlag, nullptr);
        RegisterFormView(CTqzwpzView::kFlag, nullptr);
    }

    platform::Database &YearDb() { return m_app->GetLoginSession().m_database; }
    void Exec(const QString &sql) { YearDb().Execute(sql, platform::dbFailOnError); }
    void Exec(const QString &sql, const QVariantList &values) {
        YearDb().Execute(sql, values, platform::dbFailOnError);
    }
    void AddSubject(const QString &code, const QString &name) {
        // The level goes into the SQL text as the number of dashes plus one: "1002" gives 1 and
        // "1002-1" gives 2. Code and name are bound as parameters instead.
        Exec(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                            "Values(?,?,%1,'0','0','','0',0,0,'','','')")
                 .arg(QString::number(code.count(QLatin1Char('-')) + 1)),
             {code, name});
    }
    // The sign of an amount picks the side, and the line stores the absolute value: 5000 becomes
    // F=1 with MY 5000.00, -200.5 becomes F=-1 with MY 200.50. Zero counts as debit. Every voucher
    // is dated the 10th of month tt in 2026, so tt must be two digits for the date to have eight.
    void AddVoucher(const QString &tt, const QString &cer,
                    std::initializer_list<std::pair<const char *, double>> lines) {
        CVoucherRecord rec;
        rec.T = QStringLiteral("2026") + tt + QStringLiteral("10");
        rec.TT = tt;
        rec.CER = cer;
        rec.OPP = QStringLiteral("103");
        CVoucherLineArray array;
        for (const auto &[code, amount] : lines) {
            CVoucherLineRecord line;
            line.MRY = QStringLiteral("摘要");
            line.KNO = QString::fromUtf8(code);
            line.F = amount >= 0 ? 1 : -1;
            line.MY = Amount::FromDouble(amount >= 0 ? amount : -amount);
            array << line;
        }
        // ASSERT_TRUE leaves only this helper when it fails. The calling test runs on with the
        // failure recorded, and the voucher number in the message tells which insert it was.
        ASSERT_TRUE(CVoucherRecord::InsertVoucher(rec, array, YearDb(), false)) << qPrintable(cer);
    }

    // The summary from the template box (Ctrl+O on 记账凭证汇总表), the vouchers of the given list
    // rows chosen in the voucher list and OK pressed there.
    RecordingSummaryView *OpenSummary(QList<int> listRows, QStringList *offered = nullptr) {
        // Returns null when the template list, the child frame or the recording view is not there,
        // so callers have to check the result before using it.
        auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(0));
        if (!list)
            return nullptr;
        QTreeWidgetItem *item = list->topLevelItem(1);
        const QRect rect = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, rect.center().y()));
        // The list was last left showing every month.
        QStringList stored = CTqzwpzAllDoc::DefaultParameters(QDate(2026, 1, 10), 2026);
        // An empty month takes the place of the default one, so vouchers are listed whatever
        // today's date is and the row numbers in listRows stay predictable.
        stored[VoucherListParam::Month].clear();
        CSysCsRecord access(&m_app->GetSystemDb());
        // The old list is deleted before the new one is written, so nothing of an earlier
        // parameter list can remain beside it.
        access.DeleteOrderedList(9000, CTqzwpzAllView::kFlag, 0);
        access.SaveOrderedList(9000, CTqzwpzAllView::kFlag, 0, stored, &m_app->GetSystemDb());
        platform::ScriptedDialogs dialogs;
        // The answer is queued before Ctrl+O is pressed, because the dialog runs inside that key
        // press and control comes back only after it has closed. The offered pointer is used
        // during that time only.
        dialogs.Then([listRows, offered](QDialog &d) {
            auto &dlg = static_cast<CVoucherListDlg &>(d);
            if (offered)
                for (int row = 0; row < dlg.m_list->GetItemCount(); ++row)
                    *offered << dlg.m_list->GetItemText(row, 0);
            // The first click carries no modifier and so replaces whatever was selected; the
            // following ones hold Ctrl and add to it. With {0, 1} both rows end up selected.
            Qt::KeyboardModifiers modifiers;
            for (int row : listRows) {
                if (QTreeWidgetItem *item = dlg.m_list->topLevelItem(row))
                    QTest::mouseClick(dlg.m_list->viewport(), Qt::LeftButton, modifiers,
                                      dlg.m_list->visualItemRect(item).center());
                modifiers = Qt::ControlModifier;
            }
            QTest::keyClick(dlg.m_list, Qt::Key_Return);
        });
        QTest::keyClick(list, Qt::Key_O, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_EQ(dialogs.Runs().size(), 1);
        if (!dialogs.Runs().isEmpty()) {
            EXPECT_EQ(dialogs.Runs().first().result, platform::IDOK);
        }
        auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
        // RecordingSummaryView has no Q_OBJECT macro of its own, so qobject_cast cannot tell it
        // from its base; dynamic_cast can.
        auto *view = child ? dynamic_cast<RecordingSummaryView *>(child->GetActiveView()) : nullptr;
        if (view) {
            view->setFocus();
            QApplication::processEvents();
        }
        return view;
    }
    // The rows as "code|name|debit|credit".
    static QStringList Rows(CTqzwpzAllView &v) {
        // Only the first four columns are taken. An empty amount still keeps its place, so a row
        // with no credit ends in a bar, as in "1001|现金|300|".
        QStringList out;
        for (const QStringList &row : v.GetSummaryDoc()->m_rows)
            out << QStringList(row.mid(0, 4)).join(QLatin1Char('|'));
        return out;
    }
    // The cell rectangle does not take horizontal scrolling into account, so the scroll offset is
    // subtracted to get a widget position: a centre at 500 with the view scrolled by 120 is
    // clicked at 380.
    static void Click(CTqzwpzAllView &v, int row, int col) {
        const QRect r = v.GetCellRect(row, col, QStringLiteral("TEXT"));
        QTest::mouseClick(&v, Qt::LeftButton, Qt::NoModifier,
                          QPoint(r.center().x() - v.m_nScrollX, r.center().y()));
    }
    // The totals line as the screen shows it now.
    static QStringList Totals(RecordingSummaryView &v) {
        v.totals.clear();
        // repaint() paints before it returns, where update() would only queue the paint and leave
        // the list empty here. A hidden view is not painted at all and gives an empty list.
        v.repaint();
        return v.totals;
    }
    // Looks in the toolbar of the frame that holds the view. A missing toolbar and a missing
    // command both give null.
    static QAction *FrameButton(CTqzwpzAllView &v, int id) {
        auto *bar = qobject_cast<QToolBar *>(v.GetParentFrame()->Bars().Get(platform::ID_VIEW_TOOLBAR));
        for (QAction *action : bar ? bar->actions() : QList<QAction *>())
            if (platform::CommandIdOf(action) == id)
                return action;
        return nullptr;
    }
    QStringList InfoLines() {
        QStringList lines;
        QListWidget *list = Frame().OutBox()->GetInfoList();
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    // Writes a picture only when TQ_SCREENSHOT_DIR is set; in an ordinary run it does nothing.
    static void Picture(CTqzwpzAllView &v, const QString &name) {
        if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
            v.window()->grab().save(QDir(pictures).absoluteFilePath(name));
    }
};

TEST_F(VoucherSummaryViewTest, ChosenVouchersAreSummedDrilledIntoAndBack) {
    QStringList offered;
    RecordingSummaryView *view = OpenSummary({0, 1}, &offered);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(offered, QStringList({"01_A001", "01_A002", "01_A003"}));
    CTqzwpzAllDoc *doc = view->GetSummaryDoc();
    // The document is used through this pointer for the rest of the test, across drilling, going
    // back and refreshing, so a null has to stop the test here.
    ASSERT_NE(doc, nullptr);
    // The choice is kept for the next opening, from the last selected row to the first.
    EXPECT_EQ(doc->m_strSelection, QStringLiteral("01_A00201_A001"));
    // The selection is the voucher keys run together without a separator, and the template's
    // opening parameters must hold the same string as the document.
    EXPECT_EQ(doc->m_pTemplate->m_openParameters.value(VoucherListParam::Selection), doc->m_strSelection);

    // First level: one row per subject, debit and credit side by side.
    EXPECT_EQ(Rows(*view), QStringList({"1001|现金|300|", "1002|银行存款|5000|300", "2001|短期借款||5000"}));
    // 1002 sums its children: debit 5000, credit 200.50 + 99.50 = 300. Both sides come to 300 +
    // 5000 = 5,300.00, and as they agree nothing is drawn in the name column, which leaves three
    // texts instead of four.
    EXPECT_EQ(Totals(*view), QStringList({"合      计", "5,300.00", "5,300.00"}));
    EXPECT_FALSE(view->IsCommandEnabled(CTqzwpzAllView::kCmdBack));
    // 1001 has no children: no drilling into it.
    Click(*view, 0, 1);
    EXPECT_FALSE(view->IsCommandEnabled(CTqzwpzAllView::kCmdDrillDown));
    EXPECT_EQ(InfoLines(), QStringList({"代码：1001", "名称：现金", QStringLiteral("1  级：现金")}));

    // Down into 1002 from the context menu.
    Click(*view, 1, 1);
    // A subject with children puts an extra line first. The exact comparison also shows that the
    // lines for 1001 were cleared by the new click.
    EXPECT_EQ(InfoLines(), QStringList({"科目：1002 非最低级！", "代码：1002", "名称：银行存款",
                                        QStringLiteral("1  级：银行存款")}));
    {
        // Answers the next popup menu with the drill-down command. The menu is handled inside
        // sendEvent, so what it showed can be checked straight afterwards.
        platform::ScriptedPopupMenus menus({CTqzwpzAllView::kCmdDrillDown});
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), view->mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(view, &event);
        ASSERT_EQ(menus.ShownMenus().size(), 1);
        const auto &shown = menus.ShownMenus().first();
        const qsizetype ledger = shown.ids.indexOf(CTqzwpzAllView::kCmdLedger);
        const qsizetype refresh = shown.ids.indexOf(CTqzwpzAllView::kCmdRefresh);
        // The position checks below count from these two indexes, and -1 for an absent command
        // would make them compare the wrong entries.
        ASSERT_GE(ledger, 0);
        ASSERT_GE(refresh, 0);
        // 查分类账, 按子目汇总, 后退 come before 剪切, 刷新 right before 全选.
        EXPECT_EQ(shown.ids.mid(ledger, 3),
                  QList<int>(
                      {CTqzwpzAllView::kCmdLedger, CTqzwpzAllView::kCmdDrillDown, CTqzwpzAllView::kCmdBack}));
        EXPECT_LT(ledger, shown.ids.indexOf(platform::ID_EDIT_CUT));
        EXPECT_EQ(shown.ids.value(refresh + 1), platform::ID_EDIT_SELECT_ALL);
        // ids and enabled run in parallel, so an id's index finds its state. The states are those
        // at the moment the menu was shown, still on the first level, which is why back is
        // disabled although the drill-down has been carried out by now.
        EXPECT_TRUE(shown.enabled.value(shown.ids.indexOf(CTqzwpzAllView::kCmdDrillDown)));
        EXPECT_FALSE(shown.enabled.value(shown.ids.indexOf(CTqzwpzAllView::kCmdBack)));
    }
    EXPECT_EQ(doc->m_strPrefix, QStringLiteral("1002"));
    // The 300 credit of 1002 splits into 99.50 from 1002-1 and 200.50 from 1002-2, while the whole
    // 5000 debit belongs to 1002-1.
    EXPECT_EQ(Rows(*view), QStringList({"1002-1|工行|5000|99.5", "1002-2|建行||200.5"}));
    EXPECT_EQ(view->m_nCurRow, 0);
    // Drilling changes the rows without a click on a subject, so the information box must not go
    // on showing 1002.
    EXPECT_TRUE(InfoLines().isEmpty());
    // The totals line: the two sides differ, and the name column says by how much.
    EXPECT_EQ(Totals(*view), QStringList({"合      计", "借-贷=4,700.00", "5,000.00", "300.00"}));
    Picture(*view, QStringLiteral("voucher-summary-1002.png"));
    // Lowest level: nothing further down.
    EXPECT_FALSE(view->IsCommandEnabled(CTqzwpzAllView::kCmdDrillDown));

    // Back: the first level again, with 1002 current.
    // Back with the frame's 向上 button, enabled by the same rule as the menu.
    Click(*view, 1, 0);
    QAction *up = FrameButton(*view, CTqzwpzAllView::kCmdBack);
    QAction *down = FrameButton(*view, CTqzwpzAllView::kCmdDrillDown);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(down, nullptr);
    // The buttons' enabled states are brought up to date explicitly, so that the checks see the
    // state after drilling and not an earlier one.
    Frame().UpdateToolBars();
    EXPECT_TRUE(up->isEnabled());
    EXPECT_FALSE(down->isEnabled());
    up->trigger();
    EXPECT_EQ(doc->m_strPrefix, QString());
    EXPECT_EQ(Rows(*view).size(), 3);
    EXPECT_EQ(view->m_nCurRow, 1);
    EXPECT_EQ(Totals(*view), QStringList({"合      计", "5,300.00", "5,300.00"}));
    Picture(*view, QStringLiteral("voucher-summary-first-level.png"));

    // Refresh reads the lines again: a line added meanwhile to a chosen voucher shows.
    Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
         "Values('20260110','A001',9,'补','1001',1,0.25,0,'0','01','103','0','0')");
    view->ExecuteCommand(CTqzwpzAllView::kCmdRefresh);
    EXPECT_EQ(Rows(*view).first(), QStringLiteral("1001|现金|300.25|"));
    // Refresh keeps the current row, and the ledger call further down relies on it: row 1 is where
    // the code 1002 comes from.
    EXPECT_EQ(view->m_nCurRow, 1);
    // Nothing of the selection is left in the year file.
    EXPECT_EQ(QueryIntValue(YearDb(), QStringLiteral("Select Count(*) From SysCsTab Where Cs=2000")), 0);

    // The books are not part of this version: the ledger jump says so.
    {
        platform::ScriptedMessageBoxes boxes;
        view->ExecuteCommand(CTqzwpzAllView::kCmdLedger);
        EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("本版本未提供此功能！")}));
    }
    // Once the books can be opened, the row's subject is asked for over months 01 to 12.
    QStringList asked;
    // The opener is set through the class and holds a reference to the local list, so it is reset
    // to null before the test ends and that list goes away.
    CVoucherEntryCommands::SetLedgerOpener(
        [&asked](QWidget *, const QStringList &parameters) { asked = parameters; });
    view->ExecuteCommand(CTqzwpzAllView::kCmdLedger);
    CVoucherEntryCommands::SetLedgerOpener(nullptr);
    EXPECT_EQ(asked, QStringList({"01", "12", "1002"}));
}

// Rejecting the dialog has to end the opening quietly: no child window and no message box.
TEST_F(VoucherSummaryViewTest, CancelInTheVoucherListOpensNothing) {
    auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(0));
    ASSERT_NE(list, nullptr);
    const QRect rect = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, rect.center().y()));
    platform::ScriptedDialogs dialogs;
    platform::ScriptedMessageBoxes boxes;
    // Queued before the key press for the same reason as in OpenSummary: the dialog is over by the
    // time keyClick returns.
    dialogs.Then([](QDialog &d) { d.reject(); });
    QTest::keyClick(list, Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(Frame().MDIGetActive(), nullptr);
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
}

} // namespace

namespace {

// Stores no parameter list, unlike OpenSummary, so the picker comes up with its own default month.
// The dialog is only read and then rejected.
TEST_F(VoucherSummaryViewTest, TheFirstPickerOpensOnTheCalendarMonthWithItsVouchers) {
    // Adding 100 and dropping the first digit pads the month to two digits: 3 becomes 103 and then
    // "03", 12 becomes 112 and then "12".
    const QString month = QString::number(QDate::currentDate().month() + 100).mid(1);
    AddVoucher(month, "A001", {{"1001", 10}, {"2001", -10}});
    AddVoucher(month, "A002", {{"1001", 20}, {"2001", -20}});
    auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(0));
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem *item = list->topLevelItem(1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(60, list->visualItemRect(item).center().y()));
    QString shownMonth;
    QStringList offered;
    platform::ScriptedDialogs dialogs;
    dialogs.Then([&](QDialog &d) {
        auto &dlg = static_cast<CVoucherListDlg &>(d);
        // Read inside the callback, as the dialog is only available while it runs; the values are
        // kept in locals for the checks after it has closed.
        shownMonth = dlg.m_cmbMonth->currentText();
        for (int row = 0; row < dlg.m_list->GetItemCount(); ++row)
            offered << dlg.m_list->GetItemText(row, 0);
        d.reject();
    });
    QTest::keyClick(list, Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
    // If no dialog ran, the captured values were never filled, and comparing them would only hide
    // the real cause.
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(shownMonth, month);
    EXPECT_EQ(offered, QStringList({month + "_A001", month + "_A002"}));
}

} // namespace
