// The report's page setup (打印页面设置): the checks of OK in their order, the paper's own sides
// in landscape, the units, the up-down limits, and what OK and Cancel store.
#include "reports/widgets/ReportPageSetupDlg.h"
#include "platform/message/MessageService.h"
#include "platform/shell/CommandIds.h"
#include "tests/reports/widgets/ReportViewSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

using reporttest::OnModal;
using reporttest::ViewOnReport;

namespace {

// Selecting everything first makes the first typed key replace the old text. An empty text types
// nothing and leaves the old value standing.
void TypeOver(QLineEdit *edit, const QString &text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A click on a radio button's circle.
void ChooseRadio(QAbstractButton *button) {
    // Without a position the click would land on the button's centre, which in a wide button can
    // lie past the end of its label and choose nothing.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Rows are counted from 0. An item's rectangle is in viewport coordinates, so the item is scrolled
// into view before the click. The clicks carry no modifier, yet a later pick has to leave the
// earlier ones selected: the test below stores both 4 and 6.
void Pick(QListWidget *list, QList<int> rows) {
    for (int r : rows) {
        list->scrollToItem(list->item(r));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(r)).center());
    }
}

// Each case spoils one setting of a fresh report, presses OK and expects a single message, the
// dialog still open, the focus on the field to correct and the report unchanged.
TEST(ReportPageSetupDlgTest, EveryCheckOfOkInItsOrder) {
    using Dlg = CReportPageSetupDlg;
    struct Case {
        const char *message;
        std::function<void(Dlg &)> change;
        // A function rather than a pointer, because the widgets exist only once the dialog is
        // open.
        std::function<QWidget *(Dlg &)> focus;
    };
    // Turns a pointer to a member into a getter for that field. The inner lambda copies the
    // pointer, since it runs long after this call has returned.
    const auto edit = [](QLineEdit *Dlg::*member) {
        return [member](Dlg &d) -> QWidget * { return d.*member; };
    };
    const auto rows = [](Dlg &d) -> QWidget * { return d.m_listRows; };
    const auto cols = [](Dlg &d) -> QWidget * { return d.m_listColumns; };
    // A report of 10 rows and 6 columns with the new report's fixed counts (1, 2, 1, 1).
    const Case cases[] = {
        {"纸张宽度不合理！", [](Dlg &d) { TypeOver(d.m_editWidth, "0"); }, edit(&Dlg::m_editWidth)},
        {"纸张长度不合理！", [](Dlg &d) { TypeOver(d.m_editLength, "-5"); }, edit(&Dlg::m_editLength)},
        {"页面上边距不合理！", [](Dlg &d) { TypeOver(d.m_editTop, "-1"); }, edit(&Dlg::m_editTop)},
        {"页面下边距不合理！", [](Dlg &d) { TypeOver(d.m_editBottom, "-1"); }, edit(&Dlg::m_editBottom)},
        {"页面左边距不合理！", [](Dlg &d) { TypeOver(d.m_editLeft, "-1"); }, edit(&Dlg::m_editLeft)},
        {"页面右边距不合理！", [](Dlg &d) { TypeOver(d.m_editRight, "-1"); }, edit(&Dlg::m_editRight)},
        {"纸张宽、页面左边距、右边距三个数字互相矛盾！",
         [](Dlg &d) {
             // Each margin alone is narrower than the 210 mm paper, so the single checks pass;
             // together they take 210.1 mm.
             TypeOver(d.m_editLeft, "150");
             TypeOver(d.m_editRight, "60.1");
         },
         edit(&Dlg::m_editWidth)},
        {"纸张长、页面上边距、下边距三个数字互相矛盾！", [](Dlg &d) { TypeOver(d.m_editTop, "280"); },
         edit(&Dlg::m_editLength)},
        {"上边固定行数不合理！", [](Dlg &d) { TypeOver(d.m_editTopRows, "11"); }, edit(&Dlg::m_editTopRows)},
        {"下边固定行数不合理！", [](Dlg &d) { TypeOver(d.m_editBottomRows, "-1"); },
         edit(&Dlg::m_editBottomRows)},
        {"上边固定行数、下边固定行数、总行数三个数字互相矛盾！",
         [](Dlg &d) {
             // Each count fits into 10 rows, but 6 + 5 = 11 does not.
             TypeOver(d.m_editTopRows, "6");
             TypeOver(d.m_editBottomRows, "5");
         },
         edit(&Dlg::m_editTopRows)},
        {"左边固定栏数不合理！", [](Dlg &d) { TypeOver(d.m_editLeftCols, "7"); }, edit(&Dlg::m_editLeftCols)},
        {"右边固定栏数不合理！", [](Dlg &d) { TypeOver(d.m_editRightCols, "7"); },
         edit(&Dlg::m_editRightCols)},
        {"左边固定栏数、右边固定栏数、总栏数三个数字互相矛盾！",
         [](Dlg &d) {
             // The same for 6 columns: 3 + 4 = 7.
             TypeOver(d.m_editLeftCols, "3");
             TypeOver(d.m_editRightCols, "4");
         },
         edit(&Dlg::m_editLeftCols)},
        {"行分页线不能连续！",
         [](Dlg &d) {
             // Neighbouring rows clear of the fixed ones (0 and 1 at the top, 9 at the bottom), so
             // only the rule against adjacent breaks is hit.
             Pick(d.m_listRows, {4, 5});
         },
         rows},
        {"栏分页线不能连续！",
         [](Dlg &d) {
             Pick(d.m_listColumns, {2, 3});
         },
         cols},
        {"上边固定参照行不能选为行分页线！", [](Dlg &d) { Pick(d.m_listRows, {1}); }, rows},
        {"下边固定参照行不能选为行分页线！", [](Dlg &d) { Pick(d.m_listRows, {9}); }, rows},
        {"左边固定参照栏不能选为栏分页线！", [](Dlg &d) { Pick(d.m_listColumns, {0}); }, cols},
        {"右边固定参照栏不能选为栏分页线！", [](Dlg &d) { Pick(d.m_listColumns, {5}); }, cols},
    };
    for (const Case &c : cases) {
        // A new report for each case, so that no change carries over into the next.
        ViewOnReport v(10, 6);
        const CTqbbData before = v.d();
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        // Both start as false, so a dialog that never opened fails the case.
        bool stayedOpen = false, focused = false;
        platform::ScriptedDialogs dialogScript;
        dialogScript.Then(OnModal<Dlg>([&](Dlg &dlg) {
            c.change(dlg);
            QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
            // Visibility and focus are read before the reject below, which hides the dialog. That
            // reject is also what ends the modal call after the refused OK.
            stayedOpen = dlg.isVisible();
            focused = dlg.focusWidget() == c.focus(dlg);
            dlg.reject();
        }));
        EXPECT_FALSE(v.view.OnPageSetup()) << c.message;
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(stayedOpen) << c.message;
        EXPECT_TRUE(focused) << c.message;
        EXPECT_TRUE(v.d().IsSameAs(before)) << c.message;
    }
}

// Two rounds on one report: the first changes settings and stores them with OK, the second reopens
// the dialog and cancels.
TEST(ReportPageSetupDlgTest, LandscapeUnitsStepsAndWhatOkStores) {
    ViewOnReport v(10, 6);
    platform::ScriptedDialogs dialogScript;
    dialogScript.Then(OnModal<CReportPageSetupDlg>([](CReportPageSetupDlg &dlg) {
        EXPECT_EQ(dlg.m_editWidth->text(), QStringLiteral("210.00"));
        EXPECT_EQ(dlg.m_editLength->text(), QStringLiteral("297.00"));
        EXPECT_EQ(dlg.m_comboZoom->currentText(), QStringLiteral("100％"));
        // Six columns of 30 mm and margins of 2 cm each side.
        EXPECT_EQ(dlg.WidthTotalText(), QStringLiteral("表宽+左右边距=22.0(厘米)"));
        ChooseRadio(dlg.m_radioLandscape);
        ChooseRadio(dlg.m_radioColumnsFirst);
        ChooseRadio(dlg.m_radioCm);
        // 210 mm shown in centimetres. Choosing landscape has not swapped the two sides in the
        // fields.
        EXPECT_EQ(dlg.m_editWidth->text(), QStringLiteral("21.00"));
        EXPECT_EQ(dlg.m_editLeft->text(), QStringLiteral("2.00"));
        ChooseRadio(dlg.m_radioCm); // the unit already chosen: no change
        EXPECT_EQ(dlg.m_editWidth->text(), QStringLiteral("21.00"));
        // Margin steps stop once left and right take the paper's width.
        TypeOver(dlg.m_editLeft, QStringLiteral("18.95"));
        // A step is allowed while the sum before it is below the width: 18.95 + 2.00 = 20.95 is
        // under 21.00, so 0.1 is added. Then 19.05 + 2.00 = 21.05 is over, and the next click does
        // nothing.
        QTest::mouseClick(dlg.StepButton(dlg.m_editLeft, true), Qt::LeftButton);
        EXPECT_EQ(dlg.m_editLeft->text(), QStringLiteral("19.05"));
        QTest::mouseClick(dlg.StepButton(dlg.m_editLeft, true), Qt::LeftButton);
        EXPECT_EQ(dlg.m_editLeft->text(), QStringLiteral("19.05"));
        // Back to a margin that OK accepts; 19.05 would contradict the paper width.
        TypeOver(dlg.m_editLeft, QStringLiteral("2.5"));
        // Fixed counts: top rows grow while top < rows - bottom, nothing goes below 0.
        TypeOver(dlg.m_editTopRows, QStringLiteral("8"));
        // With 10 rows and 1 fixed at the bottom the limit is 9: 8 steps up to 9, and 9 stays.
        QTest::mouseClick(dlg.StepButton(dlg.m_editTopRows, true), Qt::LeftButton);
        EXPECT_EQ(dlg.m_editTopRows->text(), QStringLiteral("9"));
        QTest::mouseClick(dlg.StepButton(dlg.m_editTopRows, true), Qt::LeftButton);
        EXPECT_EQ(dlg.m_editTopRows->text(), QStringLiteral("9"));
        TypeOver(dlg.m_editTopRows, QStringLiteral("0"));
        QTest::mouseClick(dlg.StepButton(dlg.m_editTopRows, false), Qt::LeftButton);
        EXPECT_EQ(dlg.m_editTopRows->text(), QStringLiteral("0"));
        // The zoom entries start at 10 and go up by 5, so 80 is at index 14.
        dlg.m_comboZoom->setCurrentIndex((80 - 10) / 5);
        Pick(dlg.m_listRows, {4, 6});
        // Ctrl and an arrow toggle the entry at the caret (row 7, the last one clicked).
        QTest::keyClick(dlg.m_listRows, Qt::Key_Down, Qt::ControlModifier);
        EXPECT_FALSE(dlg.m_listRows->item(6)->isSelected());
        // The second toggle selects the row again, so that OK stores it as a break.
        QTest::keyClick(dlg.m_listRows, Qt::Key_Down, Qt::ControlModifier);
        EXPECT_TRUE(dlg.m_listRows->item(6)->isSelected());
        Pick(dlg.m_listColumns, {2});
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    ASSERT_TRUE(v.view.OnPageSetup());
    const CTqbbData &d = v.d();
    // Stored in tenths of a millimetre, and here the sides are swapped for landscape: 297 mm comes
    // first, then 210 mm.
    EXPECT_EQ(d.sizePaper, (CBbSize{2970, 2100}));
    EXPECT_EQ(d.bIsRowFirst, 3);
    // The left margin of 2.5 cm becomes 250; the other three were not touched.
    EXPECT_EQ(d.rectBound, (CBbRect{250, 250, 200, 200}));
    // Only the top count differs from the new report's 1, 2, 1, 1: it was typed as 0.
    EXPECT_EQ(d.rectStatic, (CBbRect{1, 0, 1, 1}));
    EXPECT_EQ(d.nLpFact, 80);
    // Breaks are stored as the list's own row indexes, counted from 0.
    EXPECT_EQ(d.arRowBreak, (QList<qint32>{4, 6}));
    EXPECT_EQ(d.arColBreak, QList<qint32>{2});
    // All the settings changed under one OK count as a single change.
    EXPECT_EQ(v.doc.m_nChangeCounters[0], 1);

    // The landscape sheet opens again with its own sides; Cancel keeps everything.
    const CTqbbData before = d;
    dialogScript.Then(OnModal<CReportPageSetupDlg>([](CReportPageSetupDlg &dlg) {
        // The stored 2970 by 2100 is turned back, so the width field shows the paper's own 210 mm.
        EXPECT_EQ(dlg.m_editWidth->text(), QStringLiteral("210.00"));
        EXPECT_TRUE(dlg.m_radioLandscape->isChecked());
        EXPECT_TRUE(dlg.m_listRows->item(4)->isSelected());
        // Gives Cancel an edit to discard.
        TypeOver(dlg.m_editWidth, QStringLiteral("100"));
        dlg.reject();
    }));
    EXPECT_FALSE(v.view.OnPageSetup());
    EXPECT_TRUE(d.IsSameAs(before));
}

} // namespace
