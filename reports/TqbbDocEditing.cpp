// Inline format codes of a cell's main text and the editing of such texts at a caret.
//
// A code starts with ESC: ESC plus a letter up to 'I' is two characters (italic, underline,
// strike-out and weight switches, the wrap mark 'I'); ESC 'O', 'P' and 'Q' carry a face name,
// a height or a colour up to and including the next FS; any other ESC is an ESC alone. Carets
// count visible GBK bytes (a double-byte character counts 2 and is never split), the same rule
// the display text of a cell is taken by. Texts are walked as QString characters with their
// GBK widths, so that a character GBK cannot hold is never turned into '?'.
#include "reports/TqbbDoc.h"

#include "platform/text/GbkText.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

constexpr QChar kEsc = QChar(27);
constexpr QChar kFs = QChar(28);

bool IsValueCode(QChar letter) {
    return letter == QLatin1Char('O') || letter == QLatin1Char('P') || letter == QLatin1Char('Q');
}

// Length in QString characters of the code at i (text[i] is ESC).
int CodeLength(const QString &text, int i) {
    if (i + 1 >= text.size())
        return 1;
    const QChar c = text.at(i + 1);
    if (c.unicode() < 0x80 && c.unicode() <= 'I')
        return 2;
    if (IsValueCode(c)) {
        const int fs = text.indexOf(kFs, i + 2);
        return fs < 0 ? 1 : fs - i + 1;
    }
    return 1;
}

// A code is complete when it is more than an ESC alone.
bool IsCompleteCode(const QString &text, int i) {
    return CodeLength(text, i) > 1;
}

// One visible character at i: its length in QString characters (a surrogate pair is one
// character) and its width in GBK bytes.
std::pair<int, int> CharAt(const QString &text, int i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
        return {2, 2};
    return {1, platform::GbkCharLength(c)};
}

struct RawPos {
    int index = 0;   // where the walk stopped
    int visible = 0; // visible bytes taken
    int lastEnd = 0; // right after the last visible character taken (0 when none)
};

// Takes `limit` visible bytes: the codes before the first visible byte, then visible characters
// and the codes between them, stopping right after the character that reaches the limit.
RawPos FindRawPos(const QString &text, int limit) {
    RawPos r;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        if (text.at(i) == kEsc) {
            i += CodeLength(text, i);
            continue;
        }
        if (r.visible >= limit)
            break;
        const auto [len, width] = CharAt(text, i);
        i += len;
        r.visible += width;
        r.lastEnd = i;
        if (r.visible >= limit)
            break;
    }
    r.index = i;
    return r;
}

// Reads a decimal the way "%d" does: leading blanks, a sign, digits. False when none.
bool ScanInt(const QString &text, qint64 &value) {
    int i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    const int start = i;
    qint64 v = 0;
    while (i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')) {
        if (v < INT_MAX)
            v = v * 10 + (text.at(i).unicode() - '0');
        ++i;
    }
    if (i == start)
        return false;
    value = negative ? -v : v;
    return true;
}

// Applies the code at i (complete) to the state.
void ApplyCode(const QString &text, int i, int len, CLogFont &font, qint32 &color) {
    const QChar letter = text.at(i + 1);
    switch (letter.unicode()) {
    case 'A':
        font.lfItalic = 1;
        return;
    case 'B':
        font.lfItalic = 0;
        return;
    case 'C':
        font.lfUnderline = 1;
        return;
    case 'D':
        font.lfUnderline = 0;
        return;
    case 'E':
        font.lfStrikeOut = 1;
        return;
    case 'F':
        font.lfStrikeOut = 0;
        return;
    case 'G':
        font.lfWeight = 700;
        return;
    case 'H':
        font.lfWeight = 400;
        return;
    default:
        break;
    }
    if (!IsValueCode(letter) || len < 4)
        return; // a wrap mark, another letter, or a value code without a value
    const QString value = text.mid(i + 2, len - 3);
    qint64 number = 0;
    if (letter == QLatin1Char('O'))
        font.lfFaceName = platform::GbkLeft(value, 31);
    else if (letter == QLatin1Char('P') && ScanInt(value, number))
        font.lfHeight = int(number);
    else if (letter == QLatin1Char('Q') && ScanInt(value, number))
        color = qint32(number);
}

