// Checks of what the code stamps with today's date. The code reads the clock itself, so a test
// that reads it again afterwards sees the next day when the run passes midnight in between (the
// next month or year at their ends): the test takes the date before the code runs and again
// afterwards, and what the code stamped must belong to one of those days.
#pragma once

#include <QDate>
#include <QList>

namespace testsupport {

class DaysSpanned {
public:
    // Takes the first day: create it before the code that reads the clock runs.
    DaysSpanned() : m_first(QDate::currentDate()) {}

    // The first day and, when the date has changed since, today.
    QList<QDate> Days() const {
        const QDate now = QDate::currentDate();
        return now == m_first ? QList<QDate>{m_first} : QList<QDate>{m_first, now};
    }

    // The day for which `matches` holds, or the first day when none does, for the check that
    // follows to compare with and print.
    template <class Predicate> QDate DayWhere(Predicate matches) const {
        for (const QDate &day : Days())
            if (matches(day))
                return day;
        return m_first;
    }

private:
    QDate m_first;
};

} // namespace testsupport
