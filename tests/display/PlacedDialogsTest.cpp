// The dialogs that place themselves, opened ten times each from their lists as a user opens them:
// the first time with the frame's bottom-right corner in the main window's, then where the user
// last closed it, after 确定 or a cancel alike, the user moving it now and then; every time wholly
// on the available screen, also when the main window runs past the screen's edge. Offscreen the
// rule is checked alone; on the virtual display the window manager frames the dialogs and the user
// moves them by their title bars.
#include "accounting/ZwDataType.h"
#include "accounting/widgets/CurrencyDlg.h"
#include "accounting/widgets/CurrencyEditDlg.h"
#include "inventory/widgets/CustomerDlg.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "reports/widgets/ReportGroupDlgs.h"
#include "tests/display/XTestInput.h"
#include "tests/reports/ReportsFixture.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/RecordedLog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/WidgetServices.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

bool OnRealDisplay() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The window's frame as the window system has it now.
QRect FrameOf(const QWidget &window) {
    const QWindow *handle = window.windowHandle();
    return handle ? window.geometry().marginsAdded(handle->frameMargins()) : window.frameGeometry();
}

// The user moves the dialog: by its title bar on a real display (where the window manager may let
// it stop a little short, at another window's edge), else as the window system would.
void MoveByUser(QDialog &dlg, QPoint by) {
    const QRect before = dlg.geometry();
    const auto moved = [&] { return dlg.geometry().topLeft() != before.topLeft(); };
    if (OnRealDisplay()) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
        // A press the window manager took before it was done with the window is tried again.
        for (int attempt = 0; attempt < 3 && !moved(); ++attempt) {
            const QRect frame = FrameOf(dlg);
            const QPoint title(frame.center().x(), (frame.top() + dlg.geometry().top()) / 2);
            XTestInput().Drag(title, title + by);
            static_cast<void>(QTest::qWaitFor(moved, 2000));
        }
    } else {
        dlg.move(dlg.pos() + by);
    }
    EXPECT_TRUE(QTest::qWaitFor(moved, 5000)) << "not moved from " << before.x() << "," << before.y();
}

class PlacedDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The main window as the program first opens it: its lower part past the screen's edge.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        m_main.setWindowTitle(QStringLiteral("财务"));
        m_main.setGeometry(area.left() + 60, area.top() + 40, area.width() - 60, area.height() - 10);
        m_main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_main));
        uiw::SetMainWindow(&m_main);
        m_inv = std::make_unique<TestInventoryFile>(m_dir.path(), 2026);
        m_inv->AddCustomer(0, "1", QStringLiteral("华东"), true);
        m_reports = std::make_unique<TestYearFile>(2026, broadcast::ModuleList{&m_zw, &m_bb});
    }
    void TearDown() override { uiw::SetMainWindow(nullptr); }

    QMainWindow m_main;
    QTemporaryDir m_dir;
    std::unique_ptr<TestInventoryFile> m_inv;
    CZwDataType m_zw;
    CBbDataType m_bb;
    std::unique_ptr<TestYearFile> m_reports;
    CRecordedLog m_log;
};

TEST_F(PlacedDialogsTest, EachReopensWhereItWasClosedWhollyOnTheScreen) {
    const CInvOperator keeper{QStringLiteral("102"), QStringLiteral("0801 "), &m_log};
    CCustomerDlg customers(m_inv->Db(), keeper, 0, QString(), 0);
    CReportGroupDlg groups(m_reports->Db(), m_log);
    CCurrencyDlg currencies(&m_reports->Db(), 2026);
    struct Row {
        const char *name;
        QWidget *list;                            // the list dialog it is opened from
        std::function<void()> open;               // the list's command that opens it
        std::function<void(QDialog &, int)> fill; // makes its fields fit for 确定 (the k-th time)
    };
    const Row rows[] = {
        {"新增客户...", &customers, [&] { customers.NewRecord(false); },
         [](QDialog &d, int k) {
             auto &edit = dynamic_cast<CCustomerEditDlg &>(d);
             edit.m_code->setText(QString::number(20 + k));
             edit.m_name->setText(QStringLiteral("客户%1").arg(k));
         }},
        {"新增类组...", &customers, [&] { customers.NewRecord(true); },
         [](QDialog &d, int k) {
             auto &edit = dynamic_cast<CCustomerEditDlg &>(d);
             edit.m_code->setText(QString::number(40 + k));
             edit.m_name->setText(QStringLiteral("类组%1").arg(k));
         }},
        {"增加格式组报表", &groups, [&] { groups.m_list->OnNewItem(); },
         [](QDialog &d, int k) {
             auto &edit = dynamic_cast<CReportGroupEditDlg &>(d);
             edit.m_editNumber->setText(QString::number(10 + k));
             edit.m_editName->setText(QStringLiteral("组%1").arg(k));
             edit.m_editPath->setText(QStringLiteral("B<1>.QZV"));
         }},
        {"增加外币币种...", &currencies, [&] { currencies.m_currencyList->OnNewItem(); },
         [](QDialog &d, int k) {
             d.findChildren<CFilterEdit *>().at(1)->setText(QStringLiteral("币%1").arg(k));
         }},
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The main window's bottom-right corner inside its frame, as far as the screen shows it.
    const QPoint corner(std::min(m_main.geometry().right(), area.right()),
                        std::min(m_main.geometry().bottom(), area.bottom()));
    for (const Row &row : rows) {
        row.list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(row.list)) << row.name;
        QRect closed; // where the user last left it
        int opened = 0;
        platform::ScriptedDialogs dialogs;
        for (int k = 0; k < 10; ++k)
            dialogs.Then([&, k](QDialog &d) {
                ++opened;
                EXPECT_EQ(d.windowTitle(), QString::fromUtf8(row.name));
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&d)) << row.name << k;
                const auto placed = [&] {
                    return area.contains(FrameOf(d)) && (k == 0 ? FrameOf(d).bottomRight() == corner
                                                                : d.geometry().topLeft() == closed.topLeft());
                };
                EXPECT_TRUE(QTest::qWaitFor(placed, 5000))
                    << row.name << " opening " << k << ": frame " << FrameOf(d).x() << "," << FrameOf(d).y()
                    << " " << FrameOf(d).width() << "x" << FrameOf(d).height() << ", last closed at "
                    << closed.x() << "," << closed.y();
                if (k % 3 == 1)
                    MoveByUser(d, QPoint(-20 * k - 30, -40));
                closed = d.geometry();
                // 确定 and a cancel in turn; the last is a cancel, which ends a list's run of new rows.
                if (k % 2 == 0) {
                    row.fill(d, k);
                    platform::ScriptedMessageBoxes boxes;
                    d.accept();
                    EXPECT_FALSE(d.isVisible()) << row.name << k << boxes.Texts().join('\n').toStdString();
                } else {
                    d.reject();
                }
            });
        while (opened < 10 && dialogs.Unexpected() == 0)
            row.open();
        EXPECT_EQ(opened, 10) << row.name;
        row.list->hide();
    }
}

} // namespace