// Splits text at visible positions from and to (ordered) into the part before, the range and
// the rest after the codes that directly follow the range.
struct Split {
    QString before, range, after;
};

Split SplitRange(const QString &text, int from, int to) {
    const int a = FindRawPos(text, from).index;
    int b = FindRawPos(text, to).index;
    if (b < a)
        b = a;
    int c = b;
    while (c < text.size() && text.at(c) == kEsc)
        c += CodeLength(text, c);
    return {text.left(a), text.mid(a, b - a), text.mid(c)};
}

struct TextState {
    CLogFont font;
    qint32 color = CTqbbDoc::kWindowTextColor;
};

TextState StateAt(const QString &text, int limit) {
    TextState s;
    CTqbbDoc::ApplyCodes(text, limit, s.font, s.color);
    return s;
}

QString Build(const TextState &a, const TextState &b) {
    return CTqbbDoc::BuildCodes(a.font, b.font, a.color, b.color);
}

} // namespace

void OrderPair(int &a, int &b) {
    if (a > b)
        std::swap(a, b);
}

int CTqbbDoc::VisibleLength(const QString &text) {
    return FindRawPos(text, INT_MAX).visible;
}

int CTqbbDoc::RawPosition(const QString &text, int visible) {
    return FindRawPos(text, visible).index;
}

void CTqbbDoc::ApplyCodes(const QString &text, int limit, CLogFont &font, qint32 &color,
                          const CLogFont *startFont, const qint32 *startColor) {
    font = startFont ? *startFont : CLogFont();
    color = startColor ? *startColor : kWindowTextColor;
    int i = 0;
    int taken = 0;
    const int n = text.size();
    while (i < n) {
        if (text.at(i) == kEsc) {
            if (i + 1 >= n)
                return;
            const int len = CodeLength(text, i);
            if (len > 1)
                ApplyCode(text, i, len, font, color);
            i += len;
            continue;
        }
        if (taken >= limit)
            return;
        const auto [len, width] = CharAt(text, i);
        i += len;
        taken += width;
        if (taken >= limit)
            return;
    }
}

QString CTqbbDoc::BuildCodes(const CLogFont &a, const CLogFont &b, qint32 colorA, qint32 colorB) {
    QString out;
    auto value = [&out](char letter, const QString &v) {
        out += kEsc;
        out += QLatin1Char(letter);
        out += v;
        out += kFs;
    };
    if (colorA != colorB)
        value('Q', QString::number(colorB));
    if (a.lfHeight != b.lfHeight)
        value('P', QString::number(b.lfHeight));
    if (a.lfFaceName != b.lfFaceName)
        value('O', b.lfFaceName);
    auto flag = [&out](bool differs, bool on, char onLetter) {
        if (!differs)
            return;
        out += kEsc;
        out += QLatin1Char(on ? onLetter : char(onLetter + 1));
    };
    flag(a.lfItalic != b.lfItalic, b.lfItalic != 0, 'A');
    flag(a.lfUnderline != b.lfUnderline, b.lfUnderline != 0, 'C');
    flag(a.lfStrikeOut != b.lfStrikeOut, b.lfStrikeOut != 0, 'E');
    if (a.lfWeight != 700 && b.lfWeight == 700)
        flag(true, true, 'G');
    else if (a.lfWeight == 700 && b.lfWeight != 700)
        flag(true, false, 'G');
    return out;
}

QString CTqbbDoc::NormalizeCodes(const QString &text) {
    QString out;
    TextState state;
    bool anyVisible = false;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        if (text.at(i) != kEsc) {
            const int len = CharAt(text, i).first;
            out += text.mid(i, len);
            i += len;
            anyVisible = true;
            continue;
        }
        // A run of codes: only what it changes is kept.
        TextState after = state;
        while (i < n && text.at(i) == kEsc) {
            if (i + 1 >= n) {
                ++i;
                break;
            }
            const int len = CodeLength(text, i);
            if (len > 1)
                ApplyCode(text, i, len, after.font, after.color);
            i += len;
        }
        // Codes after the last visible character change nothing shown; a text of codes alone
        // keeps them, so that what is typed into it later takes its look.
        if (i < n || !anyVisible)
            out += Build(state, after);
        state = after;
    }
    return out;
}

