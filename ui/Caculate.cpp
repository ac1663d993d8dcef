// The evaluator's public operations: evaluation entry points, errors, temporaries, the
// comment steps, argument helpers and number texts.
#include "ui/Caculate.h"

#include "ui/FormulaProgram.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <cstdio>

using namespace tqformula;

// Compiled forms of the texts an evaluator and its temporaries were asked for, so that a
// variable's expression or a column formula evaluated row after row is compiled once.
namespace tqformula {

// The text alone does not identify a compiled form: the same text gives another program when
// comments are stripped. Hence two maps, index 1 for stripped texts and 0 for the others.
class FormulaCache {
public:
    std::shared_ptr<const FormulaProgram> Get(const QString &text, bool strip) {
        auto &map = m_maps[strip ? 1 : 0];
        auto it = map.constFind(text);
        if (it != map.constEnd())
            return it.value();
        // A full map is emptied as a whole instead of dropping single entries. Programs still in
        // use survive this, because their users hold a shared_ptr of their own.
        if (map.size() >= kLimit)
            map.clear();
        auto program = CompileFormula(text, strip);
        map.insert(text, program);
        return program;
    }

private:
    static constexpr int kLimit = 512;
    QHash<QString, std::shared_ptr<const FormulaProgram>> m_maps[2];
};

} // namespace tqformula

// ---------------------------------------------------------------------------------------------
// Number texts

namespace {

// "%.6f" of value into buf (C locale whatever the process locale); returns the length.
int FixedSix(double value, char *buf, int size) {
    auto r = std::to_chars(buf, buf + size, value, std::chars_format::fixed, 6);
    if (r.ec == std::errc())
        return int(r.ptr - buf);
    return std::snprintf(buf, size, "%.6f", value); // not reached for finite values below 1e300
}

double ReadPlain(const char *begin, const char *end) {
    double v = 0;
    std::from_chars(begin, end, v);
    return v;
}

} // namespace

namespace {

// value rounded to six decimals exactly as printing it with "%.6f" and reading it back does,
// without the text: r / 1e6 with r the nearest integer to value * 1e6. The product's exact
// rounding error (Dekker's product; 1e6 needs no splitting) gives the residual that decides the
// nearest integer; the rare values that lie too close to a half to decide that way go the
// printed way. FALSE: not decided here.
bool RoundMillionths(double value, double &rounded) {
    // Written as a negated comparison so that NaN is turned away too. The bound keeps r below
    // 1e15, where doubles hold integers exactly.
    if (!(std::fabs(value) < 1e9))
        return false;
    const double p = value * 1e6;
    // Splits value into hi and lo, each short enough that its product with 1e6 is exact. The order
    // of these operations is the algorithm; rearranging them algebraically would make err zero.
    const double c = 134217729.0 * value; // 2^27 + 1
    const double hi = c - (c - value);
    const double lo = value - hi;
    const double err = (hi * 1e6 - p) + lo * 1e6;
    const double r0 = std::floor(p + 0.5);
    // e is the distance of the exact product from r0. Since p was already rounded, r0 can be one
    // off, which shows as e beyond a half and is corrected below.
    const double e = (p - r0) + err;
    if (std::fabs(std::fabs(e) - 0.5) < 1e-6)
        return false;
    double r = r0;
    if (e > 0.5)
        r += 1;
    else if (e < -0.5)
        r -= 1;
    // r and 1e6 are both exact doubles, so this one correctly rounded division gives the double
    // nearest to the decimal, the same one that reading the printed text would give.
    rounded = r / 1e6;
    return true;
}

} // namespace

