/*
 * Drives dialogs derived from CTqDlg with synthetic keys, clicks and menu events and checks what
 * follows: focus moves, the commit on OK, error boxes, the context menu, title width and
 * background pictures. EntryDlg counts its commits and keeps the text taken from its first field,
 * so a test can tell how far an OK got before it stopped. The menu, file and calculator handlers
 * set through uiw are shared by the whole process, and those installed here capture locals by
 * reference, so they must be cleared before these go. The background tests also redirect the
 * program folder to a temporary one.
 */
#include "ui/widgets/TqDlg.h"
#include "platform/db/DbError.h"
#include "platform/settings/Paths.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/WidgetServices.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A data dialog as business dialogs write them: two fields, OK and Cancel, a CommitData gate.
class EntryDlg : public CTqDlg {
public:
    // The id goes into the name of the dialog's own background picture: 808 looks for
    // norvan_Dlg808.bmp before the shared norvan_Dlg.bmp.
    explicit EntryDlg(int id = 808) : CTqDlg(id) {
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        ok = new QPushButton("OK", this);
        cancel = new QPushButton("Cancel", this);
        auto *layout = new QVBoxLayout(this);
        // The casts give the braced list a single element type; with line edits and buttons mixed
        // it could not be deduced.
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second),
                           static_cast<QWidget *>(ok), static_cast<QWidget *>(cancel)})
            layout->addWidget(w);
        // OK is handed to the base class, whose OK run calls DoDataExchange and then CommitData,
        // while Cancel is wired straight to reject and commits nothing.
        SetOkButton(ok);
        connect(cancel, &QPushButton::clicked, this, &EntryDlg::reject);
        resize(200, 150);
    }
    // Copies only in the save direction, so taken stays empty until an OK run has collected the
    // input.
    bool DoDataExchange(bool save) override {
        if (save)
            taken = first->text();
        return true;
    }
    // Counts before it throws or answers, so a failed or refused OK raises commits just as a
    // successful one does.
    bool CommitData() override {
        ++commits;
        if (failInDatabase)
            throw platform::DbError(QStringLiteral("database is locked"), QString(), 5);
        return allow;
    }
    void CustomizeMenu(QMenu *menu) override {
        if (addItem)
            menu->addAction(QString::fromUtf8("额外"))->setData(99);
    }
    bool IsMenuItemEnabled(int id) override { return id != ID_CHANGE_BACKGROUND; }

    QLineEdit *first;
    QLineEdit *second;
    QPushButton *ok;
    QPushButton *cancel;
    QString taken;
    int commits = 0;
    bool allow = true;
    bool failInDatabase = false;
    bool addItem = false;
};

