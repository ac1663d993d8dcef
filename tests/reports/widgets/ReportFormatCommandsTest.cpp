// The format commands of the report view driven by clicks: when they are offered, the bold
// toggle and the font dialog, table-line presets and the line dialog, the alignment dialog,
// row heights and column widths, number formats with their preview, and their undo steps.
#include "platform/message/MessageService.h"
#include "platform/shell/CommandIds.h"
#include "reports/BbUndo.h"
#include "reports/widgets/CellAlignDlg.h"
#include "reports/widgets/CellNumberFormatDlg.h"
#include "reports/widgets/ReportWindows.h"
#include "reports/widgets/RowHeightColumnWidthDlg.h"
#include "reports/widgets/TableLineDlg.h"
#include "tests/reports/widgets/ReportViewSupport.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FontSetDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using reporttest::OnModal;
using reporttest::ViewOnReport;

namespace {

// One test walks this list for an editable, a read-only and an empty report, so a command added
// here is checked in all three states. The bare numbers are the line presets tried one by one
// further down.
const QList<int> kFormatCommands = {ID_FORMAT_FONT,
                                    ID_FORMAT_BOLD,
                                    ID_FORMAT_ITALIC,
                                    ID_FORMAT_UNDERLINE,
                                    ID_FORMAT_LINES,
                                    43336,
                                    43337,
                                    43338,
                                    43339,
                                    43340,
                                    43341,
                                    43342,
                                    43343,
                                    33354,
                                    ID_FORMAT_ALIGNMENT,
                                    ID_FORMAT_SIZES,
                                    ID_FORMAT_NUMBER};

// The weight, italic and underline a cell's text has at its first character.
CLogFont FontOf(const CTqbbDoc &doc, int col, int row) {
    CLogFont font;
    qint32 color = 0;
    // The count of 1 ends the reading at the first character, so codes further on in the text do
    // not show in the result. The colour is needed for the call and then dropped.
    CTqbbDoc::ApplyCodes(doc.GetCellLayerText(col, row, 0), 1, font, color);
    return font;
}

// Clicks at the left edge, halfway down, where the indicator of a check box or radio button is;
// the centre of a wide button may lie beyond its text and not react.
void Choose(QAbstractButton *button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Replaces the content by key events rather than setText, so the edit's own input handling takes
// part.
void Type(QLineEdit *edit, const QString &text) {
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A 6 × 5 report with texts in its first rows and a range B2:D4 selected.
struct Formatting : ViewOnReport {
    // The texts run from 格0 to 格29 by row * 5 + column, so column 3 of row 2 holds 格13. They are
    // written straight into the data and leave no undo step. A click and a shift-click then select
    // columns 1 to 3 of rows 1 to 3, counted from 0.
    Formatting() : ViewOnReport(6, 5) {
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 5; ++c)
                d().SetCellText(c, r, QStringLiteral("格%1").arg(r * 5 + c));
        Click(1, 1);
        Click(3, 3, Qt::ShiftModifier);
    }
    // Comparing this list checks the number of undo steps and their kinds together.
    QList<int> UndoKinds() const {
        QList<int> kinds;
        for (int i = 0; i < doc.m_undoList.GetSize(); ++i)
            kinds << doc.m_undoList.GetAt(i).nKind;
        return kinds;
    }
};

TEST(ReportFormatCommandsTest, OfferedOnlyForAnEditableReportWithCells) {
    Formatting f;
    for (int id : kFormatCommands)
        EXPECT_TRUE(f.view.QueryCommandState(id).IsEnabled()) << id;
    // A report opened for reading: none of them, the toggles and sizes included.
    f.doc.m_bReadOnly = 1;
    for (int id : kFormatCommands) {
        EXPECT_FALSE(f.view.QueryCommandState(id).IsEnabled()) << id;
        // The command is run although it is not offered: it has to refuse by itself. No dialog is
        // scripted here, and the empty undo list afterwards shows that nothing was changed.
        f.view.ExecuteCommand(id);
    }
    EXPECT_TRUE(f.doc.m_undoList.IsEmpty());
    // A report without rows and columns is editable but has nothing to format.
    ViewOnReport empty(0, 0);
    for (int id : kFormatCommands)
        EXPECT_FALSE(empty.view.QueryCommandState(id).IsEnabled()) << id;
}

TEST(ReportFormatCommandsTest, BoldMakesAMixedRangeBoldThenNormalAndTheFontDialogSetsTheFace) {
    Formatting f;
    // The escape code in front makes C3 bold while the other eight cells are normal. A toggle
    // applied cell by cell would turn C3 back to 400; the command has to bring the whole range to
    // 700 first.
    f.d().SetCellText(2, 2, QString(QChar(27)) + QLatin1Char('G') + QStringLiteral("粗"));
    f.view.ExecuteCommand(ID_FORMAT_BOLD);
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r)
            EXPECT_EQ(FontOf(f.doc, c, r).lfWeight, 700) << c << r;
    EXPECT_EQ(f.view.QueryCommandState(ID_FORMAT_BOLD).Check().value_or(0), 1);
    // With the whole range bold the same command goes the other way, and C3, bold from the start,
    // becomes normal too.
    f.view.ExecuteCommand(ID_FORMAT_BOLD);
    EXPECT_EQ(FontOf(f.doc, 2, 2).lfWeight, 400);
    EXPECT_EQ(FontOf(f.doc, 1, 1).lfWeight, 400);
    EXPECT_EQ(f.view.QueryCommandState(ID_FORMAT_BOLD).Check().value_or(0), 0);
    EXPECT_EQ(FontOf(f.doc, 0, 0).lfWeight, 400) << "outside the range";
    f.view.ExecuteCommand(ID_FORMAT_ITALIC);
    EXPECT_TRUE(FontOf(f.doc, 3, 3).lfItalic);
    // Takes back the italic alone, as the last step recorded.
    f.view.ExecuteCommand(platform::ID_EDIT_UNDO);
    EXPECT_FALSE(FontOf(f.doc, 3, 3).lfItalic);

    // The font dialog: cancelled, nothing; OK with another face, every cell takes it.
    f.Click(1, 1);
    // The range is selected again so that the dialog works on B2:D4 whatever the undo left
    // selected.
    f.Click(3, 3, Qt::ShiftModifier);
    const int steps = f.doc.m_undoList.GetSize();
    platform::ScriptedDialogs dialogScript;
    // The answer must be queued before the command runs, because the command waits in the dialog
    // until the script closes it.
    dialogScript.Then(OnModal<CFontSetDlg>([](CFontSetDlg &dlg) { dlg.reject(); }));
    f.view.ExecuteCommand(ID_FORMAT_FONT);
    EXPECT_EQ(f.doc.m_undoList.GetSize(), steps);
    QString face;
    dialogScript.Then(OnModal<CFontSetDlg>([&face](CFontSetDlg &dlg) {
        // The faces depend on the fonts of the machine, so the name is taken from the open dialog,
        // the last in its list, and kept for the comparison afterwards.
        face = dlg.m_pFace->itemText(dlg.m_pFace->count() - 1);
        dlg.ChooseFace(face);
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    f.view.ExecuteCommand(ID_FORMAT_FONT);
    // An empty name would mean that the script never ran or the list had no entry, and the
    // comparisons below would prove nothing.
    ASSERT_FALSE(face.isEmpty());
    EXPECT_EQ(FontOf(f.doc, 1, 3).lfFaceName, face);
    EXPECT_NE(FontOf(f.doc, 4, 4).lfFaceName, face);
}

TEST(ReportFormatCommandsTest, LinePresetsSetTheFrameAndTheGridInBlack) {
    constexpr qint32 grey = 0xC0C0C0, black = 0;
    struct Case {
        int command;
        int outer;
        qint32 outerColor;
        int inner;
        qint32 innerColor;
    };
    // Each row gives style and colour of the frame, then of the inner lines; 0 is no line, 1 thin,
    // 2 thick. Every line starts thin and grey, so {1, grey} is a part the preset leaves alone:
    // 43340 only blackens the frame, 43341 only makes the inner lines thick and black. 33354
    // removes the frame but leaves its colour grey.
    const Case cases[] = {
        {43336, 2, black, 1, black}, {43337, 2, black, 0, black}, {43338, 1, black, 1, black},
        {43339, 2, black, 1, grey},  {43340, 1, black, 1, grey},  {43341, 1, grey, 2, black},
        {43342, 1, grey, 1, black},  {43343, 1, grey, 0, black},  {33354, 0, grey, 0, black},
    };
    for (const Case &c : cases) {
        Formatting f;
        // Grey everywhere first, so that a black line afterwards can only come from the preset.
        f.d().arLineColor = QList<CBbPair>(f.d().arLineColor.size(), CBbPair{grey, grey});
        f.view.ExecuteCommand(c.command);
        CBbLineSettings lines;
        ASSERT_TRUE(f.doc.GetLineStyles(lines));
        // The four sides of the frame must agree, since a preset treats the frame as a whole.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(lines.style[i], c.outer) << c.command << " side " << i;
            EXPECT_EQ(lines.color[i], c.outerColor) << c.command << " side " << i;
        }
        EXPECT_EQ(lines.innerStyle, c.inner) << c.command;
        EXPECT_EQ(lines.innerColor, c.innerColor) << c.command;
        // Set flags mean that the inner lines are uniform; without them the style and colour
        // compared above would not speak for the whole grid.
        EXPECT_TRUE(lines.innerStyleFlag && lines.innerColorFlag) << c.command;
        // Outside the range nothing moved; one step takes it all back.
        EXPECT_EQ(f.d().arLineStyle[f.d().NodeIndex(0, 0)], (CBbPair{1, 1})) << c.command;
        EXPECT_EQ(f.UndoKinds(), QList<int>{CBbUndoStep::KindLines}) << c.command;
        f.view.ExecuteCommand(c.command);
        EXPECT_EQ(f.UndoKinds().size(), 1) << c.command << ": changing nothing records nothing";
        // One undo must bring back both the style and the colour, though the preset may have
        // changed the two together.
        f.view.ExecuteCommand(platform::ID_EDIT_UNDO);
        ASSERT_TRUE(f.doc.GetLineStyles(lines));
        EXPECT_EQ(lines.style[1], 1) << c.command;
        EXPECT_EQ(lines.color[1], grey) << c.command;
    }
}

TEST(ReportFormatCommandsTest, TheLineDialogKeepsWhatDiffersAndSetsWhatIsChosen) {
    Formatting f;
    // The top edge mixes thin and thick.
    f.d().arLineStyle[f.d().NodeIndex(2, 1)].second = 2;
    platform::ScriptedDialogs dialogScript;
    // The style buttons show the line of the target picked at the moment and are set anew when
    // another target is clicked. A target whose lines differ shows Keep.
    dialogScript.Then(OnModal<CTableLineDlg>([](CTableLineDlg &dlg) {
        EXPECT_TRUE(dlg.m_targets[CTableLineDlg::Top]->isChecked());
        EXPECT_TRUE(dlg.m_styles[CTableLineDlg::Keep]->isChecked()) << "the top edge differs";
        QTest::mouseClick(dlg.m_targets[CTableLineDlg::Grid], Qt::LeftButton);
        EXPECT_TRUE(dlg.m_styles[1]->isChecked()) << "the inner lines are thin";
        Choose(dlg.m_styles[3]);
        // The choice made for the grid has to survive the change of target: OK applies grid and
        // left edge together, in one undo step, and the top edge, looked at but not touched, stays
        // mixed.
        QTest::mouseClick(dlg.m_targets[CTableLineDlg::Left], Qt::LeftButton);
        Choose(dlg.m_styles[0]);
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    f.view.ExecuteCommand(ID_FORMAT_LINES);
    // In the pair of a node, first is the line down the left side of the cell and second the line
    // along its top. The top edge of the range is therefore read from second in row 1, its left
    // edge from first in column 1.
    const CTqbbData &d = f.d();
    EXPECT_EQ(d.arLineStyle[d.NodeIndex(2, 1)].second, 2) << "kept";
    EXPECT_EQ(d.arLineStyle[d.NodeIndex(1, 1)].second, 1) << "kept";
    EXPECT_EQ(d.arLineStyle[d.NodeIndex(2, 2)], (CBbPair{3, 3})) << "inner lines dashed";
    EXPECT_EQ(d.arLineStyle[d.NodeIndex(1, 2)].first, 0) << "left edge removed";
    EXPECT_EQ(f.UndoKinds(), QList<int>{CBbUndoStep::KindLines});
    // A two by two range opens with the grid on keep.
    f.Click(1, 1);
    f.Click(2, 2, Qt::ShiftModifier);
    dialogScript.Then(OnModal<CTableLineDlg>([](CTableLineDlg &dlg) {
        QTest::mouseClick(dlg.m_targets[CTableLineDlg::Grid], Qt::LeftButton);
        EXPECT_TRUE(dlg.m_styles[CTableLineDlg::Keep]->isChecked());
        dlg.reject();
    }));
    f.view.ExecuteCommand(ID_FORMAT_LINES);
    // The rejected dialog added no step to the one recorded before.
    EXPECT_EQ(f.UndoKinds().size(), 1);
}

TEST(ReportFormatCommandsTest, TheAlignmentDialogLeavesAMixedDirectionAloneUnlessChosen) {
    Formatting f;
    f.d().arAlign[f.d().CellIndex(2, 2)] = {1, 0}; // one cell right-aligned, the others left
    platform::ScriptedDialogs dialogScript;
    dialogScript.Then(OnModal<CCellAlignDlg>([](CCellAlignDlg &dlg) {
        // No button checked stands for differing cells, and OK then leaves this direction as it
        // is. The vertical direction is uniform at 0 and so has its button checked.
        for (QRadioButton *b : dlg.m_horizontal)
            EXPECT_FALSE(b->isChecked());
        EXPECT_TRUE(dlg.m_vertical[0]->isChecked());
        Choose(dlg.m_vertical[2]); // 靠上
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    f.view.ExecuteCommand(ID_FORMAT_ALIGNMENT);
    // The pair is horizontal, then vertical: C3 goes from {1, 0} to {1, 2} and B2 from {0, 0} to
    // {0, 2}. Only the second number moved, and E5 outside the range kept both.
    EXPECT_EQ(f.d().arAlign[f.d().CellIndex(2, 2)], (CBbPair{1, 2}));
    EXPECT_EQ(f.d().arAlign[f.d().CellIndex(1, 1)], (CBbPair{0, 2}));
    EXPECT_EQ(f.d().arAlign[f.d().CellIndex(4, 4)], (CBbPair{0, 0}));
    EXPECT_EQ(f.UndoKinds(), QList<int>{CBbUndoStep::KindAlignment});

    // Spanning across the columns of the range.
    dialogScript.Then(OnModal<CCellAlignDlg>([](CCellAlignDlg &dlg) {
        Choose(dlg.m_horizontal[6]); // 跨栏居中
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    f.view.ExecuteCommand(ID_FORMAT_ALIGNMENT);
    EXPECT_EQ(f.d().arAlign[f.d().CellIndex(2, 3)].first, 6);
    // A spanning cell also stores where its span ends: column 3, the last column of the selected
    // range.
    EXPECT_EQ(f.d().arSpanEnd[f.d().CellIndex(2, 3)].first, 3);

    // Two areas: no spanning buttons.
    f.Click(0, 5, Qt::ControlModifier);
    // The control-click has added A6 as a second area. Spanning needs a single range, so
    // horizontal buttons 4 to 7 are disabled, as is the last vertical one, while plain alignment
    // remains possible.
    dialogScript.Then(OnModal<CCellAlignDlg>([](CCellAlignDlg &dlg) {
        for (int i = 4; i < 8; ++i)
            EXPECT_FALSE(dlg.m_horizontal[i]->isEnabled()) << i;
        EXPECT_FALSE(dlg.m_vertical[3]->isEnabled());
        EXPECT_TRUE(dlg.m_horizontal[0]->isEnabled());
        dlg.reject();
    }));
    f.view.ExecuteCommand(ID_FORMAT_ALIGNMENT);
}

TEST(ReportFormatCommandsTest, SizesForTheRowsAndColumnsTyped) {
    Formatting f;
    f.d().arRowHeight[2] = 90; // the rows differ, the columns are all 300
    platform::ScriptedDialogs dialogScript;
    dialogScript.Then(OnModal<CRowHeightColumnWidthDlg>([](CRowHeightColumnWidthDlg &dlg) {
        // Row 3 is 90 high and its neighbours 70, so the heights open on keep, with the height
        // field disabled and no start row filled in. The columns agree and open ready for input.
        EXPECT_TRUE(dlg.m_checkKeepHeights->isChecked());
        EXPECT_FALSE(dlg.m_editHeight->isEnabled());
        EXPECT_TRUE(dlg.m_editStartRow->text().isEmpty());
        EXPECT_EQ(dlg.m_editHeight->text(), QStringLiteral("8.0"));
        EXPECT_EQ(dlg.m_editStartColumn->text(), QStringLiteral("B"));
        EXPECT_EQ(dlg.m_editEndColumn->text(), QStringLiteral("D"));
        // Sizes are stored in tenths of what the dialog shows: 300 appears as 30.0.
        EXPECT_EQ(dlg.m_editWidth->text(), QStringLiteral("30.0"));
        EXPECT_EQ(dlg.m_labelColumns->text(), QStringLiteral("5 栏"));
        // The first step goes from D to E; the second has no effect, because the report ends at
        // its fifth column.
        QTest::mouseClick(dlg.StepButton(dlg.m_editEndColumn, true), Qt::LeftButton);
        QTest::mouseClick(dlg.StepButton(dlg.m_editEndColumn, true), Qt::LeftButton);
        EXPECT_EQ(dlg.m_editEndColumn->text(), QStringLiteral("E")) << "the last column is the limit";
        Type(dlg.m_editWidth, QStringLiteral("200.05"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    f.view.ExecuteCommand(ID_FORMAT_SIZES);
    // 200.05 is stored as 2000, as whole tenths with the rest dropped. Column A lies before the
    // typed start B and keeps 300; the heights stay because their keep box was left checked.
    EXPECT_EQ(f.d().arColWidth, (QList<qint32>{300, 2000, 2000, 2000, 2000}));
    EXPECT_EQ(f.d().arRowHeight[2], 90);
    EXPECT_EQ(f.UndoKinds(), QList<int>{CBbUndoStep::KindSizes});
    f.view.ExecuteCommand(platform::ID_EDIT_UNDO);
    EXPECT_EQ(f.d().arColWidth, QList<qint32>(5, 300));
    f.Click(1, 1);
    f.Click(3, 3, Qt::ShiftModifier);

    // The checks of OK, each keeping the dialog open.
    struct Case {
        const char *start, *end, *height;
        const char *message;
    };
    // In turn: start behind end, end past the sixth and last row, a negative height, and 200.1, a
    // tenth above 200. The widths play no part here.
    const Case cases[] = {
        {"3", "2", "7", "开始行或终止行不合理！"},
        {"1", "7", "7", "开始行或终止行不合理！"},
        {"1", "6", "-1", "行高不合理！"},
        {"1", "6", "200.1", "行高不合理！"},
    };
    for (const Case &c : cases) {
        // Answers the message box that OK brings up and records its text; it must exist before the
        // dialog is run, or the box would find no answer.
        platform::ScriptedMessageBoxes boxes({platform::IDOK});
        dialogScript.Then(OnModal<CRowHeightColumnWidthDlg>([&c](CRowHeightColumnWidthDlg &dlg) {
            // Unchecks the box first, because the height field is disabled while the heights are
            // kept and would ignore the typed keys.
            QTest::mouseClick(dlg.m_checkKeepHeights, Qt::LeftButton, {},
                              QPoint(6, dlg.m_checkKeepHeights->height() / 2));
            // The widths are uniform and open unchecked, so this click puts them on keep, and only
            // the row fields can cause the message.
            QTest::mouseClick(dlg.m_checkKeepWidths, Qt::LeftButton, {},
                              QPoint(6, dlg.m_checkKeepWidths->height() / 2));
            Type(dlg.m_editStartRow, QString::fromUtf8(c.start));
            Type(dlg.m_editEndRow, QString::fromUtf8(c.end));
            Type(dlg.m_editHeight, QString::fromUtf8(c.height));
            QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
            EXPECT_TRUE(dlg.isVisible()) << c.message;
            // A refused OK leaves the dialog open, so the script has to close it for the command
            // to return.
            dlg.reject();
        }));
        f.view.ExecuteCommand(ID_FORMAT_SIZES);
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.message)});
    }
    // Height 0 hides the rows typed.
    dialogScript.Then(OnModal<CRowHeightColumnWidthDlg>([](CRowHeightColumnWidthDlg &dlg) {
        QTest::mouseClick(dlg.m_checkKeepHeights, Qt::LeftButton, {},
                          QPoint(6, dlg.m_checkKeepHeights->height() / 2));
        Type(dlg.m_editStartRow, QStringLiteral("5"));
        Type(dlg.m_editEndRow, QStringLiteral("6"));
        Type(dlg.m_editHeight, QStringLiteral("0"));
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    f.view.ExecuteCommand(ID_FORMAT_SIZES);
    // The typed rows count from 1 and the array from 0, so 5 and 6 are the last two entries. The
    // typed rows decide, not the selection, which ends at row 4; row 3 keeps its own 90.
    EXPECT_EQ(f.d().arRowHeight, (QList<qint32>{70, 70, 90, 70, 0, 0}));
}

TEST(ReportFormatCommandsTest, NumberFormatsTheTextTypeAndTheStepLimits) {
    Formatting f;
    f.Click(2, 2);
    f.d().SetCellText(2, 2, QStringLiteral("1234.5"));
    // A fresh cell has the pair {2, 2}: exactly two decimals, with a comma between the thousands.
    EXPECT_EQ(f.doc.GetCellDisplayText(2, 2, false, true), QStringLiteral("1,234.50"));
    platform::ScriptedDialogs dialogScript;
    dialogScript.Then(OnModal<CCellNumberFormatDlg>([](CCellNumberFormatDlg &dlg) {
        EXPECT_EQ(dlg.m_editLeast->text(), QStringLiteral("2 位小数"));
        EXPECT_EQ(dlg.m_editMost->text(), QStringLiteral("2 位小数"));
        EXPECT_TRUE(dlg.m_radioNumber->isChecked());
        EXPECT_TRUE(dlg.m_upLeast->isEnabled());
        // The button stays enabled at the limit, but the click has no effect: least is already
        // equal to most.
        QTest::mouseClick(dlg.m_upLeast, Qt::LeftButton);
        EXPECT_EQ(dlg.m_nLeast, 2) << "least may not pass most";
        // Six clicks from 2 would reach 8; the count stops at 6.
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(dlg.m_upMost, Qt::LeftButton);
        EXPECT_EQ(dlg.m_editMost->text(), QStringLiteral("6 位小数"));
        QTest::mouseClick(dlg.m_downLeast, Qt::LeftButton);
        EXPECT_EQ(dlg.m_nLeast, 1);
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    f.view.ExecuteCommand(ID_FORMAT_NUMBER);
    // The pair is least and most decimals. With {1, 6} the number 1234.5 needs only its one
    // decimal, so the zero shown under {2, 2} disappears.
    EXPECT_EQ(f.d().arNumFormat[f.d().CellIndex(2, 2)], (CBbPair{1, 6}));
    EXPECT_EQ(f.doc.GetCellDisplayText(2, 2, false, true), QStringLiteral("1,234.5"));

    // The text type shows the text as typed.
    dialogScript.Then(OnModal<CCellNumberFormatDlg>([](CCellNumberFormatDlg &dlg) {
        Choose(dlg.m_radioText);
        EXPECT_FALSE(dlg.m_upLeast->isEnabled());
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    f.view.ExecuteCommand(ID_FORMAT_NUMBER);
    // The text type has no pair of its own to store, so -1 in the first place marks it. The cell
    // then shows no comma and no added zeros.
    EXPECT_EQ(f.d().arNumFormat[f.d().CellIndex(2, 2)], (CBbPair{-1, 0}));
    EXPECT_EQ(f.doc.GetCellDisplayText(2, 2, false, true), QStringLiteral("1234.5"));
    EXPECT_EQ(f.UndoKinds(), (QList<int>{CBbUndoStep::KindNumberFormats, CBbUndoStep::KindNumberFormats}));
    // Takes back only the change to text, so the pair chosen in the first dialog returns.
    f.view.ExecuteCommand(platform::ID_EDIT_UNDO);
    EXPECT_EQ(f.d().arNumFormat[f.d().CellIndex(2, 2)], (CBbPair{1, 6}));

    // A range of mixed formats opens on 保持原状, which changes nothing; the pair the cells
    // already have records nothing either.
    f.Click(1, 1);
    f.Click(3, 3, Qt::ShiftModifier);
    // Taken once for the two dialogs that follow, the keep case and the unchanged single cell;
    // neither may add a step.
    const int steps = f.doc.m_undoList.GetSize();
    dialogScript.Then(OnModal<CCellNumberFormatDlg>([](CCellNumberFormatDlg &dlg) {
        EXPECT_TRUE(dlg.m_checkKeep->isChecked());
        // C3 has {1, 6} and the cells around it {2, 2}, so there is no common number to fill in.
        EXPECT_TRUE(dlg.m_editLeast->text().isEmpty());
        QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
    }));
    f.view.ExecuteCommand(ID_FORMAT_NUMBER);
    EXPECT_EQ(f.d().arNumFormat[f.d().CellIndex(1, 1)], (CBbPair{2, 2}));
    EXPECT_EQ(f.d().arNumFormat[f.d().CellIndex(2, 2)], (CBbPair{1, 6}));
    f.Click(4, 4);
    dialogScript.Then(OnModal<CCellNumberFormatDlg>(
        [](CCellNumberFormatDlg &dlg) { QTest::mouseClick(dlg.OkButton(), Qt::LeftButton); }));
    f.view.ExecuteCommand(ID_FORMAT_NUMBER);
    EXPECT_EQ(f.doc.m_undoList.GetSize(), steps);
}

TEST(ReportFormatCommandsTest, PreviewSamplesOfEachPair) {
    struct Case {
        int least, most;
        QStringList lines;
    };
    // Each set ends with a sample one digit longer than most, to show the surplus digit going: for
    // {1, 3} that is 123.1234 shown as 123.123. The whole number shows the zeros that least adds,
    // as in 123.00 for {2, 2}.
    const Case cases[] = {
        {0, 0, {"123 --> 123", "123.1 --> 123"}},
        {2, 2, {"123 --> 123.00", "123.12 --> 123.12", "123.123 --> 123.12"}},
        {1, 2, {"123 --> 123.0", "123.1 --> 123.1", "123.12 --> 123.12", "123.123 --> 123.12"}},
        {1,
         3,
         {"123 --> 123.0", "123.1 --> 123.1", "123.12 --> 123.12", "123.123 --> 123.123",
          "123.1234 --> 123.123"}},
        {0, 2, {"123 --> 123", "123.12 --> 123.12", "123.123 --> 123.12"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CCellNumberFormatDlg::PreviewLines(c.least, c.most, false), c.lines) << c.least << c.most;
    // With the last argument true the pair no longer shapes the list: {2, 2} gave three lines
    // above and gives one here.
    EXPECT_EQ(CCellNumberFormatDlg::PreviewLines(2, 2, true).size(), 1);
}

} // namespace
