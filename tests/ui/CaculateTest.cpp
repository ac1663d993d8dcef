// The formula language: operators, precedence, brackets, texts, comments, labels, variables,
// the error codes and their texts, and the equality of compiled and plain evaluation.
#include "ui/Caculate.h"

#include "app/AmountText.h"
#include "tests/ui/FormulaCases.h"

#include <QMap>
#include <QStringList>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace formula_test;

// Runs formulas through CCaculate and compares success or error code, result text and result type
// with expected values, where type 4 is a number and 5 a text. The table tests hand each row to
// CheckCase, which evaluates the plain text and then the compiled form on one evaluator shared by
// the whole table. RecordingCaculate overrides the lookup hooks to log names and count
// temporaries; its log is shared by pointer, so lookups made on a temporary show up in the
// evaluator under test. Other tests call the comment, label, number and argument helpers directly,
// without a formula around them.
TEST(CaculateTest, OperatorsPrecedenceBracketsAndLiterals) {
    // Zero and a false number comparison give an empty text, a false text comparison gives 0. A
    // sign binds tighter than ^, so -2^2 is 4, and ^ groups from the right: 2^(3^2) = 2^9 = 512.
    // && and || share one level read from the left, so 1||0&&0 is (1||0)&&0. Operation results are
    // rounded to six decimals: 2/3*3 is 0.666667*3 = 2.000001. A literal no operation touches
    // keeps its spelling, as 007.50 does even in brackets. In comparisons 1.00000015 rounds to
    // 10000002 counts, the same as 1.0000002.
    const Case cases[] = {
        {"", 0, "", 4},
        {"  ", 0, "", 4},
        {"1-1", 0, "", 4},
        {"2>1", 0, "1", 4},
        {"1>2", 0, "", 4},
        {"0.1+0.2", 0, "0.3", 4},
        {"1/3", 0, "0.333333", 4},
        {"2/3", 0, "0.666667", 4},
        {"-2^2", 0, "4", 4},
        {"2^3^2", 0, "512", 4},
        {"2^-1", 0, "0.5", 4},
        {"2*3^2", 0, "18", 4},
        {"1+2*3", 0, "7", 4},
        {"(1+2)*3", 0, "9", 4},
        {"[1+2]*3", 0, "9", 4},
        {"(1+2]*3", 0, "9", 4},
        {"10-2-3", 0, "5", 4},
        {"12/2/3", 0, "2", 4},
        {"1+2=3", 0, "1", 4},
        {"1<2<3", 0, "1", 4},
        {"3>2>1", 0, "", 4},
        {"1||0&&0", 0, "", 4},
        {"0&&1||1", 0, "1", 4},
        {"2+3>4&&1", 0, "1", 4},
        {"1=1.00000001", 0, "1", 4},
        {"1!=1.00000001", 0, "", 4},
        {"1>=1.00000001", 0, "1", 4},
        {"1<=1.00000001", 0, "1", 4},
        {"1<=1", 0, "1", 4},
        {"1.00000001>1", 0, "", 4},
        {"1.0000002>1", 0, "1", 4},
        // Compared exactly, as counts of 10^-7: no tolerance that makes two different counts equal.
        {"0.1+0.2=0.3", 0, "1", 4},
        {"1.00000004=1.00000006", 0, "", 4},
        {"1.00000004<1.00000006", 0, "1", 4},
        // All six by the one rule: of two numbers exactly one of <, = and > holds.
        {"1.0000002<=1.00000015", 0, "1", 4},
        {"1.0000002>1.00000015", 0, "", 4},
        {"1.0000002>=1.00000015", 0, "1", 4},
        {"1.0000002=1.00000015", 0, "1", 4},
        {"1.00000004>=1.00000006", 0, "", 4},
        {"1.00000006<=1.00000004", 0, "", 4},
        {"(2/3)*3=2.000001", 0, "1", 4},
        {"!0", 0, "1", 4},
        {"!5", 0, "", 4},
        {"-(-1)", 0, "1", 4},
        {"+2.50", 0, "2.5", 4},
        {"-007.50", 0, "-7.5", 4},
        {"007.50", 0, "007.50", 4},
        {"007.50+0", 0, "7.5", 4},
        {"(007.50)", 0, "007.50", 4},
        {"2*", 0, "", 4},
        {"1.005*1", 0, "1.005", 4},
        {"2/3*3", 0, "2.000001", 4},
        {"-0.0000001+0", 0, "", 4},
        {"123456789012*10", 0, "1234567890120", 4},
        {"1+\n2", 0, "3", 4},
        {"1\r\n+2", 0, "3", 4},
        // texts
        {"\"a\"<\"b\"", 0, "1", 4},
        {"\"b\"<\"a\"", 0, "0", 4},
        {"\"abc\"=\"abc\"", 0, "1", 4},
        {"\"abc\"!=\"abd\"", 0, "1", 4},
        {"\"中\">\"z\"", 0, "1", 4},
        {"\"ab\">=\"abc\"", 0, "0", 4},
        {"1=\"1\"", 0, "1", 4},
        {"1+\"a\"", 0, "1a", 5},
        {"007.50+\"x\"", 0, "7.5x", 5},
        {"\"ab\"-\"cd\"", 0, "ab-cd", 5},
        {"\"1001\"-\"01\"", 0, "1001-01", 5},
        {"\"\"", 0, "", 5},
        {"abc", 0, "abc", 5},
        {"1e5", 0, "1e5", 5},
        {"1.2.3", 0, "1.2.3", 5},
        {"\"a b\"+\" c\"", 0, "a b c", 5},
        {"1 \"+\" 2", 0, "3", 4}, // an operator level knows its operators by their text
    };
    CCaculate ev;
    for (const Case &c : cases)
        CheckCase(ev, c);
}

