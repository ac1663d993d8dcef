// What the book queries share: conditions with their bound values, the reading of lines and of
// the per-month summary, and the business-month dates of one load.
#pragma once

#include "app/BusinessMonths.h"
#include "app/Money.h"

#include <QByteArrayView>
#include <QString>
#include <QVariantList>
#include <functional>

namespace platform {
class Database;
class RowView;
} // namespace platform

namespace books {

// A condition text (may be empty) and the values of its ? marks, in order.
struct Cond {
    QString text;
    QVariantList values;

    Cond &And(const Cond &other);
    Cond &And(const QString &text, const QVariantList &values = {});
    // " Where " + text, or nothing.
    QString Where() const { return text.isEmpty() ? QString() : QStringLiteral(" Where ") + text; }
};

// The subjects of a list ("A;B*;C"), each with all its descendants: codes without wildcards
// compare bound with =, codes with them as Like patterns; descendants as Like 'code-*'.
Cond SubjectListCond(const QString &subjectList);
// One code with its descendants.
Cond SubjectTreeCond(const QString &code);

// The business month of a line as the line books compare it beside a subject condition:
// "RTrim(TT)". A plain TT range invites SQLite to read every line of the months through the
// (TT,T) index (the file keeps no statistics that say the subject is the narrower choice); the
// same comparison on RTrim(TT) leaves it the subject's own lines through the (KNO,TT) index.
// Months are two digits, so the results are the same.
QString LineMonth();

// Which lines count over the lines (table "P0", "PX" ...).
QString PostingCond(const QString &table, bool bUnpostedOrOther, bool bOwnBook);
// Which lines count over the summary: the figure columns that hold them (DMY,CMY,SMY,DNU,CNU,SNU,N
// in that order), and one of them by its name over every line ("SMY", "N").
QString SummaryFigures(bool bUnpostedOrOther);
QString SummaryFigure(const char *name, bool bUnpostedOrOther);

// Whether the loads on table may sum from the per-month summary.
bool UseSummary(const QString &table, platform::Database &db);

QString TextOf(QByteArrayView utf8);
// Right-trimmed text, as the files compare.
QString TrimmedOf(QByteArrayView utf8);
// Upper-case trimmed code, as codes compare.
QString CodeKey(const QString &code);

// The dates of the business months, read once per load (the calendar's rows in one statement).
class MonthDates {
public:
    explicit MonthDates(platform::Database &db) : m_db(db) {}
    // First (or last) day of business month 1..12 as YYYYMMDD ("00000000" when the calendar
    // lacks the row).
    QString First(int month);
    QString Last(int month);
    QString First(const QString &tt) { return First(tt.toInt()); }
    QString Last(const QString &tt) { return Last(tt.toInt()); }

private:
    void Load();

    platform::Database &m_db;
    bool m_loaded = false;
    BusinessMonthDates m_dates;
};

// "YYYYMMDD" into its parts.
void SplitDate(const QString &date, QString &year, QString &month, QString &day);

// The unit price amount / quantity to four places, rounded half away from zero, without
// thousands separators and with at least minDecimals decimals; empty unless both are non-zero
// and of one sign.
QString UnitPriceText(const Amount &amount, const Quantity &qty, int minDecimals);

} // namespace books
