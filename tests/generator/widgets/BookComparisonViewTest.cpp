// The comparison of the accounting books with the related books in the running program: opened
// from the accounting module's template box through its conditions dialog (data source,
// category, month), its rows and head note, the choice kept for the next opening, the printed
// form read back from its PDF, a related file that cannot be found, and an operator without the
// right to the form.
#include "forms/FormDataType.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/TqTemplateList.h"
#include "frame/widgets/TqTemplateBox.h"
#include "generator/PzMakerMyDoc.h"
#include "generator/widgets/BookComparisonDlg.h"
#include "generator/widgets/PzMakerMyView.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/Printer.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/ModalDialog.h"
#include "tests/frame/widgets/MainFrameFixture.h"
#include "tests/support/FileHolder.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/SteppedWaitClock.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using D = CPzMakerMyDoc;
using L = TestInventoryFile::Line;

class BookComparisonViewTest : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        m_installWidgets = [](CFrameworkApp &app) {
            InstallFormWidgets(app);
            RegisterBookComparisonView(app);
        };
        File().AddOperator(QStringLiteral("103"), QStringLiteral("张三"), {QStringLiteral("0106")});
        File().AddOperator(QStringLiteral("104"), QStringLiteral("李四"), {QStringLiteral("0101")});
        m_inv = std::make_unique<TestInventoryFile>(File().Folder(), 2026);
        m_inv->AddCalendar(2026);
    }
    void TearDown() override {
        {
            platform::ScriptedMessageBoxes boxes({platform::IDNO, platform::IDNO});
            MainFrameFixture::TearDown();
        }
        m_inv.reset();
        RegisterFormView(D::kFlag, nullptr);
    }
    platform::Database &YearDb() { return m_app->GetLoginSession().m_database; }
    void Exec(const QString &sql, const QVariantList &values = {}) {
        YearDb().Execute(sql, values, platform::dbFailOnError);
    }
    // Stock 1211 with two warehouses below it and cash; posted lines up to March and after it;
    // bills of two warehouses made into vouchers in their months; three relations of category 0.
    void AddBooks() {
        for (const auto &[code, name] :
             {std::pair{"1001", "现金"}, {"1211", "库存商品"}, {"1211-01", "甲库"}, {"1211-02", "乙库"}})
            Exec(QStringLiteral("Insert Into SUBT(KNO,NA,CLAS,OP,FZ,FZN,DL,DLF,DLW,K0,K1,DW) "
                                "Values(?,?,1,'0','0','','0',0,0,'','','')"),
                 {QString::fromUtf8(code), QString::fromUtf8(name)});
        const auto line = [this](const char *t, const char *cer, const char *kno, int f, double my) {
            Exec(QStringLiteral("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                                "Values(?,?,1,'x',?,?,?,0,'4',?,'102','0','0')"),
                 {QString::fromUtf8(t), QString::fromUtf8(cer), QString::fromUtf8(kno), f, my,
                  QString::fromUtf8(t).mid(4, 2)});
        };
        line("20260101", "", "1211-02", 1, 1234000.00);
        line("20260210", "A001", "1211-01", 1, 500.10);
        line("20260315", "A002", "1211-02", 1, 67.70);
        line("20260410", "A003", "1211-01", 1, 999.00); // after March
        m_inv->AddBill(0, "000001", "02", "01", {L{"01", "G1", 500.10}, L{"02", "G1-1", 30}});
        m_inv->AddBill(0, "000002", "03", "01", {L{"02", "G1", 20}, L{"02", "G2", 5.5}});
        m_inv->AddBill(0, "000003", "04", "01", {L{"01", "G1", 700}});
        m_inv->Db().Execute(QStringLiteral("Update P3 Set TT=PTT"), platform::dbFailOnError);
        CPzMakerSettings settings;
        settings.Load(YearDb());
        settings.SetOperatorRights(QStringLiteral("0127 "));
        for (const QStringList &r : {QStringList{"1211", "01", ""}, QStringList{"1211", "02", "G1"},
                                     QStringList{"1001", "02", "G2"}})
            ASSERT_TRUE(settings.InsertDataRelation(0, 0, r));
    }
    // The comparison opened from the template box; step answers the conditions dialog.
    CPzMakerMyView *Open(const std::function<void(CBookComparisonDlg &)> &step) {
        platform::ScriptedDialogs dialogs;
        dialogs.Then([&](QDialog &d) { step(static_cast<CBookComparisonDlg &>(d)); });
        auto *list = qobject_cast<CTqTemplateList *>(Frame().TemplateBox()->ModuleWindow(0));
        if (!list)
            return nullptr;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QStringLiteral("会计账簿与相关账簿余额对照表")) {
                const QRect rect = list->visualItemRect(list->topLevelItem(i));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                                  QPoint(60, rect.center().y()));
                QTest::keyClick(list, Qt::Key_O, Qt::ControlModifier);
            }
        m_dialogRuns = int(dialogs.Runs().size());
        QApplication::processEvents();
        auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
        return child ? qobject_cast<CPzMakerMyView *>(child->GetActiveView()) : nullptr;
    }
    static void ClickRow(CTqListCtrl *list, int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(row)).center());
    }
    static QStringList Rows(const D &doc) {
        QStringList out;
        for (const QStringList &row : doc.m_rows) {
            QStringList cells;
            for (int code : {D::kCode, D::kName, D::kItems, D::kBook, D::kRelated, D::kDifference})
                cells << row.value(doc.FindDisplayedColumn(code));
            out << cells.join('|');
        }
        return out;
    }

    std::unique_ptr<TestInventoryFile> m_inv;
    int m_dialogRuns = 0;
};