int CTqbbDoc::StripCellCodes(QString &text, int &limit) {
    const RawPos r = FindRawPos(text, limit);
    text = StripCodes(text.left(r.index));
    limit = r.visible;
    return r.index;
}

int CTqbbDoc::MoveCaret(const QString &text, int caret, int direction) {
    const int length = VisibleLength(text);
    caret = std::clamp(caret, 0, length);
    if (direction > 0)
        return std::min(FindRawPos(text, caret + 1).visible, length);
    if (direction < 0 && caret > 0) {
        // The start of the character that holds the byte before the caret.
        int start = 0;
        int i = 0;
        int visible = 0;
        while (i < text.size() && visible < caret) {
            if (text.at(i) == kEsc) {
                i += CodeLength(text, i);
                continue;
            }
            const auto [len, width] = CharAt(text, i);
            start = visible;
            visible += width;
            i += len;
        }
        return start;
    }
    return caret;
}

void CTqbbDoc::InsertAtCaret(QString &text, const QString &insert, int &caret) {
    const int length = VisibleLength(text);
    if (caret > length)
        caret = length;
    if (caret < 0)
        caret = 0;
    // A caret inside a double-byte character stands after it, where the text goes in.
    const RawPos r = FindRawPos(text, caret);
    text.insert(r.index, insert);
    caret = r.visible + VisibleLength(insert);
}

void CTqbbDoc::DeleteAtCaret(QString &text, int &caret, int n) {
    if (n == 0)
        return;
    if (caret < 0)
        caret = 0;
    const int wanted = n > 0 ? n : -n;
    int removed = 0;
    while (removed < wanted) {
        const RawPos r = FindRawPos(text, n > 0 ? caret + 1 : caret);
        if (r.visible < 1 || (n > 0 && caret >= r.visible))
            break;
        // The character that ends at lastEnd goes.
        int start = r.lastEnd - 1;
        if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
            --start;
        const int width = CharAt(text, start).second;
        text.remove(start, r.lastEnd - start);
        caret = r.visible - width;
        removed += width;
    }
    const int length = VisibleLength(text);
    if (caret >= length) {
        caret = length;
        text.truncate(RawPosition(text, caret));
    }
    text = NormalizeCodes(text);
}

QString CTqbbDoc::GetTextRange(QString &text, int from, int to) {
    OrderPair(from, to);
    const TextState rest = StateAt(text, to + 1);
    const Split s = SplitRange(text, from, to);
    text = s.before;
    if (!s.after.isEmpty())
        text += Build(StateAt(s.before, INT_MAX), rest) + s.after;
    return StripCodes(s.range);
}

QString CTqbbDoc::FillCodeTemplate(const CLogFont &font, qint32 color, const QString &codeTemplate) {
    QString out = codeTemplate;
    auto fill = [&out](char letter, const QString &value) {
        const QString head = QString(kEsc) + QLatin1Char(letter);
        const QString filled = head + value + kFs;
        int at = out.indexOf(head);
        while (at >= 0) {
            out.replace(at, head.size(), filled);
            at = out.indexOf(head, at + filled.size());
        }
    };
    fill('O', font.lfFaceName);
    fill('P', QString::number(font.lfHeight));
    fill('Q', QString::number(color));
    return out;
}

bool CTqbbDoc::IsCodeInTemplate(const QString &head, const QString &codeTemplate) {
    if (head.size() < 2)
        return false;
    if (codeTemplate.contains(head.left(2)))
        return true;
    const ushort letter = head.at(1).unicode();
    if (letter < 'A' || letter > 'H')
        return false;
    const ushort partner = (letter - 'A') % 2 == 0 ? letter + 1 : letter - 1;
    return codeTemplate.contains(QString(kEsc) + QChar(partner));
}

QString CTqbbDoc::RemoveOverriddenCodes(const QString &text, const QString &codeTemplate) {
    QString out;
    int i = 0;
    while (i < text.size()) {
        if (text.at(i) == kEsc && IsCompleteCode(text, i)) {
            const int len = CodeLength(text, i);
            if (!IsCodeInTemplate(text.mid(i, 2), codeTemplate))
                out += text.mid(i, len);
            i += len;
            continue;
        }
        out += text.at(i);
        ++i;
    }
    return out;
}

