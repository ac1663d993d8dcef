// A rule over the program's sources: "a code and every code below it" is selected through the
// shared code filter (platform/db/CodeFilter.h), never written again by hand.
//
// Each hand-made copy had rules of its own: one compared Left(KNO,n) with the code and "-",
// another a range up to the code and ".", a third pasted the length into the statement, a fourth
// trimmed the column first. They agreed for plain codes only, and a code with a letter at the end
// of a prefix ("…Z") went wrong in one and right in another. The shared filter is written and
// tested once; this test finds a new copy:
//  - the shape "<column>=? Or Left(<column>…", "<column>=? Or (<column>>=?…" or
//    "<column>=? Or <column> Like…", the code itself or those below it;
//  - a prefix test, "Left(…)=?" or "<column>>=? And <column><?", whose value is built a few lines
//    around it by appending the level separator or the character after it ("-", ".", "\").
#include "tests/support/SourceScan.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The lines (1-based) of source that write such a filter by hand.
QList<int> HandMadeCodeFilterLines(const QString &source) {
    static const QRegularExpression itselfOrBelow(
        QStringLiteral(
            R"x(([\w%]+)\)?\s*=\s*\?\s+Or\s+(?:\(\s*)?(?:Left\(\s*(?:Trim\(\s*)?\1\b|\1\s*>|\1\s+Like\b))x"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression prefixTest(
        QStringLiteral(R"x(Left\([^=;]*\)\s*=\s*\?|([\w%]+)\s*>=?\s*\?\s+And\s+\1\s*<\s*\?)x"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression separatorAppended(QStringLiteral(
        R"x(\+\s*(?:(?:QLatin1Char|QChar|QLatin1String|QStringLiteral)\(\s*)?u?(?:'|")(?:-|\.|\\\\)(?:'|"))x"));
    const QStringList lines = BlankComments(source, false).split(QLatin1Char('\n'));
    QList<int> found;
    for (int i = 0; i < lines.size(); ++i) {
        bool handMade = itselfOrBelow.match(lines[i]).hasMatch();
        if (!handMade && prefixTest.match(lines[i]).hasMatch())
            for (int j = std::max(0, i - 3); j < std::min(int(lines.size()), i + 4) && !handMade; ++j)
                handMade = separatorAppended.match(lines[j]).hasMatch();
        if (handMade)
            found << i + 1;
    }
    return found;
}

} // namespace

TEST(CodeFilterRule, TheScannerFindsHandMadeFiltersAndOnlyThem) {
    struct Case {
        const char *source;
        QList<int> expected;
    } cases[] = {
        {R"x(sql += QStringLiteral(" And (KNO=? Or Left(KNO,?)=?)");)x", {1}},
        {R"x(return QStringLiteral("(Trim(KNO)=? Or Left(KNO,") + n + ")=?)";)x", {1}},
        {R"x(q = QStringLiteral(" Where KNO=? Or (KNO>=? And KNO<?)");)x", {1}},
        {R"x(x = QStringLiteral("(%1=? Or Left(%1,?)=?)").arg(column);)x", {1}},
        {R"x(c << QStringLiteral("(%1=? Or %1 Like 'a-*')");)x", {1}},
        {"rs.Open(QStringLiteral(\"Select KNO From SUBT Where KNO>=? And KNO<?\"),\n"
         "        {subject, subject + u'.'});",
         {1}},
        {"const QString under = code + QLatin1Char('-');\n\n"
         "n = Count(QStringLiteral(\"Select Count(*) From P0 Where Left(KNO,%1)=?\"), {under});",
         {3}},
        {R"x(w = QStringLiteral("Left(sSubNo,?)=?"); v << n << subNo + u'\\';)x", {1}},
        // Prefix tests of other things, and the shared filter itself, are no copies.
        {R"x(w << QStringLiteral("Left(sT1,?)=?"); v << n << start;)x", {}},
        {R"x(t << QStringLiteral("MY>=? And MY<?"); v << low << high;)x", {}},
        {R"x(const SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);)x", {}},
        {R"x(q = "Select * From PX Where KNO=? And RN>0 And Left(T,6)=?";)x", {}},
        {"// KNO=? Or Left(KNO,n)=? written by hand\nx = 1;", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HandMadeCodeFilterLines(QString::fromUtf8(c.source)), c.expected) << c.source;
}

TEST(CodeFilterRule, NoSourceOfTheProgramWritesItsOwnCodeFilter) {
    const QStringList found =
        FindInProgramSources(HandMadeCodeFilterLines, {QStringLiteral("platform/db/CodeFilter.h")});
    EXPECT_TRUE(found.isEmpty()) << "hand-made code filters (use platform/db/CodeFilter.h):\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}
