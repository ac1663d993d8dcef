// The store of the chart of accounts (table SUBT): every statement that writes SUBT is here, the
// subject record's own (accounting/ZwSubt) among them, besides the table's creation and upgrades.
// It lives below the modules because several of them write the chart: the accounting module (the
// subject import, the subjects pasted, the currencies renumbered), the voucher generator (which
// subjects it uses) and unified management (the subjects a sub-ledger unit adds).
//
// A subject is written with the chart's defaults for what its writer does not give: not used by
// the generator (OP "0"), not a cash or bank subject (DL "0"), no multi-column layout and no
// report flags. Its level (CLAS) follows from its code.
#pragma once

#include "platform/db/Database.h"

#include <QString>

namespace platform {
struct SqlCondition;
}

// Writes one subject. fz is its auxiliary accounting ("0" none, "1" quantity, "2" foreign
// currency) and fzn the unit or the currency number. Answers what Database::Execute answers
// with options (with dbFailOnError a failure throws platform::DbError).
int InsertChartSubject(platform::Database &db, const QString &code, const QString &name,
                       const QString &fz = QStringLiteral("0"), const QString &fzn = QString(),
                       int options = platform::dbFailOnError);
// Takes foreign-currency accounting off the subjects whose currency the file does not hold.
void ClearChartMissingCurrencies(platform::Database &db);
// Gives the subjects whose currency is oldCurrency the currency newCurrency (a currency
// renumbered).
void MoveChartCurrency(platform::Database &db, const QString &newCurrency, const QString &oldCurrency);
// Marks a subject as used by the voucher generator (mark "1") or not ("0").
void SetChartGeneratorMark(platform::Database &db, const QString &code, QChar mark);
// Sets the subjects the condition on KNO selects back to unused by the generator and without
// report flags (subjects pasted in from elsewhere).
void ResetChartSubjectMarks(platform::Database &db, const platform::SqlCondition &subjects);

// The subject record's statements (adding, changing and deleting subjects, a changed code carried
// to the sub-codes). Inserts one subject with values in the record's field order: CLAS, DLF, DLW,
// KNO, NA, OP, FZ, FZN, DL, K0, K1, DW.
int InsertChartRecord(platform::Database &db, const QVariantList &values, int options);
// Deletes the subjects where selects; -1 without running anything for an empty condition (the
// chart is never emptied through a record).
int DeleteChartRecords(platform::Database &db, const platform::SqlCondition &where, int options);
// Changes the subjects where selects by set ("Set ..." with its values); nothing for an empty one.
void UpdateChartRecords(platform::Database &db, const platform::SqlCondition &set,
                        const platform::SqlCondition &where);

// Copies into dest every subject of source whose code dest does not hold yet, each column as it
// is (a new year file takes the earlier year's chart). One transaction on dest: false leaves dest
// as it was, with failure (when given) saying why.
bool CopyChartSubjects(platform::Database &source, platform::Database &dest, QString *failure = nullptr);
