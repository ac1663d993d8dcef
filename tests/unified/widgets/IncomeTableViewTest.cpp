// The income and expenditure table and the last-year balance table in the running program: a
// central account set whose P1 holds the summarised months of two units; the income table opened
// from the module's template box through its conditions dialog, its rows and 合计 line exact to
// the cent, and the table printed; the balance table's codes and balances typed and picked, its
// marks, and its save to P1 exact to the cent. Both tables read their rows under the wait box.
#include "forms/FormDataType.h"
#include "forms/FormTotals.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/TqPublicSheet.h"
#include "forms/widgets/TqTemplateList.h"
#include "frame/widgets/TqTemplateBox.h"
#include "platform/db/Recordset.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/Printer.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/Document.h"
#include "platform/shell/ModalDialog.h"
#include "tests/frame/widgets/MainFrameFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListSupport.h"
#include "unified/RowLoadWait.h"
#include "unified/TgDataType.h"
#include "unified/TgRestDoc.h"
#include "unified/widgets/BudgetSubjectDlg.h"
#include "unified/widgets/TgItemLinkDlg.h"
#include "unified/widgets/TgRestView.h"
#include "unified/widgets/UnifiedCommands.h"
#include "unified/widgets/YsSheet1View.h"

#include <QFile>
#include <QPicture>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

class IncomeTableViewTest : public MainFrameFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_tg}; }
    // The income table opened from the template box with the conditions its dialog proposes;
    // dialogs stays the test's script for what follows.
    CYsSheet1View *OpenTableAsProposed(platform::ScriptedDialogs &dialogs) {
        dialogs.Then([](QDialog &d) {
            QTest::mouseClick(static_cast<CTgSheetConditionDlg &>(d).m_btnOk, Qt::LeftButton);
        });
        OpenForm(QStringLiteral("收支表"));
        return ActiveView<CYsSheet1View>();
    }
    void SetUp() override {
        MainFrameFixture::SetUp();
        m_installWidgets = [](CFrameworkApp &app) {
            InstallFormWidgets(app);
            RegisterIncomeTableView(app);
            RegisterLastYearBalanceTable(app);
        };
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"),
                           {QStringLiteral("0401"), QStringLiteral("0410"), QStringLiteral("0415"),
                            QStringLiteral("0420"), QStringLiteral("0421")});
        for (const char *code : {"01", "0101", "010101", "010102"})
            Exec("Insert Into Lkx(KNO,NA) Values(?,?)", {QLatin1String(code), QStringLiteral("科目") + code});
        Exec("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,1,'一号单位','')");
        Exec("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9101,2,'二号单位','')");
        Exec("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,1,'财政拨款','0')");
        Exec("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,2,'基本支出','1')");
        // Each unit's summarised month: an income and an expenditure, with cents that doubles
        // do not add up exactly.
        for (const auto &[dw, kno, pno, f, my] : {std::tuple{1, "010101", 1, -1, 0.10},
                                                  {1, "010101", 2, 1, 0.20},
                                                  {2, "010102", 1, -1, 0.20},
                                                  {2, "010102", 2, 1, 1234.35}})
            Exec("Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(?,'03',?,?,'0101',?,?)",
                 {dw, pno, QLatin1String(kno), f, my});
        StoreSheetType(File().Db(), 0, 1, nullptr); // rows units, columns items
        // The form as delivered: its income and expenditure columns.
    }
    void TearDown() override {
        {
            platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDNO, platform::IDNO});
            MainFrameFixture::TearDown();
        }
        RegisterFormView(CYsSheet1Doc::kFlag, nullptr);
        RegisterFormView(CTgRestDoc::kFlag, nullptr);
    }
    void Exec(const char *sql, const QVariantList &values = {}) {
        File().Db().Execute(QString::fromUtf8(sql), values, platform::dbFailOnError);
    }

    // Opens the module tab's form of that name with Ctrl+O.
    void OpenForm(const QString &name) {
        Frame().TemplateBox()->SelectModuleTab(1);
        auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(1));
        ASSERT_NE(list, nullptr);
        QTreeWidgetItem *item = nullptr;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == name)
                item = list->topLevelItem(i);
        ASSERT_NE(item, nullptr);
        const QRect rect = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, rect.center().y()));
        QTest::keyClick(list, Qt::Key_O, Qt::ControlModifier);
        QApplication::processEvents();
    }
    template <class View> View *ActiveView() {
        auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
        return child ? qobject_cast<View *>(child->GetActiveView()) : nullptr;
    }
    // Notes in seen whether the wait box was on the screen while the rows were read.
    void WatchWaitBox(bool &seen) {
        CWindowServices &windows = m_app->GetWindowServices();
        ASSERT_NE(windows.GetHook<RowLoadWaitFactory>(), nullptr);
        const RowLoadWaitFactory shown = *windows.GetHook<RowLoadWaitFactory>();
        windows.SetHook<RowLoadWaitFactory>([shown, &seen] {
            std::shared_ptr<void> wait = shown();
            seen = IsWaitBoxShown();
            return wait;
        });
    }
    static bool IsWaitBoxShown() {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("CWaitBox") && w->isVisible())
                return true;
        return false;
    }
    // Opens the balance table of unit 1 and balance item 3 (its only link).
    CTgRestView *OpenBalanceTable() {
        platform::ScriptedDialogs dialogs;
        dialogs.Then([](QDialog &d) {
            auto &dlg = static_cast<CTgItemLinkDlg &>(d);
            listsupport::SelectRowOnly(&dlg.m_list, 0);
            QTest::keyClick(&dlg.m_list, Qt::Key_Return);
        });
        OpenForm(QStringLiteral("上年结余表"));
        EXPECT_EQ(dialogs.Runs().size(), 1);
        auto *view = ActiveView<CTgRestView>();
        if (view) {
            view->setFocus();
            QApplication::processEvents();
        }
        return view;
    }
    static void Click(CTgRestView &v, int row, int col) {
        const QRect r = v.GetCellRect(row, col, QStringLiteral("TEXT"));
        QTest::mouseClick(&v, Qt::LeftButton, Qt::NoModifier,
                          QPoint(r.center().x() - v.m_nScrollX, r.center().y()));
    }
    static void Type(CTgRestView &v, const QString &text) {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&v, &press);
        }
    }
    QString StoredBalances() {
        QStringList out;
        platform::Recordset rs(&File().Db());
        for (rs.Open(QStringLiteral("Select KNO1,F,My From P1 Where Dw=1 And PNO=3 Order By KNO1"));
             !rs.IsEOF(); rs.MoveNext())
            out << rs.GetText(0).trimmed() + u' ' + QString::number(rs.GetLong(1)) + u' ' +
                       Amount::FromDouble(rs.GetDouble(2)).Text();
        return out.join(u' ');
    }

    CTgDataType m_tg;
};

