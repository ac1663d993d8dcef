// Card documents in the real application: a card opened from its template in the card view that
// is filled in place (controls in the cells, typed into and saved to the year file, loaded
// again), the read-only card view with its page setup, and both printed: on paper, onto a
// pre-printed form (套打) and into a PDF file.
#include "tests/frame/widgets/MainFrameFixture.h"

#include "app/DataAccess.h"
#include "forms/FormDataType.h"
#include "forms/ListViewPrintSettings.h"
#include "forms/TqCardDoc.h"
#include "forms/TqDocTemplate.h"
#include "forms/widgets/FormChildFrm.h"
#include "forms/widgets/FormDocument.h"
#include "forms/widgets/FormView.h"
#include "forms/widgets/FormWindows.h"
#include "forms/widgets/ListViewPageSetupDlg.h"
#include "forms/widgets/SpecialPrintDlg.h"
#include "forms/widgets/TqCardFrmView.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"
#include "platform/print/FakePrinter.h"
#include "platform/print/PrintLoop.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// The two kinds lead the same document class to different views: this one to the card with edits
// in its cells, the next to the read-only card. The read-only number also forms the key of its
// stored page setup.
constexpr int kCardKind = 950;
constexpr int kReadOnlyKind = 951;

CCardCell CardCell(int l, int t, int r, int b, const QString &text, int prePrinted) {
    CCardCell c;
    c.m_nLeft = l;
    c.m_nTop = t;
    c.m_nRight = r;
    c.m_nBottom = b;
    c.m_strText = text;
    c.m_bPrePrinted = prePrinted;
    // Only the right and bottom lines are set here; the left and top borders keep the defaults of
    // CCardCell.
    c.m_nRightBorder = c.m_nBottomBorder = 1;
    return c;
}

// An asset card kept in the table TESTCARD: its number and name are the texts of cells 1 and 3.
class TestCardDoc : public CTqCardDoc {
public:
    // Two rows of two cells, 400 by 100 units in total. Cells 0 and 2 are labels, marked 0 so that
    // they stay off a pre-printed form; cells 1 and 3 hold the values. The rest of the file counts
    // on this order, with value i in cell 2 * i + 1. The backslash in the second label splits it
    // into two printed lines.
    TestCardDoc() {
        m_card.m_cells = {
            CardCell(0, 0, 100, 40, QStringLiteral("资产编号"), 0), CardCell(100, 0, 400, 40, "", 1),
            CardCell(0, 40, 100, 100, QStringLiteral("名称\\规格"), 0), CardCell(100, 40, 400, 100, "", 1)};
    }
    bool IsReadOnly() override { return false; }
    void LoadRows() override {
        m_card.m_cells[1].m_strText = QStringLiteral("A-001");
        // NA is a CHAR(40) column, so RTrim takes off the padding that would otherwise end up in
        // the edit and in the comparisons.
        m_card.m_cells[3].m_strText =
            QueryStringValue(*m_pDatabase, QStringLiteral("Select RTrim(NA) From TESTCARD Where NO='A-001'"));
    }
    // Reports unsaved changes through the return value and leaves the question text empty.
    bool GetSaveQuestion(QString &question) override {
        question.clear();
        return m_bChanged;
    }
    bool SaveData(bool) override {
        // Delete and insert form one transaction, so the same code serves a new number and an
        // existing one, and an insert that fails does not cost the old row.
        platform::ScopedTransaction trans(m_pDatabase);
        m_pDatabase->Execute(QStringLiteral("Delete From TESTCARD Where NO=?"), {m_card.m_cells[1].m_strText},
                             dbFailOnError);
        m_pDatabase->Execute(QStringLiteral("Insert Into TESTCARD(NO,NA) Values(?,?)"),
                             {m_card.m_cells[1].m_strText, m_card.m_cells[3].m_strText}, dbFailOnError);
        trans.Commit();
        // Cleared after the commit. A database error leaves by exception before this line, so the
        // card still counts as changed.
        m_bChanged = false;
        return true;
    }
    QString GetCardCaption(int) override { return QStringLiteral("固定资产卡片"); }
    bool m_bChanged = false;
};