TEST(CaculateTest, EveryErrorCode) {
    // Near neighbours get different codes. An unclosed plain bracket is -1 but an unclosed
    // function call is -5; a text as divisor counts as zero and gives -2, while a text as factor
    // gives -14. Function names are case-sensitive, so IIF is unknown although iif exists. An
    // unpaired quote is found before anything is calculated, which is why 5/0 followed by one
    // gives -13, whereas 1/0+( fails at the division before the open bracket matters.
    const Case cases[] = {
        {"(1+2", -1, "", 0},
        {"1+2)", -1, "", 0},
        {")", -1, "", 0},
        {"((1)", -1, "", 0},
        {"(1 2)", -1, "", 0},
        {"5/0", -2, "", 0},
        {"5/\"x\"", -2, "", 0},
        {"5/0.00000001", -2, "", 0},
        {"10^400", -3, "", 0},
        {"#a.b", -4, "", 0},
        {"#ä", -4, "", 0},
        {"a.b(1)", -4, "", 0},
        {"#f(1)", -4, "", 0},
        {"sum(1,2", -5, "", 0},
        {"abs((1)", -5, "", 0},
        {"#a", -6, "", 0},
        {"IIF(1,2,3)", -7, "", 0},
        {"nosuch()", -7, "", 0},
        {"()", -8, "", 0},
        {"*2", -8, "", 0},
        {"--1", -8, "", 0},
        {"1+*2", -8, "", 0},
        {"1 2", -8, "", 0}, // a malformed formula is an error, never its first number
        {"1 abc", -8, "", 0},
        {"(1)(2)", -8, "", 0},
        {"1+2 // note", -8, "", 0}, // comments are only taken out when asked for
        {"a & b", -9, "", 0},
        {"1|2", -9, "", 0},
        {"0^0", -10, "", 0},
        {"\"a\"^\"b\"", -10, "", 0},
        {"\"abc", -13, "", 0},
        {"1+\"abc", -13, "", 0},
        {"\"a\"*2", -14, "", 0},
        {"\"a\"^2", -14, "", 0},
        {"\"a\"&&\"b\"", -14, "", 0},
        {"\"a\"||1", -14, "", 0},
        {"-\"a\"", -14, "", 0},
        {"!\"a\"", -14, "", 0},
        {"(0-8)^0.5", -15, "", 0},
        // what comes first in the text fails first
        {"1/0+(", -2, "", 0},
        {"5/0 \"abc", -13, "", 0},
        {"\"a\"*2+1/0", -14, "", 0},
    };
    // The evaluator is used again after each failure, so a code left over from the row before
    // shows up wherever the two rows expect different codes.
    CCaculate ev;
    for (const Case &c : cases)
        CheckCase(ev, c);
}

