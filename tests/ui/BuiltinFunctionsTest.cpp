// Every built-in function of the formula language, its argument checks and its errors.
#include "ui/Caculate.h"

#include "tests/ui/FormulaCases.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

using namespace formula_test;

TEST(BuiltinFunctionsTest, EveryFunction) {
    const Case cases[] = {
        // mathematics: six fixed decimals
        {"abs(-2)", 0, "2.000000", 4},
        {"abs(1)+1", 0, "2", 4},
        {"absz(-3)", 0, "0.000000", 4},
        {"absz(3)", 0, "3.000000", 4},
        {"absf(-3)", 0, "3.000000", 4},
        {"absf(3)", 0, "0.000000", 4},
        {"sign(0)", 0, "0.000000", 4},
        {"sign(-5)", 0, "-1.000000", 4},
        {"sign(0.00000001)", 0, "0.000000", 4},
        {"sqrt(4)", 0, "2.000000", 4},
        {"sqrt(2)", 0, "1.414214", 4},
        {"sqrt(-0.0000001)", 0, "0.000000", 4},
        {"exp(0)", 0, "1.000000", 4},
        {"ln(1)", 0, "0.000000", 4},
        {"log(100)", 0, "2.000000", 4},
        {"sin(0)", 0, "0.000000", 4},
        {"cos(0)", 0, "1.000000", 4},
        {"tg(0)", 0, "0.000000", 4},
        {"ctg(1)", 0, "0.642093", 4},
        {"arcsin(1)", 0, "1.570796", 4},
        {"arccos(1)", 0, "0.000000", 4},
        {"arctg(1)", 0, "0.785398", 4},
        {"sqrt(-1)", -15, "", 0},
        {"ln(-1)", -15, "", 0},
        {"log(-2)", -15, "", 0},
        {"ln(0)", -15, "", 0},
        {"ctg(0)", -15, "", 0},
        {"arcsin(2)", -15, "", 0},
        {"sqrt(\"4\")", -14, "", 0},
        {"abs()", -11, "", 0},
        {"abs(1,2)", -12, "", 0},
        {"abs[-2]", 0, "2.000000", 4},
        // iif: only the chosen branch runs
        {"iif(1>2, 1/0, 5)", 0, "5", 4},
        {"iif(2>1, \"yes\", 1/0)", 0, "yes", 5},
        {"iif(len(\"ab\")=2, \"yes\", \"no\")", 0, "yes", 5},
        {"iif(, 1, 2)", -11, "", 0},
        {"iif(1, , 2)", -11, "", 0},
        {"iif(0, , 2)", 0, "2", 4},
        {"iif(1,2)", -11, "", 0},
        {"iif(1,2,3,4)", -12, "", 0},
        {"iif(\"a\",1,2)", -14, "", 0},
        // tiered rates
        {"caseif()", 0, "0", 4},
        {"caseif(7)", 0, "7", 4},
        {"caseif(5, 1)", -11, "", 0},
        {"caseif(\"a\")", -14, "", 0},
        {"caseif(3000, 0, 1000, 2000, 0.05, 0.1, 0.15)", 0, "300.000000", 4},
        {"caseif(1500, 0, 1000, 2000, 0.05, 0.1, 0.15)", 0, "100.000000", 4},
        {"caseif(1000, 0, 1000, 2000, 0.05, 0.1, 0.15)", 0, "50.000000", 4},
        {"caseif(-100, 0, 1000, 0.1, 0.2)", 0, "-10.000000", 4},
        {"caseone(1500, 0, 1000, 2000, 1, 2, 3)", 0, "2.000000", 4},
        {"caseone(-5, 0, 1000, 2000, 1, 2, 3)", 0, "1.000000", 4},
        {"caseone(9000, 0, 1000, 2000, 1, 2, 3)", 0, "3.000000", 4},
        {"caseone(1000, 0, 1000, 2000, 1, 2, 3)", 0, "1.000000", 4},
        // texts
        {"strrepl(\"aaa\", \"aa\", \"b\")", 0, "ba", 5},
        {"strrepl(1001, 0, 9)", 0, "1991", 5},
        {"strrepl(\"a,b\", \",\", \";\")", 0, "a;b", 5},
        {"strrepl(\"abc\", \"\", \"x\")", 0, "abc", 5},
        {"strrepl(\"a1b\", 1-0, \"-\")", 0, "a-b", 5},
        {"strrepl(\"a0b\", 1-1, \"-\")", 0, "a0b", 5},
        {"strrepl(\"abc\", , \"x\")", -11, "", 0},
        {"strrepl(\"abc\", \"b\")", -11, "", 0},
        {"formatcode(12, 4)", 0, "0012", 5},
        {"formatcode(\"7\", 3, \"*\")", 0, "**7", 5},
        {"formatcode(\"中\", 4, \"-\")", 0, "--中", 5},
        {"formatcode(0012, 6)", 0, "000012", 5},
        {"formatcode(12345, 4)", -14, "", 0},
        {"formatcode(1, \"a\")", -14, "", 0},
        {"formatcode(1, 3, \"ab\")", -14, "", 0},
        {"formatcode(1, )", -11, "", 0},
        {"formatcode(1, 3, )", -11, "", 0},
        {"formatcode(1)", -11, "", 0},
        {"formatcode(1, 2, 3, 4)", -12, "", 0},
        {"round(2.5)", 0, "3", 4},
        {"round(-2.5)", 0, "-3", 4},
        {"round(1.005, 2)", 0, "1.01", 4},
        {"round(2.345, 2)", 0, "2.35", 4},
        {"round(2, 2)", 0, "2.00", 4},
        {"round(0.4)", 0, "", 4},
        {"round(1.2, 0, 3)", 0, "1.2", 4},
        {"round(1.23456, 2, 1)", 0, "1.23", 4},
        {"round(1.5, -1)", 0, "2", 4},
        {"round(1234567.5)", 0, "1234568", 4},
        {"round(\"a\")", -14, "", 0},
        {"round(1, \"a\")", -14, "", 0},
        {"round()", -11, "", 0},
        {"round(1,2,3,4)", -12, "", 0},
        {"len(\"中文\")", 0, "4", 4},
        {"len(1.50)", 0, "3", 4},
        {"len(\"\")", 0, "0", 4},
        {"len()", -11, "", 0},
        {"val(\"12.5中\")", 0, "12.5", 4},
        {"val(\"abc\")", 0, "", 4},
        {"val(\" 7\")", 0, "7", 4},
        // One sign at most: a text with two has no leading number.
        {"val(\"--1\")", 0, "", 4},
        {"val(\"+-1\")", 0, "", 4},
        {"val(\"-+1\")", 0, "", 4},
        {"val(\"-1.5x\")", 0, "-1.5", 4},
        {"val(\"+2\")", 0, "2", 4},
        {"val(1,2)", -12, "", 0},
        {"str(\"abcdef\", 2)", 0, "cdef", 5},
        {"str(\"abcdef\", 2, 3)", 0, "cde", 5},
        {"str(\"abc\", 9)", 0, "", 5},
        {"str(\"abc\", -2)", 0, "abc", 5},
        {"str(\"abc\", 1, -1)", 0, "", 5},
        {"str(0)", 0, "", 5},
        {"str(1.50)", 0, "1.5", 5},
        {"str(\"中文字\", 2, 2)", 0, "文", 5},
        {"str(\"a\", \"1\")", -14, "", 0},
        {"str(1,2,3,4)", -12, "", 0},
        {"left(\"abc\", 5)", 0, "abc", 5},
        {"left(\"abc\", 2)", 0, "ab", 5},
        {"left(\"abc\")", 0, "abc", 5},
        {"left(\"中文字\", 3)", 0, "中", 5},
        {"left(\"abc\", \"1\")", -14, "", 0},
        {"left(\"abc\", 1, 2)", -12, "", 0},
        {"right(\"abcd\", 2)", 0, "cd", 5},
        {"right(\"abc\", -1)", 0, "", 5},
        {"right()", -11, "", 0},
        {"trim(\"  a b \")", 0, "a b", 5},
        {"triml(\"  a \")", 0, "a ", 5},
        {"trimr(\"  a \")", 0, "  a", 5},
        {"trim(-0.50)", 0, "-0.5", 5},
        {"trim()", -11, "", 0},
        {"date(1, 2)", -12, "", 0},
        {"date(\"x\")", -14, "", 0},
        {"money(1005.5)", 0, "壹仟零伍元伍角整", 5},
        {"money(0)", 0, "", 5},
        {"money(\"x\")", -14, "", 0},
        {"money()", -11, "", 0},
        {"num(2026)", 0, "二○二六", 5},
        {"num(10.9)", 0, "一○", 5},
        {"num(\"x\")", -14, "", 0},
        // names
        {"IIF(1,2,3)", -7, "", 0},
        {"Abs(1)", -7, "", 0},
        {"a.b(1)", -4, "", 0},
        // nesting, and an argument's failure is the call's
        {"round(abs(-2.345), 2)", 0, "2.35", 4},
        {"left(str(\"abcdef\", 1), len(\"ab\"))", 0, "bc", 5},
        {"abs(1/0)", -2, "", 0},
        {"abs(1 2)", -8, "", 0},
        {"abs(1))", -1, "", 0},
    };
    CCaculate ev;
    for (const Case &c : cases)
        CheckCase(ev, c);
}

// "date" gives the operator's local calendar day.
TEST(BuiltinFunctionsTest, DateIsTheLocalDay) {
    CCaculate ev;
    QString result;
    int type = 0;
    const QDate before = QDate::currentDate();
    ASSERT_TRUE(ev.Evaluate(result, &type, U("date()")));
    const QDate after = QDate::currentDate();
    EXPECT_EQ(type, 5);
    EXPECT_EQ(result.size(), 8);
    EXPECT_TRUE(result == before.toString(u"yyyyMMdd") || result == after.toString(u"yyyyMMdd"));
    ASSERT_TRUE(ev.Evaluate(result, &type, U("date( )")));
    EXPECT_EQ(result.size(), 8);

    const struct {
        const char *expr;
        int value;
    } parts[] = {{"date(0)", after.year()},
                 {"date(1)", after.month()},
                 {"date(2)", after.day()},
                 {"date(1.9)", after.month()}};
    for (const auto &p : parts) {
        ASSERT_TRUE(ev.Evaluate(result, &type, U(p.expr))) << p.expr;
        EXPECT_EQ(type, 4);
        EXPECT_EQ(result, QString::number(p.value)) << p.expr;
    }
}

} // namespace
