// Report cells: spreadsheet column letters and the colours cells are drawn in.
#pragma once

#include <QString>
#include <QtGlobal>

int ColumnLettersToIndex(const QString &letters);
QString ColumnIndexToLetters(int index);

// Colours as 0x00BBGGRR, the layout stored in the report tables.
using TqColor = quint32;
constexpr TqColor TqRgb(int r, int g, int b) {
    return TqColor(r) | (TqColor(g) << 8) | (TqColor(b) << 16);
}
// The colour a selected report cell is drawn in; keep non-null returns colour unchanged.
TqColor InvertCellColor(TqColor colour, const void *keep);
