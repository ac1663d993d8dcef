// The voucher list dialog on a real year file, driven as the operator drives it: the filter boxes
// and combos, the context menu's review of a selection (one voucher refused), the reselection
// after it, and OK handing the chosen vouchers back through the form's open parameters.
#include "accounting/widgets/VoucherListDlg.h"
#include "accounting/TqzwpzAllDoc.h"
#include "accounting/VoucherDoc.h"
#include "accounting/widgets/AccountingCommands.h"
#include "accounting/widgets/EntryTypeEditDlg.h"
#include "app/DbErrorText.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"
#include "tests/support/FileHolder.h"
#include "tests/support/QueryRows.h"
#include "tests/support/SteppedWaitClock.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/ProgressDlg.h"
#include "ui/widgets/WidgetServices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

#include <functional>
#include <memory>

namespace {

class VoucherListDlgTest : public AccountingWidgetFixture {
protected:
    void SetUp() override {
        AccountingWidgetFixture::SetUp();
        AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
        AddClasses({{"A", "收款"}, {"B", "付款"}});
        File().AddOperator("106", QStringLiteral("复核员"), {"0114", "0116", "0117", "0118"});
        AddVoucher("01", "A001", {{"1001", 10}, {"2001", -10}}, "102");
        AddVoucher("01", "B001", {{"1001", 10}, {"2001", -10}}, "106");
        AddVoucher("02", "A001", {{"1001", 10}, {"2001", 10}}, "102"); // unbalanced
        AddVoucher("02", "A002", {{"1001", 20}, {"2001", -20}}, "102");
        Login("106");
        m_params = QStringList(14, QString());
        m_params[VoucherListParam::Month].clear();
        m_params[VoucherListParam::Selection] = "02_A00201_A001";
    }
    void TearDown() override {
        uiw::SetMenuHandler({});
        CEntryTypeEditDlg::SetSubjectPicker(nullptr);
        AccountingWidgetFixture::TearDown();
    }
    static QStringList Rows(CVoucherListDlg &dlg) {
        QStringList keys;
        for (int row = 0; row < dlg.m_list->GetItemCount(); ++row)
            keys << dlg.m_list->GetItemText(row, 0);
        return keys;
    }
    static void RightClick(CTqListCtrl *list, int row) {
        const QPoint pos(10, list->visualItemRect(list->topLevelItem(row)).center().y());
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, list->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(list->viewport(), &event);
    }
    static void Click(CTqListCtrl *list, int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->visualItemRect(list->topLevelItem(row)).center());
    }

    // The month's vouchers listed for reviewer 106, shown, with every row selected by Ctrl+A.
    std::unique_ptr<CVoucherListDlg> OpenMonthAllSelected(const char *month) {
        m_params[VoucherListParam::Month] = QString::fromLatin1(month);
        m_params[VoucherListParam::Selection].clear();
        auto dlg = std::make_unique<CVoucherListDlg>(m_params, 0, &m_app->GetLoginSession().m_database, "106",
                                                     QStringLiteral("复核员"));
        SetWindowApp(dlg.get(), m_app.get());
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        dlg->m_list->setFocus();
        QTest::keyClick(dlg->m_list, Qt::Key_A, Qt::ControlModifier);
        return dlg;
    }

    // The month's vouchers left after a delete, or reviewed by 106 after a review: their numbers.
    QString StoredAfter(const char *month, int command) {
        const QByteArray sql =
            QStringLiteral("Select CER From CerDir Where TT='%1'%2 Order By CER")
                .arg(QString::fromLatin1(month),
                     command == ListCmd::Delete ? QString() : QStringLiteral(" And OPN='106'"))
                .toUtf8();
        return testsupport::TrimmedRows(Db(), sql.constData()).join(QLatin1Char(' '));
    }

    // On the box itself: a check box in a wide layout cell takes clicks only on its box and text.
    static void ClickBox(QCheckBox *box) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }

    QStringList m_params;
};