TEST_F(IncomeTableViewTest, TheLastYearBalanceTableOpensOnThePickedUnitAndItem) {
    Exec("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,3,'上年结余','2')");
    Exec("Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(1,'01',3,'010101','',-1,1500.5)");
    StartApp(QStringLiteral("103"));
    bool waited = false;
    WatchWaitBox(waited);
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CTgItemLinkDlg &>(d);
        ASSERT_EQ(dlg.m_list.topLevelItemCount(), 1);
        listsupport::SelectRowOnly(&dlg.m_list, 0);
        QTest::keyClick(&dlg.m_list, Qt::Key_Return);
    });
    OpenForm(QStringLiteral("上年结余表"));
    ASSERT_EQ(dialogs.Runs().size(), 1);
    auto *rest = ActiveView<CTgRestView>();
    ASSERT_NE(rest, nullptr);
    CTgRestDoc *doc = rest->GetRestDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_nUnit, 1);
    EXPECT_EQ(doc->m_nItem, 3);
    EXPECT_EQ(doc->m_rows.value(0).join(u'|'), QStringLiteral("010101|科目010101|1500.5"));
    EXPECT_FALSE(doc->IsReadOnly());
    EXPECT_TRUE(waited);
    EXPECT_FALSE(IsWaitBoxShown());
    // The head notes name the unit and the item.
    QStringList heads;
    for (const CFormHeadNote &stored : doc->m_definition.m_headNotes) {
        CFormHeadNote note = stored;
        rest->FillHeadNote(note);
        heads << note.sWords;
    }
    EXPECT_EQ(heads, QStringList({"单位：一号单位", "结余项目：上年结余"}));
}