// Long and deeply nested texts neither overflow the stack nor change the results.
TEST(CaculateTest, LongAndDeepFormulas) {
    CCaculate ev;
    QString result;
    int type = 0;
    // 100000 ones make 99999 additions in one flat chain; an evaluator that recursed once per
    // operator would go that many calls deep.
    QStringList ones(100000, U("1"));
    ASSERT_TRUE(ev.Evaluate(result, &type, ones.join(u'+')));
    EXPECT_EQ(result, U("100000"));
    // With the 2 put in front, this is 2^1^1 and so on with 20000 operators. As ^ groups from the
    // right, the operands must wait until the end of the text is reached; the tail then folds to 1
    // and 2^1 leaves 2.
    QStringList twos(20000, U("1"));
    twos.prepend(U("2"));
    ASSERT_TRUE(ev.Evaluate(result, &type, twos.join(u'^')));
    EXPECT_EQ(result, U("2"));

    // 150 levels must still be accepted, so a nesting limit may not be set below that.
    const QString deep = QString(150, u'(') + U("7") + QString(150, u')');
    ASSERT_TRUE(ev.Evaluate(result, &type, deep));
    EXPECT_EQ(result, U("7"));
    // These brackets balance, so -1 here reports the depth and not a missing bracket.
    const QString tooDeep = QString(100000, u'(') + U("7") + QString(100000, u')');
    EXPECT_FALSE(ev.Evaluate(result, &type, tooDeep));
    EXPECT_EQ(ev.m_nError, -1);
    // Nested calls have to be limited as well as plain brackets: each round wraps the text in one
    // more abs, and 5000 levels end with the same code.
    QString calls = U("7");
    for (int i = 0; i < 5000; ++i)
        calls = U("abs(") + calls + u')';
    EXPECT_FALSE(ev.Evaluate(result, &type, calls));
    EXPECT_EQ(ev.m_nError, -1);
}

TEST(CaculateTest, ErrorTexts) {
    const struct {
        int code;
        const char *text;
    } texts[] = {
        {-1, "括号出错！"},
        {-2, "除数为零！"},
        {-3, "数字出错！"},
        {-4, "函数名或变量名中有非法字符！"},
        {-5, "函数无右括号！"},
        {-6, "变量名出错！"},
        {-7, "函数名出错！"},
        {-8, "符号出错！"},
        {-9, "运算符号出错！"},
        {-10, "幂运算出错！"},
        {-11, "函数参数数目过少！"},
        {-12, "函数参数数目过多！"},
        {-13, "引号不配对！"},
        {-14, "数据类型不匹配！"},
        {-15, "数学函数的定义域出错！"},
    };
    CCaculate ev;
    for (const auto &t : texts) {
        // Setting the code by hand tests the texts apart from the evaluation, so a row needs no
        // formula that produces its code.
        ev.m_nError = t.code;
        int code = 0, pos = 0;
        QString text;
        EXPECT_TRUE(ev.GetError(&code, text, &pos));
        EXPECT_EQ(code, t.code);
        EXPECT_EQ(text, U(t.text));
    }
    int code = 0, pos = 0;
    QString text;
    // A negative code without a text of its own is still reported as an error, with an empty text.
    ev.m_nError = -99;
    EXPECT_TRUE(ev.GetError(&code, text, &pos));
    EXPECT_TRUE(text.isEmpty());
    // Only negative codes count as errors; a positive one returns false and brings no text.
    ev.m_nError = 3;
    EXPECT_FALSE(ev.GetError(&code, text, &pos));
    EXPECT_TRUE(text.isEmpty());
    // With code 0 the message still comes out although GetError returns false, so a caller can
    // show a notice that is not a failure.
    ev.m_nError = 0;
    ev.m_strMessage = U("提示");
    EXPECT_FALSE(ev.GetError(&code, text, &pos));
    EXPECT_EQ(text, U("提示"));

    // The position points at the failure in the text.
    QString result;
    int type = 0;
    // Positions count from 0. The text has 7 characters, so 7 is just past its end, where the
    // missing operand should have followed.
    ASSERT_FALSE(ev.Evaluate(result, &type, U("1+2+(3*")));
    ev.GetError(&code, text, &pos);
    EXPECT_EQ(pos, 7);
    // Index 5 is the division sign (1 at 0, + at 2, 5 at 4), so a division by zero is placed at
    // the operator and not at the divisor.
    ASSERT_FALSE(ev.Evaluate(result, &type, U("1 + 5/0")));
    ev.GetError(&code, text, &pos);
    EXPECT_EQ(code, -2);
    EXPECT_EQ(pos, 5);
}