TEST_F(VoucherListDlgTest, FiltersAndReviewsASelectionAndHandsBackTheChoice) {
    CVoucherListDlg dlg(m_params, 0, &m_app->GetLoginSession().m_database, "106", QStringLiteral("复核员"));
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("记账凭证"));
    EXPECT_EQ(Rows(dlg), QStringList({"01_A001", "01_B001", "02_A001", "02_A002"}));
    // The stored selection is selected again.
    EXPECT_EQ(dlg.m_list->SelectedKeys(), QStringList({"01_A001", "02_A002"}));
    EXPECT_EQ(dlg.m_cmbMaker->count(), 6); // empty, 102 to 106: never 101
    EXPECT_EQ(dlg.m_cmbMaker->itemText(1), QStringLiteral("102_×××"));

    // Month 02 from the keyboard, then back to every month.
    dlg.m_cmbMonth->setFocus();
    QTest::keyClick(dlg.m_cmbMonth, Qt::Key_Down);
    QTest::keyClick(dlg.m_cmbMonth, Qt::Key_Down);
    EXPECT_EQ(Rows(dlg), QStringList({"02_A001", "02_A002"}));
    QTest::keyClick(dlg.m_cmbMonth, Qt::Key_Home);
    EXPECT_EQ(Rows(dlg).size(), 4);

    // 可复核: other makers' unreviewed vouchers only.
    ClickBox(dlg.m_chkCanReview);
    ASSERT_TRUE(dlg.m_chkCanReview->isChecked());
    EXPECT_EQ(Rows(dlg), QStringList({"01_A001", "02_A001", "02_A002"}));

    // Select all three and review them from the context menu; the unbalanced one is refused.
    Click(dlg.m_list, 0);
    Click(dlg.m_list, 2, Qt::ShiftModifier);
    QMap<QString, bool> offered;
    uiw::SetMenuHandler([&offered](QMenu *menu, const QPoint &) {
        int chosen = 0;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            offered[action->text()] = action->isEnabled();
            if (action->text() == QStringLiteral("复核登账"))
                chosen = action->data().toInt();
        }
        return chosen;
    });
    platform::ScriptedMessageBoxes boxes;
    platform::ScopedActionReports reports;
    RightClick(dlg.m_list, 1);
    // The refusal leaves its line after its box, then the run says what it did.
    EXPECT_EQ(reports.Texts(),
              QStringList({QStringLiteral("凭证：02_A001 借贷不平，不能复核！"),
                           QStringLiteral("已复核 2 张凭证：01_A001 02_A002；1 张未能复核：02_A001")}));
    EXPECT_TRUE(offered.value(QStringLiteral("复核登账")));
    EXPECT_TRUE(offered.value(QStringLiteral("逐张浏览")));
    EXPECT_FALSE(offered.contains(QStringLiteral("剪切(&T)\tCtrl+X")));
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("凭证：02_A001\n\t借贷不平，不能复核！")}));
    EXPECT_EQ(Count("CerDir Where OPN='106' And MK='4'"), 2);
    EXPECT_EQ(Count("P0 Where TT='01' And CER='A001' And MK='4'"), 2);
    // Under 可复核 only the refused voucher stays, and it is still selected.
    EXPECT_EQ(Rows(dlg), QStringList({"02_A001"}));
    EXPECT_EQ(dlg.m_list->SelectedKeys(), QStringList({"02_A001"}));
    EXPECT_EQ(LogNotes(), QStringList({QStringLiteral("105 复核：01_A001 02_A002")}));

    // 已复核 clears 可复核 and shows what was reviewed.
    ClickBox(dlg.m_chkReviewed);
    EXPECT_FALSE(dlg.m_chkCanReview->isChecked());
    EXPECT_EQ(Rows(dlg), QStringList({"01_A001", "02_A002"}));
    EXPECT_EQ(dlg.m_list->SelectedKeys(), QStringList());
    // OK with nothing selected keeps the dialog open.
    QTest::mouseClick(dlg.m_btnOpen, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());

    Click(dlg.m_list, 1);
    QTest::keyClick(dlg.m_list, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_params[VoucherListParam::Selection], "02_A002");
    EXPECT_EQ(m_params[VoucherListParam::Reviewed], "1");
    EXPECT_EQ(m_params[VoucherListParam::CanReview], "0");
    EXPECT_EQ(m_params[VoucherListParam::Month], "");
    EXPECT_EQ(m_params.size(), 14);
}

TEST_F(VoucherListDlgTest, DeleteAndPasteSayWhatTheyDid) {
    // A copy of the file as it is now is the other year file vouchers are pasted from.
    const QString source = File().Folder() + QStringLiteral("copy.hsd");
    ASSERT_TRUE(QFile::copy(File().Path(), source));
    if (QFile::exists(File().Path() + QStringLiteral("-wal"))) {
        ASSERT_TRUE(QFile::copy(File().Path() + QStringLiteral("-wal"), source + QStringLiteral("-wal")));
    }
    CVoucherListDlg dlg(m_params, 0, &m_app->GetLoginSession().m_database, "106", QStringLiteral("复核员"));
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    // The question names the voucher; the report says which went.
    dlg.m_list->clearSelection();
    Click(dlg.m_list, 1);
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    platform::ScopedActionReports reports;
    dlg.m_list->OnCommand(ListCmd::Delete);
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("真的要删除凭证01_B001吗？")}));
    EXPECT_EQ(reports.Texts(), QStringList({QStringLiteral("已删除凭证：01_B001")}));
    EXPECT_EQ(Rows(dlg), QStringList({"01_A001", "02_A001", "02_A002"}));

    // Pasted back from the copy; 02_A002 is still here, so it is refused and named.
    ASSERT_TRUE(listsupport::PutRecord(false, source, {"01_B001", "02_A002"}, dlg.m_list->m_nClipFormat));
    platform::ScriptedMessageBoxes pasteBoxes({platform::IDOK});
    dlg.m_list->OnCommand(ListCmd::Paste);
    EXPECT_EQ(pasteBoxes.Texts(),
              QStringList({QStringLiteral("下列凭证未能粘贴：\n02_A002：02月份已有A002号凭证")}));
    EXPECT_EQ(reports.Last(), QStringLiteral("已粘贴 1 张凭证：01_B001；1 张未能粘贴：02_A002"));
    EXPECT_EQ(Rows(dlg), QStringList({"01_A001", "01_B001", "02_A001", "02_A002"}));
}

