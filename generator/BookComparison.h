// The comparison of the accounting books with the related books for one data source, relation
// category and business month: one row per relation, ordered by subject, with the subject's
// posted balance up to the month (the subject and its descendants, read from the year file's
// per-month summary), the related balance of the relation (summed in the related file) and the
// difference. The relations of one subject share its balance: its first row carries the code,
// name, balance and the difference against the sum of all its related balances; the others carry
// only their items and related balances.
#pragma once

#include "app/Money.h"

#include <QList>
#include <QString>

class CPzMakerSettings;
namespace platform {
class Database;
}

struct CBookComparisonRow {
    QString code, name; // empty on the later rows of a subject
    QString items;      // keys 1 to n joined with "_", an empty key as "全部"
    Amount book;        // the subject's balance, on its first row only
    Amount related;
    Amount difference; // on the first row of a subject: book minus all its related balances
    bool first = true;
};

// settings are loaded on the year file; related is the data source's related file. When it is
// not open, the related balances stay 0 and the caller says they were not read. Each related line
// counts with the cents the voucher builder books for it. A line whose amount is no valid number
// is named to the operator and no rows are given; so is a related file another program holds
// beyond a short, cancellable wait.
QList<CBookComparisonRow> LoadBookComparison(CPzMakerSettings &settings, platform::Database &related,
                                             int source, int category, int month);