// The card filled in place: an edit in each value cell.
class TestCardFrmView : public CTqCardFrmView {
public:
    TestCardFrmView() : CTqCardFrmView(900) {
        // The view is the parent of the edits, so Qt deletes them together with it.
        for (QLineEdit *&edit : m_edits) {
            edit = new QLineEdit(this);
            edit->resize(120, 22);
        }
        // textEdited fires on typing but not on setText, so filling the edits in OnInitialUpdate
        // does not mark the card as changed.
        for (int i = 0; i < 2; ++i)
            connect(m_edits[i], &QLineEdit::textEdited, this, [this, i](const QString &text) {
                // The cast is unchecked. It holds because the template for this view's kind
                // creates a TestCardDoc.
                auto *doc = static_cast<TestCardDoc *>(GetCardDocument());
                doc->m_card.m_cells[2 * i + 1].m_strText = text;
                doc->m_bChanged = true;
            });
    }
    void OnInitialUpdate() override {
        // The base class goes first; after it the layout is read and the edits are placed in its
        // cells.
        CTqCardFrmView::OnInitialUpdate();
        for (int i = 0; i < 2; ++i) {
            m_edits[i]->setText(GetCardLayout()->m_cells[2 * i + 1].m_strText);
            // The 3 is the inset on each side: the typing test expects the edit 3 pixels from the
            // cell's left edge and 6 narrower than the cell.
            PlaceControlInCell(m_edits[i], 2 * i + 1, 3, true);
        }
    }
    QLineEdit *m_edits[2] = {};
};

class CardViewTest : public MainFrameFixture {
protected:
    void SetUp() override {
        MainFrameFixture::SetUp();
        // Set before StartApp, which each test calls for itself after this set-up.
        m_installWidgets = InstallFormWidgets;
        Db().Execute(QStringLiteral("Create Table TESTCARD (NO CHAR(10), NA CHAR(40))"));
        Db().Execute(QStringLiteral("Insert Into TESTCARD(NO,NA) Values('A-001','办公桌')"));
        RegisterFormView(kCardKind, [] { return new TestCardFrmView(); });
        RegisterCardView(kReadOnlyKind);
        // Paper sizes are in tenths of a millimetre: 2100 by 2970 is A4.
        m_fake->SetPapers({{DMPAPER_A4, "A4", 2100, 2970}});
    }
    void TearDown() override {
        // The application printer may still be the fake one belonging to this fixture, so it is
        // let go before the fixture ends.
        ApplicationPrinter().Clear();
        MainFrameFixture::TearDown();
        // The view registrations are made outside the fixture object, so both kinds are taken back
        // here; otherwise they would stay for later tests.
        RegisterFormView(kCardKind, nullptr);
        RegisterFormView(kReadOnlyKind, nullptr);
    }
    // Opens the card of a kind as the template box would.
    CCardViewBase *OpenCard(CTqDocTemplate &tpl) {
        tpl.m_nModuleNo = 1;
        tpl.SetApplication(m_app.get());
        CTemplateFormItem item;
        item.strName = QStringLiteral("资产卡片");
        if (!tpl.OpenForm(item, 1, true, false))
            return nullptr;
        // Lets pending events run first, so that the new child window is in place when the frame
        // is asked for its active one.
        QApplication::processEvents();
        auto *child = qobject_cast<CFormChildFrm *>(Frame().MDIGetActive());
        // Null comes back if no form window is active or its view is not a card view, and the
        // tests assert on that.
        return child ? qobject_cast<CCardViewBase *>(child->GetActiveView()) : nullptr;
    }
    void TypeText(QWidget *w, const QString &text) {
        for (const QChar ch : text) {
            // The key code is 0 because Chinese characters have no key of their own; the edit
            // takes the text the event carries.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
        }
    }

    CTqDocTemplate m_cards{309, [] { return std::make_unique<TestCardDoc>(); }, kCardKind, 0};
    CTqDocTemplate m_readOnly{309, [] { return std::make_unique<TestCardDoc>(); }, kReadOnlyKind, 0};
    std::shared_ptr<FakePrinter> m_fake = std::make_shared<FakePrinter>(QStringLiteral("柜台打印机"), 300);
    // Looked up before m_printers below replaces the printer list with its own. Members are
    // initialised in the order of declaration, so the two must not change places.
    std::shared_ptr<Printer> m_pdf = FindPrinter(PdfPrinterName());
    ScopedPrinters m_printers{{m_fake, m_pdf}};
};

} // namespace