// Must return void, because ASSERT_TRUE leaves the function with a plain return. A failure is
// recorded, but the calling test runs on. The window has to be active, or the focus checks that
// follow would find no focus widget.
void ShowActive(QWidget &w) {
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

TEST(TqDlgTest, EnterMovesThroughFieldsAndRunsOkOnTheOkButton) {
    EntryDlg dlg;
    ShowActive(dlg);
    dlg.first->setFocus();
    QTest::keyClick(dlg.first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dlg.second);
    // The keypad's Enter is a key code of its own in Qt, so it is tried as well as Return. From
    // the last field the focus goes to OK without running it, hence still no commit.
    QTest::keyClick(dlg.second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), dlg.ok);
    EXPECT_EQ(dlg.commits, 0);
    EXPECT_TRUE(dlg.isVisible());

    QTest::keyClick(dlg.ok, Qt::Key_Return);
    EXPECT_EQ(dlg.commits, 1);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(TqDlgTest, WithoutEnterMovingEnterInAFieldRunsOk) {
    EntryDlg dlg;
    // With the flag off Return no longer steps to the second field but runs OK at once, from
    // wherever the focus is in the fields.
    dlg.m_bEnterMovesFocus = false;
    ShowActive(dlg);
    dlg.first->setFocus();
    dlg.first->setText("x");
    QTest::keyClick(dlg.first, Qt::Key_Return);
    EXPECT_EQ(dlg.commits, 1);
    EXPECT_EQ(dlg.taken, "x");
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(TqDlgTest, ADialogIsWideEnoughForItsWholeTitle) {
    // Titles of the program's dialogs that a narrow dialog showed cut ("修改账户… 期初数…").
    const QString titles[] = {QStringLiteral("修改账户代码、名称和期初数..."),
                              QStringLiteral("报表计算：/home/user/Norvan数据/账套1/…/2026.hsd\\1\\2"),
                              QStringLiteral("年度文件信息")};
    for (const QString &title : titles) {
        SCOPED_TRACE(title.toStdString());
        EntryDlg dlg;
        dlg.setWindowTitle(title);
        dlg.show();
        // The title in the bar's heavier font, the window's icon left of it and the close
        // button right of it.
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        // A quarter is added to the measured width, plus 24 pixels at each side. A title of 400
        // pixels asks for 400 * 5 / 4 + 48 = 548. Multiplying first keeps the integer division
        // from dropping more than a fraction of a pixel.
        const int whole = QFontMetrics(font).horizontalAdvance(title) * 5 / 4 + 2 * 24;
        const int screen = dlg.screen()->availableGeometry().width();
        // A title too long for the screen is only held to the screen's width less 16: at 1280
        // pixels nothing beyond 1264 is demanded.
        EXPECT_GE(dlg.width(), std::min(whole, screen - 16));
        EXPECT_LE(dlg.frameGeometry().width(), 1280); // on a 1280 × 800 screen too
        EXPECT_GE(dlg.width(), 200);                  // never narrower than it was made
    }
}

TEST(TqDlgTest, DatabaseErrorOfOkIsShownAndTheDialogStaysOpen) {
    EntryDlg dlg;
    dlg.failInDatabase = true;
    ShowActive(dlg);
    // Two answers, one for the box of the mouse click and one for the box of the Return key. Both
    // ways to OK must catch the DbError inside the dialog, since Qt does not support exceptions
    // leaving an event handler.
    platform::ScriptedMessageBoxes boxes({platform::IDOK, platform::IDOK});
    EXPECT_NO_THROW(QTest::mouseClick(dlg.ok, Qt::LeftButton));
    dlg.ok->setFocus();
    EXPECT_NO_THROW(QTest::keyClick(dlg.ok, Qt::Key_Return));
    EXPECT_EQ(dlg.commits, 2);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(boxes.Shown().size(), 2);
    EXPECT_EQ(boxes.Texts().first(), QStringLiteral("数据库操作出错：database is locked"));
}

TEST(TqDlgTest, CommitDataFalseKeepsTheDialogOpenWithTheInput) {
    EntryDlg dlg;
    dlg.allow = false;
    ShowActive(dlg);
    dlg.first->setText(QString::fromUtf8("未完"));
    QTest::mouseClick(dlg.ok, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.first->text(), QString::fromUtf8("未完"));
    EXPECT_EQ(dlg.taken, QString::fromUtf8("未完")); // data were taken before the gate
    dlg.allow = true;
    QTest::mouseClick(dlg.ok, Qt::LeftButton);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.commits, 2);

    // Through the modal service a refused OK leaves the run open: it ends as a cancel.
    EntryDlg again;
    again.allow = false;
    platform::ScriptedDialogs script;
    script.Accept();
    EXPECT_EQ(platform::RunModalDialog(again), platform::IDCANCEL);
    EXPECT_EQ(script.LeftOpen(), 1);
    EXPECT_EQ(again.commits, 1);
}

TEST(TqDlgTest, ContextMenuAndF12OpenTheCalculator) {
    struct Seen {
        QStringList texts;
        QList<bool> enabled;
    } seen;
    // Stands in for the user: it notes the finished menu and returns the id of the chosen command.
    // The order noted shows that CustomizeMenu adds its item after the built-in ones.
    uiw::SetMenuHandler([&seen](QMenu *menu, const QPoint &) {
        for (QAction *a : menu->actions()) {
            seen.texts << a->text();
            seen.enabled << a->isEnabled();
        }
        return int(ID_CALCULATOR);
    });
    int calls = 0;
    // Expects to be told that no result can be sent back and to get an empty expression, since a
    // plain dialog has no field to receive a sum.
    uiw::SetCalculatorHook([&calls](QWidget *, bool canSend, const QString &expression, QString *) {
        ++calls;
        EXPECT_FALSE(canSend);
        EXPECT_TRUE(expression.isEmpty());
        return true;
    });

    EntryDlg dlg;
    dlg.addItem = true;
    ShowActive(dlg);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), dlg.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&dlg, &event);
    const QStringList expected = {QString::fromUtf8("帮助(&H)\tF1"), QString::fromUtf8("计算器\tF12"),
                                  QString::fromUtf8("改变背景图案..."), QString::fromUtf8("额外")};
    EXPECT_EQ(seen.texts, expected);
    EXPECT_EQ(seen.enabled, (QList<bool>{true, true, false, true}));
    EXPECT_EQ(calls, 1);

    dlg.first->setFocus();
    QTest::keyClick(dlg.first, Qt::Key_F12);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(dlg.isVisible()); // the calculator's result is dropped; the dialog stays

    // Both lambdas refer to seen and calls, which end with this test, so they must not stay
    // installed.
    uiw::SetMenuHandler({});
    uiw::SetCalculatorHook({});
}

// Global because a Qt message handler is a plain function pointer: the lambda that fills this list
// cannot capture a local one.
QStringList g_warnings;

