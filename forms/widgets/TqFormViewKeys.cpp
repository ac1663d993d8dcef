// The keys of the grid view: typed characters and input methods, moving between cells, and
// focus.
#include "forms/widgets/TqFormView.h"
#include "forms/widgets/TqFormViewParts.h"

#include "app/AmountText.h"
#include "app/DbErrorText.h"
#include "app/FrameworkApp.h"
#include "app/InputPattern.h"
#include "app/LogTask.h"
#include "forms/GridCellText.h"
#include "forms/GridClipboardText.h"
#include "forms/widgets/GlyphBatch.h"
#include "forms/widgets/PageFonts.h"
#include "forms/widgets/PageSetupDlg.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/print/FontDesc.h"
#include "platform/print/PaperChoice.h"
#include "platform/print/PrintLoop.h"
#include "platform/print/PrinterSelection.h"
#include "platform/shell/Caret.h"
#include "platform/shell/ChildFrame.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/Document.h"
#include "platform/shell/DrawContext.h"
#include "platform/shell/DrawHelpers.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/StatusBar.h"
#include "platform/text/GbkText.h"
#include "ui/InputRefusal.h"
#include "ui/widgets/CalculatorDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

// ---- typing ------------------------------------------------------------------------------------

namespace {

// Digits, with the separators a date or a code may hold.
bool IsDigitsText(const QString &text) {
    // One other character is enough to refuse, so "2024-01-31" and "3.5" pass while "3,5" does
    // not.
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('.') && c != QLatin1Char('/'))
            return false;
    // Empty text holds no digits, so it counts as neither a full cell nor a typed digit.
    return !text.isEmpty();
}

// Whether a cell holds a whole date or number-like value at the length its input pattern
// allows: eight digits of a full date, or digits (with date separators) as long as the cell's
// limit. Words are never taken as whole: a summary at its limit keeps what it has. Typing into
// such a cell starts a new value, with a key of the same kind (a digit into a date).
bool IsFullCell(const QString &text, const QString &pattern, int limit1) {
    if (!IsDigitsText(text))
        return false;
    // The pattern may carry spaces around it, so the kind is compared on the trimmed text.
    const QString kind = pattern.trimmed();
    if (kind.startsWith(QLatin1String("TIMESTRING"))) {
        // For a TIMESTRING the decimal digits of limit1 are switches: the hundreds add 4
        // characters, the tens 2 and the units 2. A limit of 110 gives 6, so "202401" is full; a
        // limit of 0 gives none and falls back to 8.
        const int digits =
            ((limit1 / 100) % 10 ? 4 : 0) + ((limit1 / 10) % 10 ? 2 : 0) + (limit1 % 10 ? 2 : 0);
        return text.size() >= (digits > 0 ? digits : 8);
    }
    if (!kind.startsWith(QLatin1String("STRING")) && kind != QLatin1String("MDBSTRING"))
        return false;
    // A limit of zero or less sets no length at which the cell could be full, so such a cell never
    // restarts.
    return limit1 > 0 && GbkLength(text) >= limit1;
}

} // namespace