TEST_F(CardViewTest, ACardIsTypedIntoItsCellsSavedAndLoadedAgain) {
    StartApp(QStringLiteral("101"));
    auto *view = dynamic_cast<TestCardFrmView *>(OpenCard(m_cards));
    ASSERT_NE(view, nullptr);
    CTqCardDoc *doc = view->GetCardDocument();
    // A card has no table rows, no definition and no properties sheet.
    EXPECT_EQ(doc->RowCount(), 0);
    EXPECT_FALSE(Frame().QueryCommandState(43405).IsEnabled());
    EXPECT_FALSE(Frame().QueryCommandState(ID_EDIT_UNDO).IsEnabled());
    EXPECT_EQ(doc->m_card.m_title.m_strText, "固定资产卡片");
    // The default screen size of the card, without a stored page setup. The page setup dialog of
    // the read-only card starts from the same width, 790.
    EXPECT_EQ(view->GetTotalSize(), QSize(790, 470));

    // Each edit sits in its cell, as wide as the cell less its insets.
    QLineEdit *name = view->m_edits[1];
    EXPECT_EQ(view->m_edits[0]->text(), "A-001");
    EXPECT_EQ(name->text(), "办公桌");
    // The cell is converted from card units to client pixels, the coordinates in which the edit's
    // geometry is given.
    const QRect cell = view->LogicalToClient(doc->m_card.GetCellRect(3, false));
    EXPECT_EQ(name->geometry().left(), cell.left() + 3);
    EXPECT_EQ(name->width(), cell.width() - 6);
    // One pixel of difference is allowed, since an edit and a cell of odd and even height cannot
    // share an exact centre.
    EXPECT_LE(std::abs(name->geometry().center().y() - cell.center().y()), 1);

    // A picture of the card for people to look at, when they ask for one.
    if (const QString pictures = qEnvironmentVariable("TQ_SCREENSHOT_DIR"); !pictures.isEmpty())
        view->grab().save(QDir(pictures).absoluteFilePath(QStringLiteral("card_view.png")));

    // Typed with the keyboard, then saved.
    QTest::mouseClick(name, Qt::LeftButton);
    // End puts the cursor behind the last character, so three Backspaces remove exactly the three
    // characters of 办公桌.
    QTest::keyClick(name, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(name, Qt::Key_Backspace);
    TypeText(name, QStringLiteral("会议桌"));
    // The document follows the typing at once, before anything is saved.
    EXPECT_EQ(doc->m_card.m_cells[3].m_strText, "会议桌");
    EXPECT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE));
    EXPECT_EQ(QueryStringValue(Db(), QStringLiteral("Select RTrim(NA) From TESTCARD Where NO='A-001'")),
              "会议桌");
    // Still one row: the save replaced the card instead of adding a second one with the same
    // number.
    EXPECT_EQ(QueryCount(Db(), QStringLiteral("Select Count(*) From TESTCARD")), 1);

    // Opened again, the card shows what was saved.
    EXPECT_TRUE(Frame().ExecuteCommand(ID_FILE_CLOSE));
    QApplication::processEvents();
    auto *again = dynamic_cast<TestCardFrmView *>(OpenCard(m_cards));
    ASSERT_NE(again, nullptr);
    // The text now comes from a new document that read TESTCARD in LoadRows, not from the edit
    // typed into earlier.
    EXPECT_EQ(again->m_edits[1]->text(), "会议桌");
}

TEST_F(CardViewTest, TheReadOnlyCardTakesItsPageSetupAndPrintsOneCardAPage) {
    StartApp(QStringLiteral("101"));
    CCardViewBase *view = OpenCard(m_readOnly);
    ASSERT_NE(qobject_cast<CTqCardView *>(view), nullptr);
    CCardLayout *card = view->GetCardLayout();
    {
        ScriptedDialogs dialogs;
        // This step runs while the page setup is open, so the dialog must be closed from within
        // it, here by accept.
        dialogs.Then([](QDialog &d) {
            auto &dlg = static_cast<CListViewPageSetupDlg &>(d);
            EXPECT_EQ(dlg.m_pTitle->text(), "固定资产卡片");
            EXPECT_EQ(dlg.m_pScreenWidth->text(), "790");
            dlg.m_pTitle->setText(QStringLiteral("办公设备卡片"));
            dlg.m_pScreenWidth->setText(QStringLiteral("600"));
            dlg.m_pScreenHeight->setText(QStringLiteral("400"));
            dlg.m_pLeft->setText(QStringLiteral("150"));
            dlg.accept();
        });
        EXPECT_TRUE(view->ExecuteCommand(ID_FILE_PAGE_SETUP));
        // Makes sure that the dialog opened at all; the expectations inside the step would
        // otherwise have been skipped unnoticed.
        ASSERT_EQ(dialogs.Runs().size(), 1);
    }
    EXPECT_EQ(card->m_title.m_strText, "办公设备卡片");
    EXPECT_EQ(card->m_margins[0], 150);
    EXPECT_EQ(view->GetTotalSize(), QSize(600, 400));
    // Stored for the form kind's first card in the system parameter database.
    CListViewPrintSettings stored;
    // The key is the kind times ten, 951 * 10 = 9510. The settings are read into a fresh object,
    // so the values below come from the database and not from the open view.
    stored.m_nKey = kReadOnlyKind * 10;
    stored.Load(&m_app->GetSystemDb());
    EXPECT_EQ(stored.m_strTitle, "办公设备卡片");
    EXPECT_EQ(stored.m_nScreenWidth, 600);

    ApplicationPrinter().SetPrinter(m_fake);
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(view->ExecuteCommand(ID_FILE_PRINT_DIRECT));
    ASSERT_EQ(m_fake->Documents().size(), 1);
    ASSERT_EQ(m_fake->Documents().first().pages.size(), 1);
    // Four cells and the title give six texts because the label 名称\规格 prints as two. The title is
    // the one entered in the page setup, not the document's caption.
    EXPECT_EQ(m_fake->Documents().first().pages[0].Texts(),
              (QStringList{"办公设备卡片", "资产编号", "A-001", "名称", "规格", "办公桌"}));
    EXPECT_TRUE(boxes.Shown().isEmpty());
}