TEST(CaculateTest, CommentsBracesAndLabels) {
    // The rows show where stripping stops. Comment marks and braces inside quotes are ordinary
    // text, and an unclosed block comment or brace runs to the end of the formula. An unpaired
    // quote fails with -13, because the mark after it cannot be told from quoted text.
    struct LabelCase {
        const char *expr;
        int error;
        const char *result;
        // A label is one or two digits before a colon, with leading blanks allowed. 123:5 has
        // three digits and stays whole as a text. 0 means either no label or the label 0, which
        // cannot be told apart here.
        int label;
        // With several braces the last one wins, so {a}1{b} leaves b.
        const char *brace;
    } cases[] = {
        {"1+2 // note", 0, "3", 0, ""},
        {"\"a//b\"", 0, "a//b", 0, ""},
        {"\"a//b\"+1 // c", 0, "a//b1", 0, ""},
        {"1/*x*/+2", 0, "3", 0, ""},
        {"1+2 /* open", 0, "3", 0, ""},
        {"\"/*\"+1", 0, "/*1", 0, ""},
        {"3:1+1", 0, "2", 3, ""},
        {" 12:5", 0, "5", 12, ""},
        {"0:7", 0, "7", 0, ""},
        {"123:5", 0, "123:5", 0, ""},
        {"{check}1", 0, "1", 0, "check"},
        {"{a}1{b}", 0, "1", 0, "b"},
        {"1{open", 0, "1", 0, "open"},
        {"\"{x}\"", 0, "{x}", 0, ""},
        {"2:{why}3 // because", 0, "3", 2, "why"},
        {"// only a note", 0, "", 0, ""},
        {"1+\"x // y", -13, "", 0, ""},
        {"\"a /* b", -13, "", 0, ""},
    };
    CCaculate ev;
    // Stripping has to be switched on: without it a trailing // note is a symbol error, as the
    // table of error codes expects.
    ev.m_bStripComments = true;
    for (const LabelCase &c : cases) {
        SCOPED_TRACE(c.expr);
        // Round 0 evaluates the plain text and round 1 the compiled formula; both must report the
        // same label and brace text, not just the same result.
        for (int compiled = 0; compiled < 2; ++compiled) {
            QString result;
            int type = 0;
            const bool ok = compiled ? ev.Evaluate(result, &type, ev.Compile(U(c.expr)))
                                     : ev.Evaluate(result, &type, U(c.expr));
            if (c.error) {
                EXPECT_FALSE(ok);
                EXPECT_EQ(ev.m_nError, c.error);
                // After a failure the label and brace text are not compared, so the tables promise
                // nothing about them.
                continue;
            }
            ASSERT_TRUE(ok) << ev.m_nError;
            EXPECT_EQ(result, U(c.result));
            EXPECT_EQ(ev.m_nFoundLabel, c.label);
            EXPECT_EQ(ev.GetBraceText(), U(c.brace));
        }
    }

    // The label filter skips statements of other labels; switching it after compiling counts.
    const CFormula labelled = ev.Compile(U("3:1+1"));
    ev.m_bLabelFilter = true;
    ev.m_nWantedLabel = 2;
    // Filled beforehand, so that the empty result below proves the skipped statement cleared it.
    QString result = U("x");
    int type = 0;
    // Skipping is a success with an empty result, not an error. The label found is still reported,
    // which lets the caller see why nothing was calculated.
    EXPECT_TRUE(ev.Evaluate(result, &type, labelled));
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(ev.m_nFoundLabel, 3);
    ev.m_nWantedLabel = 3;
    EXPECT_TRUE(ev.Evaluate(result, &type, labelled));
    EXPECT_EQ(result, U("2"));

    // The steps on their own.
    QString text = U("1 // a \"quoted\"");
    // The blank before the mark stays, and quotes behind the mark belong to the comment and are
    // not paired.
    EXPECT_TRUE(ev.StripLineComment(text));
    EXPECT_EQ(text, U("1 "));
    text = U("a{b}c{d");
    EXPECT_TRUE(ev.StripBlockComments(text, true));
    EXPECT_EQ(text, U("ac"));
    EXPECT_EQ(ev.m_strBraceText, U("d"));
    text = U("x/*y*/z");
    EXPECT_TRUE(ev.StripBlockComments(text, false));
    EXPECT_EQ(text, U("xz"));
    text = U("\"a // b");
    // The quote never closes, so the // counts as lying inside a text and the step fails instead
    // of cutting there.
    EXPECT_FALSE(ev.StripLineComment(text));
    EXPECT_EQ(ev.m_nError, -13);
    text = U("45:x");
    // The label and its colon are cut off the text itself; when there is no label the text must
    // come back unchanged, as with a5:x.
    EXPECT_EQ(ev.TakeStatementLabel(text), 45);
    EXPECT_EQ(text, U("x"));
    text = U("a5:x");
    EXPECT_EQ(ev.TakeStatementLabel(text), 0);
    EXPECT_EQ(text, U("a5:x"));
}