// Takes typed text one byte at a time. True means the byte was used, either held as the first half
// of a pair or entered into the cell; false means nothing was typed, and it makes the QString
// overload drop the rest of its text.
bool CTqFormView::OnChar(unsigned char byte) {
    if (!m_bEditable || GetRowsPerPage(false) == 0 || !CanEditCell(m_nCurRow, m_nCurCol, m_szCurRegion))
        return false;
    if (byte < 0x20 || byte == 0x7F)
        return false;
    // With a selection reaching over several cells there is no single text to replace, so typing
    // only brings the current cell into view.
    if (m_szAnchorRegion != m_szCurRegion || m_nAnchorRow != m_nCurRow || m_nAnchorCol != m_nCurCol) {
        EnsureCurrentCellVisible();
        return false;
    }
    QByteArray bytes;
    // The first high byte of a pair is only kept in m_chLeadByte. The cell stays untouched until
    // the next call brings the second half, so the two calls must follow each other.
    if (byte >= 128 && m_bLeadByteNext) {
        m_chLeadByte = byte;
        m_bLeadByteNext = false;
        return true;
    }
    if (byte >= 128) {
        bytes.append(char(m_chLeadByte));
        bytes.append(char(byte));
    } else {
        bytes.append(char(byte));
    }
    // The pair is closed before the pattern check, so a refused character does not leave its
    // second byte waiting and the next high byte starts a new pair.
    m_bLeadByteNext = true;
    QString text, pattern;
    int size1 = 0, size2 = 0;
    GetCellInfo(m_nCurRow, m_nCurCol, m_szCurRegion, text, pattern, size1, size2, false);
    QString inserted = platform::FromGbk(bytes);
    // An input method in Chinese mode sends the full-width stop where a decimal point is meant. It
    // is turned into "." before the check, which therefore judges the character that will be
    // stored.
    if (pattern.contains(QLatin1String("NUMBER")) && inserted == QStringLiteral("。"))
        inserted = QStringLiteral(".");
    // The character replaces the selected text: it is checked against the cell without that
    // text, and the selection goes only when the character is taken.
    int caret = m_nCaret;
    const QString kept = WithoutSelectedText(text, &caret);
    bool restart = false;
    if (!CheckInputPatternWhileTyping(inserted, kept, caret, pattern, size1, size2)) {
        // A cell already holding a whole value (a full date, a text at its length) takes what is
        // typed as the start of a new value; a character that would make a text too long is
        // refused with the reason, anything else with a sound.
        if (!IsFullCell(kept, pattern, size1) || !IsDigitsText(inserted) ||
            !CheckInputPatternWhileTyping(inserted, QString(), 0, pattern, size1, size2)) {
            // The refusal is worded from the text as it would have become, with the selection
            // already taken out.
            const QString tooLong =
                InputLengthRefusal(GetCellCaption(m_nCurRow, m_nCurCol, m_szCurRegion),
                                   GbkInsertAt(kept, caret, inserted), pattern, size1, size2);
            if (tooLong.isEmpty()) {
                QApplication::beep();
                SayRefusedDigits(GbkInsertAt(kept, caret, inserted), pattern, size1, size2);
            } else {
                platform::Warn(tooLong);
            }
            return false;
        }
        // For example, a TIMESTRING cell with limit 111 holds "20240131" and a 5 is typed that the
        // check refuses there. The cell is full at 8 characters and 5 is accepted in an empty
        // cell, so the text becomes "5" with the caret at 1.
        restart = true;
    }
    // The removal writes the cell and pushes an undo record of its own, so the text must be read
    // again here and the caret taken again from m_nCaret below.
    if (m_nAnchorCaret != m_nCaret) {
        DeleteSelectedText();
        GetCellInfo(m_nCurRow, m_nCurCol, m_szCurRegion, text, pattern, size1, size2, false);
    }
    // Taken after the selection is gone and before the new text is set: this record holds the cell
    // without the selected text, and the record pushed by DeleteSelectedText holds it with that
    // text.
    const CCellUndoRecord before(m_nCaret, m_nCurRow, m_nCurCol, m_szCurRegion, text);
    caret = m_nCaret;
    if (restart) {
        text.clear();
        caret = 0;
    }
    // Caret offsets are counted in the units of GbkLength, not in QChars, so the step must be
    // measured the same way.
    const int step = GbkLength(inserted);
    // Anchor and caret get the same offset, which leaves no text selected after the typed
    // character.
    m_nAnchorCaret = caret + step;
    SetCellText(m_nCurRow, m_nCurCol, m_szCurRegion, GbkInsertAt(text, caret, inserted));
    SetCurrentCell(m_nCurRow, m_nCurCol, caret + step, m_szCurRegion);
    EnsureCurrentCellVisible();
    m_bModified = true;
    PushUndo(before);
    return true;
}

