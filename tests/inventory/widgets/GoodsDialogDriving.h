// Driving the goods dialogs as an operator does, for the goods tests of this folder: the inventory
// file written and closed before the dialogs open it, texts typed key by key (Chinese as an input
// method hands it over), OK clicked, and the wait for a file another program holds answered as
// scripted.
#pragma once

#include "app/BusyFileWait.h"
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "inventory/ChSubt.h"
#include "inventory/InventoryRights.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/DbErrorBoundary.h"
#include "tests/support/FileHolder.h"
#include "tests/support/InventoryFile.h"
#include "tests/support/SteppedWaitClock.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace goodsdriving {

// The other program lets go of the file when the 重试/取消 question is asked.
inline void ReleaseAtRetryQuestion(platform::ScriptedMessageBoxes &boxes,
                                   const std::unique_ptr<testsupport::FileHolder> &holder) {
    boxes.OnShown([&holder](const platform::ShownMessage &m) {
        if ((m.style & platform::MB_TYPEMASK) == platform::MB_RETRYCANCEL && holder)
            holder->Release();
    });
}

// The wait's view: counts how often it was told of the wait and answers as scripted.
class ScriptedWait : public IBusyWaitView {
public:
    ScriptedWait(int &shown, const bool &cancel) : m_shown(shown), m_cancel(cancel) {}
    bool Waiting(const QString &, int, int) override {
        ++m_shown;
        return !m_cancel;
    }

private:
    int &m_shown;
    const bool &m_cancel;
};

// Replaces the text as typed: ASCII by keys, anything else as an input method hands it over.
inline void Retype(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    bool ascii = true;
    for (QChar ch : text)
        ascii = ascii && ch.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(edit, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(edit, &commit);
}

inline void ClickOk(QDialog &d) {
    QPushButton *ok = d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

// Warehouse 01 原料库 and class group 1 原料 with its goods item 1-1 圆钢, 4 units worth 10.00 in
// warehouse 01.
inline void AddRoundSteelStock(TestInventoryFile &inv) {
    inv.AddWarehouse("01", QStringLiteral("原料库"));
    inv.AddGoodsGroup("1", QStringLiteral("原料"));
    inv.AddGoods("1-1", QStringLiteral("圆钢"));
    inv.AddOpeningStock("01", "1-1", 4, 10);
}

// An inventory file of the year 2026 in a folder of its own, filled and closed again, so that only
// what the test opens (its dialogs, another program) holds it. Waits for the file are shown to a
// scripted view (counted in m_shown, cancelled while m_cancelWait) on a clock the test drives.
class GoodsFileTest : public ::testing::Test {
protected:
    void WriteFile(const std::function<void(TestInventoryFile &)> &fill) {
        TestInventoryFile inv(m_dir.path(), 2026);
        fill(inv);
        m_path = inv.Path();
    }
    // Has op show its waits for a held file through the test's window services.
    void ShowWaits(CInvOperator &op) {
        m_windows.SetHook<BusyWaitViewFactory>(
            [this] { return std::make_unique<ScriptedWait>(m_shown, m_cancelWait); });
        op.windows = &m_windows;
    }

    // Commands of the lists run with op as the program runs them: waits shown through the test's
    // window services, its log rows in log, a busy file answered by the 重试/取消 question, the
    // clipboard empty. Undone when the test ends.
    void PrepareListCommands(CInvOperator &op, CLogWriter *log) {
        ShowWaits(op);
        op.log = log;
        platform::SetDbErrorWording(&DbErrorText);
        platform::SetDbErrorHandler(&AskRetryWhenBusy);
        platform::EmptyClipboard();
        m_listCommands = true;
    }
    void TearDown() override {
        if (!m_listCommands)
            return;
        platform::SetDbErrorHandler(nullptr);
        platform::SetDbErrorWording(nullptr);
        platform::EmptyClipboard();
    }
    // The file in the rollback journal, as the inventory application leaves it: an EXCLUSIVE hold
    // then keeps this program's reads out too.
    void UseRollbackJournal() {
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open_v2(m_path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(h, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close_v2(h);
    }
    // Code and name of every goods item, in code order.
    static QStringList GoodsRows(platform::Database &db) {
        QStringList rows;
        for (const CChSubt &group : LoadGoodsChildren(QString(), db))
            for (const CChSubt &g : LoadGoodsChildren(group.Text(CChSubt::KNO), db))
                rows << g.Text(CChSubt::KNO) + u' ' + g.Text(CChSubt::NA);
        return rows;
    }

    QTemporaryDir m_dir;
    QString m_path;
    bool m_listCommands = false;
    CWindowServices m_windows;
    testsupport::ScopedSteppedWaitClock m_clock{m_windows};
    int m_shown = 0;
    bool m_cancelWait = false;
};

} // namespace goodsdriving
