#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "ui/widgets/PlacementDlg.h"
#include "ui/widgets/WidgetServices.h"
#include "ui/widgets/WindowPosStore.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The system parameter database as far as placements need it.
class PlacementTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    platform::Database db;
    CWindowPosStore store;
    QMainWindow main;

    void SetUp() override {
        db.Create(dir.filePath("norvan.PST"));
        db.Execute("CREATE TABLE SysCsTab (CS LONG, CSN LONG, CSNA CHAR(200), CSVAL CHAR(200))",
                   platform::dbFailOnError);
        CWindowPosStore::SetInstance(&store);
        main.setGeometry(0, 0, 700, 500);
        main.show();
        uiw::SetMainWindow(&main);
    }
    void TearDown() override {
        CWindowPosStore::SetInstance(nullptr);
        uiw::SetMainWindow(nullptr);
    }
    QStringList StoredRows() {
        QStringList rows;
        platform::Recordset rs(&db);
        rs.Open("Select CsN,Rtrim(CsNa),Rtrim(CsVal) From SysCsTab Where Cs=9001 Order By CsN");
        for (; !rs.IsEOF(); rs.MoveNext())
            rows << QString("%1|%2|%3").arg(rs.GetLong(0)).arg(rs.GetText(1), rs.GetText(2));
        return rows;
    }
};

class GatedDlg : public CPlacementDlg {
public:
    explicit GatedDlg(int id) : CPlacementDlg(id) { resize(160, 90); }
    bool CommitData() override { return allow; }
    bool allow = true;
};

TEST_F(PlacementTest, RememberedPlacesRoundTripThroughTheParameterDatabase) {
    EXPECT_EQ(store.Load(&db), 0);
    QWidget window;
    window.setGeometry(100, 120, 200, 100);
    window.show();
    store.Remember(808, &window);
    store.Save(&db);
    // The place of the window's contents, which is known before a window is shown.
    EXPECT_EQ(StoredRows(), QStringList{"808||" + CWindowPosStore::RectToText(window.geometry())});

    CWindowPosStore next;
    EXPECT_EQ(next.Load(&db), 1);
    QRect rect;
    ASSERT_EQ(next.Find(808, &rect), 0);
    EXPECT_EQ(rect, window.geometry());
    EXPECT_EQ(next.Find(809, &rect), -1);

    QWidget other;
    other.setGeometry(10, 10, 50, 50);
    other.show();
    ASSERT_TRUE(next.Restore(808, &other));
    EXPECT_EQ(other.geometry().topLeft(), window.geometry().topLeft());
    EXPECT_EQ(other.size(), QSize(50, 50)); // the size is the window's own
}

TEST_F(PlacementTest, SaveWritesOnlyMovesOfThisRunAndKeepsOtherRows) {
    db.Execute("Insert Into SysCsTab (Cs,CsN,CsNa,CsVal) Values (9001,700,'','1 2 3 4')",
               platform::dbFailOnError);
    db.Execute("Insert Into SysCsTab (Cs,CsN,CsNa,CsVal) Values (9001,808,'','100 120 300 220')",
               platform::dbFailOnError);
    ASSERT_EQ(store.Load(&db), 2);

    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(100, 120, 400, 300); // same corner, other size
    window.show();
    store.Remember(808, &window);
    store.Save(&db);
    EXPECT_EQ(StoredRows(), (QStringList{"700||1 2 3 4", "808||100 120 300 220"}));

    store.Load(&db);
    window.move(150, 160);
    store.Remember(808, &window);
    store.Save(&db);
    EXPECT_EQ(StoredRows(), (QStringList{"700||1 2 3 4", "808||150 160 550 460"}));
}