// Adds words to the beep when the cell has a reason for its digit limit. Without such a reason, or
// when IntegerDigitsRefusal finds nothing to say about the proposed text, the beep stands alone.
void CTqFormView::SayRefusedDigits(const QString &proposed, const QString &pattern, int size1, int size2) {
    const QString reason = GetDigitLimitReason(m_nCurRow, m_nCurCol, m_szCurRegion, size1);
    if (reason.isEmpty())
        return;
    const QString refusal = IntegerDigitsRefusal(GetCellCaption(m_nCurRow, m_nCurCol, m_szCurRegion),
                                                 proposed, pattern, size1, size2, reason);
    if (refusal.isEmpty())
        return;
    // The message goes to the first pane of the frame's status bar; a view without a frame or a
    // bar reports it as an action note instead.
    platform::ChildFrame *frame = GetParentFrame();
    if (platform::StatusBar *bar = frame ? frame->GetStatusBar() : nullptr)
        bar->SetPaneText(0, refusal);
    else
        platform::ReportActionNote(refusal);
}

// Expects anchor and caret to lie in the same cell, since it reads both as offsets into the
// current cell's text. OnChar and OnKeyDown compare the anchor's region, row and column before
// they call it.
void CTqFormView::DeleteSelectedText() {
    if (!CanEditCell(m_nCurRow, m_nCurCol, m_szCurRegion))
        return;
    const CCellUndoRecord before = CurrentCellState();
    // The caret may stand on either side of the anchor, depending on the direction of selecting,
    // so the two are sorted first.
    const int a = std::min(m_nAnchorCaret, m_nCaret), b = std::max(m_nAnchorCaret, m_nCaret);
    const int start = GbkAlignOffset(before.m_text, a);
    SetCellText(m_nCurRow, m_nCurCol, m_szCurRegion, GbkRemoveRange(before.m_text, a, b));
    m_nAnchorCaret = start;
    SetCurrentCell(m_nCurRow, m_nCurCol, start, m_szCurRegion);
    m_bModified = true;
    PushUndo(before);
}

void CTqFormView::OnKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // The moving methods take no modifiers as arguments. They are kept in this member, which is
    // why the Tab case can drop Shift before it moves.
    m_modifiers = modifiers;
    if (GetRowsPerPage(false) == 0)
        return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
        if (!m_bEditable || !CanEditCell(m_nCurRow, m_nCurCol, m_szCurRegion))
            break;
        // Text selected in the cell goes whole, with either key, as in any edit field.
        if (m_nAnchorRow == m_nCurRow && m_nAnchorCol == m_nCurCol && m_szAnchorRegion == m_szCurRegion &&
            m_nAnchorCaret != m_nCaret) {
            DeleteSelectedText();
            break;
        }
        const CCellUndoRecord before = CurrentCellState();
        const QString &text = before.m_text;
        const int caret = GbkAlignOffset(text, m_nCaret);
        // The range to remove starts empty at the caret and grows one character to the left for
        // Backspace or to the right for Delete. In "ab" with the caret at 1, Backspace removes 0
        // to 1 and Delete removes 1 to 2.
        int from = caret, to = caret;
        if (key == Qt::Key_Backspace) {
            // At the start of the text there is nothing to remove; leaving here keeps the cell
            // unmodified and adds no undo record. Delete does the same at the end.
            if (caret == 0)
                break;
            from = GbkPrevOffset(text, caret);
        } else {
            if (caret >= GbkLength(text))
                break;
            to = GbkNextOffset(text, caret);
        }
        SetCellText(m_nCurRow, m_nCurCol, m_szCurRegion, GbkRemoveRange(text, from, to));
        // The start of the removed range is right for both keys: Backspace moves the caret back by
        // one character and Delete leaves it where it was.
        SetCurrentCell(m_nCurRow, m_nCurCol, from, m_szCurRegion);
        m_bModified = true;
        PushUndo(before);
        break;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Shift+Tab is the way back, not a selection: the cell before is entered alone, ready
        // for typing.
        m_modifiers &= ~Qt::ShiftModifier;
        // Tab leaves the cell at once wherever the caret stands in its text, and stops at the
        // first and last cell of the line.
        MoveLeftRight(key == Qt::Key_Tab, false, false);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter goes right like Tab, but from the last cell of a line it goes on to the line
        // below.
        MoveLeftRight(true, false, true);
        break;
    case Qt::Key_PageUp:
        if (m_szCurRegion == kText) {
            OnVScroll(SB_PAGEUP);
            // The current row moves by a page along with the view and stops at row 0: with 10 rows
            // to a page, row 25 goes to 15 and row 4 to 0.
            SetCurrentCell(std::max(0, m_nCurRow - GetRowsPerPage(false)), m_nCurCol, m_nCaret, kText);
        }
        break;
    case Qt::Key_PageDown:
        if (m_szCurRegion == kText) {
            OnVScroll(SB_PAGEDOWN);
            SetCurrentCell(std::min(m_nCurRow + GetRowsPerPage(false), m_nRows - 1), m_nCurCol, m_nCaret,
                           kText);
        }
        break;
    case Qt::Key_Home:
        HomeEnd(false, ctrl);
        break;
    case Qt::Key_End:
        HomeEnd(true, ctrl);
        break;
    case Qt::Key_Left:
        MoveLeftRight(false, true, false);
        break;
    case Qt::Key_Right:
        MoveLeftRight(true, true, false);
        break;
    case Qt::Key_Up:
        MoveUpDown(false);
        break;
    case Qt::Key_Down:
        MoveUpDown(true);
        break;
    default:
        return; // Shift, Ctrl and other keys pass on
    }
    Q_UNUSED(shift);
    // Reached by the handled keys even when they changed nothing, so pressing one brings a cell
    // that was scrolled away back into view. Other keys return before this.
    EnsureCurrentCellVisible();
}

