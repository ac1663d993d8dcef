// The format commands of the report view: the font dialog and the bold, italic and underline
// toggles, table lines and backgrounds (dialog and nine presets), the alignment dialog, row
// heights and column widths, and number formats. Each works on the selection through the
// report document and leaves one undo step when something changed; none is offered for a
// report without cells or one opened read-only.
#include "platform/shell/CommandIds.h"
#include "platform/shell/ModalDialog.h"
#include "reports/BbUndo.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/CellAlignDlg.h"
#include "reports/widgets/CellNumberFormatDlg.h"
#include "reports/widgets/ReportWindows.h"
#include "reports/widgets/RowHeightColumnWidthDlg.h"
#include "reports/widgets/TableLineDlg.h"
#include "reports/widgets/TqbbChildFrm.h"
#include "reports/widgets/TqbbView.h"
#include "ui/widgets/FontSetDlg.h"

namespace {

// Codes in the cell text start with this character (27, ESC). ToggleFontStyle puts one letter
// after it to switch a style on or off.
const QChar kTqbbViewFormatEsc(27);

// The document packs a colour into one integer with red in the lowest byte, then green, then blue.
// For example 0x00FF8000 gives red 0, green 128 and blue 255.
QColor TqbbViewFormatToColor(qint32 c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Inverse of TqbbViewFormatToColor. Alpha is dropped; pure blue comes out as 255 << 16, which is
// 16711680.
qint32 TqbbViewFormatFromColor(const QColor &c) {
    return qint32(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// The document's font holds its style flags as numbers and the dialog's as true or false, so a
// nonzero value counts as set.
LogFont ToDialogFont(const CLogFont &f) {
    LogFont lf;
    lf.lfHeight = f.lfHeight;
    lf.lfWeight = f.lfWeight;
    lf.lfItalic = f.lfItalic != 0;
    lf.lfUnderline = f.lfUnderline != 0;
    lf.lfStrikeOut = f.lfStrikeOut != 0;
    lf.lfFaceName = f.lfFaceName;
    return lf;
}

// Writes into an existing font instead of building a new one, so whatever else the caller's font
// carries is kept.
void FromDialogFont(const LogFont &lf, CLogFont &f) {
    f.lfHeight = lf.lfHeight;
    f.lfWeight = lf.lfWeight;
    f.lfItalic = lf.lfItalic;
    f.lfUnderline = lf.lfUnderline;
    f.lfStrikeOut = lf.lfStrikeOut;
    f.lfFaceName = lf.lfFaceName;
}

} // namespace

void CTqbbView::RegisterFormatCommands() {
    const auto enableWhenEditable = [this](platform::CmdUI &ui) { ui.Enable(CanEdit()); };
    OnCommand(ID_FORMAT_FONT, [this] { OnFormatFont(); });
    OnUpdateCommand(ID_FORMAT_FONT, enableWhenEditable);
    struct Toggle {
        int id;
        int style;
    };
    // The style number (0 bold, 1 italic, 2 underline) indexes the flags here as well as the code
    // letters and flags in ToggleFontStyle, so the three orders must stay the same. The lambdas
    // capture the toggle by value because they outlive the loop.
    for (const Toggle t :
         {Toggle{ID_FORMAT_BOLD, 0}, Toggle{ID_FORMAT_ITALIC, 1}, Toggle{ID_FORMAT_UNDERLINE, 2}}) {
        OnCommand(t.id, [this, t] { ToggleFontStyle(t.style); });
        OnUpdateCommand(t.id, [this, t](platform::CmdUI &ui) {
            ui.Enable(CanEdit());
            // The update handler can run on a view without a document, so each flag falls back to
            // 0 before it is used as the check mark.
            const int flags[3] = {m_pDoc ? m_pDoc->m_nBold : 0, m_pDoc ? m_pDoc->m_nItalic : 0,
                                  m_pDoc ? m_pDoc->m_nUnderline : 0};
            ui.SetCheck(flags[t.style] ? 1 : 0);
        });
    }
    // -1 stands for the dialog; the numbers from 0 up are the presets registered below.
    OnCommand(ID_FORMAT_LINES, [this] { ApplyTableLines(-1); });
    OnUpdateCommand(ID_FORMAT_LINES, enableWhenEditable);
    for (int preset = 0; preset < kLinePresets; ++preset) {
        OnCommand(LinePresetCommand(preset), [this, preset] { ApplyTableLines(preset); });
        OnUpdateCommand(LinePresetCommand(preset), enableWhenEditable);
    }
    OnCommand(ID_FORMAT_ALIGNMENT, [this] { ApplyAlignmentDialog(); });
    OnUpdateCommand(ID_FORMAT_ALIGNMENT, enableWhenEditable);
    OnCommand(ID_FORMAT_SIZES, [this] { OnRowHeightColumnWidth(); });
    OnUpdateCommand(ID_FORMAT_SIZES, enableWhenEditable);
    OnCommand(ID_FORMAT_NUMBER, [this] { OnCellNumberFormat(); });
    OnUpdateCommand(ID_FORMAT_NUMBER, enableWhenEditable);
}

int CTqbbView::LinePresetCommand(int preset) {
    // The last id does not follow on from the others, so a table is used rather than an offset
    // from the first. An index outside the table yields 0.
    static const int ids[kLinePresets] = {43336, 43337, 43338, 43339, 43340, 43341, 43342, 43343, 33354};
    return preset >= 0 && preset < kLinePresets ? ids[preset] : 0;
}

// Common end of the font dialog and the style toggles: codes carries the text codes that go with
// the new font.
void CTqbbView::ApplyFontToSelection(const CLogFont &font, qint32 color, const QString &codes) {
    if (!CanEdit())
        return;
    CloseTypingStep();
    if (m_pDoc->ApplyFont(font, color, codes))
        RedrawAllPanes(false);
    // Runs even when nothing was applied. Mode 1 keeps the current cell but places the caret anew,
    // which reads the font at the caret back into the document and then refreshes the format bar.
    SetCurrentCell(m_pDoc->m_data.nCurCol, m_pDoc->m_data.nCurRow, false, 1);
}

void CTqbbView::OnFormatFont() {
    if (!CanEdit())
        return;
    CLogFont font;
    qint32 color = 0;
    QString heads;
    m_pDoc->GetSelectionFont(font, color, heads);
    CFontSetDlg dlg(ToDialogFont(font), TqbbViewFormatToColor(color), heads, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    // The result variables start from the selection's own font and colour, so anything GetResult
    // leaves untouched keeps its present value.
    LogFont chosen = ToDialogFont(font);
    QColor colour = TqbbViewFormatToColor(color);
    QString codes;
    dlg.GetResult(chosen, colour, codes);
    FromDialogFont(chosen, font);
    ApplyFontToSelection(font, TqbbViewFormatFromColor(colour), codes);
}

void CTqbbView::ToggleFontStyle(int style) {
    if (!CanEdit())
        return;
    // The view needs the focus before the caret is placed again, since PlaceCaretInText parks the
    // caret off screen when the view lacks it.
    setFocus();
    CLogFont font;
    qint32 color = 0;
    QString heads;
    m_pDoc->GetSelectionFont(font, color, heads);
    static const char on[3] = {'G', 'A', 'C'}, off[3] = {'H', 'B', 'D'};
    int *flags[3] = {&m_pDoc->m_nBold, &m_pDoc->m_nItalic, &m_pDoc->m_nUnderline};
    int &flag = *flags[style];
    // Only a weight of exactly 700 counts as bold; a font of weight 600 is taken as not bold and
    // is raised to 700.
    const bool has = style == 0   ? font.lfWeight == 700
                     : style == 1 ? font.lfItalic != 0
                                  : font.lfUnderline != 0;
    // A selection that has the style throughout loses it; one that has it partly or not at all
    // gets it everywhere.
    flag = heads.contains(QString(kTqbbViewFormatEsc) + QLatin1Char(on[style])) || !has ? 1 : 0;
    if (style == 0)
        font.lfWeight = flag ? 700 : 400;
    else if (style == 1)
        font.lfItalic = flag;
    else
        font.lfUnderline = flag;
    // Switching bold on sends ESC G and switching it off sends ESC H; the letter comes from the
    // table that matches the new flag.
    const QString codes = QString(kTqbbViewFormatEsc) + QLatin1Char(flag ? on[style] : off[style]);
    ApplyFontToSelection(font, color, codes);
}

void CTqbbView::ApplyTableLines(int preset) {
    if (!CanEdit() || preset < -1 || preset >= kLinePresets)
        return;
    CBbLineSettings lines;
    if (!m_pDoc->GetLineStyles(lines))
        return;
    CTqbbData &d = m_pDoc->m_data;
    // Copies taken before the change. DiffLines compares them with the document afterwards to
    // build the undo step, so they must not be references.
    const QList<CBbPair> styles = d.arLineStyle, colors = d.arLineColor;
    const QList<qint32> backs = d.arBackColor;
    if (preset == -1) {
        CTableLineDlg dlg(lines, this);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            return;
        lines = dlg.GetResult();
    } else {
        // Black lines; the frame and the grid each set, or left as they are.
        enum { Keep = -1 };
        // Indexed by preset. Preset 3, for instance, has 2 for the frame and Keep for the grid:
        // the four outer styles are set to 2 while the inner flags stay false, so the grid lines
        // are left alone.
        static const int outerOf[kLinePresets] = {2, 2, 1, 2, 1, Keep, Keep, Keep, 0};
        static const int innerOf[kLinePresets] = {1, 0, 1, Keep, Keep, 2, 1, 0, 0};
        CBbLineSettings set;
        for (int i = 0; i < 4; ++i) {
            set.style[i] = outerOf[preset];
            set.styleFlag[i] = outerOf[preset] != Keep;
            set.color[i] = 0;
            // Preset 8 sets the frame style to 0 and leaves the frame colour unflagged; the other
            // presets that touch the frame also set its colour to black.
            set.colorFlag[i] = outerOf[preset] != Keep && preset != 8;
        }
        set.innerStyle = innerOf[preset];
        set.innerStyleFlag = set.innerColorFlag = innerOf[preset] != Keep;
        set.innerColor = 0;
        set.backFlag = false;
        lines = set;
    }
    m_pDoc->SetLineStyles(lines);
    CBbUndoStep step;
    // Confirming the dialog with the lines the cells already have produces no difference, hence no
    // undo step and no redraw.
    if (m_pDoc->DiffLines(styles, colors, backs, step)) {
        m_pDoc->PushUndo(step, true, true, true);
        RedrawAllPanes(false);
    }
}

void CTqbbView::ApplyAlignmentDialog() {
    if (!CanEdit())
        return;
    CBbPair align, same;
    bool several = false;
    m_pDoc->GetAlignment(align, same, several);
    CCellAlignDlg dlg(align.first, align.second, same.first != 0, same.second != 0, several, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK || (!dlg.m_bApplyHorizontal && !dlg.m_bApplyVertical))
        return;
    CTqbbData &d = m_pDoc->m_data;
    // The span starts and ends are saved with the alignments because alignments that run across
    // cells depend on them, and undo has to bring back all three together.
    const QList<CBbPair> alignments = d.arAlign, starts = d.arSpanStart, ends = d.arSpanEnd;
    // A negative choice from the dialog is raised to 0 before it reaches the document; the two
    // apply flags tell which direction was chosen.
    if (m_pDoc->SetAlignment(qMax(0, dlg.m_nHorizontal), qMax(0, dlg.m_nVertical), dlg.m_bApplyHorizontal,
                             dlg.m_bApplyVertical))
        RedrawAllPanes(false);
    CBbUndoStep step;
    if (m_pDoc->DiffAlignment(alignments, starts, ends, step))
        m_pDoc->PushUndo(step, true, true, true);
    if (CTqbbChildFrm *frame = Frame())
        frame->UpdateFormatBar(this);
}

void CTqbbView::OnRowHeightColumnWidth() {
    if (!CanEdit())
        return;
    CBbRect rect;
    qint32 width = 0, height = 0;
    bool sameWidth = true, sameHeight = true;
    m_pDoc->GetSelectionSizes(rect, width, height, sameWidth, sameHeight);
    CTqbbData &d = m_pDoc->m_data;
    // The dialog receives at most as many heights and widths as the grid has rows and columns,
    // even if the lists are longer.
    CRowHeightColumnWidthDlg dlg(rect, width, height, sameWidth, sameHeight, d.arRowHeight.mid(0, d.nRowNum),
                                 d.arColWidth.mid(0, d.nColNum), this);
    if (platform::RunModalDialog(dlg) != platform::IDOK || (!dlg.m_bApplyWidths && !dlg.m_bApplyHeights))
        return;
    const QList<qint32> widths = d.arColWidth, heights = d.arRowHeight;
    // The range comes from the dialog's own rectangle, not from the one passed in, so the sizes
    // can go to other cells than those selected.
    m_pDoc->SetSelectionSizes(dlg.m_rect, dlg.m_nWidth, dlg.m_nHeight, dlg.m_bApplyWidths,
                              dlg.m_bApplyHeights);
    RedrawAllPanes(true);
    EnsureCellVisible(true, d.nCurCol, d.nCurRow);
    CBbUndoStep step;
    if (m_pDoc->DiffSizes(widths, heights, step))
        m_pDoc->PushUndo(step, true, true, true);
}

void CTqbbView::OnCellNumberFormat() {
    if (!CanEdit())
        return;
    CBbPair format;
    bool same = true;
    m_pDoc->GetNumberFormat(format, same);
    CCellNumberFormatDlg dlg(format.first, format.second, same, this);
    // "保持原状" leaves every cell's format as it is.
    if (platform::RunModalDialog(dlg) != platform::IDOK || dlg.m_bKeep)
        return;
    // Unlike the other commands, this one compares no copies: the document returns the undo text
    // itself, and an empty text means there is nothing to undo or redraw.
    const QString undo = m_pDoc->SetNumberFormat(dlg.m_nLeast, dlg.m_nMost, true);
    if (undo.isEmpty())
        return;
    RedrawAllPanes(false);
    m_pDoc->PushUndo(CBbUndoStep(0, 0, 0, 0, CBbUndoStep::KindNumberFormats, undo), true, true, true);
}