TEST_F(BookComparisonViewTest, OpensThroughItsDialogAndPrintsTheMonthsComparison) {
    StartApp(QStringLiteral("103"));
    AddBooks();
    int categoriesShown = 0;
    QString sourceText;
    CPzMakerMyView *view = Open([&](CBookComparisonDlg &dlg) {
        sourceText = dlg.m_sourceBox->currentText();
        categoriesShown = dlg.m_list->topLevelItemCount();
        // OK without a category does nothing.
        dlg.m_list->clearSelection();
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(dlg.isVisible());
        ClickRow(dlg.m_list, 0);
        dlg.m_monthBox->setFocus();
        QTest::keyClicks(dlg.m_monthBox, QStringLiteral("3"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(categoriesShown, 11);
    EXPECT_TRUE(sourceText.startsWith(QStringLiteral("存货账套  "))) << sourceText.toStdString();
    D *doc = view->GetComparisonDoc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_pTemplate->m_openParameters, QStringList({"0", "0", "3"}));
    // 1211 and its children up to March: 1234000 + 500.10 + 67.70; its related balances: warehouse
    // 01 (500.10) and goods G1 of warehouse 02 with its child G1-1 (30 + 20).
    EXPECT_EQ(Rows(*doc), QStringList({"1001|现金|02_G2||5.5|-5.5",
                                       "1211|库存商品|01_全部|1234567.8|500.1|1234017.7", "||02_G1||50|"}));
    EXPECT_EQ(doc->TimeText(), QStringLiteral("2026年 3月末"));
    EXPECT_EQ(view->m_nFormFootLines, 1);

    // The comparison on paper, read back from the PDF.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    std::shared_ptr<platform::Printer> pdf = platform::FindPrinter(platform::PdfPrinterName());
    platform::ScopedPrinters printers{{pdf}};
    platform::ApplicationPrinter().SetPrinter(pdf);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("对照表.pdf"));
    platform::ScriptedPrintDialogs toFile;
    toFile.Ok(0, 0, path);
    ASSERT_TRUE(view->ExecuteCommand(platform::ID_FILE_PRINT));
    QProcess extract;
    extract.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(extract.waitForFinished(30000));
    const QString text = QString::fromUtf8(extract.readAllStandardOutput());
    for (const char *word : {"会计账簿与相关账簿余额对照表", "2026年 3月末", "库存商品", "现金", "01_全部",
                             "02_G1", "1,234,567.80", "1,234,017.70", "500.10", "50.00", "-5.50", "张三"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << "\n" << text.toStdString();
    // A one-page print adds every row, as the screen does, and names its totals line alike.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("合\\s*计")))) << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("累\\s*计")))) << text.toStdString();
    if (qEnvironmentVariableIsSet("TQ_KEEP_COMPARISON_PDF"))
        QFile::copy(path, qEnvironmentVariable("TQ_KEEP_COMPARISON_PDF"));
}

TEST_F(BookComparisonViewTest, WithoutItsRelatedFileTheRelatedBalancesStayEmptyAndTheOperatorIsTold) {
    StartApp(QStringLiteral("103"));
    AddBooks();
    const QString related = m_inv->Path();
    m_inv.reset();
    ASSERT_TRUE(QFile::rename(related, related + QStringLiteral(".away")));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    CPzMakerMyView *view = Open([](CBookComparisonDlg &dlg) {
        EXPECT_FALSE(dlg.m_list->IsCommandEnabled(43005));
        dlg.m_monthBox->setFocus();
        QTest::keyClicks(dlg.m_monthBox, QStringLiteral("3"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    });
    ASSERT_NE(view, nullptr);
    const QString gone =
        QStringLiteral("存货账套的数据文件打不开，关联账簿余额和差额空缺！\n文件“%1”不存在。")
            .arg(QDir::toNativeSeparators(related));
    EXPECT_EQ(boxes.Texts(), QStringList({gone}));
    EXPECT_EQ(Rows(*view->GetComparisonDoc()).value(1), QStringLiteral("1211|库存商品|01_全部|1234567.8||"));
    ASSERT_TRUE(QFile::rename(related + QStringLiteral(".away"), related));
}

// A category without relations opens empty; without the related file it still says so.
TEST_F(BookComparisonViewTest, WithoutItsRelatedFileAnEmptyComparisonSaysSoToo) {
    StartApp(QStringLiteral("103"));
    const QString related = m_inv->Path();
    m_inv.reset();
    ASSERT_TRUE(QFile::rename(related, related + QStringLiteral(".away")));
    platform::ScriptedMessageBoxes boxes({platform::IDOK});
    CPzMakerMyView *view =
        Open([](CBookComparisonDlg &dlg) { QTest::mouseClick(dlg.OkButton(), Qt::LeftButton); });
    ASSERT_NE(view, nullptr);
    for (const QString &row : Rows(*view->GetComparisonDoc()))
        EXPECT_EQ(row, QStringLiteral("|||||"));
    EXPECT_EQ(
        boxes.Texts(),
        QStringList({QStringLiteral("存货账套的数据文件打不开，关联账簿余额和差额空缺！\n文件“%1”不存在。")
                         .arg(QDir::toNativeSeparators(related))}));
    ASSERT_TRUE(QFile::rename(related + QStringLiteral(".away"), related));
}

// The related file did not open with the dialog, another program holding it or the file being
// away; once it is free again, 打开 opens it and the comparison has its related balances (it once
// kept the failed opening and said the file could not be opened).
TEST_F(BookComparisonViewTest, OpenTriesTheRelatedFileAgainOnceItIsFree) {
    StartApp(QStringLiteral("103"));
    AddBooks();
    const QString related = m_inv->Path();
    m_inv->Db().Close(); // only the comparison and the holder open it from here on
    testsupport::ScopedSteppedWaitClock clock(m_app->GetWindowServices());
    std::unique_ptr<testsupport::FileHolder> holder;
    struct Case {
        const char *name;
        std::function<void()> block, release;
        QStringList toldAtOpening;
    };
    const Case cases[] = {
        {"held by another program",
         [&] {
             holder =
                 std::make_unique<testsupport::FileHolder>(related, testsupport::HoldKind::RollbackExclusive);
             ASSERT_TRUE(holder->Held()) << holder->Problem().toStdString();
         },
         [&] { holder.reset(); },
         {QStringLiteral("存货数据文件“%1”正被其他程序使用，请稍后再试！")
              .arg(QDir::toNativeSeparators(related))}},
        {"away",
         [&] { ASSERT_TRUE(QFile::rename(related, related + QStringLiteral(".away"))); },
         [&] { ASSERT_TRUE(QFile::rename(related + QStringLiteral(".away"), related)); },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.block();
        platform::ScriptedMessageBoxes boxes;
        QStringList toldAtOpening;
        CPzMakerMyView *view = Open([&](CBookComparisonDlg &dlg) {
            toldAtOpening = boxes.Texts();
            c.release();
            dlg.m_monthBox->setFocus();
            QTest::keyClicks(dlg.m_monthBox, QStringLiteral("3"));
            QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
        });
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(toldAtOpening, c.toldAtOpening);
        EXPECT_EQ(boxes.Texts(), c.toldAtOpening); // nothing said after 打开
        EXPECT_TRUE(view->GetComparisonDoc()->HasRelatedBalances());
        EXPECT_EQ(Rows(*view->GetComparisonDoc()).value(1),
                  QStringLiteral("1211|库存商品|01_全部|1234567.8|500.1|1234017.7"));
    }
}

TEST_F(BookComparisonViewTest, NeedsItsRightAndACancelledDialogOpensNothing) {
    StartApp(QStringLiteral("104"));
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        EXPECT_EQ(Open([](CBookComparisonDlg &dlg) { dlg.reject(); }), nullptr);
        EXPECT_EQ(boxes.Texts(), QStringList({"您无“会计账簿与相关账簿余额对照表”的使用权限！"}));
    }
    EXPECT_EQ(m_dialogRuns, 0);
    StopApp();
    StartApp(QStringLiteral("103"));
    EXPECT_EQ(Open([](CBookComparisonDlg &dlg) { dlg.reject(); }), nullptr);
    EXPECT_EQ(m_dialogRuns, 1);
}

} // namespace
