// The totals line of a grid form; see the header.
#include "forms/FormTotals.h"

#include "app/AmountText.h"
#include "forms/TqDoc.h"
#include "ui/CaculateChild.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace forms {

namespace {
// Works out the totals line of a grid form, from single cell texts to the finished texts and
// caption. Callers count columns as displayed, while types, totals flags and decimals are kept per
// data column, so lookups go through m_dataIndexes, with -1 for a column that has none.
// ComputeTotals lists the summed columns once, adds each row's cells through CellValue as exact
// millionths, and passes the sums to TotalsTexts, which lets the column formulas work on them like
// on a row.
int DataIndex(const CTqDoc &doc, int displayed) {
    return doc.m_dataIndexes.value(displayed, -1);
}

// Allows all six decimals whatever the column shows, so formulas work with unrounded sums;
// rounding to the column's decimals is left to TotalsValueText.
QString PlainNumberText(TotalsValue value) {
    return value.Format(0, 0, TotalsValue::kDecimals).remove(QLatin1Char(','));
}
} // namespace

bool IsTotalsNumericColumn(const CTqDoc &doc, int displayed) {
    const int data = DataIndex(doc, displayed);
    if (data < 0)
        return false;
    // Only the first six characters count, so a type such as NUMBER(12,2) matches too. A nonzero
    // column kind is enough by itself.
    return doc.m_inputTypes.value(data).left(6) == QLatin1String("NUMBER") ||
           doc.m_columnKinds.value(data) != 0;
}

bool IsSummedColumn(const CTqDoc &doc, int displayed) {
    return IsTotalsNumericColumn(doc, displayed) && doc.m_totals.value(DataIndex(doc, displayed)) == 1;
}

// A flag other than 0 and 1 shows a value without being summed: its sum stays 0 unless a formula
// in TotalsTexts supplies the text.
bool ShowsTotalsValue(const CTqDoc &doc, int displayed) {
    return IsTotalsNumericColumn(doc, displayed) && doc.m_totals.value(DataIndex(doc, displayed)) != 0;
}