TEST_F(IncomeTableViewTest, BalancesAreTypedOrPickedMarkedAndSavedExactly) {
    Exec("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,3,'上年结余','2')");
    Exec("Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(1,'01',3,'010101','',-1,1500.5)");
    StartApp(QStringLiteral("103"));
    CTgRestView *view = OpenBalanceTable();
    ASSERT_NE(view, nullptr);
    CTgRestDoc *doc = view->GetRestDoc();
    const QString text = QStringLiteral("TEXT");
    // Columns: code, name, balance. Only the body's code and balance cells take typing.
    struct Editable {
        int col;
        const QString &region;
        bool editable;
    };
    for (const Editable &c : {Editable{0, text, true},
                              {1, text, false},
                              {2, text, true},
                              {0, formregion::kHead, false},
                              {2, formregion::kFormFoot, false}})
        EXPECT_EQ(view->CanEditCell(0, c.col, c.region), c.editable) << c.col << c.region.toStdString();
    // The context menu offers the picker before 剪切, set apart by a separator.
    const QList<resources::MenuItem> &menu = view->ContextMenu().children;
    qsizetype pick = -1;
    for (qsizetype i = 0; i < menu.size(); ++i)
        if (menu[i].id == CTgRestView::kCmdPickBudgetCode)
            pick = i;
    ASSERT_GE(pick, 0);
    EXPECT_EQ(menu[pick].text, QStringLiteral("预算科目...(&S)\tF2"));
    ASSERT_LT(pick + 2, menu.size());
    EXPECT_EQ(menu[pick + 1].id, 0);
    EXPECT_EQ(menu[pick + 2].id, platform::ID_EDIT_CUT);

    // A 款 code typed into a new row is marked blue and named; the name follows the code.
    Click(*view, 0, 0);
    QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(doc->m_rows.size(), 2);
    Type(*view, QStringLiteral("0101"));
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(doc->m_rows[1].value(1), QStringLiteral("科目0101"));
    constexpr int kBlue = 0xFF0000;
    EXPECT_EQ(view->GetCellColor(0, 1, text), kBlue);
    EXPECT_NE(view->GetCellColor(0, 0, text), kBlue);

    // F2 on it picks a lowest-level code below it; Enter on a 款 code opens the picker too, and
    // a cancelled pick leaves the cell.
    platform::ScriptedDialogs dialogs;
    QStringList shown;
    dialogs
        .Then([&](QDialog &d) {
            auto &dlg = dynamic_cast<CBudgetSubjectDlg &>(d);
            EXPECT_EQ(dlg.m_nMode, 1);
            for (int row = 0; row < dlg.m_list.GetItemCount(); ++row)
                shown << dlg.m_list.GetItemText(row, 0);
            dlg.m_list.clearSelection();
            dlg.m_list.SelectItems({QStringLiteral("010102")});
            QTest::keyClick(&dlg.m_list, Qt::Key_Return);
        })
        .Reject();
    Click(*view, 1, 0);
    QTest::keyClick(view, Qt::Key_F2);
    EXPECT_EQ(shown, QStringList({"010101", "010102"}));
    EXPECT_EQ(doc->m_rows[1].value(0), QStringLiteral("010102"));
    EXPECT_EQ(doc->m_rows[1].value(1), QStringLiteral("科目010102"));
    EXPECT_NE(view->GetCellColor(0, 1, text), kBlue);
    EXPECT_TRUE(view->m_bModified);
    QTest::keyClick(view, Qt::Key_Return); // a lowest-level code: Enter moves on
    EXPECT_EQ(dialogs.Runs().size(), 1);
    Click(*view, 1, 2);
    Type(*view, QStringLiteral("-200.05"));
    QTest::keyClick(view, Qt::Key_Tab);
    Click(*view, 0, 0);
    QTest::keyClick(view, Qt::Key_End);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(view, Qt::Key_Backspace);
    Type(*view, QStringLiteral("01"));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_EQ(dialogs.Runs().size(), 2);
    EXPECT_EQ(doc->m_rows[0].value(0), QStringLiteral("01"));
    // Back to the stored code before saving; the 合计 line adds both balances.
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(view, Qt::Key_Backspace);
    Type(*view, QStringLiteral("010101"));
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_EQ(forms::ComputeTotals(*doc, {0, 2}).value(2), QStringLiteral("1300.45"));

    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_SAVE)); // 保存
    EXPECT_EQ(StoredBalances(), QStringLiteral("010101 -1 1500.50 010102 -1 -200.05"));

    // Closing after another change asks whether to save, and Yes stores it.
    Click(*view, 1, 2);
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_Backspace);
    QTest::keyClick(view, Qt::Key_Tab);
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    view->ExecuteCommand(platform::ID_FILE_CLOSE);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("当前文档已发生了变化，存盘吗？")});
    EXPECT_EQ(StoredBalances(), QStringLiteral("010101 -1 1500.50 010102 -1 -200.00"));
}