// The one rounding rule behind the number texts. Infinities and NaN pass through unchanged, so
// callers that format the value must test for them, as CanonicalNumberText does.
double tqformula::CanonicalValue(double value) {
    if (!std::isfinite(value))
        return value;
    double rounded;
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        rounded = value; // the nudge and the six decimals cannot change an integer
    } else {
        // Half away from zero, binary values a hair below a half included. The nudge is the
        // one amounts get everywhere else: from about 10^6 up 1e-10 vanishes in the addition,
        // so the value moves two steps of the doubles' spacing instead while that stays well
        // below the sixth decimal; otherwise 1234567.0000005 would round down here and up in
        // every column that shows the same amount.
        const double away = value >= 0 ? HUGE_VAL : -HUGE_VAL;
        // At 1234567 the doubles lie about 2.3e-10 apart, so two steps move the value by about
        // 4.7e-10. Below 262144 two steps are less than 1e-10 and the fixed nudge is used.
        const double twoSteps = std::nextafter(std::nextafter(value, away), away);
        const double step = std::fabs(twoSteps - value);
        const double nudged =
            step > 1e-10 && step < 0.25e-6 ? twoSteps : (value >= 0 ? value + 1e-10 : value - 1e-10);
        if (!RoundMillionths(nudged, rounded)) {
            // The largest double has 309 digits before the point; with the sign, point and six
            // decimals that still fits into 400.
            char buf[400];
            const int len = FixedSix(nudged, buf, sizeof buf);
            rounded = ReadPlain(buf, buf + len);
        }
    }
    return rounded == 0.0 ? 0.0 : rounded; // -0 is 0
}

// Zero and values that are not finite give the empty text. -1.5 is printed as "1.500000", cut to
// "1.5" and then given its sign.
QString CCaculate::CanonicalNumberText(double value) {
    const double c = CanonicalValue(value);
    if (c == 0.0 || !std::isfinite(c))
        return QString();
    if (c == std::trunc(c) && std::fabs(c) < 1e15)
        return QString::number(qint64(c));
    char buf[400];
    int len = FixedSix(std::fabs(c), buf, sizeof buf);
    // The loop stops at the point, so zeros of the integer part stay: "1000000000000000.000000"
    // loses its decimals here and its point in the next step.
    while (len > 0 && buf[len - 1] == '0')
        --len;
    if (len > 0 && buf[len - 1] == '.')
        --len;
    QString text = QString::fromLatin1(buf, len);
    if (c < 0)
        text.prepend(u'-');
    return text;
}

// "12abc" reads as 12, " -3.5" as -3.5, and "abc" or a number beyond the range of double as 0. A
// character outside ASCII ends the number.
double CCaculate::ScanNumber(const QString &text) {
    const int n = text.size();
    int i = 0;
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    char buf[400];
    int len = 0;
    for (; i < n && len < int(sizeof buf) && text[i].unicode() < 128; ++i)
        buf[len++] = char(text[i].unicode());
    const char *p = buf;
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading "+".
    if (len > 0 && (buf[0] == '+' || buf[0] == '-')) {
        negative = buf[0] == '-';
        ++p;
    }
    // One sign only: from_chars would take a second "-" as the number's own, and "--1" is no
    // number at all.
    if (p < buf + len && (*p == '+' || *p == '-'))
        return 0;
    double v = 0;
    if (std::from_chars(p, buf + len, v).ec != std::errc())
        return 0;
    return negative ? -v : v;
}

int CCaculate::ScanInteger(const QString &text) {
    const int n = text.size();
    int i = 0;
    while (i < n && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long v = 0;
    // v is held at 2147483648, one above the largest int, so that a long row of digits cannot
    // overflow it while -2147483648 still comes out exactly. 99999999999 ends as 2147483647.
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        v = v * 10 + (text[i].unicode() - u'0');
        if (v > 2147483648LL)
            v = 2147483648LL;
    }
    if (negative)
        v = -v;
    return int(std::clamp<long long>(v, -2147483647LL - 1, 2147483647LL));
}

// The text is made on the first request and kept, so a number that is merely calculated with is
// never formatted.
const QString &FormulaValue::Text() const {
    if (!textReady) {
        text = CCaculate::CanonicalNumberText(num);
        textReady = true;
    }
    return text;
}

