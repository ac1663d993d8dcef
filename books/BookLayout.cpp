// The account book's form definitions; see the header.
#include "books/BookLayout.h"

#include "forms/FormDefinition.h"
#include "forms/TqDoc.h"
#include "platform/text/GbkText.h"

namespace booklayout {

namespace {

// The same quantity columns serve both kinds of form; form 2 only captions them as foreign
// currency, and PriceCaption does the same for the price.
QString QuantityCaption(int form) {
    return form == 2 ? QStringLiteral("外币数") : QStringLiteral("数  量");
}

QString PriceCaption(int form) {
    return form == 2 ? QStringLiteral("汇  率") : QStringLiteral("单  价");
}

// A descriptor is caption, data kind and alignment parted by slashes; "月/STRING/MID" gives "月".
QString Caption(const CFormColumn &c) {
    return c.sFormula.section(QLatin1Char('/'), 0, 0);
}

// Columns and rows count from 1 and both ends are included, while the column look-ups count from
// 0, hence the + 1 at the callers.
void AddBlock(CFormDefinition &def, int col1, int row1, int col2, int row2, const QString &words) {
    CFormTopWord w;
    w.Set(col1, row1, col2, row2, words);
    def.m_topWords.append(w);
}

// A block of its own over all header rows for each displayed column of the codes.
void OwnBlocks(const CTqDoc &doc, CFormDefinition &def, const QList<int> &codes) {
    for (int code : codes) {
        // Two different indexes are needed: the position among the displayed columns places the
        // block, and the index in m_columns fetches the caption. They differ as soon as a hidden
        // column comes earlier. A column that is not displayed gets no block.
        const int p = doc.FindDisplayedColumn(code, &def);
        if (p >= 0)
            AddBlock(def, p + 1, 1, p + 1, def.nTopNum, Caption(def.m_columns[doc.FindColumn(code, &def)]));
    }
}

// A group caption over the found columns in the top rows and one caption per column below,
// when the group qualifies (all codes shown, or at least `least` of them, side by side);
// otherwise own blocks.
void GroupBlocks(const CTqDoc &doc, CFormDefinition &def, const QList<int> &codes, int least,
                 const QString &top, const QList<QString> &below) {
    int first = -1;
    QList<int> found;
    const bool contiguous = doc.AreColumnsContiguous(def, first, found, codes);
    if (!contiguous || found.size() < least) {
        OwnBlocks(doc, def, codes);
        return;
    }
    // With three header rows half is 1, so the group caption takes row 1 and the column captions
    // rows 2 to 3.
    const int half = def.nTopNum / 2;
    AddBlock(def, first + 1, 1, first + int(found.size()), half, top);
    // The captions run parallel to codes, not to found, so each is looked up by its code. If only
    // direction and balance are found of the four balance codes, the second one takes caption 3,
    // not caption 1.
    for (int i = 0; i < found.size(); ++i)
        AddBlock(def, first + 1 + i, half + 1, first + 1 + i, def.nTopNum, below[codes.indexOf(found[i])]);
}

} // namespace

// The multi-column form is told apart by its number of columns, so 4 columns give "13"; other
// forms give their own number.
QString PageFieldMode(int form, int columnCount) {
    return QString::number(form == kMultiColumnForm ? columnCount + 9 : form);
}

void DefineFormDefaults(CFormDefinition &def) {
    def.sFna = QStringLiteral("会计账簿");
    def.nOpen = 0;
    def.nTopNum = 3;
}

// Appends the table's rows that apply to the form, in table order, to whatever def already holds.
// BuildHeaderBlocks takes types from 100 up as displayed, so the month (103) starts out displayed
// and the year (2) does not.
void DefineColumns(CFormDefinition &def, int form, bool accounting) {
    const bool quantity = IsQuantityForm(form);
    const bool turnover = form != kMultiColumnForm;
    // Debit, credit and balance share these two descriptors; only the type number tells their
    // columns apart.
    const QString qty = QuantityCaption(form) + QStringLiteral("/NUMBER/RIGHT");
    const QString price = PriceCaption(form) + QStringLiteral("/NUMBER/RIGHT");
    struct Column {
        bool when;
        QString descriptor;
        int type, fact, less, more;
    };
    // The voucher number is five wide: a class word and three digits ("记001").
    const Column columns[] = {
        {true, QStringLiteral("年/STRING/MID"), 2, 404, 0, 0},
        {true, QStringLiteral("月/STRING/MID"), 103, 202, 0, 0},
        {true, QStringLiteral("日/STRING/MID"), 104, 202, 0, 0},
        {accounting, QStringLiteral("凭证\\号码/STRING/MID"), 5, 505, 0, 0},
        {true, QStringLiteral("摘        要/STRING/LEFT"), 106, 4040, 0, 0},
        {quantity, qty, 130, 1010, 0, 4},
        {quantity, price, 140, 1010, 2, 4},
        {turnover, QStringLiteral("借方发生额/NUMBER/RIGHT"), 20, 1212, 2, 2},
        {quantity, qty, 132, 1010, 0, 4},
        {quantity, price, 142, 1010, 2, 4},
        {turnover, QStringLiteral("贷方发生额/NUMBER/RIGHT"), 22, 1212, 2, 2},
        {true, QStringLiteral("余额方向/STRING/MID"), 23, 303, 0, 0},
        {quantity, qty, 134, 1010, 0, 4},
        {quantity, price, 144, 1010, 2, 4},
        {true, QStringLiteral("余      额/NUMBER/RIGHT"), 24, 1212, 2, 2},
        {true, QStringLiteral("操\\作\\员/STRING/MID"), 50, 303, 0, 0},
    };
    for (const Column &c : columns) {
        if (!c.when)
            continue;
        CFormColumn column;
        column.Set(c.type, c.fact, c.less, c.more, c.descriptor);
        def.m_columns.append(column);
    }
}

// The codes answered with 0 are the columns DefineColumns leaves out for the same form and chart,
// so the two conditions must change together. Codes not listed, such as the year and the operator,
// get 2.
int ColumnVisibility(int code, int form, bool accounting) {
    switch (code) {
    case kVoucherNo:
        return accounting ? 1 : 0;
    case kMonth:
    case kDay:
    case kSummary:
    case kDirection:
    case kBalance:
        return 1;
    case kDebit:
    case kCredit:
        return form == kMultiColumnForm ? 0 : 1;
    case kDebitQty:
    case kCreditQty:
    case kBalanceQty:
    case kDebitPrice:
    case kCreditPrice:
    case kBalancePrice:
        return IsQuantityForm(form) ? 1 : 0;
    default:
        return 2;
    }
}

void DefineHeadNotes(CFormDefinition &def, int form) {
    const bool quantity = IsQuantityForm(form);
    struct Note {
        bool when;
        const char16_t *note;
        QString words;
        int tail, row, colPecent;
    };
    // Several notes share this text, so only the note name tells them apart.
    const QString generated = QStringLiteral("系统生成");
    const Note notes[] = {
        {true, u"账户代码前导", QStringLiteral("账户代码："), 0, 0, 1},
        {true, u"账户代码", generated, 0, 0, 10},
        {true, u"账户名称前导", QStringLiteral("账户名称："), 0, 1, 1},
        {true, u"账户名称", generated, 0, 1, 10},
        {true, u"日期", generated, 0, 0, 45},
        {quantity, u"辅助核算类型名", form == 2 ? QStringLiteral("币    种：") : QStringLiteral("数量单位："),
         0, 0, 80},
        {quantity, u"辅助核算", generated, 0, 0, 88},
        {true, u"页码", QStringLiteral("第 #pp 页"), 0, 1, 88},
        {true, u"套打页码", QStringLiteral("#pp"), 0, 1, 89},
        {true, u"主管前导", QStringLiteral("会计主管："), 1, 0, 0},
        {true, u"主管名", generated, 1, 0, 10},
        {true, u"制表员前导", QStringLiteral("制表："), 1, 0, 80},
        {true, u"操作员(制表)", QString(), 1, 0, 88},
    };
    for (const Note &n : notes) {
        if (!n.when)
            continue;
        CFormHeadNote note;
        note.Set(n.tail, n.row, n.colPecent, 1, 0, QString::fromUtf16(n.note), n.words);
        def.m_headNotes.append(note);
    }
}

// Starts from an empty list, so it can run again after the displayed columns change. It must run
// before AddMultiColumns, whose blocks it would otherwise throw away, and before
// ReplaceYearPlaceholder, which needs the "#fy" words placed here.
void BuildHeaderBlocks(const CTqDoc &doc, CFormDefinition &def, int form) {
    def.m_topWords.clear();
    if (def.nTopNum <= 1) {
        // One header row: each displayed column under its own caption.
        int position = 0;
        for (const CFormColumn &c : def.m_columns)
            if (c.nType >= 100) {
                // Only displayed columns advance the position, so a hidden one leaves no gap:
                // types 2, 103, 104 put the month at 1 and the day at 2.
                ++position;
                AddBlock(def, position, 1, position, 1, Caption(c));
            }
        return;
    }
    const QString year = QStringLiteral("#fy");
    if (form == kMultiColumnForm) {
        OwnBlocks(doc, def, {kYear, kVoucherNo, kSummary});
        int first = -1;
        QList<int> found;
        // Direction and balance share one block over all rows only when both are displayed side by
        // side; a single block would otherwise cover a foreign column.
        if (doc.AreColumnsContiguous(def, first, found, {kDirection, kBalance}) && found.size() == 2)
            AddBlock(def, first + 1, 1, first + 2, def.nTopNum, QStringLiteral("余  额"));
        else
            OwnBlocks(doc, def, {kDirection, kBalance});
        GroupBlocks(doc, def, {kMonth, kDay}, 2, year, {QStringLiteral("月"), QStringLiteral("日")});
        OwnBlocks(doc, def, {kOperator});
        return;
    }
    int first = -1;
    QList<int> found;
    // The year joins the group only when all three date columns are found side by side; otherwise
    // month and day try to form a group of two.
    if (doc.AreColumnsContiguous(def, first, found, {kYear, kMonth, kDay}) && found.size() == 3)
        GroupBlocks(doc, def, {kYear, kMonth, kDay}, 3, year,
                    {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")});
    else
        GroupBlocks(doc, def, {kMonth, kDay}, 2, year, {QStringLiteral("月"), QStringLiteral("日")});
    // Here found still holds the result of the three-column test. With fewer than three the year
    // was not in the group, so it gets its own block, or none when it is hidden.
    if (found.size() != 3)
        OwnBlocks(doc, def, {kYear});
    OwnBlocks(doc, def, {kVoucherNo, kSummary, kOperator});
    const QString qty = QuantityCaption(form), price = PriceCaption(form), amount = QStringLiteral("金  额");
    // All three columns are required. A form without quantities finds only the amount, which then
    // keeps its full caption over all header rows.
    GroupBlocks(doc, def, {kDebitQty, kDebitPrice, kDebit}, 3, QStringLiteral("借        方"),
                {qty, price, amount});
    GroupBlocks(doc, def, {kCreditQty, kCreditPrice, kCredit}, 3, QStringLiteral("贷        方"),
                {qty, price, amount});
    // Two columns are enough here, so direction and balance make a group even on forms without
    // quantity columns.
    GroupBlocks(doc, def, {kDirection, kBalanceQty, kBalancePrice, kBalance}, 2, QStringLiteral("余      额"),
                {QStringLiteral("方\\向"), qty, price, amount});
}

QString SplitLongHeader(const QString &caption, int headerRows) {
    // The length is measured in GBK bytes, where a Chinese character takes two, so a name of up to
    // five of them stays whole.
    const QByteArray bytes = platform::ToGbk(caption);
    if (bytes.size() <= 10 || headerRows < 3)
        return caption;
    // The break goes after as many bytes as the first half holds double-byte bytes (an even
    // count): the middle of a name of double-byte characters.
    int k = 0;
    // Seven characters whose bytes all have the high bit make 14 bytes; the first 7 count, the odd
    // count drops to 6, and the break falls after the third character.
    for (int i = 0; i < bytes.size() / 2; ++i)
        if (uchar(bytes[i]) & 0x80)
            ++k;
    if (k % 2)
        --k;
    // A name that mixes in single-byte characters breaks at the character boundary at or
    // before that byte, and one with no double-byte character in its first half at its middle.
    if (k == 0)
        k = int(bytes.size()) / 2;
    const int index = int(platform::GbkLeft(caption, k).size());
    // A break at either end would leave an empty line, so the caption is returned unbroken.
    if (index <= 0 || index >= caption.size())
        return caption;
    return caption.left(index) + QLatin1Char('\\') + caption.mid(index);
}

void AddMultiColumns(const CTqDoc &doc, CFormDefinition &def, const QStringList &names,
                     const QList<int> &widths, int debitColumns) {
    const int count = int(names.size());
    if (count == 0)
        return;
    // Storage index and display position are looked up separately, each falling back from summary
    // to voucher number to day. If none is found both stay negative, and the new columns go to the
    // very front.
    int at = doc.FindColumn(kSummary, &def);
    if (at < 0)
        at = doc.FindColumn(kVoucherNo, &def);
    if (at < 0)
        at = doc.FindColumn(kDay, &def);
    // The display position L of the column the new ones follow.
    int anchor = doc.FindDisplayedColumn(kSummary, &def);
    if (anchor < 0)
        anchor = doc.FindDisplayedColumn(kVoucherNo, &def);
    if (anchor < 0)
        anchor = doc.FindDisplayedColumn(kDay, &def);
    for (int i = 0; i < count; ++i) {
        CFormColumn column;
        // A width of 12 gives 1212, the same figure as the fixed amount columns; a name without a
        // width counts as width 0.
        column.Set(100, widths.value(i) * 100 + 12, 2, 2, names[i] + QStringLiteral("/NUMBER/RIGHT"));
        def.m_columns.insert(at + 1 + i, column);
    }
    // Blocks right of the anchor make room before the new ones are added, or the new ones would be
    // moved too. With anchor 2 and three names, a block at column 4 moves to 7 and the new columns
    // take 4 to 6.
    for (CFormTopWord &w : def.m_topWords)
        if (w.nCol1 > anchor + 1) {
            w.nCol1 += count;
            w.nCol2 += count;
        }
    const int half = std::max(1, def.nTopNum / 2);
    const int lower = def.nTopNum > 1 ? half + 1 : 1;
    // The first names are the debit side and the rest the credit side: 5 names with 2 debit
    // columns give 0 to 1 and 2 to 4. The clamp keeps both ranges inside the list, and an empty
    // side adds nothing.
    const int debit = std::clamp(debitColumns, 0, count);
    auto side = [&](int from, int to, const QString &caption) {
        if (to < from)
            return;
        // With a single header row there is no room for a side caption; lower is then 1 and the
        // names take that row.
        if (def.nTopNum > 1)
            AddBlock(def, anchor + 2 + from, 1, anchor + 2 + to, half, caption);
        for (int i = from; i <= to; ++i)
            AddBlock(def, anchor + 2 + i, lower, anchor + 2 + i, def.nTopNum,
                     SplitLongHeader(names[i], def.nTopNum));
    };
    side(0, debit - 1, QStringLiteral("借     方"));
    side(debit, count - 1, QStringLiteral("贷     方"));
}

// The placeholder is gone after the first call, so showing another year needs the header blocks
// built anew.
void ReplaceYearPlaceholder(CFormDefinition &def, int year) {
    const QString text = QString::number(year) + QStringLiteral("年");
    for (CFormTopWord &w : def.m_topWords)
        w.sWords.replace(QStringLiteral("#fy"), text);
}

} // namespace booklayout