// With Ctrl the target is a corner of the table body, even from a head or foot line. Without it,
// an editable view moves the caret within the cell's text, and a read-only view goes to the first
// or last cell of the line.
void CTqFormView::HomeEnd(bool end, bool ctrl) {
    if (ctrl) {
        if (!end) {
            ScrollToX(0);
            OnVScroll(SB_TOP);
            SetCurrentCell(0, 0, 0, kText);
        } else {
            ScrollToX(GetScrollLimit().x());
            OnVScroll(SB_BOTTOM);
            SetCurrentCell(m_nRows - 1, std::max(0, m_nCols - 1), 0, kText);
        }
        return;
    }
    if (m_bEditable) {
        const CCellUndoRecord state = CurrentCellState();
        SetCurrentCell(m_nCurRow, m_nCurCol, end ? GbkLength(state.m_text) : 0, m_szCurRegion);
        return;
    }
    const int last = std::max(0, GetLineCellCount(m_nCurRow, m_szCurRegion) - 1);
    SetCurrentCell(m_nCurRow, end ? last : 0, 0, m_szCurRegion);
}

// With insideText the caret first walks through the text of an editable cell and changes cell only
// at its end or start. A cell entered from either side gets its caret at offset 0.
void CTqFormView::MoveLeftRight(bool right, bool insideText, bool enterKey) {
    const CCellUndoRecord state = CurrentCellState();
    const int last = std::max(0, GetLineCellCount(m_nCurRow, m_szCurRegion) - 1);
    const int visible = GetClientRect().width();
    if (right) {
        if (insideText && m_bEditable && m_nCaret < GbkLength(state.m_text)) {
            SetCurrentCell(m_nCurRow, m_nCurCol, GbkNextOffset(state.m_text, m_nCaret), m_szCurRegion);
            return;
        }
        if (m_nCurCol >= last) {
            if (enterKey) {
                // MoveUpDown keeps the current column, so going to column 0 first makes Enter land
                // in the first cell of the next line. When there is no line below, the first cell
                // of this line stays current.
                SetCurrentCell(m_nCurRow, 0, 0, m_szCurRegion);
                MoveUpDown(true);
            }
            return;
        }
        SetCurrentCell(m_nCurRow, m_nCurCol + 1, 0, m_szCurRegion);
        // m_nCurCol is already the new column here, so adding 1 gives the line at its right edge.
        const int cellRight = GetColumnLineX(m_nCurCol + 1, false, m_szCurRegion, m_nCurRow);
        // Scrolls just far enough to show the whole cell: with its right edge at 900, a width of
        // 600 and a scroll of 200, 900 lies beyond 800 and the view scrolls to 300.
        if (cellRight > m_nScrollX + visible) {
            if (m_szCurRegion == kText && m_nCurCol == m_nCols - 1)
                ScrollToX(GetScrollLimit().x());
            else
                ScrollToX(cellRight - visible);
        }
        return;
    }
    if (insideText && m_bEditable && m_nCaret > 0) {
        SetCurrentCell(m_nCurRow, m_nCurCol, GbkPrevOffset(state.m_text, m_nCaret), m_szCurRegion);
        return;
    }
    if (m_nCurCol <= 0)
        return;
    SetCurrentCell(m_nCurRow, m_nCurCol - 1, 0, m_szCurRegion);
    const int cellLeft = GetColumnLineX(m_nCurCol, false, m_szCurRegion, m_nCurRow);
    if (cellLeft < m_nScrollX)
        ScrollToX(m_nCurCol == 0 ? 0 : cellLeft);
}

