// The cell layers of the report document: a cell text is the main text (with its inline format
// codes), the fetch formula, the audit formula and the sub-table value, separated by the
// character 1. Only the main text carries codes; the other layers are shown behind the main
// text's leading codes so that they look like the cell.
#include "reports/TqbbDoc.h"

#include "app/AmountText.h"
#include "app/GeneralTools.h"
#include "app/TextChecks.h"
#include "app/TextFields.h"
#include "platform/text/GbkText.h"

#include <limits>

namespace {

constexpr char kSeparator = 1;

QString Field(const QString &text, int index) {
    return GetDelimitedField(text, index, kSeparator, 0);
}

int FieldCount(const QString &text) {
    return CountDelimitedFields(text, kSeparator, 0);
}

} // namespace

// TakeDisplayText works on a copy because the caller's text must stay as it is. The length it
// returns is a byte offset, so GbkIndexOfOffset turns it into the character index that left() and
// mid() need; used directly, it would cut too far into a text with double-byte characters.
int CTqbbDoc::LeadingCodesLength(const QString &text) {
    QString visible = text;
    int none = 0;
    const int bytes = CGeneralTools().TakeDisplayText(visible, &none);
    return platform::GbkIndexOfOffset(text, bytes);
}

QString CTqbbDoc::StripCodes(const QString &text) {
    QString visible = text;
    int all = std::numeric_limits<int>::max();
    CGeneralTools().TakeDisplayText(visible, &all);
    return visible;
}

QString CTqbbDoc::PrefixLeadingCodes(const QString &a, const QString &b) {
    return a.left(LeadingCodesLength(a)) + b;
}

// An empty layer falls back to the main text, so the result does not tell a caller that the layer
// is missing; GetLayerPlainText returns an empty string there instead.
QString CTqbbDoc::GetLayerText(const QString &cellText, int layer, bool keepCodes) {
    const QString main = Field(cellText, 0);
    const QString field = layer == 0 ? main : Field(cellText, layer);
    if (!keepCodes)
        return layer == 0 || field.isEmpty() ? StripCodes(main) : field;
    if (layer == 0 || field.isEmpty())
        return main;
    return PrefixLeadingCodes(main, field);
}

QString CTqbbDoc::GetLayerPlainText(const QString &cellText, int layer) {
    if (layer < 0 || FieldCount(cellText) <= layer)
        return QString();
    return StripCodes(Field(cellText, layer));
}

void CTqbbDoc::SetLayer(QString &cellText, const QString &text, int layer) {
    if (layer < 0)
        return;
    QString x = text;
    if (layer == 0 || layer == 3) {
        QString shown = StripCodes(Field(cellText, 0));
        // Commas do not count as shown text, so a main text made only of commas is treated as
        // empty.
        shown.remove(QLatin1Char(','));
        if (!shown.isEmpty()) {
            // A cell that shows a main text holds no sub-table value.
            if (layer == 3) {
                x.clear();
            } else if (FieldCount(cellText) > 3) {
                cellText.truncate(cellText.lastIndexOf(QChar(kSeparator)));
            }
        }
    }
    if (layer != 0)
        x = StripCodes(x);
    const int count = FieldCount(cellText);
    QString rebuilt;
    // Layers before the target that do not exist yet are written as empty fields so that the new
    // text lands at its index. Setting layer 2 of a cell holding only "100" gives "100", two
    // separators and then the text. The layers behind the target are copied back unchanged below.
    for (int i = 0; i < layer; ++i) {
        if (i < count)
            rebuilt += Field(cellText, i);
        rebuilt += QChar(kSeparator);
    }
    rebuilt += x;
    for (int i = layer + 1; i < count; ++i) {
        rebuilt += QChar(kSeparator);
        rebuilt += Field(cellText, i);
    }
    cellText = rebuilt;
}

// There is no fallback here, unlike GetLayerText: an empty layer gives just the leading codes of
// the main text.
QString CTqbbDoc::GetCellLayerText(int col, int row, int layer) const {
    const QString text = m_data.GetCellText(col, row);
    const QString main = Field(text, 0);
    if (layer == 0)
        return main;
    return PrefixLeadingCodes(main, Field(text, layer));
}

QString CTqbbDoc::GetCellDisplayText(int col, int row, bool keepCodes, bool formatNumbers) const {
    const QString p = GetLayerText(m_data.GetCellText(col, row), m_nEditState, keepCodes);
    if (!formatNumbers)
        return p;
    // The codes are split off before the numeric test, which would otherwise see them as part of
    // the value, and are put back in front of the formatted amount.
    const int lead = LeadingCodesLength(p);
    const QString value = p.mid(lead);
    const qint64 index = qint64(col) + qint64(row) * m_data.nColNum;
    const CBbPair format = index >= 0 && index < m_data.arNumFormat.size() ? m_data.arNumFormat.at(index)
                                                                           : CTqbbData::kDefaultNumFormat;
    if (format.first < 0 || !IsNumericText(value, 0, 0))
        return p;
    return p.left(lead) + FormatAmount(value.toDouble(), 0, format.first, format.second);
}

void CTqbbDoc::SetCellText(int col, int row, const QString &text) {
    if (!m_data.IsCellInGrid(col, row))
        return;
    // The whole cell is read, one layer replaced and the whole cell written back, so the layers
    // not being edited survive.
    QString cell = m_data.GetCellText(col, row);
    SetLayer(cell, text, m_nEditState);
    m_data.SetCellText(col, row, cell);
}

void CTqbbDoc::GetLayerTexts(QStringList &texts, int layer) const {
    texts.clear();
    const qint64 cells = m_data.CellCount();
    for (qint64 i = 0; i < cells; ++i)
        texts.append(
            GetLayerPlainText(i < m_data.arCellText.size() ? m_data.arCellText.at(i) : QString(), layer));
}

void CTqbbDoc::SetLayerTexts(const QStringList &texts, int layer) {
    if (texts.size() != m_data.CellCount())
        return;
    for (int row = 0; row < m_data.nRowNum; ++row) {
        for (int col = 0; col < m_data.nColNum; ++col) {
            QString cell = m_data.GetCellText(col, row);
            const QString &value = texts.at(m_data.CellIndex(col, row));
            // GetLayerTexts hands out texts without codes, so for the main text the cell's own
            // leading codes are put back in front of the new value.
            SetLayer(cell, layer == 0 ? PrefixLeadingCodes(Field(cell, 0), value) : value, layer);
            m_data.SetCellText(col, row, cell);
        }
    }
}