TEST_F(CardViewTest, PrePrintedPrintingLeavesTheFrameAndTheLabelsOff) {
    StartApp(QStringLiteral("101"));
    auto *view = dynamic_cast<TestCardFrmView *>(OpenCard(m_cards));
    ASSERT_NE(view, nullptr);
    ApplicationPrinter().SetPrinter(m_fake);
    ScriptedPrintDialogs dialogs;
    // One answer for each of the two print commands below, the pre-printed one and the normal one.
    dialogs.Ok().Ok();
    EXPECT_TRUE(view->ExecuteCommand(CTqCardFrmView::PrintPrePrinted));
    EXPECT_FALSE(view->m_bPrePrinted); // for the one command only
    EXPECT_TRUE(view->ExecuteCommand(ID_FILE_PRINT));
    ASSERT_EQ(m_fake->Documents().size(), 2);
    // Just the two value cells, the ones marked for pre-printed forms, remain.
    EXPECT_EQ(m_fake->Documents()[0].pages[0].Texts(), (QStringList{"A-001", "办公桌"}));
    // The normal print brings back the title and the labels: 1 title, 3 label lines and 2 values.
    EXPECT_EQ(m_fake->Documents()[1].pages[0].Texts().size(), 6);

    // The card in a PDF file, for people to look at.
    ApplicationPrinter().SetPrinter(m_pdf);
    QTemporaryDir dir;
    const QString path = dir.filePath("资产卡片.pdf");
    ScriptedPrintDialogs toFile;
    toFile.Ok(0, 0, path);
    EXPECT_TRUE(view->ExecuteCommand(ID_FILE_PRINT));
    EXPECT_TRUE(QFile::exists(path));
    // The temporary folder is deleted with dir at the end of the test, so a PDF to be kept has to
    // be copied out now.
    if (qEnvironmentVariableIsSet("TQ_KEEP_CARD_VIEW_PDF"))
        QFile::copy(path, qEnvironmentVariable("TQ_KEEP_CARD_VIEW_PDF"));
}

// The special print settings of the file menu open on the year file for an operator with the
// right "0005".
TEST_F(CardViewTest, SpecialPrintSettingsOpenFromTheFileMenu) {
    // The operator must be in the year file before StartApp logs in with that number.
    File().AddOperator(QStringLiteral("103"), QStringLiteral("王会计"), {QStringLiteral("0005")});
    StartApp(QStringLiteral("103"));
    InstallSpecialPrintCommand(*m_app);
    ASSERT_TRUE(Frame().QueryCommandState(43124).IsEnabled());
    ScriptedDialogs dialogs;
    dialogs.Then([this](QDialog &d) {
        auto &dlg = static_cast<CSpecialPrintDlg &>(d);
        // Compares addresses: the dialog has to work on the very database of the login session,
        // not on a second connection to the same file.
        EXPECT_EQ(dlg.m_pDatabase, &m_app->GetLoginSession().m_database);
        EXPECT_EQ(dlg.m_pForms->count(), 0); // no module of this version prints special forms
        d.reject();
    });
    ScriptedMessageBoxes boxes;
    // The command counts as carried out although the dialog was rejected.
    EXPECT_TRUE(Frame().ExecuteCommand(43124));
    // Asserted before the first run is indexed for its title.
    ASSERT_EQ(dialogs.Runs().size(), 1);
    EXPECT_EQ(dialogs.Runs()[0].title, "特殊打印设置");
    EXPECT_TRUE(boxes.Shown().isEmpty());
}
