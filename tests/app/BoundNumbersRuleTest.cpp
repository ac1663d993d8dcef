// A rule over the program's sources: the numbers a statement needs (lengths, start positions,
// months) reach it bound, as "?" and a value, like every other value. Only structure, which no
// statement takes as a value (a column's size), is written into the text, and only through
// platform::SqlNumber; so a call of SqlNumber outside platform/db is a number pasted by hand,
// unless it is the one that writes a column's size.
#include "tests/support/SourceScan.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The lines (1-based) of source that call SqlNumber.
QList<int> SqlNumberCallLines(const QString &source) {
    static const QRegularExpression call(QStringLiteral(R"x(\bSqlNumber\s*\()x"));
    const QStringList lines = BlankComments(source, true).split(QLatin1Char('\n'));
    QList<int> found;
    for (int i = 0; i < lines.size(); ++i)
        if (call.match(lines[i]).hasMatch())
            found << i + 1;
    return found;
}

} // namespace

TEST(BoundNumbersRule, NoStatementOutsideTheDataLayerPastesANumber) {
    QStringList found =
        FindInProgramSources(SqlNumberCallLines, {QStringLiteral("forms/FormModuleParts.cpp")});
    // The data layer itself, and its benchmark, which times statements written out in full on
    // purpose against bound ones.
    found.removeIf([](const QString &place) {
        return place.startsWith(QLatin1String("platform/db/")) ||
               place.startsWith(QLatin1String("bench/db/"));
    });
    EXPECT_TRUE(found.isEmpty()) << "numbers pasted into statements (bind them):\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}
