/*
 * Builds the Where conditions the book queries share and keeps each text together with the values
 * of its ? marks, so that joining two conditions cannot put the values out of order. Flags and
 * table names decide which lines count and whether the per-month summary may stand in for the
 * lines. Small helpers bring stored texts, codes and dates into comparable form. The month
 * calendar is read on first use and then kept, and unit prices are worked out in integers.
 */
#include "books/BookLines.h"

#include "app/LineSummary.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"

namespace books {

Cond &Cond::And(const Cond &other) {
    return And(other.text, other.values);
}

// An empty text adds nothing, its values included. No parentheses are put round t, so a text with
// an Or at its top level must bring its own, as SubjectListCond does.
Cond &Cond::And(const QString &t, const QVariantList &v) {
    if (t.isEmpty())
        return *this;
    text = text.isEmpty() ? t : text + QStringLiteral(" And ") + t;
    values += v;
    return *this;
}

namespace {
bool HasWildcard(const QString &code) {
    return code.contains(QLatin1Char('*')) || code.contains(QLatin1Char('?'));
}
} // namespace

Cond SubjectListCond(const QString &subjectList) {
    const QStringList codes = subjectList.split(QLatin1Char(';'));
    QStringList own, descendants;
    QVariantList descendantValues;
    Cond c;
    for (const QString &raw : codes) {
        const QString code = raw.trimmed();
        // A code with a wildcard is a pattern the operator typed, and so are the codes below it: a
        // Like pattern shapes the statement's translation and is written in quoted. A plain code
        // and those below it are bound values (a range of the index).
        QVariantList below;
        if (HasWildcard(code)) {
            own << platform::LikePattern(QStringLiteral("KNO"), code);
            descendants << platform::LikePattern(QStringLiteral("KNO"), code + QStringLiteral("-*"));
        } else {
            own << QStringLiteral("KNO=?");
            c.values << code;
            const platform::SqlCondition range = platform::CodesBelow(QStringLiteral("KNO"), code);
            descendants << range.text;
            below << range.values;
        }
        descendantValues << below;
    }
    c.text = QLatin1Char('(') + (own + descendants).join(QStringLiteral(" Or ")) + QLatin1Char(')');
    // The bound codes were collected while the loop ran; the descendants' values follow because
    // their conditions stand after all the own ones in the text.
    c.values << descendantValues;
    return c;
}

Cond SubjectTreeCond(const QString &code) {
    return SubjectListCond(code);
}

QString LineMonth() {
    return QStringLiteral("RTrim(TT)");
}

QString PostingCond(const QString &table, bool bUnpostedOrOther, bool bOwnBook) {
    // In PX the two parts narrow each other: with both flags set only Cer='2' passes, with neither
    // the result is empty and nothing is filtered.
    if (table.compare(QLatin1String("PX"), Qt::CaseInsensitive) == 0) {
        QStringList parts;
        if (bOwnBook)
            parts << QStringLiteral("(Cer='0' Or Cer='2' Or Cer='' Or Cer Is Null)");
        if (bUnpostedOrOther)
            parts << QStringLiteral("(Cer='2' Or Cer='1')");
        return parts.join(QStringLiteral(" And "));
    }
    return bUnpostedOrOther ? QString() : QStringLiteral("Mk='4'");
}

QString SummaryFigures(bool bUnpostedOrOther) {
    return LineSummaryFigures(!bUnpostedOrOther);
}

QString SummaryFigure(const char *name, bool bUnpostedOrOther) {
    return LineSummaryFigure(name, !bUnpostedOrOther);
}

bool UseSummary(const QString &table, platform::Database &db) {
    return table.compare(QLatin1String("P0"), Qt::CaseInsensitive) == 0 && HasLineSummary(db);
}

QString TextOf(QByteArrayView utf8) {
    return QString::fromUtf8(utf8.data(), utf8.size());
}

QString TrimmedOf(QByteArrayView utf8) {
    qsizetype n = utf8.size();
    // Blanks can be cut as bytes before decoding, since no multi-byte UTF-8 character contains the
    // byte of a blank.
    while (n > 0 && utf8[n - 1] == ' ')
        --n;
    return QString::fromUtf8(utf8.data(), n);
}

QString CodeKey(const QString &code) {
    QString s = code;
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s.toUpper();
}

QString MonthDates::First(int month) {
    if (!m_loaded)
        Load();
    // The clamp keeps the index inside the calendar: 0, which an unreadable month text gives,
    // reads month 1, and 13 reads month 12.
    return m_dates.first[std::clamp(month, 1, 12)];
}

QString MonthDates::Last(int month) {
    if (!m_loaded)
        Load();
    return m_dates.last[std::clamp(month, 1, 12)];
}

void MonthDates::Load() {
    m_dates = ReadBusinessMonthDates(m_db);
    m_loaded = true;
}

void SplitDate(const QString &date, QString &year, QString &month, QString &day) {
    year = date.left(4);
    month = date.mid(4, 2);
    day = date.mid(6, 2);
}

QString UnitPriceText(const Amount &amount, const Quantity &qty, int minDecimals) {
    const std::int64_t cents = amount.Cents(), units = qty.Units();
    if (cents == 0 || units == 0 || (cents < 0) != (units < 0))
        return QString();
    // cents / 100 yuan over units / 10,000 is cents * 10^6 / units ten-thousandths of a yuan.
    std::int64_t price = 0;
    // The product is taken in 128 bits because large amounts times 10^6 leave the 64-bit range.
    // 10.00 over a quantity of 3 is 1000 * 10^6 / 30,000, rounded to 33,333, shown as 3.3333.
    if (!DivideRoundingHalfAway(static_cast<__int128>(cents) * 1000000, units, price))
        return QString();
    return Quantity::FromUnits(price).Format(0, minDecimals, 4).remove(QLatin1Char(','));
}

} // namespace books
