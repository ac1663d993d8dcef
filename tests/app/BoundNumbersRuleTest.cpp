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

// The lines (1-based) of source whose statement text takes a value by hand: a placeholder
// ("%1") or a QString::number(...) joined on right after a comparison, an In( or a Between of a
// statement, or a CFormat conversion ("%d", "%s", "%ld", ...) there, after an arithmetic sign or
// inside its Values(...). Names (a table, a column) go in through placeholders elsewhere in a
// statement and are left alone; a trigger's text (BEGIN ... END), which no connection can bind
// values into, too.
QList<int> PastedValueLines(const QString &source) {
    static const QRegularExpression placeholder(
        QStringLiteral(R"x("[^"\n]*\b(where|and|or|set|values|having|on)\b[^"\n]*)x"
                       R"x((=|<|>|\bin\s*\(|\bbetween\s)\s*'?%\d)x"),
        QRegularExpression::CaseInsensitiveOption);
    // A CFormat conversion takes a value wherever it stands in a statement's condition, sum or
    // Values(...); an arg placeholder there may stand for a list of "?" marks.
    static const QRegularExpression conversion(
        QStringLiteral(R"x("[^"\n]*(\b(where|and|or|set|values|having|on)\b[^"\n]*)x"
                       R"x((=|<|>|\bin\s*\(|\bbetween\s|[\w)]\s*[-+*/])\s*|\bvalues\s*\([^)"\n]*))x"
                       R"x('?%[-+ 0#]*\d*(\.\d+)?(l|ll|h)?[dsuixf])x"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression joined(
        QStringLiteral(R"x("[^"\n]*\b(where|and|or|set|values|having|on)\b[^"\n]*)x"
                       R"x([=<>,(]\s*'?"\s*\+\s*QString::number\s*\()x"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trigger(QStringLiteral(R"x(\bBEGIN\b)x"));
    QString text = BlankComments(source, false);
    // An escaped tab or line break in a literal separates words as a blank does.
    text.replace(QLatin1String("\\t"), QLatin1String("  "))
        .replace(QLatin1String("\\n"), QLatin1String("  "));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<int> found;
    for (int i = 0; i < lines.size(); ++i)
        if ((placeholder.match(lines[i]).hasMatch() || conversion.match(lines[i]).hasMatch() ||
             joined.match(lines[i]).hasMatch()) &&
            !trigger.match(lines[i]).hasMatch())
            found << i + 1;
    return found;
}

} // namespace

// What the scan sees and what it leaves alone.
TEST(BoundNumbersRule, ScanFindsValuesPastedIntoStatementText) {
    struct Case {
        const char *source;
        bool pasted;
    } cases[] = {
        {R"x(rs.Open(QStringLiteral("SELECT RTrim(sOp) From TqLog \t\tWhere nTask = %1 "
                 "Order By sT").arg(nTask));)x",
         true},
        {R"x(db.Execute("Delete From P0 Where N In(%1)").arg(list);)x", true},
        {R"x(sql = QStringLiteral("Select Count(*) From P0 Where T>='" + QString::number(month);)x", true},
        {R"x(sql = QStringLiteral("Update P0 Set N=" + QString::number(n) + " Where ID=?");)x", true},
        {R"x(rs.Open(QStringLiteral("SELECT RTrim(sOp) From TqLog Where nTask=? Order By sT"), {nTask});)x",
         false},
        {R"x(db.Execute(QStringLiteral("Delete From %1 Where KNO=?").arg(table), {code});)x", false},
        {R"x(QStringLiteral("CREATE TRIGGER t AFTER UPDATE ON P0 WHEN %1<>%2 BEGIN %3 END"))x", false},
        {R"x(rs.Open(CFormat("SELECT nForm FROM TqFormList WHERE nFlag=%d AND nOpen>=%d", nFlag, n));)x",
         true},
        {R"x(db->Execute(CFormat("Delete From T Where nFlag=%d And Trim(sMode)='%d'", flag, form));)x", true},
        {R"x(db->Execute(CFormat("Update T Set nOpen = nOpen+%d WHERE nFlag=?", n), {flag});)x", true},
        {R"x(db->Execute(CFormat("Insert Into T(Cs,CsN,CsVal) Values(?,0,'%d')", n), {cs});)x", true},
        {R"x(sql = CFormat("Select Count(*) From OPR Where OPNO='%s' And N<%ld", code, n);)x", true},
        {R"x(db->Execute(CFormat("Delete From %s WHERE nFlag=? And nForm=?", table), {flag, form});)x",
         false},
        {R"x(sql = QStringLiteral("Insert Into %1(%2) Values(%3)").arg(table, list, marks);)x", false},
        {R"x(text = QStringLiteral("共 %1 行，Where 为空").arg(n);)x", false},
        {R"x(message = CFormat("设置无效\n%d年没有%d月份", y, m);)x", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(!PastedValueLines(QString::fromUtf8(c.source)).isEmpty(), c.pasted) << c.source;
}

// Numbers and other values reach statements bound, never written into their text.
TEST(BoundNumbersRule, NoStatementTakesAValueInItsText) {
    QStringList found = FindInProgramSources(PastedValueLines);
    // Benchmarks time statements written out in full on purpose against the program's bound ones.
    found.removeIf([](const QString &place) { return place.startsWith(QLatin1String("bench/")); });
    EXPECT_TRUE(found.isEmpty()) << "values pasted into statements (bind them):\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
}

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