// After a command the list reads again the rows it acted on, refused ones included, and only those:
// another copy's change of a voucher the command did not touch shows at 刷新, not before.
TEST_F(VoucherListDlgTest, ACommandReadsAgainOnlyTheRowsItActedOn) {
    CVoucherListDlg dlg(m_params, 0, &m_app->GetLoginSession().m_database, "106", QStringLiteral("复核员"));
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_EQ(Rows(dlg), QStringList({"01_A001", "01_B001", "02_A001", "02_A002"}));
    const auto attachments = [&dlg](const QString &key) {
        for (int row = 0; row < dlg.m_list->GetItemCount(); ++row)
            if (dlg.m_list->GetItemText(row, 0) == key)
                return dlg.m_list->GetItemText(row, 4);
        return QStringLiteral("gone");
    };
    Exec("Update CerDir Set PN=7 Where TT='02' And CER='A002'"); // by another copy
    Exec("Update CerDir Set PN=3 Where TT='02' And CER='A001'");

    platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
    dlg.m_list->clearSelection();
    Click(dlg.m_list, 1);
    dlg.m_list->OnCommand(ListCmd::Delete);
    EXPECT_EQ(Rows(dlg), QStringList({"01_A001", "02_A001", "02_A002"}));
    EXPECT_EQ(attachments("02_A002"), "0");

    // The review of the voucher changed since the list read it is refused; its row shows it as stored
    // now.
    dlg.m_list->clearSelection();
    Click(dlg.m_list, 1);
    dlg.m_list->OnCommand(ID_VOUCHER_REVIEW);
    EXPECT_EQ(boxes.Texts().value(1),
              QStringLiteral("02月份 A001号凭证已被其他窗口或其他程序修改或删除，未复核！"));
    EXPECT_EQ(attachments("02_A001"), "3");
    EXPECT_EQ(attachments("02_A002"), "0");
    EXPECT_EQ(dlg.m_list->SelectedKeys(), QStringList({"02_A001"}));

    dlg.m_list->OnCommand(ID_VOUCHER_REFRESH);
    EXPECT_EQ(attachments("02_A002"), "7");
}

// The line of a run over more vouchers than the status bar holds names every one of them: the status
// bar cuts it with "…", the information box shows it whole. Two vouchers make the control.
TEST_F(VoucherListDlgTest, ARunsLineNamesEveryVoucher) {
    const struct {
        const char *month;
        int count;
        int command;
        const char *maker;
        const char *line; // before the vouchers' keys
    } cases[] = {{"05", 12, ListCmd::Delete, "106", "已删除凭证："},
                 {"06", 12, ID_VOUCHER_REVIEW, "102", "已复核 12 张凭证："},
                 {"07", 2, ID_VOUCHER_REVIEW, "102", "已复核 2 张凭证："}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.month);
        QStringList keys;
        for (int i = 1; i <= c.count; ++i) {
            const QString number = QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0'));
            AddVoucher(c.month, number, {{"1001", 10}, {"2001", -10}}, c.maker);
            keys << QString::fromLatin1(c.month) + u'_' + number;
        }
        const std::unique_ptr<CVoucherListDlg> dlg = OpenMonthAllSelected(c.month);
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        platform::ScopedActionReports reports;
        dlg->m_list->OnCommand(c.command);
        EXPECT_EQ(reports.Texts(), QStringList{QString::fromUtf8(c.line) + keys.join(u' ')});
    }
}

// A delete or review of many vouchers shows its progress with 取消; cancelled, it stops before the
// next voucher: the vouchers done stay done, the others stay as they are, and the line names both.
TEST_F(VoucherListDlgTest, ALongCommandStopsBetweenVouchersWhenCancelled) {
    for (int i = 1; i <= 6; ++i) {
        AddVoucher("03", QStringLiteral("B00%1").arg(i), {{"1001", 10}, {"2001", -10}}, "106");
        AddVoucher("04", QStringLiteral("A00%1").arg(i), {{"1001", 10}, {"2001", -10}}, "102");
    }
    struct Case {
        const char *month;
        int command;
        const char *done; // the condition of the vouchers done
        const char *line;
    };
    const Case cases[] = {
        {"03", ListCmd::Delete, "TT='03'",
         "已删除 2 张凭证：03_B001 03_B002；已取消，4 张未删除：03_B003 03_B004 03_B005 03_B006"},
        {"04", ID_VOUCHER_REVIEW, "TT='04' And OPN='106'",
         "已复核 2 张凭证：04_A001 04_A002；已取消，4 张未复核：04_A003 04_A004 04_A005 04_A006"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month);
        const std::unique_ptr<CVoucherListDlg> shown = OpenMonthAllSelected(c.month);
        CVoucherListDlg &dlg = *shown;
        ASSERT_EQ(dlg.m_list->SelectedKeys().size(), 6);
        const int before = Count(QStringLiteral("CerDir Where ") + QString::fromLatin1(c.done));

        // 取消 is clicked while the third voucher's step is shown.
        struct CancelAtThird : QObject {
            bool clicked = false;
            int shownAtClick = 0;
            bool eventFilter(QObject *watched, QEvent *event) override {
                auto *progress = qobject_cast<CProgressDlg *>(watched->parent());
                if (!clicked && progress && event->type() == QEvent::Paint && progress->m_nPos == 3) {
                    clicked = true;
                    shownAtClick = progress->isVisible();
                    if (auto *cancel = progress->findChild<QPushButton *>(QStringLiteral("2")))
                        QMetaObject::invokeMethod(cancel, "click", Qt::QueuedConnection);
                }
                return false;
            }
        } cancel;
        qApp->installEventFilter(&cancel);
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        platform::ScopedActionReports reports;
        dlg.m_list->OnCommand(c.command);
        qApp->removeEventFilter(&cancel);
        EXPECT_TRUE(cancel.clicked);
        EXPECT_TRUE(cancel.shownAtClick);
        EXPECT_EQ(reports.Texts(), QStringList({QString::fromUtf8(c.line)}));
        if (c.command == ListCmd::Delete) {
            EXPECT_EQ(Count("CerDir Where TT='03'"), 4);
            EXPECT_EQ(Count("P0 Where TT='03'"), 8);
            EXPECT_EQ(Rows(dlg), QStringList({"03_B003", "03_B004", "03_B005", "03_B006"}));
        } else {
            EXPECT_EQ(Count(QStringLiteral("CerDir Where ") + QString::fromLatin1(c.done)), before + 2);
            EXPECT_EQ(Count("CerDir Where TT='04' And OPN='106' And CER In ('A001','A002')"), 2);
            EXPECT_EQ(Rows(dlg).size(), 6);
        }
        EXPECT_EQ(dlg.m_list->SelectedKeys().size(), c.command == ListCmd::Delete ? 4 : 6);
    }
}