// Treats head lines, body rows and foot lines as one column from top to bottom, skipping head and
// foot lines without cells. It first looks for a target and leaves the current cell alone when
// there is none.
void CTqFormView::MoveUpDown(bool down) {
    const auto hasCells = [this](const QString &region, int line) {
        return GetLineCellCount(line, region) > 0;
    };
    QString region = m_szCurRegion;
    int row = m_nCurRow;
    const int f = m_nScrollRow;
    const int n = GetRowsPerPage(false);
    bool found = false;
    if (!down) {
        if (region == kText && row > 0) {
            row -= 1;
            if (row < f)
                OnVScroll(SB_LINEUP);
            found = true;
        } else if (region == kText || region == kHead) {
            // From the first body row the search starts at the lowest head line; from a head line
            // it starts at the one above.
            for (int r = region == kText ? m_nHeadLines - 1 : row - 1; r >= 0 && !found; --r)
                if (hasCells(kHead, r)) {
                    region = kHead;
                    row = r;
                    found = true;
                }
        } else if (region == kFoot) {
            for (int r = row - 1; r >= 0 && !found; --r)
                if (hasCells(kFoot, r)) {
                    row = r;
                    found = true;
                }
            if (!found) {
                region = kText;
                // Going up from the foot enters the lowest body row on view, so no scrolling is
                // needed: with first row 10, 8 rows to a page and 15 rows in all, that is row 14.
                row = std::min(f + n, m_nRows) - 1;
                found = true;
            }
        }
    } else {
        if (region == kHead) {
            for (int r = row + 1; r < m_nHeadLines && !found; ++r)
                if (hasCells(kHead, r)) {
                    row = r;
                    found = true;
                }
            if (!found) {
                region = kText;
                // Going down from the head enters the first row on view, which need not be row 0.
                row = f;
                found = true;
            }
        } else if (region == kText) {
            // This must come before the test below: it may raise m_nRows, and then the move goes
            // to the new row instead of the foot.
            if (row == m_nRows - 1)
                AppendRowIfCurrentRowUsed();
            if (row + 1 < m_nRows) {
                row += 1;
                // The last row on view is f + n - 1; a step past it scrolls by one line.
                if (row > f + n - 1)
                    OnVScroll(SB_LINEDOWN);
                found = true;
            } else {
                for (int r = 0; r < m_nFootLines && !found; ++r)
                    if (hasCells(kFoot, r)) {
                        region = kFoot;
                        row = r;
                        found = true;
                    }
            }
        } else if (region == kFoot) {
            for (int r = row + 1; r < m_nFootLines && !found; ++r)
                if (hasCells(kFoot, r)) {
                    row = r;
                    found = true;
                }
        }
    }
    if (!found)
        return;
    // Lines may have fewer cells than the one being left: from column 5 into a head line of 2
    // cells the move ends in column 1.
    const int col = std::min(m_nCurCol, std::max(0, GetLineCellCount(row, region) - 1));
    if (IsCurrentCell(row, col, region))
        return;
    SetCurrentCell(row, col, m_nCaret, region);
}