TEST(TqDlgTest, UnscriptedMenuAndFileChoiceNeverWaitHeadless) {
    // No handlers: the real menu and file chooser would wait for a user who is not there.
    // They answer at once and say so; the warnings are caught here, as they are expected.
    g_warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            // Keeps only the part before the first colon, so the comparison does not depend on the
            // details that follow it.
            if (type == QtWarningMsg && text.startsWith(QLatin1String("Unscripted")))
                g_warnings << text.section(QLatin1Char(':'), 0, 0);
        });
    uiw::SetMenuHandler({});
    uiw::SetOpenFileHandler({});
    int calls = 0;
    uiw::SetCalculatorHook([&calls](QWidget *, bool, const QString &, QString *) {
        ++calls;
        return false;
    });
    EntryDlg dlg;
    ShowActive(dlg);
    dlg.ShowContextMenu(dlg.mapToGlobal(QPoint(5, 5))); // dismissed: no command runs
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(uiw::AskOpenFile(&dlg, "选择", QString(), "*.bmp").isEmpty());
    dlg.OnCommand(ID_CHANGE_BACKGROUND); // cancelled choice: no picture
    EXPECT_FALSE(dlg.m_background.HasBits());
    EXPECT_TRUE(dlg.isVisible());
    // Restored before the check, so that later messages go their usual way again.
    qInstallMessageHandler(previous);
    // One warning each for the menu, the direct AskOpenFile call and the background command, in
    // that order.
    EXPECT_EQ(g_warnings, (QStringList{"Unscripted popup menu dismissed", "Unscripted file choice cancelled",
                                       "Unscripted file choice cancelled"}));
    uiw::SetCalculatorHook({});
}

class BackgroundTest : public ::testing::Test {
protected:
    // Google Test makes a new fixture object for each test, so every test starts with an empty
    // program folder.
    QTemporaryDir dir;
    void SetUp() override { platform::SetProgramFolderOverride(dir.path(), "norvan"); }
    void TearDown() override {
        platform::SetProgramFolderOverride(QString());
        uiw::SetOpenFileHandler({});
    }
    QString Picture(const QString &name, QColor colour) {
        QImage image(4, 4, QImage::Format_RGB32);
        // One colour all over, so any pixel of the stretched picture can be compared, whatever the
        // scaling does.
        image.fill(colour);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }
    static QRgb Middle(QWidget &w) { return w.grab().toImage().pixel(w.width() / 2, w.height() / 2); }
};

TEST_F(BackgroundTest, OwnPictureBeforeSharedPictureStretchedOverTheDialog) {
    {
        EntryDlg none;
        none.show();
        EXPECT_FALSE(none.m_background.HasBits());
    }
    Picture("norvan_Dlg.bmp", Qt::red);
    {
        EntryDlg shared;
        shared.show();
        ASSERT_TRUE(shared.m_background.HasBits());
        EXPECT_EQ(shared.m_nBackgroundMode, 1);
        // Outside any control the picture shows, stretched from the corner to the middle.
        EXPECT_EQ(shared.grab().toImage().pixel(1, 1), qRgb(255, 0, 0));
    }
    Picture("norvan_Dlg808.bmp", Qt::blue);
    EntryDlg own;
    own.show();
    EXPECT_EQ(own.grab().toImage().pixel(1, 1), qRgb(0, 0, 255));
    // Number 809 has no picture of its own, so it falls back to the red shared one although the
    // blue one for 808 lies in the same folder.
    EntryDlg other(809);
    other.show();
    EXPECT_EQ(other.grab().toImage().pixel(1, 1), qRgb(255, 0, 0));
}

TEST_F(BackgroundTest, ChangingThePictureCopiesItForThisDialogOnly) {
    const QString green = Picture("chosen.bmp", Qt::green);
    // The chooser is offered the path of the dialog's own picture, which does not exist yet. The
    // command then copies the chosen file to that path rather than using it where it lies.
    uiw::SetOpenFileHandler([&](QWidget *, const QString &caption, const QString &initial, const QString &) {
        EXPECT_EQ(caption, QString::fromUtf8("选择对话框背景图案"));
        EXPECT_EQ(initial, dir.filePath("norvan_Dlg808.bmp"));
        return green;
    });
    EntryDlg dlg;
    dlg.show();
    dlg.OnCommand(ID_CHANGE_BACKGROUND);
    EXPECT_TRUE(QFile::exists(dir.filePath("norvan_Dlg808.bmp")));
    EXPECT_FALSE(QFile::exists(dir.filePath("norvan_Dlg.bmp")));
    EXPECT_EQ(dlg.grab().toImage().pixel(1, 1), qRgb(0, 255, 0));

    // A copy that fails says so and keeps the picture.
    uiw::SetOpenFileHandler([&](QWidget *, const QString &, const QString &, const QString &) {
        // This file was never written, so the copy must fail and the green picture of the first
        // choice has to survive it.
        return dir.filePath("gone.bmp");
    });
    platform::ScriptedMessageBoxes boxes;
    dlg.OnCommand(ID_CHANGE_BACKGROUND);
    EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8("拷贝文件失败！")});
    EXPECT_EQ(dlg.grab().toImage().pixel(1, 1), qRgb(0, 255, 0));
}

} // namespace
