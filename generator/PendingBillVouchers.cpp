// The pending vouchers of goods bills; see the header.
#include "generator/PendingBillVouchers.h"

#include "generator/PzMakerLinks.h"

// Both maps start empty and only those the kind's case assigns are filled; each goes from a
// document number or month to the voucher as month, underscore, number.
CPendingBillVouchers PendingBillVouchers(int kind, platform::Database &yearDb) {
    CPendingBillVouchers pending;
    switch (InvKindIndex(kind)) {
    case 0:
        pending.bills = CPzMakerLinks::PendingDocumentVouchers(0, yearDb);
        break;
    case 1:
        // Sales alone has two generators: rows of 6 are keyed by bill, rows of 1 by month, so they
        // go into separate maps.
        pending.bills = CPzMakerLinks::PendingDocumentVouchers(6, yearDb);
        pending.months = CPzMakerLinks::PendingDocumentVouchers(1, yearDb);
        break;
    case 5:
        pending.bills = CPzMakerLinks::PendingDocumentVouchers(5, yearDb);
        break;
    default: // internal transfers 2, usage 3, stock moves 4: their months' cost generators
        // Here the index doubles as the generator number: index 3 reads generator 3.
        pending.months = CPzMakerLinks::PendingDocumentVouchers(InvKindIndex(kind), yearDb);
        break;
    }
    return pending;
}

PendingBillVoucherReader PendingBillVoucherReaderOf(int kind, platform::Database &yearDb) {
    // The database is captured by reference, so it must outlive the reader.
    return [kind, &yearDb] { return PendingBillVouchers(kind, yearDb); };
}

PendingSheetVoucherReader PendingSheetVoucherReaderOf(int kind, platform::Database &yearDb) {
    // Any kind but 0 reads generator 8.
    const int generator = kind == 0 ? 7 : 8;
    return [generator, &yearDb] { return CPzMakerLinks::PendingDocumentVouchers(generator, yearDb); };
}

PendingCostVoucherReader PendingCostVoucherReaderOf(platform::Database &yearDb) {
    return [&yearDb] {
        CPendingCostVouchers pending;
        // Slots count from 0 and cost generators from 1: slot 2 holds generator 3.
        for (int slot = 0; slot < int(pending.bySlot.size()); ++slot)
            pending.bySlot[slot] = CPzMakerLinks::PendingDocumentVouchers(slot + 1, yearDb);
        return pending;
    };
}