// Copies the digits, sign and point into a small buffer and converts that, so " 1,234.50 " gives
// 1234.5. Commas are dropped wherever they stand, a leading plus sign is not accepted, and one odd
// character or a second point makes the whole cell 0.
double CellNumber(const QString &text) {
    // Number cells are shown, pasted and often typed with thousands separators; they count. The
    // totals read every cell of a column on every paint, so the plain form is read in place.
    const QChar *d = text.constData();
    qsizetype i = 0, e = text.size();
    while (i < e && d[i].isSpace())
        ++i;
    while (e > i && d[e - 1].isSpace())
        --e;
    char buf[64];
    int n = 0;
    bool point = false, digits = false;
    if (i < e && d[i] == QLatin1Char('-'))
        buf[n++] = '-', ++i;
    for (; i < e; ++i) {
        const char16_t c = d[i].unicode();
        if (c == u',')
            continue;
        // Checked before each character is stored, so the buffer cannot overrun; skipped commas
        // take no room in it.
        if (n >= int(sizeof buf) - 1) // longer than any amount: the general reading decides
            return TextToDouble(QString(text).remove(QLatin1Char(',')).trimmed());
        if (c >= u'0' && c <= u'9') {
            buf[n++] = char(c);
            digits = true;
        } else if (c == u'.' && !point) {
            buf[n++] = '.';
            point = true;
        } else {
            return 0.0;
        }
    }
    // Catches texts that pass the loop without a digit: empty, a lone minus, a lone point or only
    // commas.
    if (!digits)
        return 0.0;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(buf, buf + n, value);
    return r.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

// Builds whole units and millionths separately, without going through a double. "1,234.5678905"
// gives whole 1234, fraction 567890 and a round-up, together 1234567891 millionths.
TotalsValue CellValue(const QString &text) {
    // Read in place, digit by digit, as CellNumber reads: the totals read every cell of a column
    // whenever the document changed.
    const QChar *d = text.constData();
    qsizetype i = 0, e = text.size();
    while (i < e && d[i].isSpace())
        ++i;
    while (e > i && d[e - 1].isSpace())
        --e;
    const bool negative = i < e && d[i] == QLatin1Char('-');
    if (negative)
        ++i;
    // Whole units beyond this no longer fit in 64 bits of millionths.
    constexpr std::uint64_t kWholeLimit = std::uint64_t(TotalsValue::kMaxUnits / TotalsValue::kScale);
    std::uint64_t whole = 0, fraction = 0;
    // Counts the decimals read, 0 to 6, and becomes 7 once the rounding digit is taken, after
    // which further digits are ignored.
    int decimals = -1; // -1 before the point
    bool digits = false, roundUp = false, tooLarge = false;
    for (; i < e; ++i) {
        const char16_t c = d[i].unicode();
        if (c == u',')
            continue;
        if (c >= u'0' && c <= u'9') {
            const unsigned digit = unsigned(c - u'0');
            digits = true;
            if (decimals < 0) {
                whole = whole * 10 + digit;
                if (whole > kWholeLimit) {
                    // Capping keeps the next multiplication by ten within 64 bits, and the flag
                    // remembers that the number is no longer real. Reading goes on, because a
                    // later odd character still turns the cell into 0.
                    tooLarge = true;
                    whole = kWholeLimit;
                }
            } else if (decimals < TotalsValue::kDecimals) {
                fraction = fraction * 10 + digit;
                ++decimals;
            } else if (decimals == TotalsValue::kDecimals) {
                roundUp = digit >= 5; // the first digit past the millionth decides the half
                ++decimals;
            }
        } else if (c == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            return TotalsValue();
        }
    }
    if (!digits)
        return TotalsValue();
    // Fills up to six decimals: "1.5" leaves a fraction of 5 after one decimal, which becomes
    // 500000.
    for (int k = std::max(decimals, 0); k < TotalsValue::kDecimals; ++k)
        fraction *= 10;
    // Fraction and rounding can push the sum past kMaxUnits, so it is formed in 128 bits and
    // limited before it is narrowed.
    const unsigned __int128 units =
        (unsigned __int128)whole * TotalsValue::kScale + fraction + (roundUp ? 1 : 0);
    const std::int64_t magnitude = tooLarge || units > (unsigned __int128)TotalsValue::kMaxUnits
                                       ? TotalsValue::kMaxUnits
                                       : std::int64_t(units);
    // The sign is applied last, so rounding works on the magnitude and a negative half also goes
    // away from zero.
    return TotalsValue::FromUnits(negative ? -magnitude : magnitude);
}

QString FormatNumberCell(const CTqDoc &doc, int displayed, const QString &text) {
    const int data = DataIndex(doc, displayed);
    return FormatAmount(CellNumber(text), 0, doc.m_minDecimals.value(data), doc.m_maxDecimals.value(data));
}

// With 20 rows a page, first row 40 and 50 rows in all, page totals cover rows 40 to 49 and
// cumulative totals rows 0 to 49.
TotalsRange TotalsRowRange(bool printing, bool pageTotals, int firstRowOfPage, int rowsPerPage,
                           int rowCount) {
    TotalsRange range;
    if (!printing) {
        range.end = std::max(rowCount, 0);
        return range;
    }
    range.first = pageTotals ? std::max(firstRowOfPage, 0) : 0;
    range.end = std::min(firstRowOfPage + std::max(rowsPerPage, 0), rowCount);
    // A page that starts beyond the last row gets an empty range instead of an end before its
    // start.
    range.end = std::max(range.end, range.first);
    return range;
}

QList<int> SummedColumns(const CTqDoc &doc) {
    QList<int> columns;
    for (int c = 0; c < doc.m_nDisplayCols; ++c)
        if (IsSummedColumn(doc, c))
            columns.append(c);
    return columns;
}

void AddRowToTotals(const CTqDoc &doc, int row, const QList<int> &summed, QList<TotalsValue> &sums) {
    if (row < 0 || row >= doc.m_rows.size())
        return;
    const QStringList &cells = doc.m_rows[row];
    // A row may hold fewer cells than there are columns; the missing ones add nothing.
    for (int c : summed)
        if (c < sums.size() && c < cells.size())
            sums[c] += CellValue(cells[c]);
}

// Lists the summed columns anew on each call, so it suits a single row; loops should use the
// overload above.
void AddRowToTotals(const CTqDoc &doc, int row, QList<TotalsValue> &sums) {
    AddRowToTotals(doc, row, SummedColumns(doc), sums);
}

QStringList TotalsTexts(CTqDoc &doc, const QList<TotalsValue> &sums) {
    QStringList texts;
    // The formulas read the other columns' totals from these texts, so they must be filled before
    // evaluation.
    for (TotalsValue sum : sums)
        texts.append(PlainNumberText(sum));
    CCaculateChild evaluator;
    QList<int> positions;
    QStringList formulas;
    if (doc.PrepareColumnFormulas(evaluator, positions, formulas))
        doc.EvaluateRowFormulas(evaluator, positions, formulas, texts);
    // A formula may have overwritten a summed column. Rows of 2 × 3 and 4 × 5 sum to 26, but the
    // formula on the totals gives 6 × 8 = 48, so the sum is put back.
    for (int c = 0; c < sums.size(); ++c)
        if (IsSummedColumn(doc, c))
            texts[c] = PlainNumberText(sums[c]);
    return texts;
}

QStringList ComputeTotals(CTqDoc &doc, const TotalsRange &range) {
    QList<TotalsValue> sums(doc.m_nDisplayCols);
    const QList<int> summed = SummedColumns(doc);
    for (int row = range.first; row < range.end; ++row)
        AddRowToTotals(doc, row, summed, sums);
    return TotalsTexts(doc, sums);
}

QString TotalsValueText(const CTqDoc &doc, int displayed, const QString &plain) {
    const int data = DataIndex(doc, displayed);
    return CellValue(plain).Format(0, doc.m_minDecimals.value(data), doc.m_maxDecimals.value(data));
}

// Leading numeric columns are skipped, and the first numeric column after a find ends the search.
// Only a strictly greater width replaces the find, so columns of width 0 are never chosen.
int TotalsCaptionColumn(const CTqDoc &doc) {
    int found = -1, widest = 0;
    for (int c = 0; c < doc.m_nDisplayCols; ++c) {
        if (IsTotalsNumericColumn(doc, c)) {
            if (found >= 0)
                break;
            continue;
        }
        const int width = doc.m_displayWidths.value(c);
        if (width > widest) {
            widest = width;
            found = c;
        }
    }
    return found;
}

QString TotalsCaption(bool pageTotalsOrScreen, int columnWidth) {
    const QString first = pageTotalsOrScreen ? QStringLiteral("合") : QStringLiteral("累");
    if (columnWidth < 7)
        return first + QStringLiteral("计");
    // Width 7 puts one space between the two characters, width 13 three.
    return first + QString((columnWidth - 4) / 3, QLatin1Char(' ')) + QStringLiteral("计");
}

} // namespace forms
