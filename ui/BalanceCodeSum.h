// The figure a balance code of formulas (y, f, n or t, with the side j or d; see
// CCaculateChild::NormalizeBalanceCode) takes over book lines, shared by the modules whose
// formulas read their own lines (the voucher lines P0 and PM, the single-entry lines PX). Each
// line counts in whole units of the money types' rounding, so the figure is exact however many
// lines it adds.
#pragma once

#include <QString>
#include <QVariantList>
#include <QtGlobal>

namespace platform {
class Database;
}

// The sum of units (an SQL expression of a line's whole cents or ten-thousandths) over the lines
// "from" selects (" From <table> Where ...", its values bound): for y and n the signed sum F *
// units (the credit side negated for d), for fj and fd the lines of that side, for t each
// account's own balance (grouped by accountKeys, so that an account listed with its parent
// counts its lines once) summed over the accounts on side j or d.
qint64 SumBalanceCodeUnits(platform::Database &db, const QString &code, const QString &units,
                           const QString &from, const QVariantList &values, const QString &accountKeys);
// The evaluator's number text and type of units / scale.
void SetUnitsNumber(qint64 units, int scale, QString &result, int *type);
