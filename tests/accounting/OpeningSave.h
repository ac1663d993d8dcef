// An opening balance saved as the subject dialog saves it, for tests that need one in place.
#pragma once

#include "accounting/OpeningBalance.h"

// Saves code's opening balance over its own rows as stored now, as the subject dialog does.
inline OpeningSaveResult SaveOpeningAsStored(const COpeningBalance &ob, const QString &code, int nDirection,
                                             Quantity quantity, Amount amount, const QString &operatorNo,
                                             platform::Database &db, QStringList *removed = nullptr) {
    CLoadedOpeningRows loaded = ob.LoadOpeningRowsForSave(code, db);
    QString refusal;
    return ob.SaveOpeningBalance(code, nDirection, quantity, amount, operatorNo, loaded, db, refusal,
                                 removed);
}

// The same for the chart's opening balance (table 1): whether it was stored.
inline bool OpeningStored(const QString &code, int nDirection, Quantity quantity, Amount amount,
                          const QString &operatorNo, platform::Database &db) {
    return SaveOpeningAsStored(COpeningBalance(1), code, nDirection, quantity, amount, operatorNo, db) ==
           OpeningSaveResult::Saved;
}