// While a delete or review runs, the user's input goes to its boxes only: a Return pressed while a
// refusal box is up, or between two boxes, reaches neither the list nor its dialog (which would close
// and open every selected voucher). The progress box shows again after each box, and 停止 (Esc) at a
// refusal box ends the run there: what was done stays done and the line names what was refused and
// what was left. Once the command has ended, the same Return opens the vouchers (the control).
TEST_F(VoucherListDlgTest, NoKeyReachesTheListWhileARunOfRefusalsGoesOnAndABoxCanStopIt) {
    // Per month: 106's own vouchers (deletable, not reviewable by 106) and 102's (the reverse).
    const char *makers[] = {"106", "102", "106", "102", "106", "106"};
    for (const char *month : {"05", "06", "07"})
        for (int i = 0; i < 6; ++i)
            AddVoucher(month, QStringLiteral("A00%1").arg(i + 1), {{"1001", 10}, {"2001", -10}}, makers[i]);
    struct Case {
        const char *month;
        int command;
        QList<int> answers; // the question's, then each refusal box's
        int shows;          // times the progress box was shown
        const char *line;
        const char *stored; // after: the month's vouchers left (delete), or reviewed by 106 (review)
    };
    const Case cases[] = {
        {"05",
         ListCmd::Delete,
         {platform::IDYES, platform::IDOK, platform::IDOK},
         3,
         "已删除 4 张凭证：05_A001 05_A003 05_A005 05_A006；2 张未能删除：05_A002 05_A004",
         "A002 A004"},
        {"06",
         ListCmd::Delete,
         {platform::IDYES, platform::IDOK, platform::IDCANCEL},
         2,
         "已删除 2 张凭证：06_A001 06_A003；2 张未能删除：06_A002 06_A004；已取消，2 张未删除：06_A005 "
         "06_A006",
         "A002 A004 A005 A006"},
        // The review commits its vouchers before it tells their refusals: 停止 at the first box
        // spares the operator the other three.
        {"07",
         ID_VOUCHER_REVIEW,
         {platform::IDCANCEL},
         1,
         "已复核 2 张凭证：07_A002 07_A004；4 张未能复核：07_A001 07_A003 07_A005 07_A006",
         "A002 A004"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month);
        const std::unique_ptr<CVoucherListDlg> shown = OpenMonthAllSelected(c.month);
        CVoucherListDlg &dlg = *shown;
        ASSERT_EQ(dlg.m_list->SelectedKeys().size(), 6);

        struct CountShows : QObject {
            int shows = 0;
            bool eventFilter(QObject *watched, QEvent *event) override {
                if (event->type() == QEvent::Show && qobject_cast<CProgressDlg *>(watched))
                    ++shows;
                return false;
            }
        } progress;
        qApp->installEventFilter(&progress);
        platform::ScriptedMessageBoxes boxes(c.answers);
        QList<unsigned> refusalStyles;
        boxes.OnShown([&](const platform::ShownMessage &box) {
            if (box.text.startsWith(QStringLiteral("真的要删除")))
                return;
            refusalStyles << (box.style & platform::MB_TYPEMASK);
            // Return while the box is up, and one more that arrives between this box and the next.
            QTest::keyClick(dlg.m_list, Qt::Key_Return);
            auto *late = new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QSpontaneKeyEvent::setSpontaneous(late);
            QCoreApplication::postEvent(dlg.m_list, late);
        });
        platform::ScopedActionReports reports;
        dlg.m_list->OnCommand(c.command);
        qApp->removeEventFilter(&progress);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(boxes.Remaining(), 0);
        EXPECT_EQ(boxes.Unexpected(), 0);
        EXPECT_EQ(refusalStyles, QList<unsigned>(refusalStyles.size(), platform::MB_OKSTOP));
        EXPECT_EQ(progress.shows, c.shows);
        EXPECT_EQ(reports.Texts(), QStringList({QString::fromUtf8(c.line)}));
        EXPECT_EQ(StoredAfter(c.month, c.command), QString::fromLatin1(c.stored));

        // The control: with no command running, Return on the list opens what is selected.
        QTest::keyClick(dlg.m_list, Qt::Key_Return);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
}

// Return pressed at the first refusal box and held through the run, let go a moment after the last
// box: the repeats that come after the run, the release among them, open nothing. A Return pressed
// after the release opens the selection (the control).
TEST_F(VoucherListDlgTest, AReturnHeldPastTheEndOfARunOpensNothingUntilItIsReleased) {
    for (int i = 1; i <= 5; ++i)
        AddVoucher("05", QStringLiteral("A00%1").arg(i), {{"1001", 10}, {"2001", -10}}, "102");
    const std::unique_ptr<CVoucherListDlg> shown = OpenMonthAllSelected("05");
    CVoucherListDlg &dlg = *shown;
    ASSERT_EQ(dlg.m_list->SelectedKeys().size(), 5);

    const auto post = [&dlg](QEvent::Type type, bool repeat) {
        auto *key = new QKeyEvent(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
        QSpontaneKeyEvent::setSpontaneous(key);
        QCoreApplication::postEvent(dlg.m_list, key);
    };
    // Held: a repeat is a release and a press, both marked as repeats.
    const auto repeat = [&post] {
        post(QEvent::KeyRelease, true);
        post(QEvent::KeyPress, true);
    };
    platform::ScriptedMessageBoxes boxes({platform::IDYES});
    int refusals = 0;
    boxes.OnShown([&](const platform::ShownMessage &box) {
        if (box.text.startsWith(QStringLiteral("真的要删除")))
            return;
        if (refusals++ == 0)
            QTest::simulateEvent(dlg.m_list, true, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                                 false);
        else
            QTest::simulateEvent(dlg.m_list, true, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                                 true);
        repeat();
    });
    platform::ScopedActionReports reports;
    dlg.m_list->OnCommand(ListCmd::Delete);
    EXPECT_EQ(refusals, 5);
    EXPECT_EQ(reports.Texts(),
              QStringList({QStringLiteral("05月份 A005号凭证不能被106(复核员)操作员删除！"),
                           QStringLiteral("没有凭证被删除；5 张未能删除：05_A001 05_A002 05_A003 05_A004 05_A005")}));
    for (int i = 0; i < 3; ++i)
        repeat();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    post(QEvent::KeyRelease, false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.isVisible());

    QTest::keyClick(dlg.m_list, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// A database error (here a trigger of the file refusing the third voucher) ends a run that nobody
// cancelled: the line says so, and names what was done and what was left. A cancel at the busy box
// keeps its own words (below).
TEST_F(VoucherListDlgTest, ARunEndedByADatabaseErrorSaysSoNotCancelled) {
    for (int i = 1; i <= 4; ++i) {
        AddVoucher("10", QStringLiteral("A00%1").arg(i), {{"1001", 10}, {"2001", -10}}, "106");
        AddVoucher("11", QStringLiteral("A00%1").arg(i), {{"1001", 10}, {"2001", -10}}, "102");
    }
    Db().ExecuteNativeSchema(
        QStringLiteral("Create Trigger NoDelete Before Delete On CerDir When old.TT='10' And old.CER='A003' "
                       "Begin Select Raise(Abort,'not now'); End"));
    Db().ExecuteNativeSchema(
        QStringLiteral("Create Trigger NoReview Before Update On CerDir When new.TT='11' And new.CER='A003' "
                       "Begin Select Raise(Abort,'not now'); End"));
    struct Case {
        const char *month;
        int command;
        const char *line;
        const char *stored; // the month's vouchers left (delete) or reviewed by 106 (review)
    };
    // The review commits its vouchers together: the error undoes the two before it.
    const Case cases[] = {
        {"10", ListCmd::Delete, "已删除 2 张凭证：10_A001 10_A002；因错误中止，2 张未删除：10_A003 10_A004",
         "A003 A004"},
        {"11", ID_VOUCHER_REVIEW, "没有凭证被复核；因错误中止，4 张未复核：11_A001 11_A002 11_A003 11_A004",
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month);
        const std::unique_ptr<CVoucherListDlg> shown = OpenMonthAllSelected(c.month);
        CVoucherListDlg &dlg = *shown;
        ASSERT_EQ(dlg.m_list->SelectedKeys().size(), 4);
        platform::ScriptedMessageBoxes boxes(c.command == ListCmd::Delete
                                                 ? QList<int>{platform::IDYES, platform::IDOK}
                                                 : QList<int>{platform::IDOK});
        platform::ScopedActionReports reports;
        dlg.m_list->OnCommand(c.command);
        ASSERT_FALSE(boxes.Texts().isEmpty());
        EXPECT_TRUE(boxes.Texts().last().contains(QStringLiteral("not now")))
            << boxes.Texts().last().toStdString();
        EXPECT_EQ(boxes.Unexpected(), 0);
        EXPECT_EQ(reports.Texts(), QStringList({QString::fromUtf8(c.line)}));
        EXPECT_EQ(StoredAfter(c.month, c.command), QString::fromLatin1(c.stored));
    }
}

// A busy year file ends a delete after two vouchers; 重试 goes on from the third, with no second
// question and no voucher worked twice, and the line names the vouchers deleted in both tries.
// 取消 at the busy box leaves the rest, and the line says so.
TEST_F(VoucherListDlgTest, AfterABusyFileTheLineNamesWhatEveryTryDeleted) {
    for (const char *month : {"08", "09"})
        for (int i = 1; i <= 4; ++i)
            AddVoucher(month, QStringLiteral("A00%1").arg(i), {{"1001", 10}, {"2001", -10}}, "106");
    testsupport::ScopedSteppedWaitClock clock(m_app->GetWindowServices(), 1000);
    struct Case {
        const char *month;
        int busyAnswer;
        const char *line;
        int left;
    };
    const Case cases[] = {
        {"08", platform::IDRETRY, "已删除凭证：08_A001 08_A002 08_A003 08_A004", 0},
        {"09", platform::IDCANCEL, "已删除 2 张凭证：09_A001 09_A002；已取消，2 张未删除：09_A003 09_A004",
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.month);
        const std::unique_ptr<CVoucherListDlg> shown = OpenMonthAllSelected(c.month);
        CVoucherListDlg &dlg = *shown;

        // Another program takes the file when the third voucher's step is shown.
        std::unique_ptr<testsupport::FileHolder> holder;
        struct HoldAtThird : QObject {
            std::function<void()> hold;
            bool eventFilter(QObject *watched, QEvent *event) override {
                auto *progress = qobject_cast<CProgressDlg *>(watched->parent());
                if (hold && progress && event->type() == QEvent::Paint && progress->m_nPos == 3) {
                    QMetaObject::invokeMethod(qApp, hold, Qt::QueuedConnection);
                    hold = nullptr;
                }
                return false;
            }
        } third;
        third.hold = [&] {
            holder =
                std::make_unique<testsupport::FileHolder>(File().Path(), testsupport::HoldKind::WalWrite);
            EXPECT_TRUE(holder->Held()) << holder->Problem().toStdString();
        };
        qApp->installEventFilter(&third);
        platform::ScriptedMessageBoxes boxes({platform::IDYES, c.busyAnswer});
        boxes.OnShown([&](const platform::ShownMessage &box) {
            if (box.text == DbBusyText() && holder)
                holder->Release();
        });
        platform::ScopedActionReports reports;
        dlg.m_list->OnCommand(ListCmd::Delete);
        qApp->removeEventFilter(&third);
        EXPECT_EQ(boxes.Texts(),
                  QStringList({QStringLiteral("真的要删除这 4 张凭证（%1_A001 %1_A002 %1_A003 %1_A004）吗？")
                                   .arg(QString::fromLatin1(c.month)),
                               DbBusyText()}));
        EXPECT_EQ(reports.Texts(), QStringList({QString::fromUtf8(c.line)}));
        EXPECT_EQ(Count(QStringLiteral("CerDir Where TT='%1'").arg(QString::fromLatin1(c.month))), c.left);
        EXPECT_EQ(Rows(dlg).size(), c.left);
    }
}

// Another program replaces a voucher the list shows by one of the same number and date with other
// amounts: 删除 and 复核登账 leave the new voucher as it is; each refusal says so in its box and in
// its line, which names the vouchers left; and the list reads the vouchers again, so that the next
// command acts on the voucher as stored without 刷新. A voucher of another maker is refused the same
// way in one-copy use.
TEST_F(VoucherListDlgTest, ARefusedDeleteOrReviewLeavesItsLineAndTheListReadsWhatIsStored) {
    CVoucherListDlg dlg(m_params, 0, &m_app->GetLoginSession().m_database, "106", QStringLiteral("复核员"));
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_EQ(Rows(dlg), QStringList({"01_A001", "01_B001", "02_A001", "02_A002"}));

    struct Case {
        const char *change; // by another program, after the list read the vouchers
        int row;
        int command;
        QList<int> answers;
        QString box;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"Update P0 Set MY=5000 Where TT='01' And CER='B001'",
         1,
         ListCmd::Delete,
         {platform::IDYES, platform::IDOK},
         QStringLiteral("01月份 B001号凭证已被其他窗口或其他程序修改或删除，未删除！"),
         {QStringLiteral("01月份 B001号凭证已被其他窗口或其他程序修改或删除，未删除！"),
          QStringLiteral("没有凭证被删除；1 张未能删除：01_B001")}},
        {"Update P0 Set MY=30 Where TT='02' And CER='A002'",
         3,
         ID_VOUCHER_REVIEW,
         {platform::IDOK},
         QStringLiteral("02月份 A002号凭证已被其他窗口或其他程序修改或删除，未复核！"),
         {QStringLiteral("02月份 A002号凭证已被其他窗口或其他程序修改或删除，未复核！"),
          QStringLiteral("没有凭证被复核；1 张未能复核：02_A002")}},
        {nullptr,
         0,
         ListCmd::Delete,
         {platform::IDYES, platform::IDOK},
         QStringLiteral("01月份 A001号凭证不能被106(复核员)操作员删除！"),
         {QStringLiteral("01月份 A001号凭证不能被106(复核员)操作员删除！"),
          QStringLiteral("没有凭证被删除；1 张未能删除：01_A001")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        if (c.change)
            Exec(c.change);
        dlg.m_list->clearSelection();
        Click(dlg.m_list, c.row);
        platform::ScopedActionReports reports;
        platform::ScriptedMessageBoxes boxes(c.answers);
        dlg.m_list->OnCommand(c.command);
        EXPECT_EQ(boxes.Texts().value(boxes.Texts().size() - 1), c.box)
            << boxes.Texts().join(u'|').toStdString();
        EXPECT_EQ(reports.Texts(), c.lines);
        // The refused voucher stays chosen in the list read again.
        EXPECT_EQ(dlg.m_list->SelectedKeys(), QStringList{Rows(dlg).value(c.row)});
    }
    EXPECT_EQ(Count("P0 Where TT='01' And CER='B001' And MY=5000"), 2);
    EXPECT_EQ(Count("CerDir Where TT='02' And CER='A002' And OPN='106'"), 0);
    EXPECT_EQ(Count("CerDir Where TT='01' And CER='A001'"), 1);

    // The list holds the vouchers as stored now: the same commands, with no 刷新, act on them.
    dlg.m_list->clearSelection();
    Click(dlg.m_list, 3);
    {
        platform::ScriptedMessageBoxes boxes;
        dlg.m_list->OnCommand(ID_VOUCHER_REVIEW);
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('\n').toStdString();
    }
    EXPECT_EQ(Count("CerDir Where TT='02' And CER='A002' And OPN='106'"), 1);
    dlg.m_list->clearSelection();
    Click(dlg.m_list, 1);
    platform::ScopedActionReports reports;
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        dlg.m_list->OnCommand(ListCmd::Delete);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("真的要删除凭证01_B001吗？")});
    }
    EXPECT_EQ(reports.Texts(), QStringList{QStringLiteral("已删除凭证：01_B001")});
    EXPECT_EQ(Count("CerDir Where TT='01' And CER='B001'"), 0);

    // A 否 to the question is no refusal: no line.
    dlg.m_list->clearSelection();
    Click(dlg.m_list, 0);
    {
        platform::ScriptedMessageBoxes boxes({platform::IDNO});
        dlg.m_list->OnCommand(ListCmd::Delete);
    }
    EXPECT_EQ(reports.Texts().size(), 1);
}

// Opening the voucher form chooses in the list: 逐张浏览 of two vouchers makes the document browse
// them, showing the first chosen row; Cancel opens nothing.
TEST_F(VoucherListDlgTest, OpeningTheVoucherFormChoosesInTheList) {
    InstallAccountingCommands(*m_app);
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto &dlg = static_cast<CVoucherListDlg &>(d);
            dlg.m_list->clearSelection();
            Click(dlg.m_list, 1);
            Click(dlg.m_list, 3, Qt::ControlModifier);
            dlg.m_list->OnCommand(ID_VOUCHER_BROWSE);
        })
        .Reject();
    auto doc = std::make_unique<CTqzwpzDoc>();
    doc->m_nFlag = CTqzwpzDoc::kFlag;
    doc->m_nOpenMode = 1;
    doc->TakeContext(*m_app);
    doc->Initialize();
    doc->OpenParameters()[VoucherListParam::Month].clear();
    ASSERT_TRUE(doc->AskConditions(1));
    EXPECT_TRUE(doc->m_bBrowse);
    EXPECT_EQ(doc->m_selection, QStringList({"02_A002", "01_B001"}));
    EXPECT_EQ(VoucherKey(doc->m_current.TT, doc->m_current.CER), "01_B001");

    EXPECT_FALSE(doc->AskConditions(1));
    EXPECT_EQ(dialogs.Runs().size(), 2);
}

