#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ColorPickDlg.h"
#include "ui/widgets/CommonFileBox.h"
#include "ui/widgets/FolderDlg.h"
#include "ui/widgets/FontSetDlg.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class FolderDlgTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Runs the dialog on a folder text, types `typed` into the field (unless null) and presses OK.
    int RunOk(const QString &start, const QString &typed, CFolderDlg *&out) {
        m_dlg = std::make_unique<CFolderDlg>(start);
        out = m_dlg.get();
        ScriptedDialogs script;
        script.Then([&typed](QDialog &dlg) {
            auto &folder = static_cast<CFolderDlg &>(dlg);
            if (!typed.isNull())
                folder.m_pEdit->setText(typed);
            dlg.accept();
        });
        const int result = RunModalDialog(*m_dlg);
        m_leftOpen = script.LeftOpen();
        return result;
    }
    std::unique_ptr<CFolderDlg> m_dlg;
    int m_leftOpen = 0;
};

TEST_F(FolderDlgTest, TheGivenFolderStaysInTheFieldAndSelectingAFolderWritesItsPath) {
    CFolderDlg dlg(dir.path());
    dlg.show();
    EXPECT_EQ(dlg.m_pEdit->text(), dir.path());
    EXPECT_FALSE(dlg.m_bEnterMovesFocus);

    QDir(dir.path()).mkpath("a/b");
    const QString sub = dir.filePath("a/b");
    dlg.m_pTree->setCurrentIndex(dlg.IndexOf(sub));
    EXPECT_EQ(dlg.m_pEdit->text(), QDir::toNativeSeparators(sub));
    dlg.accept();
    EXPECT_EQ(dlg.GetFolder(), QDir::toNativeSeparators(sub));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// The tree opens at the folder of the field (or the nearest one above it that exists), not at
// the top; the field keeps the text it was given.
TEST_F(FolderDlgTest, TheTreeOpensAtTheGivenFolder) {
    QDir(dir.path()).mkpath("a/b");
    const QString sub = dir.filePath("a/b");
    struct Case {
        QString given;
        QString shown;
    } cases[] = {{sub, sub}, {dir.filePath("a/b/not yet"), sub}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        CFolderDlg dlg(c.given);
        dlg.show();
        EXPECT_EQ(dlg.m_pTree->currentIndex(), dlg.IndexOf(c.shown));
        EXPECT_TRUE(dlg.m_pTree->isExpanded(dlg.IndexOf(dir.filePath("a"))));
        EXPECT_EQ(dlg.m_pEdit->text(), c.given);
    }
}

// The folders above the given one load in the background: once they are there, the given
// folder is still current and in sight, not scrolled away below the folders that came in.
TEST_F(FolderDlgTest, TheGivenFolderStaysInSightWhileTheTreeLoads) {
    for (int i = 0; i < 60; ++i)
        QDir(dir.path()).mkpath(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')));
    QDir(dir.path()).mkpath("z/b");
    const QString target = dir.filePath("z/b");
    CFolderDlg dlg(target);
    dlg.show();
    const auto inSight = [&dlg, &target] {
        const QModelIndex index = dlg.IndexOf(target);
        const QRect r = dlg.m_pTree->visualRect(index);
        return dlg.m_pTree->currentIndex() == index && r.isValid() &&
               dlg.m_pTree->viewport()->rect().contains(r.center());
    };
    // Wait for the loading to settle, then the folder must be in sight.
    for (int i = 0; i < 40 && dlg.m_pModel->rowCount(dlg.IndexOf(dir.path())) < 61; ++i)
        QTest::qWait(50);
    ASSERT_EQ(dlg.m_pModel->rowCount(dlg.IndexOf(dir.path())), 61);
    for (int i = 0; i < 20 && !inSight(); ++i)
        QTest::qWait(50);
    EXPECT_TRUE(inSight()) << dlg.m_pTree->visualRect(dlg.IndexOf(target)).y() << " in "
                           << dlg.m_pTree->viewport()->height();
    EXPECT_EQ(dlg.m_pEdit->text(), target);
    // Once the operator works in the tree, what loads later leaves his view as it is.
    QTest::keyClick(dlg.m_pTree, Qt::Key_Home);
    QDir(dir.path()).mkpath("b-later");
    for (int i = 0; i < 20 && dlg.m_pModel->rowCount(dlg.IndexOf(dir.path())) < 62; ++i)
        QTest::qWait(50);
    QTest::qWait(100);
    EXPECT_NE(dlg.m_pTree->currentIndex(), dlg.IndexOf(target));
}

// Once the operator has typed in the field, the tree reloading in the background (a folder made
// beside the opening one) may move the tree back to the opening folder but leaves his text, and
// OK takes it. A click on a folder in the tree writes that folder again.
TEST_F(FolderDlgTest, TypedTextStaysWhileTheTreeReloads) {
    QDir(dir.path()).mkpath("start");
    QDir(dir.path()).mkpath("typed");
    const QString start = dir.filePath("start");
    const QString typed = QDir::toNativeSeparators(dir.filePath("typed"));
    CFolderDlg dlg(start);
    dlg.show();
    const auto rowsOfDir = [&dlg, this] { return dlg.m_pModel->rowCount(dlg.IndexOf(dir.path())); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsOfDir() == 2; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.m_pTree->currentIndex() == dlg.IndexOf(start); }));

    dlg.m_pEdit->setFocus();
    QTest::keyClick(dlg.m_pEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dlg.m_pEdit, typed);
    ASSERT_EQ(dlg.m_pEdit->text(), typed);

    QDir(dir.path()).mkpath("made-later");
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsOfDir() == 3; }));
    // Whatever the reload set going in the event loop has run once this later timer fires.
    bool settled = false;
    QTimer::singleShot(0, &dlg, [&settled] { settled = true; });
    ASSERT_TRUE(QTest::qWaitFor([&settled] { return settled; }));
    EXPECT_EQ(dlg.m_pTree->currentIndex(), dlg.IndexOf(start));
    EXPECT_EQ(dlg.m_pEdit->text(), typed);

    const QRect later = dlg.m_pTree->visualRect(dlg.IndexOf(dir.filePath("made-later")));
    ASSERT_TRUE(later.isValid());
    QTest::mouseClick(dlg.m_pTree->viewport(), Qt::LeftButton, {}, later.center());
    EXPECT_EQ(dlg.m_pEdit->text(), QDir::toNativeSeparators(dir.filePath("made-later")));
    dlg.m_pEdit->setFocus();
    QTest::keyClick(dlg.m_pEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dlg.m_pEdit, typed);
    QTest::mouseClick(dlg.m_pOk, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetFolder(), typed);
}

