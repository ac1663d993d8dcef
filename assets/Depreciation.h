// The depreciation of fixed-asset cards and the lines of a month's depreciation voucher.
//
// Each card gives a debit line on its expense subject (ZO) and a credit line on its
// accumulated-depreciation subject (MO) with its depreciation of the month, rounded to the cent
// half away from zero and never more than what is left to depreciate: the acquisition value less
// the residual value less the card's accumulated depreciation. A card's accumulated depreciation
// is the posted balance of its MO subject when no other card shares it; cards that share one MO
// subject each count only their own depreciation booked by earlier runs of the year (table ASTZJ,
// one row per card and depreciation voucher), so one card never stops another, and together they
// never take more than their values less their residual values less the subject's balance.
// Either way, what runs of this system booked that the posted balances do not hold yet (a
// voucher not posted, or of a later month) counts too: an unposted run is no room for another.
//
// ASTZJ is keyed by card codes and vouchers, and follows them in the unit of work that changes
// them (AssetReferencingFields): a subject code changed in the chart, a voucher renumbered or
// deleted.
//
// A month is depreciated once: ASTZJ names the voucher each card's depreciation went into, and a
// month whose depreciation voucher still exists is refused until that voucher is deleted.
//
// At the year-end copy of the cards each card's accumulated depreciation goes into the new year
// file as one opening row of ASTZJ (month "00", no voucher), so that cards sharing a subject are
// still capped by their own depreciation in the years after.
#pragma once

#include "accounting/VoucherRecord.h"
#include "app/Money.h"
#include "platform/db/DbError.h"

#include <QList>
#include <QString>

namespace platform {
class Database;
}

// The depreciation of one run of one card, with all its decimals, into *result: acquisition
// value V, residual value R, life in years or total workload L, the method (0 to 3), the first
// month of depreciation Y0/M0, the current month Y1/M1 and the run's months or workload W.
// False (result 0) for a card the method cannot depreciate: double declining balance with a life
// under two years, whose rate 2 / L would reach 1.
bool ComputeDepreciation(double V, double R, double L, int method, double *result, int Y0, int M0, int Y1,
                         int M1, double W);

// The first month of depreciation: the month after the month of purchase bt (YYYYMM).
void FirstDepreciationMonth(const QString &bt, int &Y0, int &M0);

// What one card adds to a depreciation voucher.
struct CardDepreciation {
    QString KNO, MO, ZO;
    Amount amount;
    bool operator==(const CardDepreciation &) const = default;
};

// The summary of the lines of month tt's depreciation.
QString DepreciationSummary(const QString &tt);

// Creates the table of booked depreciation where it is missing (in the caller's unit of work).
void CreateOrUpgradeAssetSchema(platform::Database &db);

// The key (TT_CER) of the voucher that holds month tt's depreciation, "" when none exists.
QString FindDepreciationVoucher(const QString &tt, platform::Database &db);

// The cards' depreciation of business month tt of the accounting year: one entry per card that
// gives at least a cent, in the order of AST. False with message for a card that cannot be
// depreciated (nothing is built then).
bool ComputeMonthDepreciation(const QString &tt, int year, platform::Database &db,
                              QList<CardDepreciation> &cards, QString &message);
// The voucher lines of the cards: for each, the debit on ZO and the credit on MO.
CVoucherLineArray DepreciationLines(const QString &tt, const QList<CardDepreciation> &cards);

// Writes into newDb, the year file after srcDb's, one opening row per card of srcDb with the
// card's accumulated depreciation at the end of srcDb's year: for a card that shares its MO
// subject the depreciation booked for it (posted runs and what srcDb carried itself), for a card
// alone on its subject that subject's posted credit balance. A repeated carry replaces the rows
// of the one before. Runs inside the caller's unit of work; raises platform::DbError.
void CarryAssetDepreciation(platform::Database &srcDb, platform::Database &newDb);

// The columns of this module's tables that hold what the event key names (the answer of the
// module descriptor's GetReferencingFields): subject codes for "SUBT", so that a code changed in
// the chart moves the booked depreciation with the cards; the voucher's month and number for
// "CERDIR_MOVE" and "CERDIR_REMOVE", so that it follows a voucher renumbered and goes with one
// deleted. A voucher saved again under its own key keeps it.
void AssetReferencingFields(const QString &key, QStringList &tables, QStringList &columns);

// Records, inside the unit of work that stores voucher rec, which card's depreciation it holds.
// Raises platform::DbError (rolling the voucher back) when another voucher of the month took the
// month's depreciation meanwhile.
void RecordDepreciationVoucher(const CVoucherRecord &rec, const QList<CardDepreciation> &cards,
                               platform::Database &db);
// A depreciation voucher refused under its write lock: Message() says why, for the operator, as
// a refusal (not as a failing database). A DbError, so that it rolls the voucher back as any
// failed statement does; the depreciation dialog tells it once the lock is given back.
class CDepreciationVoucherRefused : public platform::DbError {
public:
    explicit CDepreciationVoucherRefused(const QString &why) : platform::DbError(why) {}
};
// RecordDepreciationVoucher for the voucher the depreciation command made of cards, the month's
// depreciation of the accounting year year worked out before the voucher's write lock was taken:
// under that lock the month's depreciation is worked out again from the cards and books as the
// file holds them now, and the voucher is recorded only when it is the same. Raises
// CDepreciationVoucherRefused (rolling the voucher back, the reason in its text) when another
// voucher took the month's depreciation, or when another copy changed a card or booked
// depreciation since; platform::DbError when the file cannot be read or written.
void RecordCheckedDepreciationVoucher(const CVoucherRecord &rec, const QList<CardDepreciation> &cards,
                                      int year, platform::Database &db);
