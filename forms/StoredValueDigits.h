// Why a grid document's amount or quantity cell takes no more integer digits, for the documents
// that hold those cells to what the year file keeps (CTqDoc::LimitStoredValueDigits).
#pragma once

#include "app/Money.h"
#include "app/StorableValues.h"
#include "forms/TqDoc.h"

#include <QString>

// The reason (StorableDigitsReason) for a cell of the lines held to size1 integer digits by what
// the year file keeps: an amount column (codes 20 and 22) at 13 digits, a quantity column (10) at
// 11. Empty for other cells and for columns whose definition is narrower.
inline QString StoredValueDigitsReason(const CTqDoc &doc, int column, const QString &region, int size1) {
    if (region != QLatin1String("TEXT"))
        return QString();
    const int data = doc.m_dataIndexes.value(column, -1);
    const int code = data < 0 ? 0 : doc.m_definition.m_columns.value(data).nType % 100;
    if ((code == 20 || code == 22) && size1 == StorableIntegerDigits<Amount::kDecimals>())
        return StorableDigitsReason(Amount::kDecimals);
    if (code == 10 && size1 == StorableIntegerDigits<Quantity::kDecimals>())
        return StorableDigitsReason(Quantity::kDecimals);
    return QString();
}
