// Report cell tables: loading by reference, value texts and the scaled addition of a summary.
#include "reports/BbCellTable.h"

#include "app/GeneralTools.h"
#include "app/Money.h"
#include "app/TextChecks.h"
#include "platform/db/Database.h"
#include "platform/settings/Paths.h"

#include <QFileInfo>
#include <climits>
#include <optional>

namespace {

// A number text (as IsNumericText accepts it) as mantissa × 10^-exponent, exactly.
struct ExactNumber {
    // Kept in 128 bits because a sum of two decimal texts must not pick up the rounding errors of
    // floating point.
    __int128 mantissa = 0;
    int exponent = 0;
};

// Expects a text that IsNumericText has accepted: any character other than "-" or "." is taken as
// a digit without a check. "-12.50" gives mantissa -1250 and exponent 2, "0.05" gives 5 and 2. An
// empty result means the number has too many digits to be held.
std::optional<ExactNumber> ParseExact(const QString &text) {
    ExactNumber n;
    bool negative = false, afterPoint = false;
    int digits = 0;
    for (QChar c : text) {
        if (c == u'-') {
            negative = true;
        } else if (c == u'.') {
            afterPoint = true;
        } else {
            // Zeros in front of the whole part do not use up the digit limit; zeros after the
            // point do count, because each one moves the exponent.
            if (n.mantissa == 0 && c == u'0' && !afterPoint)
                continue;
            // 36 digits stay below 10^36, well inside the range of a signed 128-bit integer.
            if (++digits > 36)
                return std::nullopt;
            n.mantissa = n.mantissa * 10 + (c.unicode() - u'0');
            if (afterPoint)
                ++n.exponent;
        }
    }
    if (negative)
        n.mantissa = -n.mantissa;
    return n;
}

// The result fits 128 bits up to n = 38; an n of 0 or below gives 1.
__int128 PowerOfTen(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// units × 10^-decimals as a text with the trailing zeros of its decimals dropped.
QString UnitsText(std::int64_t units, int decimals) {
    const bool negative = units < 0;
    // Negating after the cast to unsigned also works for the smallest 64-bit value, which has no
    // positive counterpart.
    QString digits = QString::number(negative ? -static_cast<quint64>(units) : static_cast<quint64>(units));
    if (decimals > 0) {
        // Padding guarantees at least one digit before the point: 5 units with 2 decimals become
        // "005" and then "0.05".
        digits = digits.rightJustified(decimals + 1, u'0');
        QString fraction = digits.right(decimals);
        digits.chop(decimals);
        // 1250 units with 2 decimals end as "12.5", and 1200 units as "12" without a point.
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
        if (!fraction.isEmpty())
            digits += u'.' + fraction;
    }
    return negative && digits != u"0" ? u'-' + digits : digits;
}

} // namespace

void CBbCellTable::Reset() {
    m_bLoaded = false;
    m_strName.clear();
    m_nRows = m_nCols = 0;
    m_cells.clear();
}

// The extension decides how the reference is read. Everything goes into a local object first and
// reaches the table through SetCells at the end, so each failing return leaves the old cells in
// place.
bool CBbCellTable::LoadReport(const QString &reference) {
    CTqbbData data;
    const QString ext = CGeneralTools().GetFileExtUpper(reference);
    if (ext == u"QZV" || ext == u"BSJ") {
        const QString file = platform::ResolveNamedFile(reference);
        if (!QFileInfo(file).isFile() || !data.OpenFile(file))
            return false;
    } else if (ext.isEmpty()) {
        // A closed database: only references that name their year data file can be read. One
        // that does not open raises the database's error, for the formula's message to give.
        platform::Database none;
        if (!data.LoadValuesByName(reference, &none))
            return false;
    } else {
        return false;
    }
    SetCells(reference, data.nRowNum, data.nColNum, data.arCellText);
    return true;
}

// Negative sizes become 0. The length of the list is not compared with rows × cols; GetCellText
// copes with a shorter list.
void CBbCellTable::SetCells(const QString &name, int rows, int cols, const QStringList &cells) {
    m_bLoaded = true;
    m_strName = name;
    m_nRows = qMax(0, rows);
    m_nCols = qMax(0, cols);
    m_cells = cells;
}

QString CBbCellTable::GetCellText(int col, int row) const {
    // The column needs its own check: in the flat list a column past the end would land in the
    // next row.
    if (col < 0 || row < 0 || col >= m_nCols || row >= m_nRows)
        return QString();
    // value() gives an empty text when the list ends before this index.
    return m_cells.value(col + row * m_nCols);
}

void CBbCellTable::ToValueText(QString &text) const {
    if (CGeneralTools().GetFileExtUpper(m_strName) != u"QZV")
        return;
    // The cut comes before the format codes are removed, so that later layers do not reach the
    // value.
    const int layerEnd = int(text.indexOf(CTqbbData::kLayerSeparator));
    if (layerEnd >= 0)
        text.truncate(layerEnd);
    int limit = INT_MAX / 2;
    CGeneralTools().TakeDisplayText(text, &limit);
}

QString CBbCellTable::GetValueText(int col, int row) const {
    QString text = GetCellText(col, row);
    ToValueText(text);
    return text;
}

// Cells are matched by column and row, so the two tables may differ in width; the flat index, also
// used for numFormats, follows this table's width. Each cell stands alone: one that cannot be
// added keeps its text and the loop goes on.
void CBbCellTable::AddScaledValues(const CBbCellTable &source, const QList<CBbPair> &numFormats, int scale,
                                   int decimals) {
    const int rows = qMin(m_nRows, source.m_nRows);
    const int cols = qMin(m_nCols, source.m_nCols);
    decimals = qBound(0, decimals, 9);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const int index = col + row * m_nCols;
            // Cells beyond the end of the format list count as having no number format.
            if (index >= numFormats.size() || numFormats[index].first < 0)
                continue;
            const QString from = source.GetValueText(col, row);
            if (!IsNumericText(from, 0, 0))
                continue;
            QString &target = m_cells[index];
            if (!target.isEmpty() && !IsNumericText(target, 0, 0))
                continue;
            std::optional<ExactNumber> a = ParseExact(from);
            std::optional<ExactNumber> b = target.isEmpty() ? ExactNumber() : ParseExact(target);
            if (!a || !b)
                continue;
            // Source × 10^-scale: the exponent moves; a negative one multiplies.
            a->exponent += scale;
            // With scale -2 a source of "5" has exponent -2 here and becomes mantissa 500,
            // exponent 0.
            if (a->exponent < 0) {
                a->mantissa *= PowerOfTen(-a->exponent);
                a->exponent = 0;
            }
            const int common = qMax(a->exponent, b->exponent);
            if (common > 36)
                continue;
            // Both numbers are brought to the larger exponent before adding. Source "1234.5" with
            // scale 3 is 12345 at exponent 4, target "2" becomes 20000, and the sum is 32345; with
            // 2 decimals it is divided by 100 to 323 units, written "3.23".
            const __int128 sum = a->mantissa * PowerOfTen(common - a->exponent) +
                                 b->mantissa * PowerOfTen(common - b->exponent);
            std::int64_t units = 0;
            if (common > decimals) {
                if (!DivideRoundingHalfAway(sum, PowerOfTen(common - decimals), units))
                    continue;
            } else {
                // Fewer places than wanted need no rounding: a sum of 15 at exponent 1 becomes 150
                // units for 2 decimals, written "1.5".
                const __int128 scaled = sum * PowerOfTen(decimals - common);
                if (scaled > INT64_MAX || scaled < -INT64_MAX)
                    continue;
                units = static_cast<std::int64_t>(scaled);
            }
            // The reference writes straight into m_cells. A source of 0 rewrites the target too,
            // so "1.239" becomes "1.24" with 2 decimals.
            target = UnitsText(units, decimals);
        }
    }
}

// Each call reads the report afresh into a table of its own; an error raised by the database
// passes through to the caller.
ReportCellsPtr CBbReportLoader::LoadReport(const QString &reference) {
    auto table = std::make_shared<CBbCellTable>();
    if (!table->LoadReport(reference))
        return nullptr;
    return table;
}