// An evaluator with variables and a function of its own, recording the order of the calls.
class RecordingCaculate : public CCaculate {
public:
    // The name is logged before it is looked up, so the log also shows names that turn out to be
    // unknown. Those go on to the base class, which fails with -6.
    bool GetVariable(const QString &name, QString &result, int *type) override {
        calls->append(name);
        if (!vars.contains(name))
            return CCaculate::GetVariable(name, result, type);
        result = vars.value(name).first;
        *type = vars.value(name).second;
        return true;
    }
    // The arguments arrive as unevaluated text, so the log holds them as written, for example
    // twice(1). The function evaluates what it needs itself. A built-in such as iif does not pass
    // through here, as the expected logs below show.
    bool CallFunction(const QString &name, const QString &args, QString &result, int *type) override {
        calls->append(name + u'(' + args + u')');
        if (name == u"twice") {
            QString value;
            int valueType = 0;
            // On failure the error is already set by the argument's evaluation; returning false
            // without touching it keeps the original code.
            if (!EvaluateArgument(args, 0, value, &valueType))
                return false;
            result = CanonicalNumberText(ScanNumber(value) * 2);
            *type = kNumber;
            return true;
        }
        if (name == u"fails") {
            // -200 lies outside the language's own codes, so the test can see that a subclass's
            // code comes through unchanged, even from inside abs.
            SetError(-200);
            return false;
        }
        return CCaculate::CallFunction(name, args, result, type);
    }
    // The cast holds because CreateSameKind makes the other evaluator of this same class; the two
    // overrides must change together. The counter is raised on the evaluator copied from and is
    // not handed on, so temporaries made by a temporary do not count here.
    void CopySettingsTo(CCaculate *other) const override {
        auto *o = static_cast<RecordingCaculate *>(other);
        o->vars = vars;
        o->calls = calls;
        ++*temporaries;
    }
    // A plain CCaculate would lack the overrides, and variables inside arguments would then be
    // unknown.
    std::unique_ptr<CCaculate> CreateSameKind() const override {
        return std::make_unique<RecordingCaculate>();
    }

    // Maps a name, with its # sign, to the value's text and its type code.
    QMap<QString, QPair<QString, int>> vars;
    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();
    std::shared_ptr<int> temporaries = std::make_shared<int>(0);
};