// A number's ready text may be spelt as it was written, since FromText keeps "1.50" as it is. The
// operand text is therefore made anew from num, here "1.5"; a text not made yet comes out
// canonical from Text().
QString FormulaValue::OperandText() const {
    if (type == CCaculate::kNumber)
        return textReady ? CCaculate::CanonicalNumberText(num) : Text();
    return text;
}

// The caller passes a value already rounded by CanonicalValue: num is taken as it is, and rounding
// happens again just for the text.
FormulaValue FormulaValue::Canonical(double canonicalValue) {
    FormulaValue v;
    v.num = canonicalValue;
    v.textReady = false;
    return v;
}

// Text and number are both set, so later steps need no second scan. For a text value num is 0 and
// carries no meaning.
FormulaValue FormulaValue::FromText(const QString &text, int type) {
    FormulaValue v;
    v.type = type;
    v.text = text;
    v.num = type == CCaculate::kNumber ? CCaculate::ScanNumber(text) : 0.0;
    return v;
}

// ---------------------------------------------------------------------------------------------
// CFormula

QString CFormula::GetText() const {
    return m_program ? m_program->source : QString();
}

bool CFormula::StripsComments() const {
    return m_program && m_program->stripsComments;
}

namespace {

// Declared ahead because the two overloads call each other: a node's arguments are programs, and a
// program's root is a node.
int FirstSyntaxError(const tqformula::FormulaProgram *program);

// Searches depth first and returns the first code that is not 0: the node's own failure, then a,
// then the operands, then the arguments.
int FirstSyntaxError(const tqformula::FormulaNode *node) {
    if (!node)
        return 0;
    if (node->kind == tqformula::FormulaNodeKind::Fail)
        return node->code;
    if (const int code = FirstSyntaxError(node->a.get()))
        return code;
    for (const auto &operand : node->operands)
        if (const int code = FirstSyntaxError(operand.get()))
            return code;
    for (const auto &argument : node->arguments)
        if (const int code = FirstSyntaxError(argument.program.get()))
            return code;
    return 0;
}

int FirstSyntaxError(const tqformula::FormulaProgram *program) {
    if (!program)
        return 0;
    // A fault found while the text was prepared comes before the tree, so the tree is not searched
    // in that case.
    if (program->prepareError)
        return program->prepareError;
    return FirstSyntaxError(program->root.get());
}

} // namespace

int CFormula::SyntaxError() const {
    return FirstSyntaxError(m_program.get());
}

// ---------------------------------------------------------------------------------------------
// CCaculate

CCaculate::CCaculate() = default;
CCaculate::~CCaculate() = default;

// Returns TRUE for negative codes alone. Code 0 hands out m_strMessage, and a positive code gives
// FALSE with an empty text.
bool CCaculate::GetError(int *code, QString &text, int *position) {
    static const char16_t *const texts[] = {
        u"括号出错！",
        u"除数为零！",
        u"数字出错！",
        u"函数名或变量名中有非法字符！",
        u"函数无右括号！",
        u"变量名出错！",
        u"函数名出错！",
        u"符号出错！",
        u"运算符号出错！",
        u"幂运算出错！",
        u"函数参数数目过少！",
        u"函数参数数目过多！",
        u"引号不配对！",
        u"数据类型不匹配！",
        u"数学函数的定义域出错！",
    };
    if (code)
        *code = m_nError;
    if (position)
        *position = m_nErrorPos;
    text.clear();
    if (m_nError == 0) {
        text = m_strMessage;
        return false;
    }
    if (m_nError > 0)
        return false;
    // Code -2 takes texts[1], so the table must keep the order of the error codes. Codes below -15
    // leave the text empty but still return TRUE, which lets a subclass fill in its own message.
    if (m_nError >= -15)
        text = QString::fromUtf16(texts[-m_nError - 1]);
    return true;
}

