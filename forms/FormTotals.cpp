// The totals line of a grid form; see the header.
#include "forms/FormTotals.h"

#include "app/AmountText.h"
#include "forms/TqDoc.h"
#include "ui/CaculateChild.h"

#include <algorithm>

namespace forms {

namespace {
int DataIndex(const CTqDoc &doc, int displayed) {
    return doc.m_dataIndexes.value(displayed, -1);
}

QString PlainNumberText(double value) {
    return FormatAmount(value, 0, 0, 6).remove(QLatin1Char(','));
}
} // namespace

bool IsTotalsNumericColumn(const CTqDoc &doc, int displayed) {
    const int data = DataIndex(doc, displayed);
    if (data < 0)
        return false;
    return doc.m_inputTypes.value(data).left(6) == QLatin1String("NUMBER") ||
           doc.m_columnKinds.value(data) != 0;
}

bool IsSummedColumn(const CTqDoc &doc, int displayed) {
    return IsTotalsNumericColumn(doc, displayed) && doc.m_totals.value(DataIndex(doc, displayed)) == 1;
}

bool ShowsTotalsValue(const CTqDoc &doc, int displayed) {
    return IsTotalsNumericColumn(doc, displayed) && doc.m_totals.value(DataIndex(doc, displayed)) != 0;
}

double CellNumber(const QString &text) {
    // Number cells are shown, pasted and often typed with thousands separators; they count.
    return TextToDouble(QString(text).remove(QLatin1Char(',')).trimmed());
}

QString FormatNumberCell(const CTqDoc &doc, int displayed, const QString &text) {
    const int data = DataIndex(doc, displayed);
    return FormatAmount(CellNumber(text), 0, doc.m_minDecimals.value(data), doc.m_maxDecimals.value(data));
}

TotalsRange TotalsRowRange(bool printing, bool pageTotals, int firstRowOfPage, int rowsPerPage,
                           int rowCount) {
    TotalsRange range;
    if (!printing) {
        range.end = std::max(rowCount, 0);
        return range;
    }
    range.first = pageTotals ? std::max(firstRowOfPage, 0) : 0;
    range.end = std::min(firstRowOfPage + std::max(rowsPerPage, 0), rowCount);
    range.end = std::max(range.end, range.first);
    return range;
}

void AddRowToTotals(const CTqDoc &doc, int row, QList<double> &sums) {
    if (row < 0 || row >= doc.m_rows.size())
        return;
    const QStringList &cells = doc.m_rows[row];
    for (int c = 0; c < sums.size(); ++c)
        if (IsSummedColumn(doc, c))
            sums[c] += CellNumber(cells.value(c));
}

QStringList TotalsTexts(CTqDoc &doc, const QList<double> &sums) {
    QStringList texts;
    for (double sum : sums)
        texts.append(PlainNumberText(sum));
    CCaculateChild evaluator;
    QList<int> positions;
    QStringList formulas;
    if (doc.PrepareColumnFormulas(evaluator, positions, formulas))
        doc.EvaluateRowFormulas(evaluator, positions, formulas, texts);
    for (int c = 0; c < sums.size(); ++c)
        if (IsSummedColumn(doc, c))
            texts[c] = PlainNumberText(sums[c]);
    return texts;
}

QStringList ComputeTotals(CTqDoc &doc, const TotalsRange &range) {
    QList<double> sums(doc.m_nDisplayCols, 0.0);
    for (int row = range.first; row < range.end; ++row)
        AddRowToTotals(doc, row, sums);
    return TotalsTexts(doc, sums);
}

QString TotalsValueText(const CTqDoc &doc, int displayed, const QString &plain) {
    const int data = DataIndex(doc, displayed);
    return FormatAmount(CellNumber(plain), 0, doc.m_minDecimals.value(data), doc.m_maxDecimals.value(data));
}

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
    return first + QString((columnWidth - 4) / 3, QLatin1Char(' ')) + QStringLiteral("计");
}

} // namespace forms