TEST_F(IncomeTableViewTest, AReadOnlyBalanceTableOnlyShowsTheSubjects) {
    Exec("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,3,'上年结余','2')");
    Exec("Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(1,'01',3,'0101','',-1,7)");
    File().AddOperator(QStringLiteral("104"), QStringLiteral("李四"),
                       {QStringLiteral("0401"), QStringLiteral("0421")});
    StartApp(QStringLiteral("104"));
    CTgRestView *view = OpenBalanceTable();
    ASSERT_NE(view, nullptr);
    CTgRestDoc *doc = view->GetRestDoc();
    EXPECT_TRUE(doc->IsReadOnly());
    // A stored code that cannot hold a balance shows blue from the start.
    EXPECT_EQ(view->GetCellColor(0, 0, QStringLiteral("TEXT")), 0xFF0000);
    platform::ScriptedDialogs dialogs;
    int mode = -1;
    dialogs.Then([&](QDialog &d) {
        mode = dynamic_cast<CBudgetSubjectDlg &>(d).m_nMode;
        d.accept();
    });
    Click(*view, 0, 0);
    QTest::keyClick(view, Qt::Key_F2);
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(mode, 0);
    Type(*view, QStringLiteral("9"));
    EXPECT_EQ(doc->m_rows[0].value(0), QStringLiteral("0101"));
    EXPECT_FALSE(view->m_bModified);
}

TEST_F(IncomeTableViewTest, TwoSummarisedUnitsShowWithExactTotalsAndPrint) {
    StartApp(QStringLiteral("103"));
    bool waited = false;
    WatchWaitBox(waited);
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CTgSheetConditionDlg &>(d);
        for (CFilterEdit *edit : {dlg.m_editStart, dlg.m_editEnd}) {
            edit->selectAll();
            QTest::keyClicks(edit, edit == dlg.m_editStart ? "1" : "3");
        }
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    });
    OpenForm(QStringLiteral("收支表"));
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs()[0].title, QStringLiteral("核算单位×收支项目  式收支表"));
    auto *view = ActiveView<CYsSheet1View>();
    ASSERT_NE(view, nullptr);
    CYsSheet1Doc *doc = view->GetSheetDoc();
    EXPECT_EQ(doc->m_pTemplate->m_openParameters, QStringList({"", "", "", "", "01", "03", "1", "1", "1"}));
    QStringList rows;
    for (const QStringList &row : doc->m_rows)
        rows << row.join(u'|');
    EXPECT_EQ(rows.join(u'\n').toStdString(), "1|一号单位|0.1|0.2|1\n2|二号单位|0.2|1234.35|1");
    EXPECT_TRUE(waited);
    EXPECT_TRUE(view->IsCommandEnabled(CYsSheet1Doc::kCmdSetType));
    // Printed: both units and the 合计 line to the cent.
    auto fake = std::make_shared<platform::FakePrinter>(QStringLiteral("打印机"), 300);
    std::shared_ptr<platform::Printer> pdf = platform::FindPrinter(platform::PdfPrinterName());
    platform::ScopedPrinters printers{{fake, pdf}};
    platform::ApplicationPrinter().SetPrinter(fake);
    platform::ScriptedPrintDialogs print;
    print.Ok();
    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
    ASSERT_EQ(fake->Documents().size(), 1);
    const QStringList texts = fake->Documents().first().pages.value(0).Texts();
    // The months of the conditions in the head; the totals of both units.
    for (const char *text : {"01", "月至", "03", "一号单位", "二号单位", "0.30", "1,234.55", "1,234.35"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << "\n" << texts.join('/').toStdString();

    // The table in a PDF file, for people to look at.
    platform::ApplicationPrinter().SetPrinter(pdf);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("收支表.pdf"));
    platform::ScriptedPrintDialogs toFile;
    toFile.Ok(0, 0, path);
    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
    EXPECT_TRUE(QFile::exists(path));
    if (qEnvironmentVariableIsSet("TQ_KEEP_INCOME_PDF"))
        QFile::copy(path, qEnvironmentVariable("TQ_KEEP_INCOME_PDF"));
}