// 确认 pressed at once takes the folder the tree highlights: the given one, or the home folder
// when none was given.
TEST_F(FolderDlgTest, ConfirmedAtOnceTheHighlightedFolderIsChosen) {
    const struct {
        QString given;
        QString chosen;
    } cases[] = {{dir.path(), dir.path()}, {QString(), QDir::homePath()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        ScriptedMessageBoxes boxes;
        m_dlg = std::make_unique<CFolderDlg>(c.given);
        ScriptedDialogs script;
        script.Then([&c](QDialog &d) {
            auto &folder = static_cast<CFolderDlg &>(d);
            EXPECT_EQ(folder.m_pTree->currentIndex(), folder.IndexOf(c.chosen));
            EXPECT_EQ(folder.m_pEdit->text(), QDir::toNativeSeparators(c.chosen));
            QTest::mouseClick(folder.m_pOk, Qt::LeftButton);
        });
        EXPECT_EQ(RunModalDialog(*m_dlg), IDOK);
        EXPECT_EQ(boxes.Texts(), QStringList());
        EXPECT_EQ(m_dlg->GetFolder(), QDir::toNativeSeparators(c.chosen));
    }
}

TEST_F(FolderDlgTest, RefusedNamesKeepTheDialogOpenWithTheCheckersMessage) {
    QFile file(dir.filePath("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        QString typed;
        QString message;
    };
    const Case cases[] = {
        {"", QString::fromUtf8("没有指定文件夹名！")},
        {dir.filePath("plain.txt"), QString::fromUtf8("文件名已存在！")},
        {dir.filePath("bad*name"), QString::fromUtf8("文件名不能包含以下字母！\n\n\t/?*|<>\"")},
    };
    for (const Case &c : cases) {
        ScriptedMessageBoxes boxes;
        CFolderDlg *dlg = nullptr;
        EXPECT_EQ(RunOk(QString(), c.typed, dlg), IDCANCEL) << c.typed.toStdString();
        EXPECT_EQ(m_leftOpen, 1);
        EXPECT_EQ(boxes.Texts(), QStringList{c.message});
        EXPECT_EQ(dlg->m_pEdit->text(), c.typed); // the input stays
    }
}

TEST_F(FolderDlgTest, AMissingFolderIsCreatedOnYesAndNoDoesNotAnswerOk) {
    const QString missing = QDir::toNativeSeparators(dir.filePath("new/deeper/last"));
    {
        ScriptedMessageBoxes boxes({IDNO});
        CFolderDlg *dlg = nullptr;
        EXPECT_EQ(RunOk(QString(), missing, dlg), IDCANCEL);
        EXPECT_EQ(m_leftOpen, 1);
        ASSERT_EQ(boxes.Shown().size(), 1);
        EXPECT_EQ(boxes.Shown()[0].text, QString::fromUtf8("文件夹“%1”不存在，要创建它吗？").arg(missing));
        EXPECT_EQ(boxes.Shown()[0].style & MB_TYPEMASK, unsigned(MB_YESNO));
        EXPECT_FALSE(QDir(dir.filePath("new")).exists());
    }
    {
        ScriptedMessageBoxes boxes({IDYES});
        CFolderDlg *dlg = nullptr;
        EXPECT_EQ(RunOk(QString(), missing, dlg), IDOK);
        EXPECT_TRUE(QDir(dir.filePath("new/deeper/last")).exists());
        EXPECT_EQ(dlg->GetFolder(), missing);
    }
    {
        ScriptedMessageBoxes none; // an existing folder needs no question
        CFolderDlg *dlg = nullptr;
        EXPECT_EQ(RunOk(QString(), missing, dlg), IDOK);
        EXPECT_TRUE(none.Shown().isEmpty());
    }
}

QString Codes(const char *letters) {
    QString codes;
    for (const char *p = letters; *p; ++p)
        codes += fontcode::Code(*p);
    return codes;
}

LogFont SongTi() {
    LogFont f;
    f.lfFaceName = QString::fromUtf8("宋体");
    f.lfHeight = 10;
    f.lfWeight = 550; // neither bold nor plain: a mixed selection
    f.lfItalic = true;
    return f;
}

TEST(FontSetDlgTest, KeptAttributesGetNoCodeAndKeepTheirValue) {
    LogFont font = SongTi();
    QColor colour(Qt::blue);
    CFontSetDlg dlg(font, colour, Codes("G"), nullptr);
    EXPECT_TRUE(dlg.m_pKeepRadio->isChecked()); // bold tab first
    dlg.SetTab(CFontSetDlg::Italic);
    EXPECT_TRUE(dlg.m_pNeed->isChecked());
    dlg.SetTab(CFontSetDlg::Underline);
    EXPECT_TRUE(dlg.m_pNotNeed->isChecked());
    ScriptedDialogs script;
    script.Accept();
    ASSERT_EQ(RunModalDialog(dlg), IDOK);
    QString codes;
    dlg.GetResult(font, colour, codes);
    EXPECT_EQ(codes, Codes("ADF")); // no bold code, nothing for face, size or colour
    EXPECT_EQ(font.lfWeight, 550);
    EXPECT_EQ(font, SongTi());
    EXPECT_EQ(colour, QColor(Qt::blue));
}

TEST(FontSetDlgTest, ChoosingOnlyASizeReportsTheSizeAndTheDefiniteAttributes) {
    LogFont font = SongTi();
    font.lfWeight = 700;
    QColor colour(Qt::blue);
    CFontSetDlg dlg(font, colour, QString(), nullptr);
    ScriptedDialogs script;
    script.Then([](QDialog &d) {
        auto &f = static_cast<CFontSetDlg &>(d);
        f.ChooseSize(12);
        f.SetTab(CFontSetDlg::StrikeOut);
        f.m_pNeed->click(); // strikeout on
        f.SetTab(CFontSetDlg::Bold);
        f.m_pKeepRadio->click(); // bold left as it is
        d.accept();
    });
    ASSERT_EQ(RunModalDialog(dlg), IDOK);
    QString codes;
    dlg.GetResult(font, colour, codes);
    EXPECT_EQ(codes, Codes("PADE"));
    EXPECT_TRUE(codes.startsWith(fontcode::Code('P')));
    EXPECT_EQ(font.lfHeight, 12);
    EXPECT_EQ(font.lfFaceName, QString::fromUtf8("宋体"));
    EXPECT_TRUE(font.lfStrikeOut);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(colour, QColor(Qt::blue));
    // The preview shows what OK gives.
    EXPECT_EQ(dlg.BuildPreviewFont().lfHeight, 12);
    EXPECT_TRUE(dlg.BuildPreviewFont().lfStrikeOut);
}

// Opens the colour popup from the font dialog and answers it with `step`.
void PickColour(CFontSetDlg &dlg, std::function<void(CColorPickDlg &)> step) {
    ScriptedDialogs script;
    script.Then([&step](QDialog &d) { step(static_cast<CColorPickDlg &>(d)); });
    dlg.OnColourButton();
}

TEST(FontSetDlgTest, ColourPickerChoiceReachesTheResultWithItsCode) {
    LogFont font = SongTi();
    QColor colour(Qt::blue);
    CFontSetDlg dlg(font, colour, Codes("QG"), nullptr);
    dlg.show();
    EXPECT_FALSE(dlg.m_bColorSet); // the swatch shows 保持原状

    PickColour(dlg, [](CColorPickDlg &picker) {
        EXPECT_EQ(picker.m_nCur, -1); // "keep" matches no cell
        picker.m_pKeep->click();
    });
    EXPECT_FALSE(dlg.m_bColorSet);

    PickColour(dlg, [](CColorPickDlg &picker) {
        EXPECT_EQ(CColorPickDlg::CellLabel(5), QString::fromUtf8("红色"));
        QTest::mouseClick(&picker, Qt::LeftButton, Qt::NoModifier, picker.CellRect(5).center());
    });
    EXPECT_TRUE(dlg.m_bColorSet);
    EXPECT_EQ(dlg.m_crColor, QColor(255, 0, 0));

    PickColour(dlg, [](CColorPickDlg &picker) {
        EXPECT_EQ(picker.m_nCur, 5); // the current colour is highlighted
        picker.m_pCancel->click();   // 取消选择 changes nothing
    });
    EXPECT_EQ(dlg.m_crColor, QColor(255, 0, 0));

    dlg.accept();
    QString codes;
    dlg.GetResult(font, colour, codes);
    EXPECT_EQ(codes, Codes("QADF"));
    EXPECT_EQ(colour, QColor(255, 0, 0));
}

TEST(ColorPickDlgTest, CellsAndPlacement) {
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    CColorPickDlg below(QColor(0, 128, 128), 10, 20, 24);
    below.show();
    EXPECT_EQ(below.m_nCur, 10);
    EXPECT_EQ(below.pos(), QPoint(10, 20));
    for (int i = 0; i < CColorPickDlg::kCells; ++i) {
        const QRect cell = below.CellRect(i);
        EXPECT_FALSE(cell.isEmpty());
        EXPECT_EQ(below.grab().toImage().pixel(cell.center()), CColorPickDlg::CellColour(i).rgb()) << i;
    }
    // Cells 0-7 down the left column, 8-15 down the right.
    EXPECT_LT(below.CellRect(0).top(), below.CellRect(7).top());
    EXPECT_LT(below.CellRect(3).right(), below.CellRect(11).left());
    EXPECT_EQ(below.CellRect(3).top(), below.CellRect(11).top());

    CColorPickDlg above(QColor(1, 2, 3), 10, screenHeight - 20, 24);
    above.show();
    EXPECT_EQ(above.m_nCur, -1);
    EXPECT_EQ(above.pos().y(), screenHeight - 20 - 24 * 5 / 4 - above.height());
}

} // namespace
