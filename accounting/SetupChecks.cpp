// Checks of the set-up dialogs.
#include "accounting/SetupChecks.h"

#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/TextChecks.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/SqlText.h"

#include <QDate>
#include <QLocale>

namespace {

// The integer of a typed text; false when it is empty or not a number.
bool ReadInt(const QString &text, int &value) {
    bool ok = false;
    // A failed conversion sets value to 0, so callers test the answer before they look at the
    // number.
    value = text.trimmed().toInt(&ok);
    return ok;
}

bool ReadAmount(const QString &text, double &value) {
    bool ok = false;
    // The C locale fixes the decimal point, so 12.5 reads the same whatever the regional settings
    // of the computer.
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

} // namespace

// The fields are checked in order and the first failure decides the answer, so one message is
// given at a time. date is written only when all five pass; a refusal leaves the caller's text as
// it was.
RateField CheckRateInput(const QString &year, const QString &month, const QString &day,
                         const QString &foreign, const QString &base, QString &date, QString &message) {
    int y = 0, m = 0, d = 0;
    double f = 0.0, b = 0.0;
    if (!ReadInt(year, y) || y < 1990 || y > 9999) {
        message = QStringLiteral("设置的年份不合理，输入一数!");
        return RateField::Year;
    }
    if (!ReadInt(month, m) || m < 1 || m > 12) {
        message = QStringLiteral("设置的月份不合理，输入一数!");
        return RateField::Month;
    }
    // Relies on the year and month having passed already, since the length of the month is taken
    // from them: day 29 of month 2 is refused for 2023 and accepted for 2024.
    if (!ReadInt(day, d) || d < 1 || d > QDate(y, m, 1).daysInMonth()) {
        message = QStringLiteral("设置的日期不合理，输入一数!");
        return RateField::Day;
    }
    if (!ReadAmount(foreign, f) || f < 0.000001) {
        message = QStringLiteral("外币数不合理，输入一数!");
        return RateField::Foreign;
    }
    if (!ReadAmount(base, b) || b < 0.000001) {
        message = QStringLiteral("本位币数不合理，输入一数!");
        return RateField::Base;
    }
    date = QDate(y, m, d).toString(QStringLiteral("yyyyMMdd"));
    message.clear();
    return RateField::None;
}

// The number is what counts, not its spelling: 7 and 007 both become 0007.
QString NormalizeCurrencyCode(const QString &typed) {
    int v = 0;
    if (!ReadInt(typed, v) || v < 1 || v > 9999)
        return QString();
    return QString::number(v).rightJustified(4, QLatin1Char('0'));
}

bool CheckGainLossSubject(QString &subject, platform::Database &db) {
    subject = subject.trimmed();
    if (subject.isEmpty())
        return true;
    if (!TableExists(&db, QStringLiteral("SUBT"))) {
        subject.clear();
        return true;
    }
    // The count covers the subject's own row and the rows below it. For a subject in the chart, 1
    // means it has no children and each descendant adds one; an unknown code with nothing below it
    // counts 0 and is refused.
    const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), subject);
    return QueryIntValue(db, QStringLiteral("Select Count(*) From Subt Where Trim(KNO)=? Or ") + below.text,
                         QVariantList{subject} + below.values) == 1;
}

QString NormalizeEntryTypeCode(const QString &typed) {
    const QString t = typed.trimmed();
    int v = 0;
    // The digit test comes on top of ReadInt because toInt would also accept a sign, as in +7.
    // Four digits at most keep the padded code at four characters; 0000 is refused through its
    // value.
    if (t.isEmpty() || t.size() > 4 || !IsAllDigits(t) || !ReadInt(t, v) || v == 0)
        return QString();
    return QString::number(v).rightJustified(4, QLatin1Char('0'));
}

QString RemoveBlanks(const QString &text) {
    return RemoveCharSet(text, QStringLiteral(" \t\r\n"));
}

bool IsValidPatternList(const QString &list) {
    if (list.isEmpty())
        return false;
    // The pair -0 refuses any level after the first that begins with a zero, so 1-01 fails as well
    // as 1-0.
    for (const char *bad : {";;", ";-", "-;", "--", "-0"}) {
        if (list.contains(QLatin1String(bad)))
            return false;
    }
    // A separator at either end forms none of the pairs above, as in 1-2; so the ends are tested
    // on their own. front and back need the list not to be empty, which the first test ensures.
    for (QChar end : {list.front(), list.back()}) {
        if (end == QLatin1Char(';') || end == QLatin1Char('-'))
            return false;
    }
    return true;
}

bool VoucherBreaksEntryType(const CEntryTypeRecord &type, const CVoucherLineArray &lines) {
    Amount amount;
    const int m1 = CEntryTypeRecord::MatchVoucherLines(type.KNOJ, type.KNOD, lines, amount);
    const int m2 = CEntryTypeRecord::MatchVoucherLines(type.KNOD, type.KNOJ, lines, amount);
    // Use0 above 1 counts as a break whatever the lines match, whereas Use1 above 1 leaves the
    // reversed entry unjudged.
    if ((type.Use0 == 0 && m1 > 0) || (type.Use0 == 1 && m1 > 1) || type.Use0 > 1)
        return true;
    if (type.Use1 <= 1 && ((type.Use1 == 0 && m2 > 0) || (type.Use1 == 1 && m2 > 1)))
        return true;
    return false;
}

QString EntryTypeUseMarks(int use0, int use1) {
    const auto mark = [](int use) {
        return use == 1 ? QStringLiteral("√") : use == 0 ? QStringLiteral("×") : QString();
    };
    return mark(use0) + mark(use1);
}

void ParseEntryTypeUseMarks(const QString &marks, qint32 &use0, qint32 &use1) {
    const auto read = [&marks](int i) {
        // Past the end mid gives an empty text, which reads as 2, so a short or empty text needs
        // no length check.
        const QString c = marks.mid(i, 1);
        return c == QStringLiteral("×") ? 0 : c == QStringLiteral("√") ? 1 : 2;
    };
    use0 = read(0);
    use1 = read(1);
}
