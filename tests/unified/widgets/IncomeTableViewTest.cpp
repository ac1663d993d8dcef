// The income and expenditure table in the running program: a central account set whose P1 holds
// the summarised months of two units, the table opened from the module's template box through
// its conditions dialog, its rows and 合计 line exact to the cent, and the table printed.
#include "forms/FormDataType.h"
#include "forms/FormTotals.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/TqTemplateList.h"
#include "frame/widgets/TqTemplateBox.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/Printer.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/ModalDialog.h"
#include "tests/frame/widgets/MainFrameFixture.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListSupport.h"
#include "unified/TgDataType.h"
#include "unified/TgRestDoc.h"
#include "unified/widgets/TgItemLinkDlg.h"
#include "unified/widgets/YsSheet1View.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class IncomeTableViewTest : public MainFrameFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_tg}; }
    void SetUp() override {
        MainFrameFixture::SetUp();
        InstallFormWidgets();
        RegisterIncomeTableView();
        RegisterLastYearBalanceTable();
        File().AddOperator(
            QStringLiteral("103"), QStringLiteral("张三"),
            {QStringLiteral("0401"), QStringLiteral("0410"), QStringLiteral("0420"), QStringLiteral("0421")});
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
        // The form's columns: the income of every item and the expenditure of item 2.
        CYsSheet1Doc doc;
        doc.m_pDatabase = &File().Db();
        doc.m_nFlag = CYsSheet1Doc::kFlag;
        doc.InitParameters();
        doc.LoadFormDefinition();
        for (const char *column : {"收入/NUMBER/RIGHT/11/0/l", "基本支出/NUMBER/RIGHT/11/0/L;2;"}) {
            CFormColumn c;
            c.Set(100, 1414, 2, 2, QString::fromUtf8(column));
            doc.m_definition.m_columns.append(c);
        }
        doc.m_definition.Store();
    }
    void TearDown() override {
        {
            platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDNO, platform::IDNO});
            MainFrameFixture::TearDown();
        }
        CYsSheet1Doc::SetConditionAsker(nullptr);
        CTgRestDoc::SetItemAsker(nullptr);
        RegisterFormView(CYsSheet1Doc::kFlag, nullptr);
        SetFormWindows(nullptr);
        CFormDataType::SetTemplateListFactory(nullptr);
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

    CTgDataType m_tg;
};

TEST_F(IncomeTableViewTest, TheLastYearBalanceTableOpensOnThePickedUnitAndItem) {
    Exec("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(9102,3,'上年结余','2')");
    Exec("Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(1,'01',3,'010101','',-1,1500.5)");
    StartApp(QStringLiteral("103"));
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CTgItemLinkDlg &>(d);
        ASSERT_EQ(dlg.m_list.topLevelItemCount(), 1);
        listsupport::SelectRowOnly(&dlg.m_list, 0);
        QTest::keyClick(&dlg.m_list, Qt::Key_Return);
    });
    OpenForm(QStringLiteral("上年结余表"));
    ASSERT_EQ(dialogs.Runs().size(), 1);
    QWidget *view = ActiveView<QWidget>();
    ASSERT_NE(view, nullptr);
    auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
    ASSERT_NE(child, nullptr);
    auto *fv = dynamic_cast<CFormView *>(child->GetActiveView());
    ASSERT_NE(fv, nullptr);
    auto *doc = dynamic_cast<CTgRestDoc *>(fv->GetTqDoc());
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_nUnit, 1);
    EXPECT_EQ(doc->m_nItem, 3);
    EXPECT_EQ(doc->m_rows.value(0).join(u'|'), QStringLiteral("010101|科目010101|1500.5"));
    EXPECT_FALSE(doc->IsReadOnly());
}

TEST_F(IncomeTableViewTest, TwoSummarisedUnitsShowWithExactTotalsAndPrint) {
    StartApp(QStringLiteral("103"));
    platform::ScriptedDialogs dialogs;
    dialogs.Then([](QDialog &d) {
        auto &dlg = static_cast<CTgSheetConditionDlg &>(d);
        for (CFilterEdit *edit : {dlg.m_editStart, dlg.m_editEnd}) {
            edit->selectAll();
            QTest::keyClicks(edit, edit == dlg.m_editStart ? "1" : "3");
        }
        QTest::mouseClick(dlg.m_btnOk, Qt::LeftButton);
    });
    Frame().TemplateBox()->SelectModuleTab(1);
    auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(1));
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QStringLiteral("收支表"))
            item = list->topLevelItem(i);
    ASSERT_NE(item, nullptr);
    const QRect rect = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(60, rect.center().y()));
    QTest::keyClick(list, Qt::Key_O, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs()[0].title, QStringLiteral("核算单位×收支项目  式收支表"));
    auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
    ASSERT_NE(child, nullptr);
    auto *view = qobject_cast<CYsSheet1View *>(child->GetActiveView());
    ASSERT_NE(view, nullptr);
    CYsSheet1Doc *doc = view->GetSheetDoc();
    EXPECT_EQ(doc->m_pTemplate->m_openParameters, QStringList({"", "", "", "", "01", "03", "1", "1", "1"}));
    QStringList rows;
    for (const QStringList &row : doc->m_rows)
        rows << row.join(u'|');
    EXPECT_EQ(rows.join(u'\n').toStdString(), "1|一号单位|0.1|0.2|1\n2|二号单位|0.2|1234.35|1");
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

} // namespace