// The summary sheet chooses its vouchers in the same list (mode 1): OK with two vouchers sums
// their lines; Cancel opens nothing.
TEST_F(VoucherListDlgTest, TheSummarySheetChoosesItsVouchersInTheList) {
    File().AddOperator("107", QStringLiteral("会计"), {"0115"});
    Login("107");
    InstallAccountingCommands(*m_app);
    platform::ScriptedDialogs dialogs;
    dialogs
        .Then([](QDialog &d) {
            auto &dlg = static_cast<CVoucherListDlg &>(d);
            EXPECT_EQ(dlg.m_list->m_nMode, 1);
            dlg.m_list->clearSelection();
            Click(dlg.m_list, 0);
            Click(dlg.m_list, 1, Qt::ControlModifier);
            dlg.accept();
        })
        .Reject();
    CTqDocTemplate tpl(309, nullptr, CTqzwpzAllDoc::kFlag, 1);
    CTqzwpzAllDoc doc;
    doc.m_pTemplate = &tpl;
    doc.m_pDatabase = &Db();
    doc.m_pWindowServices = &m_app->GetWindowServices();
    doc.m_nFlag = CTqzwpzAllDoc::kFlag;
    doc.InitParameters();
    tpl.m_openParameters[VoucherListParam::Month].clear();
    ASSERT_TRUE(doc.AskConditions(1));
    EXPECT_EQ(doc.m_strSelection, QStringLiteral("01_B00101_A001"));
    doc.LoadFormDefinition();
    doc.LoadRows();
    ASSERT_EQ(doc.m_rows.size(), 2);
    EXPECT_EQ(doc.m_rows[0].mid(0, 4), (QStringList{"1001", "现金", "20", ""}));
    EXPECT_EQ(doc.m_rows[1].mid(0, 4), (QStringList{"2001", "借款", "", "20"}));
    EXPECT_FALSE(doc.AskConditions(1));
    EXPECT_EQ(dialogs.Runs().size(), 2);
}

} // namespace