bool CCaculate::GetVariable(const QString &, QString &, int *) {
    SetError(kErrUnknownVariable);
    return false;
}

bool CCaculate::CallFunction(const QString &, const QString &, QString &, int *) {
    SetError(kErrUnknownFunction);
    return false;
}

void CCaculate::CopySettingsTo(CCaculate *) const {}

// Code and position are overwritten even when other has no error, so call this after a failure.
// The position counts in the text that other evaluated, not in this evaluator's own formula.
void CCaculate::TakeErrorFrom(const CCaculate *other) {
    m_nError = other->m_nError;
    m_nErrorPos = other->m_nErrorPos;
    if (!other->m_strMessage.isEmpty())
        m_strMessage = other->m_strMessage;
    if (!other->m_strBraceText.isEmpty())
        m_strBraceText = other->m_strBraceText;
}

bool CCaculate::CheckSettings() {
    return true;
}

std::unique_ptr<CCaculate> CCaculate::CreateSameKind() const {
    return std::make_unique<CCaculate>();
}

// Without a position the former one stays, so a function can set a code and leave the offset
// alone.
void CCaculate::SetError(int code, int position) {
    m_nError = code;
    if (position >= 0)
        m_nErrorPos = position;
}

std::shared_ptr<FormulaCache> CCaculate::Cache() const {
    if (!m_cache)
        m_cache = std::make_shared<FormulaCache>();
    return m_cache;
}

// Goes past the cache: the caller holds the compiled form, and clearing a full cache does not
// touch it.
CFormula CCaculate::Compile(const QString &expr) const {
    return CFormula(CompileFormula(expr, m_bStripComments));
}

// The cache is created here if need be and then shared, so what a temporary compiles serves the
// next one. The switches are not copied by this method; comment stripping starts off.
std::unique_ptr<CCaculate> CCaculate::CreateTemporary() const {
    std::unique_ptr<CCaculate> temp = CreateSameKind();
    temp->m_cache = Cache();
    CopySettingsTo(temp.get());
    return temp;
}

namespace {

// A null CFormula runs as the empty text. The static program lives on, so the reference returned
// for it stays valid.
const FormulaProgram &ProgramOf(const std::shared_ptr<const FormulaProgram> &program) {
    static const std::shared_ptr<const FormulaProgram> empty = CompileFormula(QString(), false);
    return program ? *program : *empty;
}

} // namespace

bool CCaculate::Run(const FormulaProgram &program, QString &result, int *type) {
    *type = kNumber;
    result.clear();
    FormulaValue value;
    FormulaRunner runner{*this};
    if (!runner.Run(program, value))
        return false;
    result = value.Text();
    *type = value.type;
    return true;
}

bool CCaculate::Evaluate(QString &result, int *type, const QString &expr) {
    // The shared_ptr returned by Get lives until this statement ends. The program therefore stays
    // alive even if a nested evaluation on a temporary clears the shared cache meanwhile.
    return Run(*Cache()->Get(expr, m_bStripComments), result, type);
}

bool CCaculate::Evaluate(QString &result, int *type, const CFormula &formula) {
    return Run(ProgramOf(formula.m_program), result, type);
}

bool CCaculate::EvaluateNumber(double *value, const QString &expr) {
    return EvaluateNumber(value, CFormula(Cache()->Get(expr, m_bStripComments)));
}

bool CCaculate::EvaluateNumber(double *value, const CFormula &formula) {
    *value = 0;
    FormulaValue v;
    FormulaRunner runner{*this};
    // The number is taken straight from the value, so no text is formatted and scanned again,
    // unlike Evaluate followed by ScanNumber.
    if (!runner.Run(ProgramOf(formula.m_program), v))
        return false;
    if (v.type != kNumber) {
        SetError(kErrType);
        return false;
    }
    *value = v.num;
    return true;
}

