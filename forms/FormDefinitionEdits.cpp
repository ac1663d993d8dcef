// Edits of a working form definition; see the header.
#include "forms/FormDefinitionEdits.h"

#include "platform/text/CFormat.h"

#include <algorithm>

using platform::CFormat;

namespace formedit {

namespace {

// Ranges are closed at both ends, so two blocks meet when the later start does not pass the
// earlier end, in columns and in rows alike: columns 1-3 and 3-5 share column 3 because 3 <= 3. A
// block with reversed corners meets nothing, which is why CheckHeaderBlocks turns such blocks away
// before it looks for overlaps.
bool Intersect(const CFormTopWord &a, const CFormTopWord &b) {
    return std::max(a.nCol1, b.nCol1) <= std::min(a.nCol2, b.nCol2) &&
           std::max(a.nRow1, b.nRow1) <= std::min(a.nRow2, b.nRow2);
}

bool Contains(const CFormTopWord &w, int column, int row) {
    return column >= w.nCol1 && column <= w.nCol2 && row >= w.nRow1 && row <= w.nRow2;
}

// A plain decimal integer (optional minus, digits only, at most nine of them) within [low, high].
bool ReadBounded(const QString &text, int low, int high, int &value) {
    // Blanks around the number are tolerated, blanks inside it are not.
    const QString t = text.trimmed();
    const int start = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Refuses an empty text and a lone minus. Nine digits at most keep the value within 999999999,
    // so toInt cannot overflow an int.
    if (t.size() <= start || t.size() - start > 9)
        return false;
    for (int i = start; i < t.size(); ++i)
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return false;
    // value is written before the range test, so it holds the parsed number even when the result
    // is false.
    value = t.toInt();
    return value >= low && value <= high;
}

// The lines of a clipboard text, each ended by "\n" (a text after the last one is ignored, a
// carriage return before the line feed dropped).
QStringList ClipLines(const QString &text) {
    // split returns at least one part even for an empty text, so removeLast has something to
    // remove. "a\nb\n" splits into "a", "b" and "" and leaves two lines; a text without a line
    // feed leaves none, which both parsers refuse.
    QStringList lines = text.split(QLatin1Char('\n'));
    lines.removeLast(); // the part after the last line feed
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

// line is an index from 0, and the operator sees it counted from 1.
QString LineError(int line, const char *what) {
    return CFormat("第%d行%s", line + 1, what);
}

} // namespace

int DisplayedColumnCount(const CFormDefinition &def) {
    return int(std::count_if(def.m_columns.begin(), def.m_columns.end(),
                             [](const CFormColumn &c) { return c.nType >= 100; }));
}

int HighestBlockRow(const CFormDefinition &def) {
    // The start value gives 1 for a definition without blocks. Both rows of a block are compared
    // because a reversed block has its greater row in nRow1.
    int highest = 1;
    for (const CFormTopWord &w : def.m_topWords)
        highest = std::max({highest, w.nRow1, w.nRow2});
    return highest;
}

bool CheckHeaderBlocks(const CFormDefinition &def, QString &warning) {
    warning.clear();
    // Sum of the block areas. The factors are widened before the subtraction, so extreme stored
    // coordinates do not overflow an int.
    long long cells = 0;
    for (const CFormTopWord &w : def.m_topWords) {
        // Must come first: a reversed block would add a wrong area to the sum and stay invisible
        // to Intersect.
        if (w.nCol2 < w.nCol1 || w.nRow2 < w.nRow1) {
            warning =
                CFormat("警告：栏头单元格定义存在不合适的矩形块\n左上角(%d,%d)，右下角(%d,%d)！！\n存盘吗？",
                        w.nCol1, w.nRow1, w.nCol2, w.nRow2);
            return false;
        }
        cells +=
            (static_cast<long long>(w.nCol2) - w.nCol1 + 1) * (static_cast<long long>(w.nRow2) - w.nRow1 + 1);
    }
    // Two blocks share a cell exactly when their rectangles meet.
    for (int i = 0; i < def.m_topWords.size(); ++i)
        for (int j = i + 1; j < def.m_topWords.size(); ++j)
            if (Intersect(def.m_topWords[i], def.m_topWords[j])) {
                warning = QStringLiteral("警告：栏头单元格定义存在重复矩形块！！ 存盘吗？");
                return false;
            }
    // No two blocks share a cell at this point, so the sum of areas is the number of distinct
    // cells the blocks take up. With 4 displayed columns and 2 header lines the expected number is
    // 8.
    if (cells != static_cast<long long>(DisplayedColumnCount(def)) * def.nTopNum) {
        warning = QStringLiteral("警告：栏头单元块未定义完备！ 存盘吗？");
        return false;
    }
    return true;
}

// column and row are written only when a free cell is found; on false they keep what the caller
// put in.
bool FindFreeHeaderCell(const CFormDefinition &def, int &column, int &row) {
    const int columns = DisplayedColumnCount(def);
    for (int r = 1; r <= def.nTopNum; ++r)
        for (int c = 1; c <= columns; ++c) {
            const bool taken = std::any_of(def.m_topWords.begin(), def.m_topWords.end(),
                                           [c, r](const CFormTopWord &w) { return Contains(w, c, r); });
            if (!taken) {
                column = c;
                row = r;
                return true;
            }
        }
    return false;
}

// The block at skip is passed over so that an edited block is not found to overlap its own earlier
// rectangle. The default -1 matches no index.
bool BlockOverlaps(const CFormDefinition &def, const CFormTopWord &block, int skip) {
    for (int i = 0; i < def.m_topWords.size(); ++i)
        if (i != skip && Intersect(def.m_topWords[i], block))
            return true;
    return false;
}

void MoveColumn(CFormDefinition &def, int from, int to) {
    const int n = int(def.m_columns.size());
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    def.m_columns.move(from, to);
}

void ApplyColumnEdit(CFormColumn &column, const CColumnEdit &edit, bool newColumn) {
    // The stored descriptor is taken apart first because a data column keeps its kind and value
    // type. The other parsed parts are replaced by the dialog's values below.
    QString caption, type, alignment, formula;
    int kind = 0, scale = 0, totals = 0;
    column.ParseDescriptor(caption, type, alignment, kind, formula, scale, totals);
    // Two numbers in one: display width 12 with edit width 10 gives 1210. An edit width of 100 or
    // more would run into the display width.
    column.nFact = edit.displayWidth * 100 + edit.editWidth;
    column.nLess = edit.least;
    column.nMore = edit.most;
    // The test looks at the stored kind, not at the one from the dialog, so a data column cannot
    // be turned into a formula or computed column here.
    if (newColumn || kind == 1 || kind == 2) {
        kind = edit.kind;
        type = edit.numeric ? QStringLiteral("NUMBER") : QStringLiteral("MDBSTRING");
    }
    // No choice in the dialog (-1) counts as no totals.
    int newTotals = edit.totals < 0 ? 0 : edit.totals;
    // A prefix test, so a pattern that continues after NUMBER counts as numeric too.
    if (!type.startsWith(QLatin1String("NUMBER")))
        newTotals = 0;
    // Needs the kind settled above. A formula column (kind 1) that asks for totals 2 ends up with
    // 1.
    if (newTotals == 2 && kind != 2)
        newTotals = 1;
    column.ComposeDescriptor(edit.caption, type, edit.alignment, kind, edit.formula, edit.scale, newTotals);
}

QString KindLabel(int kind) {
    switch (kind) {
    case 0:
        return QStringLiteral("固定栏");
    case 1:
        return QStringLiteral("公式栏");
    default:
        return QStringLiteral("运算栏");
    }
}

QString TotalsMark(int totals) {
    switch (totals) {
    case 1:
        return QStringLiteral("√↓");
    case 2:
        return QStringLiteral("√→");
    default:
        return QString();
    }
}

QString AlignmentLabel(const QString &alignment) {
    // An empty alignment is shown like LEFT, the default of the descriptor.
    if (alignment.isEmpty() || alignment == QLatin1String("LEFT"))
        return QStringLiteral("居左");
    if (alignment == QLatin1String("RIGHT"))
        return QStringLiteral("居右");
    return QStringLiteral("居中");
}

QStringList ScaleLabels() {
    return {QStringLiteral("百万分之一"), QStringLiteral("十万分之一"), QStringLiteral("万分之一"),
            QStringLiteral("千分之一"),   QStringLiteral("百分之一"),   QStringLiteral("十分之一"),
            QStringLiteral("原数"),       QStringLiteral("十倍"),       QStringLiteral("百倍"),
            QStringLiteral("千倍"),       QStringLiteral("万倍"),       QStringLiteral("十万倍"),
            QStringLiteral("百万倍")};
}

QString ScaleLabel(int scale) {
    // Shifts -6 .. 6 onto the list indexes 0 .. 12, so scale 0 picks index 6, the unscaled label.
    return scale >= -6 && scale <= 6 ? ScaleLabels()[scale + 6] : QString();
}

QStringList TotalsLabels() {
    return {QStringLiteral("不需要"), QStringLiteral("垂直求和产生"), QStringLiteral("水平运算产生")};
}

// The four numbers stand in the order in which ParseTopWordClipText hands them to Set; change both
// together.
QString BuildTopWordClipText(const QList<CFormTopWord> &blocks) {
    QString text;
    for (const CFormTopWord &w : blocks)
        text += w.sWords + QLatin1Char('\n') + CFormat("%d,%d,%d,%d\n", w.nCol1, w.nRow1, w.nCol2, w.nRow2);
    return text;
}

// The line feed after the last number is needed too, since ClipLines drops whatever follows the
// final one.
QString BuildHeadNoteClipText(const QList<CFormHeadNote> &notes) {
    QString text;
    for (const CFormHeadNote &n : notes)
        text += n.sNote + QLatin1Char('\n') + n.sWords + QLatin1Char('\n') +
                CFormat("%d\n%d\n%d\n%d\n%d\n", n.bIsTail, n.nRow, n.nColPecent, n.bIsUse, n.bIsSystem);
    return text;
}

bool ParseTopWordClipText(const QString &text, QList<CFormTopWord> &blocks, QString &error) {
    blocks.clear();
    error.clear();
    const QStringList lines = ClipLines(text);
    if (lines.isEmpty() || lines.size() % 2 != 0) {
        error = QStringLiteral("行数不是栏头单元块的整数倍");
        return false;
    }
    if (lines.size() / 2 > kMaxPastedItems) {
        error = CFormat("一次最多粘贴%d个栏头单元块", kMaxPastedItems);
        return false;
    }
    // Items are gathered here and handed over only after the last one has passed, so an error
    // halfway leaves blocks empty as cleared above.
    QList<CFormTopWord> read;
    for (int i = 0; i < lines.size(); i += 2) {
        if (lines[i].size() > kMaxBlockCaption) {
            error = LineError(i, "的栏名过长");
            return false;
        }
        const QStringList parts = lines[i + 1].split(QLatin1Char(','));
        int v[4] = {};
        // The limits alternate between column and row, like the coordinates.
        const int high[4] = {kMaxHeaderColumn, kMaxHeaderRow, kMaxHeaderColumn, kMaxHeaderRow};
        bool ok = parts.size() == 4;
        for (int k = 0; ok && k < 4; ++k)
            ok = ReadBounded(parts[k], 1, high[k], v[k]);
        if (!ok) {
            error = LineError(i + 1, "的坐标不合适");
            return false;
        }
        CFormTopWord w;
        w.Set(v[0], v[1], v[2], v[3], lines[i]);
        read.append(w);
    }
    blocks = read;
    return true;
}

bool ParseHeadNoteClipText(const QString &text, QList<CFormHeadNote> &notes, QString &error) {
    notes.clear();
    error.clear();
    const QStringList lines = ClipLines(text);
    if (lines.isEmpty() || lines.size() % 7 != 0) {
        error = QStringLiteral("行数不是表头表尾字域的整数倍");
        return false;
    }
    if (lines.size() / 7 > kMaxPastedItems) {
        error = CFormat("一次最多粘贴%d个字域", kMaxPastedItems);
        return false;
    }
    QList<CFormHeadNote> read;
    for (int i = 0; i < lines.size(); i += 7) {
        // Unlike a block's caption, a field's prompt must not be empty.
        if (lines[i].isEmpty() || lines[i].size() > kMaxNotePrompt) {
            error = LineError(i, "的字域提示为空或过长");
            return false;
        }
        if (lines[i + 1].size() > kMaxNoteWords) {
            error = LineError(i + 1, "的显示内容过长");
            return false;
        }
        // bIsTail, nRow, nColPecent, bIsUse, bIsSystem.
        const int low[5] = {0, 0, 0, 0, 0};
        // The greatest nColPecent is 99 * 100 + 99 = 9999: an edit length of 99 in the hundreds
        // and 99 percent below it.
        const int high[5] = {1, kMaxNoteLine - 1, kMaxNoteLength * 100 + 99, 1, 1};
        int v[5] = {};
        // The five numbers follow the two texts, on lines i + 2 to i + 6. The first bad one ends
        // the whole paste, and notes stays empty.
        for (int k = 0; k < 5; ++k)
            if (!ReadBounded(lines[i + 2 + k], low[k], high[k], v[k])) {
                error = LineError(i + 2 + k, "的数字不合适");
                return false;
            }
        CFormHeadNote n;
        n.Set(v[0], v[1], v[2], v[3], v[4], lines[i], lines[i + 1]);
        read.append(n);
    }
    notes = read;
    return true;
}

} // namespace formedit