// A command on a few vouchers of a long list finds their rows by key: a voucher deleted takes out its
// row only, one reviewed shows its reviewer where it stood, and the rows after a deleted one are still
// found and chosen, also after another copy took one of them away.
TEST_F(VoucherListDlgTest, ACommandOnAFewVouchersOfALongListActsOnTheirRowsOnly) {
    // 120 more vouchers in May: odd numbers made by 106 (who may delete them), even by 102 (who 106
    // may review).
    {
        platform::ScopedTransaction transaction(&Db());
        for (int j = 1; j <= 120; ++j) {
            const QString cer = QStringLiteral("A%1").arg(j, 3, 10, QLatin1Char('0'));
            const QString maker = j % 2 ? QStringLiteral("106") : QStringLiteral("102");
            Exec("Insert Into CerDir(T,CER,OPP,OPN,PN,LY,MK,TT,bz) "
                 "Values('20260510',?,?,'',0,'0','0','05','')",
                 {cer, maker});
            for (const auto &[rn, kno, f] : {std::tuple(1, "1001", 1), std::tuple(2, "2001", -1)})
                Exec("Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                     "Values('20260510',?,?,'摘要',?,?,10,0,'0','05',?,'0','')",
                     {cer, rn, QString::fromLatin1(kno), f, maker});
        }
        transaction.Commit();
    }
    CVoucherListDlg dlg(m_params, 0, &m_app->GetLoginSession().m_database, "106", QStringLiteral("复核员"));
    SetWindowApp(&dlg, m_app.get());
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QStringList expected = {"01_A001", "01_B001", "02_A001", "02_A002"};
    for (int j = 1; j <= 120; ++j)
        expected << QStringLiteral("05_A%1").arg(j, 3, 10, QLatin1Char('0'));
    ASSERT_EQ(Rows(dlg), expected);
    const auto row = [&dlg](const QString &key) {
        for (int r = 0; r < dlg.m_list->GetItemCount(); ++r)
            if (dlg.m_list->GetItemText(r, 0) == key)
                return dlg.m_list->GetItemText(r, 0) + '|' + dlg.m_list->GetItemText(r, 2) + '|' +
                       dlg.m_list->GetItemText(r, 3);
        return QStringLiteral("gone");
    };

    // Chosen by key, in list order whatever the order of the keys; the first becomes current.
    dlg.m_list->clearSelection();
    EXPECT_EQ(dlg.m_list->SelectKeys({"05_A100", "05_A011", "05_A010", "05_A099", "09_A001"}), 4);
    EXPECT_EQ(dlg.m_list->SelectedKeys(), QStringList({"05_A010", "05_A011", "05_A099", "05_A100"}));
    EXPECT_EQ(dlg.m_list->currentItem()->text(0), "05_A010");

    // One voucher deleted: its row alone goes.
    dlg.m_list->clearSelection();
    dlg.m_list->SelectKeys({"05_A011"});
    {
        platform::ScriptedMessageBoxes boxes({platform::IDYES});
        dlg.m_list->OnCommand(ListCmd::Delete);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("真的要删除凭证05_A011吗？")});
    }
    expected.removeOne("05_A011");
    EXPECT_EQ(Rows(dlg), expected);
    EXPECT_TRUE(dlg.m_list->SelectedKeys().isEmpty());

    // Rows after it are found again; one reviewed keeps its place and shows its reviewer.
    dlg.m_list->clearSelection();
    EXPECT_EQ(dlg.m_list->SelectKeys({"05_A100"}), 1);
    dlg.m_list->OnCommand(ID_VOUCHER_REVIEW);
    EXPECT_EQ(Rows(dlg), expected);
    EXPECT_EQ(row("05_A100"), "05_A100|102|106");
    EXPECT_EQ(row("05_A098"), "05_A098|102|");
    EXPECT_EQ(dlg.m_list->SelectedKeys(), QStringList{"05_A100"});

    // Another copy deletes 05_A012 after the list read it: reviewing it with 05_A120 takes its row out
    // and reviews the other.
    Exec("Delete From P0 Where TT='05' And CER='A012'");
    Exec("Delete From CerDir Where TT='05' And CER='A012'");
    dlg.m_list->clearSelection();
    EXPECT_EQ(dlg.m_list->SelectKeys({"05_A120", "05_A012"}), 2);
    {
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        dlg.m_list->OnCommand(ID_VOUCHER_REVIEW);
    }
    expected.removeOne("05_A012");
    EXPECT_EQ(Rows(dlg), expected);
    EXPECT_EQ(row("05_A120"), "05_A120|102|106");
    EXPECT_EQ(dlg.m_list->SelectedKeys(), QStringList{"05_A120"});
    EXPECT_EQ(Count("CerDir Where TT='05' And OPN='106'"), 2);

    // 刷新 reads the list anew: the keys are found in it as before.
    dlg.m_list->OnCommand(ID_VOUCHER_REFRESH);
    EXPECT_EQ(Rows(dlg), expected);
    dlg.m_list->clearSelection();
    EXPECT_EQ(dlg.m_list->SelectKeys({"05_A119", "05_A001"}), 2);
    EXPECT_EQ(dlg.m_list->SelectedKeys(), QStringList({"05_A001", "05_A119"}));
}