QString CTqbbDoc::ApplyCodesToRange(const QString &text, int from, int to, const CLogFont &font, qint32 color,
                                    const QString &codeTemplate) {
    OrderPair(from, to);
    const TextState rest = StateAt(text, to + 1);
    const QString codes = FillCodeTemplate(font, color, codeTemplate);
    const Split s = SplitRange(text, from, to);
    QString out = s.before + codes + RemoveOverriddenCodes(s.range, codeTemplate);
    if (!s.after.isEmpty())
        out += Build(StateAt(out, INT_MAX), rest) + s.after;
    const int lead = RawPosition(out, 0);
    return Build(TextState(), StateAt(out, 0)) + out.mid(lead);
}

int CTqbbDoc::InsertWrapMarks(QString &text) {
    const QString mark = QString(kEsc) + QLatin1Char('I');
    QString out;
    int marks = 0;
    bool breakPoint = true;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c == kEsc) {
            if (i + 1 >= n || (IsValueCode(text.at(i + 1)) && !IsCompleteCode(text, i)))
                break; // a broken code ends the text
            const int len = CodeLength(text, i);
            out += text.mid(i, len);
            if (text.mid(i, len) == mark)
                breakPoint = true;
            i += len;
            continue;
        }
        if (c == QLatin1Char(' ')) {
            ++i;
            if (!breakPoint && i < n) {
                out += mark;
                ++marks;
                breakPoint = true;
            }
            continue;
        }
        const auto [len, width] = CharAt(text, i);
        if (width == 1) {
            out += text.mid(i, len);
            i += len;
            breakPoint = false;
            continue;
        }
        if (!breakPoint) {
            out += mark;
            ++marks;
        }
        out += text.mid(i, len);
        i += len;
        breakPoint = false;
        if (i < n) {
            out += mark;
            ++marks;
            breakPoint = true;
        }
    }
    text = out;
    return marks;
}

// --- Fonts of the selection and their undo ---

void CTqbbDoc::RecordTextUndo() {
    const CTqbbData &d = m_data;
    const bool range = d.nSelMode == 2;
    CBbRect r = SelectionRect();
    for (const CBbRect &a : d.arAreas) {
        r.left = std::min({r.left, a.left, a.right});
        r.right = std::max({r.right, a.left, a.right});
        r.top = std::min({r.top, a.top, a.bottom});
        r.bottom = std::max({r.bottom, a.top, a.bottom});
    }
    const bool single = r.left == r.right && r.top == r.bottom;
    QString text;
    for (int row = r.top; row <= r.bottom; ++row)
        for (int col = r.left; col <= r.right; ++col)
            text += d.GetCellText(col, row) + QLatin1Char(col == r.right ? '\n' : '\t');
    // A single cell is taken back as one text, without the block layout.
    if (!range && single)
        text = d.GetCellText(r.left, r.top);
    const int kind = range || !single ? CBbUndoStep::KindBlock : CBbUndoStep::KindCellText;
    PushUndo(
        CBbUndoStep(kind == CBbUndoStep::KindBlock ? 0 : d.nCaret, r.left, r.top, m_nEditState, kind, text),
        false, true, true);
}

void CTqbbDoc::RecordCellUndo(int kind) {
    PushUndo(CBbUndoStep(0, 0, 0, m_nEditState, kind, m_data.GetCellText(m_data.nCurCol, m_data.nCurRow)),
             true, true, true);
}

void CTqbbDoc::PutCalculatorResult(const QString &value) {
    CTqbbData &d = m_data;
    if (!d.IsCellInGrid(d.nCurCol, d.nCurRow))
        return;
    RecordCellUndo(CBbUndoStep::KindTyping);
    // Typing after the result starts a step of its own, so one undo takes back the result only.
    CloseTypingStep();
    SetCellText(d.nCurCol, d.nCurRow, value);
    d.nCaret = d.nFirstChar = 0;
    d.nTextSelStart = d.nTextSelEnd = 0;
}