TEST_F(PlacementTest, StoredTextsWithMissingNumbersReadAsZero) {
    struct Case {
        const char *stored;
        const char *read;
    };
    const Case cases[] = {
        {"10 20 30 40", "10 20 30 40"}, {"10  20\t30 40", "10 20 30 40"},
        {"10 20", "10 20 0 0"},         {"", "0 0 0 0"},
        {"7 x 9 9", "7 0 0 0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CWindowPosStore::RectToText(CWindowPosStore::TextToRect(c.stored)), c.read) << c.stored;
    platform::Database closed;
    EXPECT_EQ(store.Load(&closed), 0);
    store.Save(&closed); // nothing happens
}

TEST_F(PlacementTest, PlacementDialogRemembersOnOkAndCancelButNotOnARefusedOk) {
    {
        GatedDlg dlg(811);
        dlg.show();
        dlg.move(220, 140);
        dlg.allow = false;
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(store.Find(811, nullptr), -1);
        dlg.allow = true;
        dlg.accept();
        EXPECT_EQ(store.Find(811, nullptr), 0);
    }
    {
        GatedDlg reopened(811);
        reopened.show();
        EXPECT_EQ(reopened.frameGeometry().topLeft(), QPoint(220, 140));
        reopened.move(260, 180);
        reopened.reject();
        QRect rect;
        store.Find(811, &rect);
        EXPECT_EQ(rect.topLeft(), reopened.geometry().topLeft());
    }
    {
        GatedDlg quiet(812);
        quiet.m_bRememberOnCancel = false;
        quiet.show();
        quiet.reject();
        EXPECT_EQ(store.Find(812, nullptr), -1);
    }
}

TEST_F(PlacementTest, APlaceOutsideTheMainWindowOpensInItsMiddle) {
    QWidget far;
    far.setGeometry(5000, 5000, 100, 100);
    store.Remember(813, &far);
    GatedDlg dlg(813);
    dlg.show();
    EXPECT_EQ(dlg.geometry().center(), main.geometry().center());
}

TEST_F(PlacementTest, ADialogWithoutAPlaceOpensCentredOnItsOwner) {
    main.setGeometry(150, 100, 700, 500);
    // Owned by the main window, or by nobody (the main window stands in), or by another window.
    GatedDlg unowned(814);
    unowned.show();
    EXPECT_EQ(unowned.geometry().center(), main.geometry().center());

    QWidget other;
    other.setGeometry(40, 60, 300, 200);
    other.show();
    CTqDlg owned(815, &other);
    owned.resize(120, 80);
    owned.show();
    EXPECT_EQ(owned.geometry().center(), other.geometry().center());

    // Reopened where it was left, however often.
    unowned.move(300, 240);
    const QPoint left = unowned.geometry().topLeft();
    unowned.accept();
    for (int i = 0; i < 3; ++i) {
        GatedDlg again(814);
        again.show();
        EXPECT_EQ(again.geometry().topLeft(), left) << i;
        again.accept();
    }
}

TEST_F(PlacementTest, EveryDialogOpensWhollyOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    main.setGeometry(area.left() + 20, area.top() + 20, area.width() - 40, area.height() - 40);
    // A remembered place whose corner lies inside the screen but whose dialog would run off its
    // bottom-right edge: the dialog opens in the middle of its owner instead.
    QWidget corner;
    corner.setGeometry(area.right() - 100, area.bottom() - 80, 50, 50);
    store.Remember(816, &corner);
    GatedDlg placed(816);
    placed.resize(300, 200);
    placed.show();
    EXPECT_TRUE(area.contains(placed.frameGeometry())) << placed.frameGeometry().bottom();
    EXPECT_EQ(placed.geometry().center(), main.geometry().center());

    // An owner at the screen's edge: its dialog comes as near its middle as the screen allows,
    // title bar and all.
    main.setGeometry(area.right() - 200, area.bottom() - 150, 180, 120);
    GatedDlg edge(817);
    edge.resize(300, 200);
    edge.show();
    EXPECT_TRUE(area.contains(edge.frameGeometry()));
    EXPECT_GT(edge.geometry().right(), area.right() - 20); // pushed no further than needed
    // A dialog whose layout grows it after construction is placed at the size it shows.
    CTqDlg grown(818);
    auto *layout = new QVBoxLayout(&grown);
    auto *big = new QPushButton(QStringLiteral("宽"), &grown);
    big->setMinimumSize(area.width() / 2, area.height() / 2);
    layout->addWidget(big);
    grown.show();
    EXPECT_TRUE(area.contains(grown.frameGeometry()));
}

TEST_F(PlacementTest, ModeElevenBelowTheMainWindowIsLiftedOntoTheScreen) {
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    QWidget anchor(nullptr, Qt::FramelessWindowHint);
    anchor.setGeometry(0, screenHeight - 60, 400, 50);
    anchor.show();
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(store.Place(900, &window, 11, false, &anchor));
    EXPECT_EQ(window.frameGeometry().bottom() + 1, screenHeight);
    EXPECT_EQ(window.frameGeometry().left(), 100);

    // Mode 10: the bottom-right corner inside the anchor's.
    QWidget corner;
    corner.resize(80, 40);
    corner.show();
    ASSERT_TRUE(store.Place(901, &corner, 10, false, &main));
    EXPECT_LE(corner.frameGeometry().right(), main.frameGeometry().right());
    EXPECT_LE(corner.frameGeometry().bottom(), main.frameGeometry().bottom());
    EXPECT_GT(corner.frameGeometry().left(), main.frameGeometry().center().x());

    // Mode 0 with nothing remembered leaves the window alone; no window fails.
    EXPECT_TRUE(store.Place(902, &corner, 0, false, nullptr));
    EXPECT_FALSE(store.Place(902, nullptr, 11, false, nullptr));
}

// A dialog that places itself without a place of its own (place mode 10, or PlaceSelf) opens with
// its frame's bottom-right corner at the main window's, inside the main window's frame, and a
// remembered place that is not wholly on the screen counts as none; either way the dialog lies
// wholly on the screen, also when the main window runs past its edge.
TEST_F(PlacementTest, ADialogThatPlacesItselfOpensAtItsPlaceElseInTheMainWindowsCorner) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *what;
        QRect main;       // the main window's contents
        QRect remembered; // empty: none
        QPoint topLeft;   // where the dialog's contents open; (-1,-1): in the main window's corner
    };
    const QRect inside(area.left() + 40, area.top() + 60, 600, 400);
    const QRect pastTheEdge(area.left() + 60, area.top() + 40, area.width() - 60, area.height() + 30);
    const Case cases[] = {
        {"nothing remembered", inside, {}, {-1, -1}},
        {"nothing remembered, the main window past the screen's edge", pastTheEdge, {}, {-1, -1}},
        {"remembered on the screen",
         inside,
         QRect(area.left() + 100, area.top() + 120, 50, 50),
         {area.left() + 100, area.top() + 120}},
        {"remembered past the screen's edge",
         inside,
         QRect(area.right() - 20, area.bottom() - 20, 50, 50),
         {-1, -1}},
    };
    int key = 830;
    for (const Case &c : cases) {
        main.setGeometry(c.main);
        const QRect corner = main.geometry() & area;
        for (const bool fromStore : {false, true}) {
            GatedDlg dlg(++key);
            dlg.resize(220, 120);
            if (fromStore) {
                dlg.m_nPlaceMode = 10;
                if (!c.remembered.isEmpty()) {
                    QWidget left;
                    left.setGeometry(c.remembered);
                    store.Remember(key, &left);
                }
            } else {
                dlg.PlaceSelf(c.remembered);
            }
            dlg.show();
            EXPECT_TRUE(area.contains(dlg.frameGeometry())) << c.what;
            if (c.topLeft.x() < 0)
                EXPECT_EQ(dlg.frameGeometry().bottomRight(), corner.bottomRight()) << c.what << fromStore;
            else
                EXPECT_EQ(dlg.geometry().topLeft(), c.topLeft) << c.what << fromStore;
            // What it remembers is what it takes back.
            dlg.move(dlg.pos() + QPoint(-30, -20));
            const QRect left = dlg.RememberedPlace();
            dlg.reject();
            GatedDlg again(key);
            again.resize(220, 120);
            if (fromStore)
                again.m_nPlaceMode = 10;
            else
                again.PlaceSelf(left);
            again.show();
            EXPECT_EQ(again.geometry().topLeft(), left.topLeft()) << c.what << fromStore;
        }
    }
}

} // namespace