// The table opens on its form as delivered, whose headed income and expenditure columns show the
// amounts; a column added in 文档属性 shows its amounts at once, headed, without reopening.
TEST_F(IncomeTableViewTest, TheDeliveredFormShowsAmountsAndAnAddedColumnShowsAtOnce) {
    StartApp(QStringLiteral("103"));
    platform::ScriptedDialogs dialogs;
    CYsSheet1View *view = OpenTableAsProposed(dialogs);
    ASSERT_NE(view, nullptr);
    CYsSheet1Doc *doc = view->GetSheetDoc();
    QStringList heads;
    for (const CFormTopWord &w : doc->m_definition.m_topWords)
        heads << w.sWords;
    EXPECT_EQ(heads, QStringList({"代码", "名称", "收入", "支出"}));
    ASSERT_EQ(doc->m_rows.value(1).mid(0, 4), QStringList({"2", "二号单位", "0.2", "1234.35"}));

    // The expenditure of item 2 alone, added in the properties sheet with its heading.
    dialogs.Then([](QDialog &d) {
        auto &sheet = static_cast<CTqPublicSheet &>(d);
        CFormColumn column;
        column.Set(100, 1414, 2, 2, QStringLiteral("基本支出/NUMBER/RIGHT/11/0/L;2;"));
        sheet.Working().m_columns.append(column);
        CFormTopWord head;
        head.Set(5, 1, 5, 2, QStringLiteral("基本支出"));
        sheet.Working().m_topWords.append(head);
        sheet.OnOK();
    });
    platform::ScriptedMessageBoxes boxes;
    ASSERT_TRUE(view->ExecuteCommand(CYsSheet1View::kCmdProperties));
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
    EXPECT_EQ(view->m_nCols, 5);
    EXPECT_EQ(doc->m_rows.value(1).mid(0, 5), QStringList({"2", "二号单位", "0.2", "1234.35", "1234.35"}));
}

// The printed table is on the paper and in the orientation chosen in the print dialog, every
// column within the paper's edge, and its totals line is the table's 合计.
TEST_F(IncomeTableViewTest, ThePrintedTableKeepsThePaperChosenItsColumnsAndItsTotal) {
    StartApp(QStringLiteral("103"));
    platform::ScriptedDialogs dialogs;
    CYsSheet1View *view = OpenTableAsProposed(dialogs);
    ASSERT_NE(view, nullptr);
    const int formWidth = view->m_page.PageWidth;
    auto fake = std::make_shared<platform::FakePrinter>(QStringLiteral("打印机"), 300);
    platform::ScopedPrinters printers{{fake}};
    platform::ApplicationPrinter().SetPrinter(fake);
    platform::ScriptedPrintDialogs print;
    print.Then([](platform::PrintInfo &, platform::PrinterSelection &selection) {
        platform::PrinterMode mode = selection.Mode();
        mode.paperNumber = platform::DMPAPER_A4;
        mode.paperWidth = 2100;
        mode.paperLength = 2970;
        mode.orientation = platform::DMORIENT_LANDSCAPE;
        selection.SetPrinter(selection.GetPrinter(), mode);
        return int(platform::IDOK);
    });
    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
    ASSERT_EQ(fake->Documents().size(), 1);
    const platform::FakePrinter::Document &printed = fake->Documents().first();
    EXPECT_EQ(printed.mode.paperNumber, int(platform::DMPAPER_A4));
    EXPECT_EQ(printed.mode.orientation, int(platform::DMORIENT_LANDSCAPE));
    // 297 mm across at 300 dots an inch: every text starts on the paper. The recorded pages are
    // played back at 600 dots an inch from the picture's own resolution.
    const double across = 297.0 / 25.4 * 300 * 600.0 / QPicture().logicalDpiX();
    QStringList texts;
    for (const auto &page : printed.pages)
        for (const auto &placed : page.PlacedTexts()) {
            texts << placed.text;
            EXPECT_LT(placed.at.x(), across) << placed.text.toStdString();
        }
    for (const char *text : {"一号单位", "0.10", "1,234.35", "1,234.55"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << "\n" << texts.join('/').toStdString();
    // The totals line's caption, spaced out to its column.
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^合 *计$"))).size(), 1)
        << texts.join('/').toStdString();
    EXPECT_TRUE(texts.filter(QRegularExpression(QStringLiteral("^累 *计$"))).isEmpty());
    // The form keeps its own page.
    EXPECT_EQ(view->m_page.PageWidth, formWidth);
}

// 刷新收支表表结构 shows the account set's income table forms as they now are in the template list.
TEST_F(IncomeTableViewTest, RefreshingTheTableStructureRefillsTheTemplateList) {
    StartApp(QStringLiteral("103"));
    InstallUnifiedCommands(*m_app);
    CFormDefinition added;
    added.SetKeys(&File().Db(), CYsSheet1Doc::kFlag, 7);
    added.SetStoredName(QStringLiteral("分单位收支表"));
    added.nOpen = kOpenUserForm;
    added.Store();
    const auto listed = [&] {
        Frame().TemplateBox()->SelectModuleTab(1);
        auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(1));
        QStringList names;
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            names << list->topLevelItem(i)->text(0);
        return names;
    };
    EXPECT_FALSE(listed().contains(QStringLiteral("分单位收支表")));
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    ASSERT_TRUE(m_app->ExecuteCommand(ID_REFRESH_STRUCTURE));
    EXPECT_TRUE(listed().contains(QStringLiteral("分单位收支表"))) << listed().join('/').toStdString();
}

} // namespace
