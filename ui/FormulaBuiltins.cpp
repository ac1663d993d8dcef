// The formula language's built-in functions, registered by group: mathematical functions of one
// number, conditionals, texts, number texts and the date. Each group is a table of (function
// number, implementation); the runner looks a call up in the one dispatch table built from them.
#include "ui/Caculate.h"
#include "ui/FormulaProgram.h"

#include "app/AmountText.h"
#include "app/ChineseNumerals.h"
#include "platform/text/GbkText.h"

#include <QDate>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <vector>

namespace tqformula {

// Blank arguments count too: the compiler stores one entry for each argument place, whether or not
// it holds text.
int BuiltinCall::Count() const {
    return int(node->arguments.size());
}

// The flag was set when the argument was compiled, so asking for it runs nothing. The index is not
// checked against the list; settle the count first, as the functions below do.
bool BuiltinCall::IsBlank(int index) const {
    return node->arguments[size_t(index)].blank;
}

namespace {

using BuiltinFunction = bool (*)(BuiltinCall &call);

struct BuiltinEntry {
    FormulaFunction fn;
    BuiltinFunction run;
};

// A number written with "%lf" (six fixed decimals), as the mathematical functions give it.
FormulaValue SixDecimals(double value) {
    // The largest finite double has 309 digits before the point. With a sign, the point and six
    // decimals that makes 317 characters, so the buffer holds whatever finite value comes in and
    // the result's error code needs no test. Callers rule out infinities and NaN beforehand.
    char buf[400];
    // to_chars ignores the locale, so the decimal separator is a point on every machine and the
    // text can be read back as a number of the language.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    return FormulaValue::FromText(QString::fromLatin1(buf, int(r.ptr - buf)), CCaculate::kNumber);
}

FormulaValue IntegerValue(int value) {
    return FormulaValue::FromText(QString::number(value), CCaculate::kNumber);
}

// Strips just these four characters, the same set the scanner treats as blank. QString::trimmed
// would also take other Unicode spaces, such as the full-width one.
QString TrimLeft(const QString &text) {
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    return text.mid(i);
}

QString TrimRight(const QString &text) {
    int n = text.size();
    while (n > 0 &&
           (text[n - 1] == u' ' || text[n - 1] == u'\t' || text[n - 1] == u'\r' || text[n - 1] == u'\n'))
        --n;
    return text.left(n);
}

// Drops the fraction and saturates at the limits of int, because converting an out-of-range double
// is undefined in C++. So -2.9 gives -2 and 3e9 gives 2147483647. NaN fails the first comparison
// and gives 0. The lowest int is written as a difference because 2147483648 does not fit an int
// literal.
int TruncatedInt(double value) {
    if (!(value > -2147483648.0))
        return value != value ? 0 : -2147483647 - 1;
    if (value >= 2147483647.0)
        return 2147483647;
    return int(value);
}

// --- Mathematical functions: one number in, six decimals out -------------------------------

// The runner of every one-number function: the argument, the domain checks shared by all of
// them, then the function itself.
template <double (*F)(double), bool NoNegative = false> bool MathFunction(BuiltinCall &call) {
    if (!call.CheckCount(1, 1))
        return false;
    FormulaValue a;
    if (!call.NumberArgument(0, a))
        return false;
    const double x = a.num;
    // The small tolerance lets rounding noise just below zero through to F. For -0.0000005, Sqrt
    // then answers 0, while Ln and Log give NaN and are turned down by the finite check below.
    if (NoNegative && x < -0.000001)
        return call.Fail(CCaculate::kErrDomain);
    const double v = F(x);
    // ln and log of zero, arcsin outside -1..1, ctg(0), exp of a huge number: no value.
    if (!std::isfinite(v))
        return call.Fail(CCaculate::kErrDomain);
    call.out = SixDecimals(v);
    return true;
}

double Abs(double x) {
    return std::fabs(x);
}
// The positive part of x: 5 gives (5 + 5) / 2 = 5, and -5 gives (5 - 5) / 2 = 0.
double Absz(double x) {
    return (std::fabs(x) + x) / 2;
}
// The size of the negative part: -5 gives (5 + 5) / 2 = 5, and 5 gives 0. Absz(x) - Absf(x) is x
// again.
double Absf(double x) {
    return (std::fabs(x) - x) / 2;
}
double Sign(double x) {
    return CompareFormulaNumbers(x, 0.0);
}
// Negative values that slip under the runner's tolerance become 0; std::sqrt would give NaN and
// fail the call.
double Sqrt(double x) {
    return x < 0 ? 0.0 : std::sqrt(x);
}
double Exp(double x) {
    return std::exp(x);
}
double Ln(double x) {
    return std::log(x);
}
double Log(double x) {
    return std::log10(x);
}
// Angles are in radians here and in the other trigonometric functions, so sin(90) is 0.893997 and
// not 1.
double Sin(double x) {
    return std::sin(x);
}
double Cos(double x) {
    return std::cos(x);
}
// No double is exactly pi/2, so the tangent stays finite even at the nearest one, about 1.6e16. It
// passes the runner's finite check and comes out as a long number.
double Tg(double x) {
    return std::tan(x);
}
// At 0 the division gives infinity, which the runner turns into a domain error. Near pi/2 the
// tangent is huge and the result prints as 0.000000.
double Ctg(double x) {
    return 1.0 / std::tan(x);
}
double Arcsin(double x) {
    return std::asin(x);
}
double Arccos(double x) {
    return std::acos(x);
}
double Arctg(double x) {
    return std::atan(x);
}

// The order of entries does not matter, since BuildDispatch places them by function number. The
// template flag marks the functions that refuse negative numbers before they are computed.
const BuiltinEntry kMathFunctions[] = {
    {FnAbs, MathFunction<Abs>},       {FnAbsz, MathFunction<Absz>},       {FnAbsf, MathFunction<Absf>},
    {FnSign, MathFunction<Sign>},     {FnSqrt, MathFunction<Sqrt, true>}, {FnExp, MathFunction<Exp>},
    {FnLn, MathFunction<Ln, true>},   {FnLog, MathFunction<Log, true>},   {FnSin, MathFunction<Sin>},
    {FnCos, MathFunction<Cos>},       {FnTg, MathFunction<Tg>},           {FnCtg, MathFunction<Ctg>},
    {FnArcsin, MathFunction<Arcsin>}, {FnArccos, MathFunction<Arccos>},   {FnArctg, MathFunction<Arctg>},
};

// --- Conditionals ------------------------------------------------------------------------------

bool Iif(BuiltinCall &call) {
    if (!call.CheckCount(3, 3))
        return false;
    if (call.IsBlank(0))
        return call.Fail(CCaculate::kErrTooFewArguments);
    FormulaValue cond;
    if (!call.NumberArgument(0, cond))
        return false;
    // The argument index of the branch: a zero condition picks 2, the third argument, and another
    // number picks 1. The branch not picked is neither fetched nor tested for being blank, so an
    // error inside it does not fail the call.
    const int chosen = IsFormulaZero(cond.num) ? 2 : 1;
    if (call.IsBlank(chosen))
        return call.Fail(CCaculate::kErrTooFewArguments);
    return call.Argument(chosen, call.out);
}

// caseif(x, B1..Bk, R1..Rk) sums x's parts in each band at its rate (a progressive rate);
// caseone gives the rate of the band x falls in.
template <bool Progressive> bool CaseBands(BuiltinCall &call) {
    // The count must be odd: x, then k bounds, then k rates. No arguments at all give 0, and x
    // alone is handed back just as it came, without the six decimals.
    const int n = call.Count();
    if (n == 0) {
        call.out = FormulaValue::FromText(QStringLiteral("0"), CCaculate::kNumber);
        return true;
    }
    if (n % 2 == 0)
        return call.Fail(CCaculate::kErrTooFewArguments);
    // All arguments are fetched before the bands are walked, so a failing bound or rate fails the
    // call even when x never reaches its band.
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        FormulaValue a;
        if (!call.NumberArgument(i, a))
            return false;
        if (n == 1) {
            call.out = a;
            return true;
        }
        v[size_t(i)] = a.num;
    }
    // For caseif(2500, 0, 1000, 2000, 0.1, 0.2, 0.3), n is 7 and k is 3. The bands add 1000 * 0.1
    // = 100, 1000 * 0.2 = 200 and 500 * 0.3 = 150, giving 450.000000. caseone with the same
    // arguments stops in the third band and gives 0.300000.
    const int k = (n - 1) / 2;
    const double x = v[0];
    auto bound = [&](int j) { return v[size_t(j)]; };    // B1..Bk at 1..k
    auto rate = [&](int j) { return v[size_t(k + j)]; }; // R1..Rk at k+1..2k
    double acc = 0;
    for (int j = 1;; ++j) {
        // The test j == k must come first: bound(k + 1) would read R1 as if it were a bound. An x
        // equal to a bound stays in the band below it. The bounds have to ascend, because the walk
        // stops at the first next bound that is not below x.
        const bool last = j == k || x <= bound(j + 1);
        if (Progressive)
            acc += ((last ? x : bound(j + 1)) - bound(j)) * rate(j);
        else if (last)
            acc = rate(j);
        if (last)
            break;
    }
    // Huge bounds or rates can overflow the sum, and SixDecimals has to be given a finite value.
    if (!std::isfinite(acc))
        return call.Fail(CCaculate::kErrNumber);
    call.out = SixDecimals(acc);
    return true;
}

const BuiltinEntry kConditionalFunctions[] = {
    {FnIif, Iif},
    {FnCaseif, CaseBands<true>},
    {FnCaseone, CaseBands<false>},
};

// --- Texts (lengths and positions count GBK bytes) ---------------------------------------------

bool Strrepl(BuiltinCall &call) {
    if (!call.CheckCount(3, 3))
        return false;
    // Just the search text is required here; a blank text or replacement goes on to be fetched
    // like a written one.
    if (call.IsBlank(1))
        return call.Fail(CCaculate::kErrTooFewArguments);
    FormulaValue text, find, repl;
    if (!call.Argument(0, text) || !call.Argument(1, find) || !call.Argument(2, repl))
        return false;
    // Numbers take part as they are written; an empty search text leaves the text as it is.
    call.out = FormulaValue::FromText(ReplaceAll(text.Text(), find.Text(), repl.Text()), CCaculate::kText);
    return true;
}

bool Formatcode(BuiltinCall &call) {
    const int n = call.Count();
    if (!call.CheckCount(2, 3))
        return false;
    if (call.IsBlank(1) || (n == 3 && call.IsBlank(2)))
        return call.Fail(CCaculate::kErrTooFewArguments);
    FormulaValue code, width, fill;
    if (!call.Argument(0, code) || !call.NumberArgument(1, width))
        return false;
    QString fillText = QStringLiteral("0");
    if (n == 3) {
        if (!call.Argument(2, fill))
            return false;
        fillText = fill.Text();
    }
    // Codes keep their leading zeros as written.
    const QString codeText = code.Text();
    // Width and length are both in GBK bytes, so a Chinese character in the code takes two places
    // of the width.
    const int w = CCaculate::ScanInteger(width.Text());
    const int len = platform::GbkLength(codeText);
    // A fill of other than one byte, or a code that does not fit, cannot make the code.
    if (platform::GbkLength(fillText) != 1 || len > w)
        return call.Fail(CCaculate::kErrType);
    // The check above keeps w - len at zero or more, and a one-byte fill makes each repeat worth
    // one place. With code 7, width 3 and the default fill, two zeros go in front and the result
    // is 007.
    call.out = FormulaValue::FromText(fillText.repeated(w - len) + codeText, CCaculate::kText);
    return true;
}

bool Len(BuiltinCall &call) {
    if (!call.CheckCount(1, 1))
        return false;
    FormulaValue a;
    if (!call.Argument(0, a))
        return false;
    call.out = IntegerValue(platform::GbkLength(a.OperandText()));
    return true;
}

bool Val(BuiltinCall &call) {
    if (!call.CheckCount(1, 1))
        return false;
    FormulaValue a;
    if (!call.Argument(0, a))
        return false;
    const double v = CanonicalValue(CCaculate::ScanNumber(a.Text()));
    if (!std::isfinite(v))
        return call.Fail(CCaculate::kErrNumber);
    call.out = FormulaValue::Canonical(v);
    return true;
}

enum class Part { Mid, Left, Right };

// str(x[, first[, count]]), left(x, n), right(x, n).
template <Part P> bool TextPart(BuiltinCall &call) {
    const int n = call.Count();
    // left and right stop at two arguments, so a third one reaches the code below for str alone.
    if (!call.CheckCount(1, P == Part::Mid ? 3 : 2))
        return false;
    FormulaValue x, p, c;
    if (!call.Argument(0, x))
        return false;
    const QString text = x.OperandText();
    if (n == 1) {
        call.out = FormulaValue::FromText(text, CCaculate::kText);
        return true;
    }
    if (!call.NumberArgument(1, p))
        return false;
    // One number with two meanings: for str it is the byte position to start from, counted from 0,
    // and for left and right it is the number of bytes to keep. Negative numbers count as 0.
    const int first = std::max(CCaculate::ScanInteger(p.Text()), 0);
    QString result;
    if (P == Part::Left) {
        result = platform::GbkLeft(text, first);
    } else if (P == Part::Right) {
        result = platform::GbkRight(text, first);
    } else {
        // -1 tells GbkMid that no count was given. A given count is raised to at least 0, so a
        // negative one cannot be taken for that mark.
        int count = -1;
        if (n == 3) {
            if (!call.NumberArgument(2, c))
                return false;
            count = std::max(CCaculate::ScanInteger(c.Text()), 0);
        }
        result = first >= platform::GbkLength(text) ? QString() : platform::GbkMid(text, first, count);
    }
    call.out = FormulaValue::FromText(result, CCaculate::kText);
    return true;
}

template <bool Left, bool Right> bool Trim(BuiltinCall &call) {
    if (!call.CheckCount(1, 1))
        return false;
    FormulaValue a;
    if (!call.Argument(0, a))
        return false;
    QString text = a.OperandText();
    if (Left)
        text = TrimLeft(text);
    if (Right)
        text = TrimRight(text);
    call.out = FormulaValue::FromText(text, CCaculate::kText);
    return true;
}

const BuiltinEntry kTextFunctions[] = {
    {FnStrrepl, Strrepl},
    {FnFormatcode, Formatcode},
    {FnLen, Len},
    {FnVal, Val},
    {FnStr, TextPart<Part::Mid>},
    {FnLeft, TextPart<Part::Left>},
    {FnRight, TextPart<Part::Right>},
    {FnTrim, Trim<true, true>},
    {FnTriml, Trim<true, false>},
    {FnTrimr, Trim<false, true>},
};

// --- Number texts ------------------------------------------------------------------------------

bool Round(BuiltinCall &call) {
    const int n = call.Count();
    if (!call.CheckCount(1, 3))
        return false;
    FormulaValue x, d, m;
    if (!call.NumberArgument(0, x))
        return false;
    // dec and maxDec are the fewest and the most decimals. One argument gives 0 and 0; round(x, 2)
    // gives 2 and 2, as the missing third argument follows the second. round(x, 2, 4) gives 2 and
    // 4, and round(x, 4, 2) gives 4 and 4, because the maximum is raised to the minimum.
    int dec = 0, maxDec = -1;
    if (n >= 2) {
        if (!call.NumberArgument(1, d))
            return false;
        dec = TruncatedInt(d.num);
    }
    if (n >= 3) {
        if (!call.NumberArgument(2, m))
            return false;
        maxDec = TruncatedInt(m.num);
    }
    dec = std::clamp(dec, 0, 15); // beyond fifteen decimals a double has no more digits
    maxDec = maxDec < 0 && n < 3 ? dec : std::clamp(maxDec, 0, 15);
    maxDec = std::max(maxDec, dec);
    QString text = FormatAmount(x.num, 0, dec, maxDec);
    // A number text of the language holds digits and a point; a comma left in it would stop it
    // from being read as a number.
    text.remove(u',');
    call.out = FormulaValue::FromText(text, CCaculate::kNumber);
    return true;
}

// money(x): the amount in Chinese capitals; num(x): the integer in Chinese digits.
template <bool Money> bool ChineseNumber(BuiltinCall &call) {
    if (!call.CheckCount(1, 1))
        return false;
    FormulaValue a;
    if (!call.NumberArgument(0, a))
        return false;
    // num drops the fraction and saturates, so 12.9 is written as 12 and values beyond the int
    // range as the limit. money passes the number on with its decimals.
    call.out = FormulaValue::FromText(
        Money ? AmountToChineseCapital(a.num) : DigitsToChinese(TruncatedInt(a.num)), CCaculate::kText);
    return true;
}

const BuiltinEntry kNumberTextFunctions[] = {
    {FnRound, Round},
    {FnMoney, ChineseNumber<true>},
    {FnNum, ChineseNumber<false>},
};

// --- Date --------------------------------------------------------------------------------------

bool Date(BuiltinCall &call) {
    if (!call.CheckCount(0, 1))
        return false;
    // The operator's own calendar day: local time, so that early in the morning the formula
    // does not still give yesterday.
    const QDate today = QDate::currentDate();
    if (call.Count() == 0) {
        call.out = FormulaValue::FromText(today.toString(QStringLiteral("yyyyMMdd")), CCaculate::kText);
        return true;
    }
    FormulaValue k;
    if (!call.NumberArgument(0, k))
        return false;
    const int part = TruncatedInt(k.num);
    // 0 gives the year and 1 the month; other numbers, negative ones included, give the day. These
    // are plain numbers without a leading zero, while date() without an argument gives one
    // eight-digit text.
    call.out = IntegerValue(part == 0 ? today.year() : part == 1 ? today.month() : today.day());
    return true;
}

const BuiltinEntry kDateFunctions[] = {
    {FnDate, Date},
};

// --- Dispatch ----------------------------------------------------------------------------------

constexpr int kFunctionCount = FnNum + 1;

// The table starts out all null, so a function number that no group fills stays null and is
// reported as unknown when called. Its size rests on FnNum being the highest number: a function
// numbered above it would be written past the end of the array, so kFunctionCount has to move with
// the enumeration.
std::array<BuiltinFunction, kFunctionCount> BuildDispatch() {
    std::array<BuiltinFunction, kFunctionCount> table{};
    const auto add = [&table](const auto &group) {
        for (const BuiltinEntry &entry : group)
            table[size_t(entry.fn)] = entry.run;
    };
    add(kMathFunctions);
    add(kConditionalFunctions);
    add(kTextFunctions);
    add(kNumberTextFunctions);
    add(kDateFunctions);
    return table;
}

} // namespace

bool RunBuiltinFunction(BuiltinCall &call) {
    // Built once, at the first call; C++ makes the initialisation of a local static thread-safe.
    static const std::array<BuiltinFunction, kFunctionCount> dispatch = BuildDispatch();
    // The number the compiler got from FindBuiltinFunction. It is checked for range and for an
    // empty entry before it is used as an index.
    const int fn = call.node->code;
    if (fn < 0 || fn >= kFunctionCount || !dispatch[size_t(fn)])
        return call.Fail(CCaculate::kErrUnknownFunction);
    return dispatch[size_t(fn)](call);
}

} // namespace tqformula