// Lets the operator go on entering rows by moving down from the last one. A row still without
// content adds no further row, so repeated presses do not pile up blank rows.
void CTqFormView::AppendRowIfCurrentRowUsed() {
    if (!CanAddRows() || !m_bEditable)
        return;
    bool used = false;
    for (int c = 0; c < m_nCols && !used; ++c) {
        QString text, pattern;
        int size1 = 0, size2 = 0;
        GetCellInfo(m_nCurRow, c, kText, text, pattern, size1, size2, false);
        if (pattern.contains(QLatin1String("NUMBER"))) {
            const double value = TextToDouble(text);
            // Amounts within 1e-7 of zero count as empty, so a row showing only "0.00" is not
            // taken as used.
            used = value > 1e-7 || value < -1e-7;
        } else if (pattern.contains(QLatin1String("STRING"))) {
            used = !text.isEmpty();
        }
    }
    if (!used)
        return;
    AddRows(1);
    // The count must be raised before the scroll sizes are worked out, and MoveUpDown tests it as
    // soon as this returns.
    m_nRows += 1;
    UpdateScrollSizes(false);
}

// ---- Qt events ---------------------------------------------------------------------------------

bool CTqFormView::OnKeyDown(QKeyEvent *event) {
    m_modifiers = event->modifiers();
    struct Shortcut {
        QKeySequence::StandardKey key;
        int id;
    };
    static const Shortcut shortcuts[] = {
        {QKeySequence::Copy, platform::ID_EDIT_COPY},
        {QKeySequence::Cut, platform::ID_EDIT_CUT},
        {QKeySequence::Paste, platform::ID_EDIT_PASTE},
        {QKeySequence::Undo, platform::ID_EDIT_UNDO},
        {QKeySequence::SelectAll, platform::ID_EDIT_SELECT_ALL},
    };
    // The standard shortcuts are tried before the plain keys because they can share a key: on
    // Windows Shift+Delete is a binding of Cut and must not reach the Delete case below.
    for (const Shortcut &sc : shortcuts)
        if (event->matches(sc.key)) {
            ExecuteCommand(sc.id);
            return true;
        }
    if (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier) {
        ExecuteCommand(kCmdRedo);
        return true;
    }
    if (event->key() == Qt::Key_F12) {
        ExecuteCommand(kCmdCalculator);
        return true;
    }
    // Esc takes back what was typed into the cell since it was entered; a cell as it was
    // leaves the key to the window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && RestoreCellAtEntry()) {
        EnsureCurrentCellVisible();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Only the keys listed here reach the other overload, so a key added to its switch must be
        // added to this list too. They count as used even when the cell did not change.
        OnKeyDown(event->key(), event->modifiers());
        return true;
    default:
        // Character keys end here unused; typed text comes in through OnChar.
        return false;
    }
}

void CTqFormView::OnChar(const QString &text) {
    // What an input method commits at once stops at the first character the cell refuses: the
    // operator hears of it once, not once for every character after it.
    for (const QChar ch : text)
        for (const char b : platform::ToGbk(QString(ch)))
            if (!OnChar(static_cast<unsigned char>(b)))
                return;
}

// Only the committed text is entered; text still being composed is not shown in the cell. The
// event is accepted even when the cell refuses a character.
void CTqFormView::inputMethodEvent(QInputMethodEvent *event) {
    OnChar(event->commitString());
    event->accept();
}

void CTqFormView::OnSetFocus() {
    // Set first, because ShowCaretIfVisible returns at once while the view has no focus.
    m_bHasFocus = true;
    if (m_bEditable) {
        GetCaret().Create(2, GetRegionFontHeight(m_szCurRegion, false));
        // The caret just created is not showing yet. A flag left true would make
        // ShowCaretIfVisible skip the call that shows it.
        m_bCaretShown = false;
        SetCurrentCell(m_nCurRow, m_nCurCol, m_nCaret, m_szCurRegion, 0, 0, false);
    }
    ShowCaretIfVisible(true);
}

void CTqFormView::OnKillFocus() {
    // The caret is hidden while m_bHasFocus is still true, since ShowCaretIfVisible does nothing
    // without focus; the flag is therefore cleared last.
    ShowCaretIfVisible(false);
    if (m_bEditable)
        GetCaret().Destroy();
    m_bCaretShown = false;
    m_bHasFocus = false;
}