// On success nothing but result and type comes back; a brace text found by the temporary is
// dropped with it.
bool CCaculate::EvaluateOnTemporary(const QString &expr, QString &result, int *type, bool stripComments) {
    std::unique_ptr<CCaculate> temp = CreateTemporary();
    temp->m_bStripComments = stripComments;
    if (temp->Evaluate(result, type, expr))
        return true;
    TakeErrorFrom(temp.get());
    return false;
}

// An index beyond the last argument gives the empty text, which evaluates to the empty number.
// Functions with optional arguments must test for blank ones themselves.
bool CCaculate::EvaluateArgument(const QString &args, int index, QString &result, int *type) {
    return EvaluateOnTemporary(GetArgument(args, index), result, type);
}

// ---------------------------------------------------------------------------------------------
// Comment and label steps

bool CCaculate::StripLineComment(QString &text) {
    // The code is set on failure only, so a successful step does not wipe out an earlier error.
    const int err = StripFormulaLineComment(text);
    if (err)
        SetError(err);
    return err == 0;
}

bool CCaculate::StripBlockComments(QString &text, bool braces) {
    const int err = StripFormulaBlocks(text, braces, &m_strBraceText);
    if (err)
        SetError(err);
    return err == 0;
}

int CCaculate::TakeStatementLabel(QString &text) {
    return TakeFormulaLabel(text);
}

// ---------------------------------------------------------------------------------------------
// Argument helpers

int CCaculate::CountArguments(const QString &args) {
    if (!HasText(args))
        return 0;
    // For a,f(b,c),"x,y" the count is 3: the comma inside the brackets and the one inside the
    // quotes do not count. A lone comma makes two empty arguments.
    int count = 1, level = 0;
    bool quoted = false;
    for (QChar c : args) {
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'(' || c == u'[')
            ++level;
        else if (c == u')' || c == u']')
            --level;
        else if (c == u',' && level == 0)
            ++count;
    }
    return count;
}

QString CCaculate::GetArgument(const QString &args, int index, int *start, int *end) {
    int level = 0, current = 0, from = 0;
    bool quoted = false;
    // The loop runs one step past the end and meets an imagined comma there, which closes the last
    // argument. For a,f(b,c) and index 1 this gives f(b,c) with start 2 and end 8.
    for (int i = 0; i <= args.size(); ++i) {
        const QChar c = i < args.size() ? args[i] : QChar(u',');
        const bool last = i == args.size();
        if (!last && c == u'"') {
            quoted = !quoted;
        } else if (!last && quoted) {
            continue;
        } else if (c == u'(' || c == u'[') {
            ++level;
        } else if (c == u')' || c == u']') {
            // The imagined comma counts at any bracket depth and inside an open quote, so an
            // argument with an unclosed bracket runs to the end of the text.
            --level;
        } else if (c == u',' && (level == 0 || last)) {
            if (current == index) {
                if (start)
                    *start = from;
                if (end)
                    *end = i;
                return args.mid(from, i - from);
            }
            ++current;
            from = i + 1;
        }
    }
    // Index 0 does not get here even for an empty args: it gives an empty argument with start 0
    // and end 0, although CountArguments returns 0.
    if (start)
        *start = -1;
    if (end)
        *end = -1;
    return QString();
}

bool CCaculate::CheckArgumentCount(const QString &args, int count) {
    return CheckArgumentRange(args, count, count);
}

bool CCaculate::CheckArgumentRange(const QString &args, int min, int max) {
    const int n = CountArguments(args);
    if (n < min) {
        SetError(kErrTooFewArguments);
        return false;
    }
    if (n > max) {
        SetError(kErrTooManyArguments);
        return false;
    }
    return true;
}

bool CCaculate::HasText(const QString &text) {
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            return true;
    return false;
}

bool CCaculate::IsIdentifier(const QString &text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return false;
    }
    return true;
}
