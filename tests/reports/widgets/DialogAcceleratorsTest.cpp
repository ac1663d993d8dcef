// The underlined letter of a label in the report dialogs, pressed with Alt: it moves to the label's
// field (a button there is pressed too), and nothing is typed into the field that had the focus.
#include "platform/shell/ModalDialog.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/BbPasswordDlgs.h"
#include "reports/widgets/ReportPageSetupDlg.h"
#include "reports/widgets/ReportSummaryDlg.h"
#include "reports/widgets/TableLineDlg.h"
#include "tests/reports/widgets/ReportViewSupport.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FontSetDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The texts of the fields a test may watch for a letter typed by mistake.
QString FieldTexts(const QDialog &dlg) {
    // The search is recursive, so it also finds the text fields inside spin boxes and editable
    // combo boxes. Fields holding a and b give a|b, and one string compared before and after a key
    // shows a change in any of them.
    QStringList texts;
    for (const QLineEdit *edit : dlg.findChildren<QLineEdit *>())
        texts << edit->text();
    return texts.join(u'|');
}

} // namespace

// Each row of the table gets a fresh dialog. The focus is put outside the expected field, Alt and
// the letter are sent to the widget that has it, and then the focus must be in the field with all
// texts as before.
TEST(DialogAcceleratorsTest, EachLetterMovesToItsField) {
    using reporttest::ViewOnReport;
    // The factories below capture the report, the document and the context by reference and run
    // only inside the loop, so these locals must stay in scope until the loop ends.
    ViewOnReport report(10, 6);
    CTqbbDoc summaryDoc{nullptr, nullptr};
    summaryDoc.m_data.nRowNum = 1;
    summaryDoc.m_data.nColNum = 2;
    summaryDoc.m_data.ResetFormats();
    const CSummaryContext summaryContext{"hsd", "/x/2005.hsd", 5, "01"};
    // The label serves only to name the row in a failure. The field function casts the dialog to
    // its concrete class without a check, so it must name the same class that make builds; a row
    // pairing two different dialogs would be undefined behaviour.
    struct Case {
        const char *label;
        std::function<std::unique_ptr<QDialog>()> make;
        Qt::Key key;
        std::function<QWidget *(QDialog &)> field;
        bool opensPicker = false;
    };
    const auto pageSetup = [&] { return std::make_unique<CReportPageSetupDlg>(report.d()); };
    const auto lines = [] { return std::make_unique<CTableLineDlg>(CBbLineSettings()); };
    const auto font = [] {
        LogFont face;
        face.lfFaceName = QStringLiteral("宋体");
        face.lfHeight = 10;
        return std::make_unique<CFontSetDlg>(face, QColor(Qt::black), QString());
    };
    const auto summary = [&] { return std::make_unique<CReportSummaryDlg>(summaryDoc, summaryContext); };
    const auto password = [] { return std::make_unique<CPasswordSetDlg>(QStringLiteral("表"), "", ""); };
    const Case cases[] = {
        // The password dialog's letters have always led to their fields: the control.
        {"&M.修改权限密码", password, Qt::Key_M,
         [](QDialog &d) -> QWidget * { return static_cast<CPasswordSetDlg &>(d).m_editWrite; }},
        {"&R.只读权限密码", password, Qt::Key_R,
         [](QDialog &d) -> QWidget * { return static_cast<CPasswordSetDlg &>(d).m_editRead; }},
        {"宽(&W)", pageSetup, Qt::Key_W,
         [](QDialog &d) -> QWidget * { return static_cast<CReportPageSetupDlg &>(d).m_editWidth; }},
        {"上(&T)", pageSetup, Qt::Key_T,
         [](QDialog &d) -> QWidget * { return static_cast<CReportPageSetupDlg &>(d).m_editTop; }},
        {"右(&R)", pageSetup, Qt::Key_R,
         [](QDialog &d) -> QWidget * { return static_cast<CReportPageSetupDlg &>(d).m_editRight; }},
        {"打印缩放比例(&Z)", pageSetup, Qt::Key_Z,
         [](QDialog &d) -> QWidget * { return static_cast<CReportPageSetupDlg &>(d).m_comboZoom; }},
        {"行分页(&V)", pageSetup, Qt::Key_V,
         [](QDialog &d) -> QWidget * { return static_cast<CReportPageSetupDlg &>(d).m_listRows; }},
        {"栏分页(&H)", pageSetup, Qt::Key_H,
         [](QDialog &d) -> QWidget * { return static_cast<CReportPageSetupDlg &>(d).m_listColumns; }},
        {"线色(&C)", lines, Qt::Key_C,
         [](QDialog &d) -> QWidget * { return static_cast<CTableLineDlg &>(d).m_lineColour; }, true},
        {"背景色(&B)", lines, Qt::Key_B,
         [](QDialog &d) -> QWidget * { return static_cast<CTableLineDlg &>(d).m_backColour; }, true},
        {"字体(&F)", font, Qt::Key_F,
         [](QDialog &d) -> QWidget * { return static_cast<CFontSetDlg &>(d).m_pFace; }},
        {"字号(&S)", font, Qt::Key_S,
         [](QDialog &d) -> QWidget * { return static_cast<CFontSetDlg &>(d).m_pSize; }},
        {"&A.缩小倍数：", summary, Qt::Key_A,
         [](QDialog &d) -> QWidget * { return static_cast<CReportSummaryDlg &>(d).m_pScale; }},
        {"&B.小数位数：", summary, Qt::Key_B,
         [](QDialog &d) -> QWidget * { return static_cast<CReportSummaryDlg &>(d).m_pDecimals; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<QDialog> dlg = c.make();
        // The scripted answer has to be in place before the key is pressed: a colour button opens
        // a modal picker, which would otherwise wait for an operator. Rows that open no picker
        // leave the answer unused.
        platform::ScriptedDialogs pickers;
        pickers.Reject();
        dlg->show();
        // Qt delivers shortcuts only in the active window, so the letter means nothing before
        // this. A failed ASSERT ends the whole test, and the rows after it do not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        QWidget *field = c.field(*dlg);
        ASSERT_NE(field, nullptr);
        // The focus starts in another field, a text field where there is one, where a letter typed
        // by mistake would show.
        const auto other = [&](QWidget *w) {
            // Widgets inside the field count as the field itself, and those around it are ruled
            // out as well. The rest must be visible, enabled and reachable by Tab, or setFocus
            // could not give a real starting point.
            return w != field && !field->isAncestorOf(w) && !w->isAncestorOf(field) && w->isVisible() &&
                   w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
        };
        QWidget *start = nullptr;
        // The first suitable text field wins; the second loop, over all widgets, has an effect
        // only when no text field qualified, since both stop choosing once start is set.
        for (QLineEdit *edit : dlg->findChildren<QLineEdit *>())
            if (!start && other(edit))
                start = edit;
        for (QWidget *w : dlg->findChildren<QWidget *>())
            if (!start && other(w))
                start = w;
        ASSERT_NE(start, nullptr);
        start->setFocus();
        // A spin box's text field hands the focus to its box.
        QWidget *focused = dlg->focusWidget();
        // Without this check a dialog that already had its focus in the field would pass even if
        // the letter did nothing.
        ASSERT_TRUE(focused && focused != field && !field->isAncestorOf(focused));
        const QString before = FieldTexts(*dlg);
        QTest::keyClick(focused, c.key, Qt::AltModifier);
        QWidget *now = dlg->focusWidget();
        // A compound field may hand the focus to a widget inside it, so a descendant counts as
        // arrival. With no focus at all both conditions are false and the failure prints none.
        EXPECT_TRUE(now == field || field->isAncestorOf(now))
            << (now ? now->metaObject()->className() : "none");
        EXPECT_EQ(FieldTexts(*dlg), before);
        if (c.opensPicker) {
            // The button press that opens the picker may finish after keyClick has returned, so
            // the event loop is run until one picker is recorded or the wait times out.
            EXPECT_TRUE(QTest::qWaitFor([&] { return pickers.Runs().size() == 1; }));
        }
        dlg->close();
    }
}