bool CTqbbDoc::ApplyFont(const CLogFont &font, qint32 color, const QString &codeTemplate) {
    RecordTextUndo();
    CTqbbData &d = m_data;
    auto apply = [&](int col, int row, int from, int to) {
        const QString text = GetCellLayerText(col, row, m_nEditState);
        SetCellText(
            col, row,
            ApplyCodesToRange(text, from, to < 0 ? VisibleLength(text) : to, font, color, codeTemplate));
    };
    if (d.nSelMode == 2) {
        for (const CBbRect &r : SelectionAreas())
            for (int row = r.top; row <= r.bottom; ++row)
                for (int col = r.left; col <= r.right; ++col)
                    if (d.IsCellInGrid(col, row))
                        apply(col, row, 0, -1);
        return true;
    }
    apply(d.nCurCol, d.nCurRow, d.nTextSelStart, d.nTextSelEnd);
    return false;
}

void CTqbbDoc::MergeCodeHeads(QString &heads, const QString &codes) {
    for (int i = 0; i < codes.size(); ++i) {
        if (codes.at(i) != kEsc || !IsCompleteCode(codes, i))
            continue;
        const QString head = codes.mid(i, 2);
        bool present = false;
        for (int k = 0; k + 1 < heads.size() && !present; k += 2)
            present = heads.mid(k, 2) == head;
        if (!present)
            heads += head;
        i += CodeLength(codes, i) - 1;
    }
}

void CTqbbDoc::CollectRangeCodes(const QString &text, int from, int to, CLogFont &font, qint32 &color,
                                 QString &heads) {
    OrderPair(from, to);
    ApplyCodes(text, from + 1, font, color);
    MergeCodeHeads(heads, BuildCodes(CLogFont(), font, kWindowTextColor, color));
    // Every change of look inside the range, as the codes it amounts to.
    const int a = RawPosition(text, from);
    const int b = RawPosition(text, to);
    TextState state = StateAt(text, from);
    int i = a;
    while (i < b) {
        if (text.at(i) != kEsc) {
            i += CharAt(text, i).first;
            continue;
        }
        TextState after = state;
        while (i < b && text.at(i) == kEsc) {
            const int len = CodeLength(text, i);
            if (len > 1)
                ApplyCode(text, i, len, after.font, after.color);
            i += len;
        }
        MergeCodeHeads(heads, Build(state, after));
        state = after;
    }
}

void CTqbbDoc::CollectDifferingCodes(const QString &text, int from, int to, const CLogFont &font,
                                     qint32 color, QString &heads) {
    OrderPair(from, to);
    if (from == to)
        return;
    const TextState reference{font, color};
    TextState state = StateAt(text, from + 1);
    MergeCodeHeads(heads, Build(reference, state));
    // Every look the range takes on, against the reference.
    const int a = RawPosition(text, from);
    const int b = RawPosition(text, to);
    int i = a;
    while (i < b) {
        if (text.at(i) != kEsc) {
            i += CharAt(text, i).first;
            continue;
        }
        while (i < b && text.at(i) == kEsc) {
            const int len = CodeLength(text, i);
            if (len > 1)
                ApplyCode(text, i, len, state.font, state.color);
            i += len;
        }
        // Codes after the last character of the range change no character.
        if (i < b)
            MergeCodeHeads(heads, Build(reference, state));
    }
}

void CTqbbDoc::GetSelectionFont(CLogFont &font, qint32 &color, QString &heads) const {
    heads.clear();
    const CTqbbData &d = m_data;
    int col = d.nCurCol, row = d.nCurRow, position = d.nCaret;
    if (d.nSelMode == 1) {
        position = std::min(d.nTextSelStart, d.nTextSelEnd) + 1;
    } else if (d.nSelMode == 2) {
        col = d.nAnchorCol;
        row = d.nAnchorRow;
        position = 0;
    }
    const QString text = GetCellDisplayText(col, row, true, false);
    ApplyCodes(text, position, font, color);
    if (d.nSelMode != 2) {
        if (d.nSelMode == 1 && d.nTextSelStart != d.nTextSelEnd)
            CollectDifferingCodes(text, d.nTextSelStart, d.nTextSelEnd, font, color, heads);
        return;
    }
    for (const CBbRect &r : SelectionAreas())
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x) {
                const QString cell = GetCellDisplayText(x, y, true, false);
                if (!cell.isEmpty())
                    CollectDifferingCodes(cell, 0, VisibleLength(cell), font, color, heads);
            }
}