TEST(CaculateTest, VariablesAndFunctionsOfASubclass) {
    RecordingCaculate ev;
    ev.vars.insert(U("#a"), {U("2"), 4});
    ev.vars.insert(U("#t"), {U("ab"), 5});
    ev.vars.insert(U("#neg"), {U("-2.5"), 4});
    ev.vars.insert(U("#Y_1"), {U("007"), 4});
    // abs(#neg) gives 2.500000, since this function's result keeps six decimals, while an
    // operation drops trailing zeros. A variable on its own keeps its spelling, so #Y_1 stays 007.
    const Case cases[] = {
        {"#a+1", 0, "3", 4},
        {"#t+1", 0, "ab1", 5},
        {"#Y_1", 0, "007", 4},
        {"#y_1", -6, "", 0},
        {"abs(#neg)", 0, "2.500000", 4},
        {"twice(#a)+1", 0, "5", 4},
        {"round(twice(1.25), 1)", 0, "2.5", 4},
        {"fails(1)", -200, "", 0},
        {"abs(fails(1))", -200, "", 0},
        {"#b", -6, "", 0},
    };
    for (const Case &c : cases)
        CheckCase(ev, c);

    // Calls happen in the order of the text, and nothing after a failure runs.
    QString result;
    int type = 0;
    // CheckCase ran each row three times, so the log must be emptied before an exact order can be
    // compared.
    ev.calls->clear();
    ASSERT_TRUE(ev.Evaluate(result, &type, U("twice(1)+#a+twice(2)")));
    EXPECT_EQ(*ev.calls, QStringList({U("twice(1)"), U("#a"), U("twice(2)")}));
    ev.calls->clear();
    // The division fails before #t is reached, so #t must be missing from the log.
    ASSERT_FALSE(ev.Evaluate(result, &type, U("#a/0+#t")));
    EXPECT_EQ(*ev.calls, QStringList({U("#a")}));
    ev.calls->clear();
    // Only the chosen branch is evaluated: #a is 2, so #t is read. #b is not defined and would
    // fail with -6 if iif looked at both.
    ASSERT_TRUE(ev.Evaluate(result, &type, U("iif(#a>1, #t, #b)")));
    EXPECT_EQ(result, U("ab"));
    EXPECT_EQ(*ev.calls, QStringList({U("#a"), U("#t")}));

    // Arguments that reach the subclass run on temporaries of its kind; plain ones need none.
    *ev.temporaries = 0;
    ASSERT_TRUE(ev.Evaluate(result, &type, U("abs(-1)+round(2.5)")));
    EXPECT_EQ(*ev.temporaries, 0);
    ASSERT_TRUE(ev.Evaluate(result, &type, U("abs(#neg)")));
    EXPECT_EQ(*ev.temporaries, 1);
}

TEST(CaculateTest, NumbersAndTemporaries) {
    CCaculate ev;
    double value = -1;
    EXPECT_TRUE(ev.EvaluateNumber(&value, U("1+2")));
    EXPECT_DOUBLE_EQ(value, 3);
    EXPECT_TRUE(ev.EvaluateNumber(&value, U("")));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(ev.EvaluateNumber(&value, ev.Compile(U("2/3"))));
    EXPECT_DOUBLE_EQ(value, 0.666667);
    // A text result is no number: the call fails with -14 and sets the value to 0 instead of
    // leaving the 0.666667 from before.
    EXPECT_FALSE(ev.EvaluateNumber(&value, U("\"a\"")));
    EXPECT_EQ(ev.m_nError, -14);
    EXPECT_EQ(value, 0);

    // A temporary's failure comes back with its message and brace text when they are set.
    CCaculate other;
    // The other evaluator has no brace text, so the one already in ev must survive while code and
    // message are taken over.
    other.m_nError = -2;
    other.m_strMessage = U("m");
    ev.m_strBraceText = U("keep");
    ev.TakeErrorFrom(&other);
    EXPECT_EQ(ev.m_nError, -2);
    EXPECT_EQ(ev.m_strMessage, U("m"));
    EXPECT_EQ(ev.m_strBraceText, U("keep"));

    QString result;
    int type = 0;
    EXPECT_FALSE(ev.EvaluateOnTemporary(U("1/0"), result, &type));
    EXPECT_EQ(ev.m_nError, -2);
    // The last argument allows comments on the temporary, although ev itself has stripping
    // switched off; the label is removed too.
    EXPECT_TRUE(ev.EvaluateOnTemporary(U("3: 4 // n"), result, &type, true));
    EXPECT_EQ(result, U("4"));
}

