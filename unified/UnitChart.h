// What the unified management tools read and write in a sub-ledger unit's chart of accounts
// (SUBT) and its book lines (P0): a subject with its sub-subjects, the lines booked on a code,
// and the 目节 detail subjects added below a linked subject.
//
// Subject codes are joined by "-": a subject's sub-subjects are the codes that begin with its
// code and "-". Codes reach SQL bound; the prefix test is a comparison of the code's leading
// characters, so a code holding pattern characters matches nothing else.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace unitchart {

// The codes of the subject and its sub-subjects: the subject first, then the others in code
// order; empty when the subject is not in the chart.
QStringList SubjectTree(platform::Database &db, const QString &code);
// How many subjects the subject and its sub-subjects are (0: not in the chart, 1: lowest level).
int CountSubjectTree(platform::Database &db, const QString &code);
// The names of the subject's levels joined by "/"; empty when the subject is missing.
QString SubjectFullName(platform::Database &db, const QString &code);
// Book lines on exactly this code.
int CountBookLines(platform::Database &db, const QString &code);
// Adds the subject (code, name) with its level taken from the code and the plain flags of a
// new subject, in one transaction that keeps it only when exactly one row of the code results.
bool InsertSubject(platform::Database &db, const QString &code, const QString &name);

} // namespace unitchart