// The canonical number text is FormatAmount's, written without separators.
TEST(CaculateTest, CanonicalNumberTextMatchesAmountText) {
    // The fixed seed starts the generator in the same state on each run, so a failure can be
    // repeated.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // From values that vanish at six decimals up to 1e12, so both rounding to zero and long whole
    // parts are covered.
    const double scales[] = {1e-8, 1e-7, 1e-6, 1e-3, 1, 1e3, 1e6, 1e9, 1e12};
    for (double scale : scales) {
        for (int i = 0; i < 2000; ++i) {
            const double v = unit(rng) * scale;
            const QString expected = FormatAmount(v, 0, 0, 6).remove(u',');
            ASSERT_EQ(CCaculate::CanonicalNumberText(v), expected) << v;
        }
    }
    // Mostly values on or beside a rounding boundary. 0.0078125 is 2^-7, exactly representable and
    // a true tie at the sixth decimal; 0.0000005 is a tie only in decimal.
    const double exact[] = {0.5, 1.005, 2.345, -2.345, 0.0000005, -0.0000005, 0.0078125, 1e15 + 0.5,
                            12345678.1234565,
                            // halves of the sixth decimal in the millions, a hair below in binary
                            7298824.7054285, -8079017.7902815, 2362373.5217475, 1298218.0383255};
    for (double v : exact)
        EXPECT_EQ(CCaculate::CanonicalNumberText(v), FormatAmount(v, 0, 0, 6).remove(u',')) << v;

    // Results of operations carry exactly the value their canonical text reads back as.
    std::uniform_int_distribution<int> numerator(-10000000, 10000000), divisor(1, 9999);
    CCaculate ev;
    for (int i = 0; i < 20000; ++i) {
        const int a = numerator(rng), b = divisor(rng);
        double value = 0;
        ASSERT_TRUE(ev.EvaluateNumber(&value, QStringLiteral("%1/%2").arg(a).arg(b)));
        // Compared exactly and not within a tolerance: 2/3 must yield the very double that
        // 0.666667 reads as, or going on with a result would differ from typing it in.
        ASSERT_EQ(value, TextToDouble(FormatAmount(double(a) / b, 0, 0, 6).remove(u','))) << a << "/" << b;
    }

    // Reading skips leading blanks and stops at the first character that does not fit, so 12.5abc
    // gives 12.5 and a text without a number gives 0.
    EXPECT_EQ(CCaculate::ScanNumber(U(" 12.5abc")), 12.5);
    EXPECT_EQ(CCaculate::ScanNumber(U("+3")), 3);
    EXPECT_EQ(CCaculate::ScanNumber(U("-.5")), -0.5);
    EXPECT_EQ(CCaculate::ScanNumber(U("abc")), 0);
    EXPECT_EQ(CCaculate::ScanNumber(U("")), 0);
    // Decimals are cut off, not rounded, and a number too large for an int stops at its maximum,
    // 2147483647.
    EXPECT_EQ(CCaculate::ScanInteger(U("2.9")), 2);
    EXPECT_EQ(CCaculate::ScanInteger(U(" -7x")), -7);
    EXPECT_EQ(CCaculate::ScanInteger(U("99999999999")), 2147483647);
}

TEST(CaculateTest, ArgumentHelpers) {
    // Blank text holds no argument, but a comma always separates, so a lone comma makes two blank
    // ones. Commas within brackets of either kind or within quotes do not separate.
    const struct {
        const char *args;
        int count;
    } counts[] = {
        {"", 0},    {" \t\r\n", 0},  {"1", 1},         {"1,2", 2},
        {" , ", 2}, {"f(1,2),3", 2}, {"\"a,b\",c", 2}, {"[1,2],3", 2},
    };
    for (const auto &c : counts)
        EXPECT_EQ(CCaculate::CountArguments(U(c.args)), c.count) << c.args;

    int start = 0, end = 0;
    // The index counts from 0 and blanks are kept. The range is half open: 2 is the first
    // character after one comma, 5 the place of the next.
    EXPECT_EQ(CCaculate::GetArgument(U("a, b ,c"), 1, &start, &end), U(" b "));
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(CCaculate::GetArgument(U("f(1,2), \"x,y\""), 1), U(" \"x,y\""));
    // An index past the last argument gives an empty string, as a blank argument might; start at
    // -1 tells the two apart.
    EXPECT_EQ(CCaculate::GetArgument(U("a,b"), 5, &start, &end), QString());
    EXPECT_EQ(start, -1);

    CCaculate ev;
    EXPECT_TRUE(ev.CheckArgumentCount(U("1,2"), 2));
    EXPECT_FALSE(ev.CheckArgumentCount(U("1"), 2));
    EXPECT_EQ(ev.m_nError, -11);
    EXPECT_FALSE(ev.CheckArgumentRange(U("1,2,3"), 0, 2));
    EXPECT_EQ(ev.m_nError, -12);

    EXPECT_FALSE(CCaculate::HasText(U(" \t\r\n")));
    EXPECT_TRUE(CCaculate::HasText(U(" x ")));
    // An empty name passes, so this check does not prove that a name is present.
    EXPECT_TRUE(CCaculate::IsIdentifier(QString()));
    EXPECT_TRUE(CCaculate::IsIdentifier(U("a_1Z")));
    EXPECT_FALSE(CCaculate::IsIdentifier(U("a.b")));
    EXPECT_FALSE(CCaculate::IsIdentifier(U("中")));
}

} // namespace
