// Running compiled formulas: operators and the built-in functions.
#include "ui/Caculate.h"
#include "ui/FormulaProgram.h"

#include "app/AmountText.h"
#include "app/ChineseNumerals.h"
#include "platform/text/GbkText.h"

#include <QDate>
#include <charconv>
#include <cmath>

namespace tqformula {

namespace {

constexpr double kTolerance = 0.0000001;

// A number written with "%lf" (six fixed decimals), as the mathematical functions give it.
FormulaValue SixDecimals(double value) {
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    return FormulaValue::FromText(QString::fromLatin1(buf, int(r.ptr - buf)), CCaculate::kNumber);
}

FormulaValue IntegerValue(int value) {
    return FormulaValue::FromText(QString::number(value), CCaculate::kNumber);
}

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

int TruncatedInt(double value) {
    if (!(value > -2147483648.0))
        return value != value ? 0 : -2147483647 - 1;
    if (value >= 2147483647.0)
        return 2147483647;
    return int(value);
}

} // namespace

bool FormulaRunner::Fail(int code, const FormulaNode *node) {
    ev.SetError(code, node ? node->pos : -1);
    return false;
}

namespace {

// Formulas evaluated inside formulas (arguments, variables, a subclass's functions) on this
// thread; bounded like the nesting of one text so that no chain of them exhausts the stack.
thread_local int t_runDepth = 0;

struct RunDepth {
    RunDepth() { ++t_runDepth; }
    ~RunDepth() { --t_runDepth; }
};

} // namespace

bool FormulaRunner::Run(const FormulaProgram &program, FormulaValue &out) {
    out = FormulaValue();
    ev.m_strBraceText.clear();
    ev.m_nFoundLabel = 0;
    ev.SetError(0, 0);
    if (program.prepareError)
        return Fail(program.prepareError, nullptr);
    if (program.stripsComments) {
        ev.m_strBraceText = program.braceText;
        ev.m_nFoundLabel = program.label;
        if (ev.m_bLabelFilter && program.label != ev.m_nWantedLabel)
            return true; // a statement of another label is skipped
    }
    return RunRoot(program, nullptr, out);
}

bool FormulaRunner::RunRoot(const FormulaProgram &program, const FormulaNode *caller, FormulaValue &out) {
    if (program.empty || !program.root)
        return true;
    RunDepth depth;
    if (t_runDepth > kMaxFormulaNesting)
        return Fail(CCaculate::kErrBracket, caller);
    return Eval(program.root.get(), out);
}

bool FormulaRunner::Eval(const FormulaNode *node, FormulaValue &out) {
    switch (node->kind) {
    case FormulaNodeKind::Literal:
        out = node->value;
        return true;
    case FormulaNodeKind::Variable: {
        QString text;
        int type = CCaculate::kNumber;
        if (!ev.GetVariable(node->name, text, &type)) {
            if (ev.m_nError == 0)
                ev.SetError(CCaculate::kErrUnknownVariable, node->pos);
            return false;
        }
        out = FormulaValue::FromText(text, type);
        return true;
    }
    case FormulaNodeKind::External: {
        QString text;
        int type = CCaculate::kNumber;
        if (!ev.CallFunction(node->name, node->args, text, &type)) {
            if (ev.m_nError == 0)
                ev.SetError(CCaculate::kErrUnknownFunction, node->pos);
            return false;
        }
        out = FormulaValue::FromText(text, type);
        return true;
    }
    case FormulaNodeKind::Builtin:
        return Builtin(node, out);
    case FormulaNodeKind::Unary: {
        if (!Eval(node->a.get(), out))
            return false;
        if (out.type != CCaculate::kNumber)
            return Fail(CCaculate::kErrType, node);
        const double x = out.num;
        if (node->op == FormulaOp::Neg)
            out = FormulaValue::Canonical(CanonicalValue(-x));
        else if (node->op == FormulaOp::Plus)
            out = FormulaValue::Canonical(CanonicalValue(x));
        else
            out = FormulaValue::Canonical(std::fabs(x) <= kTolerance ? 1.0 : 0.0);
        return true;
    }
    case FormulaNodeKind::Chain: {
        const size_t n = node->operands.size();
        if (node->ops.front() == FormulaOp::Pow) {
            std::vector<FormulaValue> values(n);
            for (size_t i = 0; i < n; ++i)
                if (!Eval(node->operands[i].get(), values[i]))
                    return false;
            out = values[n - 1];
            for (size_t i = n - 1; i-- > 0;) {
                FormulaValue left = values[i];
                if (!Binary(FormulaOp::Pow, node->opPos[i], left, out))
                    return false;
                out = left;
            }
            return true;
        }
        if (!Eval(node->operands[0].get(), out))
            return false;
        FormulaValue right;
        for (size_t i = 1; i < n; ++i) {
            if (!Eval(node->operands[i].get(), right) ||
                !Binary(node->ops[i - 1], node->opPos[i - 1], out, right))
                return false;
        }
        return true;
    }
    case FormulaNodeKind::Fail:
        if (node->a && !Eval(node->a.get(), out))
            return false;
        return Fail(node->code, node);
    }
    return false;
}

bool FormulaRunner::FailAt(int code, int pos) {
    ev.SetError(code, pos);
    return false;
}

bool FormulaRunner::Binary(FormulaOp op, int pos, FormulaValue &left, const FormulaValue &right) {
    auto numberOf = [](const FormulaValue &v) {
        return v.type == CCaculate::kNumber ? v.num : CCaculate::ScanNumber(v.text);
    };
    if (op == FormulaOp::Div && std::fabs(numberOf(right)) < kTolerance)
        return FailAt(CCaculate::kErrDivideByZero, pos);
    if (op == FormulaOp::Pow && std::fabs(numberOf(left)) < kTolerance &&
        std::fabs(numberOf(right)) < kTolerance)
        return FailAt(CCaculate::kErrPower, pos);

    if (left.type == CCaculate::kNumber && right.type == CCaculate::kNumber) {
        const double l = left.num, r = right.num;
        double v = 0;
        switch (op) {
        case FormulaOp::Add:
            v = l + r;
            break;
        case FormulaOp::Sub:
            v = l - r;
            break;
        case FormulaOp::Mul:
            v = l * r;
            break;
        case FormulaOp::Div:
            v = l / r;
            break;
        case FormulaOp::Pow:
            v = std::pow(l, r);
            break;
        case FormulaOp::Eq:
            v = std::fabs(l - r) < kTolerance;
            break;
        case FormulaOp::Ne:
            v = std::fabs(l - r) > kTolerance;
            break;
        case FormulaOp::Gt:
            v = l - r > kTolerance;
            break;
        case FormulaOp::Lt:
            v = l - r < -kTolerance;
            break;
        case FormulaOp::Ge:
            v = l - r >= 0.0;
            break;
        case FormulaOp::Le:
            v = l - r <= 0.0;
            break;
        case FormulaOp::And:
            v = std::fabs(l) > kTolerance && std::fabs(r) > kTolerance;
            break;
        case FormulaOp::Or:
            v = std::fabs(l) > kTolerance || std::fabs(r) > kTolerance;
            break;
        default:
            break;
        }
        if (!std::isfinite(v)) {
            // A negative base with a fractional exponent has no value; anything else overflowed.
            return FailAt(
                op == FormulaOp::Pow && std::isnan(v) ? CCaculate::kErrDomain : CCaculate::kErrNumber, pos);
        }
        left = FormulaValue::Canonical(CanonicalValue(v));
        return true;
    }

    // At least one text: a number takes part as its canonical text.
    const QString l = left.OperandText(), r = right.OperandText();
    switch (op) {
    case FormulaOp::Mul:
    case FormulaOp::Div:
    case FormulaOp::Pow:
    case FormulaOp::And:
    case FormulaOp::Or:
        return FailAt(CCaculate::kErrType, pos);
    case FormulaOp::Add:
        left = FormulaValue::FromText(l + r, CCaculate::kText);
        return true;
    case FormulaOp::Sub:
        left = FormulaValue::FromText(l + u'-' + r, CCaculate::kText);
        return true;
    default:
        break;
    }
    // Texts compare as their GBK bytes, unsigned.
    const QByteArray lb = platform::ToGbk(l), rb = platform::ToGbk(r);
    const int c = std::memcmp(lb.constData(), rb.constData(), size_t(std::min(lb.size(), rb.size())));
    const int cmp = c != 0 ? c : (lb.size() < rb.size() ? -1 : lb.size() > rb.size() ? 1 : 0);
    bool v = false;
    switch (op) {
    case FormulaOp::Eq:
        v = cmp == 0;
        break;
    case FormulaOp::Ne:
        v = cmp != 0;
        break;
    case FormulaOp::Lt:
        v = cmp < 0;
        break;
    case FormulaOp::Gt:
        v = cmp > 0;
        break;
    case FormulaOp::Le:
        v = cmp <= 0;
        break;
    case FormulaOp::Ge:
        v = cmp >= 0;
        break;
    default:
        break;
    }
    left = IntegerValue(v ? 1 : 0);
    return true;
}

bool FormulaRunner::CheckCount(const FormulaNode *node, int min, int max) {
    const int n = int(node->arguments.size());
    if (n < min)
        return Fail(CCaculate::kErrTooFewArguments, node);
    if (n > max)
        return Fail(CCaculate::kErrTooManyArguments, node);
    return true;
}

// Each argument runs as a formula of its own, on a temporary evaluator of the caller's kind
// when it reaches variables or a subclass's functions; plain arguments need no context and run
// here with the same result.
bool FormulaRunner::Argument(const FormulaNode *node, int index, FormulaValue &out) {
    const FormulaProgram &program = *node->arguments[size_t(index)].program;
    if (!program.needsContext) {
        // An argument keeps no comments, labels or brace text: only its value and errors count.
        out = FormulaValue();
        return RunRoot(program, node, out);
    }
    std::unique_ptr<CCaculate> temp = ev.CreateTemporary();
    FormulaRunner inner{*temp};
    if (inner.Run(program, out))
        return true;
    ev.TakeErrorFrom(temp.get());
    return false;
}

bool FormulaRunner::NumberArgument(const FormulaNode *node, int index, FormulaValue &out) {
    if (!Argument(node, index, out))
        return false;
    if (out.type != CCaculate::kNumber)
        return Fail(CCaculate::kErrType, node);
    return true;
}

bool FormulaRunner::Builtin(const FormulaNode *node, FormulaValue &out) {
    out = FormulaValue();
    const auto &args = node->arguments;
    const int n = int(args.size());
    const int fn = node->code;

    if (fn <= FnArctg) {
        if (!CheckCount(node, 1, 1))
            return false;
        FormulaValue a;
        if (!NumberArgument(node, 0, a))
            return false;
        const double x = a.num;
        if ((fn == FnSqrt || fn == FnLn || fn == FnLog) && x < -0.000001)
            return Fail(CCaculate::kErrDomain, node);
        double v = 0;
        switch (fn) {
        case FnAbs:
            v = std::fabs(x);
            break;
        case FnAbsz:
            v = (std::fabs(x) + x) / 2;
            break;
        case FnAbsf:
            v = (std::fabs(x) - x) / 2;
            break;
        case FnSign:
            v = x > kTolerance ? 1 : x < -kTolerance ? -1 : 0;
            break;
        case FnSqrt:
            v = x < 0 ? 0.0 : std::sqrt(x);
            break;
        case FnExp:
            v = std::exp(x);
            break;
        case FnLn:
            v = std::log(x);
            break;
        case FnLog:
            v = std::log10(x);
            break;
        case FnSin:
            v = std::sin(x);
            break;
        case FnCos:
            v = std::cos(x);
            break;
        case FnTg:
            v = std::tan(x);
            break;
        case FnCtg:
            v = 1.0 / std::tan(x);
            break;
        case FnArcsin:
            v = std::asin(x);
            break;
        case FnArccos:
            v = std::acos(x);
            break;
        case FnArctg:
            v = std::atan(x);
            break;
        }
        // ln and log of zero, arcsin outside -1..1, ctg(0), exp of a huge number: no value.
        if (!std::isfinite(v))
            return Fail(CCaculate::kErrDomain, node);
        out = SixDecimals(v);
        return true;
    }

    switch (fn) {
    case FnIif: {
        if (!CheckCount(node, 3, 3))
            return false;
        if (args[0].blank)
            return Fail(CCaculate::kErrTooFewArguments, node);
        FormulaValue cond;
        if (!NumberArgument(node, 0, cond))
            return false;
        const int chosen = std::fabs(cond.num) > kTolerance ? 1 : 2;
        if (args[size_t(chosen)].blank)
            return Fail(CCaculate::kErrTooFewArguments, node);
        return Argument(node, chosen, out);
    }
    case FnCaseif:
    case FnCaseone: {
        if (n == 0) {
            out = FormulaValue::FromText(QStringLiteral("0"), CCaculate::kNumber);
            return true;
        }
        if (n % 2 == 0)
            return Fail(CCaculate::kErrTooFewArguments, node);
        std::vector<double> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            FormulaValue a;
            if (!NumberArgument(node, i, a))
                return false;
            if (n == 1) {
                out = a;
                return true;
            }
            v[size_t(i)] = a.num;
        }
        const int k = (n - 1) / 2;
        const double x = v[0];
        auto bound = [&](int j) { return v[size_t(j)]; };    // B1..Bk at 1..k
        auto rate = [&](int j) { return v[size_t(k + j)]; }; // R1..Rk at k+1..2k
        double acc = 0;
        for (int j = 1;; ++j) {
            const bool last = j == k || x <= bound(j + 1);
            if (fn == FnCaseif)
                acc += ((last ? x : bound(j + 1)) - bound(j)) * rate(j);
            else if (last)
                acc = rate(j);
            if (last)
                break;
        }
        if (!std::isfinite(acc))
            return Fail(CCaculate::kErrNumber, node);
        out = SixDecimals(acc);
        return true;
    }
    case FnStrrepl: {
        if (!CheckCount(node, 3, 3))
            return false;
        if (args[1].blank)
            return Fail(CCaculate::kErrTooFewArguments, node);
        FormulaValue text, find, repl;
        if (!Argument(node, 0, text) || !Argument(node, 1, find) || !Argument(node, 2, repl))
            return false;
        // Numbers take part as they are written; an empty search text leaves the text as it is.
        out = FormulaValue::FromText(ReplaceAll(text.Text(), find.Text(), repl.Text()), CCaculate::kText);
        return true;
    }
    case FnFormatcode: {
        if (!CheckCount(node, 2, 3))
            return false;
        if (args[1].blank || (n == 3 && args[2].blank))
            return Fail(CCaculate::kErrTooFewArguments, node);
        FormulaValue code, width, fill;
        if (!Argument(node, 0, code) || !NumberArgument(node, 1, width))
            return false;
        QString fillText = QStringLiteral("0");
        if (n == 3) {
            if (!Argument(node, 2, fill))
                return false;
            fillText = fill.Text();
        }
        // Codes keep their leading zeros as written.
        const QString codeText = code.Text();
        const int w = CCaculate::ScanInteger(width.Text());
        const int len = platform::GbkLength(codeText);
        // A fill of other than one byte, or a code that does not fit, cannot make the code.
        if (platform::GbkLength(fillText) != 1 || len > w)
            return Fail(CCaculate::kErrType, node);
        out = FormulaValue::FromText(fillText.repeated(w - len) + codeText, CCaculate::kText);
        return true;
    }
    case FnRound: {
        if (!CheckCount(node, 1, 3))
            return false;
        FormulaValue x, d, m;
        if (!NumberArgument(node, 0, x))
            return false;
        int dec = 0, maxDec = -1;
        if (n >= 2) {
            if (!NumberArgument(node, 1, d))
                return false;
            dec = TruncatedInt(d.num);
        }
        if (n >= 3) {
            if (!NumberArgument(node, 2, m))
                return false;
            maxDec = TruncatedInt(m.num);
        }
        dec = std::clamp(dec, 0, 15); // beyond fifteen decimals a double has no more digits
        maxDec = maxDec < 0 && n < 3 ? dec : std::clamp(maxDec, 0, 15);
        maxDec = std::max(maxDec, dec);
        QString text = FormatAmount(x.num, 0, dec, maxDec);
        text.remove(u',');
        out = FormulaValue::FromText(text, CCaculate::kNumber);
        return true;
    }
    case FnLen: {
        if (!CheckCount(node, 1, 1))
            return false;
        FormulaValue a;
        if (!Argument(node, 0, a))
            return false;
        out = IntegerValue(platform::GbkLength(a.OperandText()));
        return true;
    }
    case FnVal: {
        if (!CheckCount(node, 1, 1))
            return false;
        FormulaValue a;
        if (!Argument(node, 0, a))
            return false;
        const double v = CanonicalValue(CCaculate::ScanNumber(a.Text()));
        if (!std::isfinite(v))
            return Fail(CCaculate::kErrNumber, node);
        out = FormulaValue::Canonical(v);
        return true;
    }
    case FnStr:
    case FnLeft:
    case FnRight: {
        if (!CheckCount(node, 1, fn == FnStr ? 3 : 2))
            return false;
        FormulaValue x, p, c;
        if (!Argument(node, 0, x))
            return false;
        const QString text = x.OperandText();
        if (n == 1) {
            out = FormulaValue::FromText(text, CCaculate::kText);
            return true;
        }
        if (!NumberArgument(node, 1, p))
            return false;
        const int first = std::max(CCaculate::ScanInteger(p.Text()), 0);
        QString result;
        if (fn == FnLeft) {
            result = platform::GbkLeft(text, first);
        } else if (fn == FnRight) {
            result = platform::GbkRight(text, first);
        } else {
            int count = -1;
            if (n == 3) {
                if (!NumberArgument(node, 2, c))
                    return false;
                count = std::max(CCaculate::ScanInteger(c.Text()), 0);
            }
            result = first >= platform::GbkLength(text) ? QString() : platform::GbkMid(text, first, count);
        }
        out = FormulaValue::FromText(result, CCaculate::kText);
        return true;
    }
    case FnTrim:
    case FnTriml:
    case FnTrimr: {
        if (!CheckCount(node, 1, 1))
            return false;
        FormulaValue a;
        if (!Argument(node, 0, a))
            return false;
        QString text = a.OperandText();
        if (fn != FnTrimr)
            text = TrimLeft(text);
        if (fn != FnTriml)
            text = TrimRight(text);
        out = FormulaValue::FromText(text, CCaculate::kText);
        return true;
    }
    case FnDate: {
        if (!CheckCount(node, 0, 1))
            return false;
        // The operator's own calendar day: local time, so that early in the morning the
        // formula does not still give yesterday.
        const QDate today = QDate::currentDate();
        if (n == 0) {
            out = FormulaValue::FromText(today.toString(QStringLiteral("yyyyMMdd")), CCaculate::kText);
            return true;
        }
        FormulaValue k;
        if (!NumberArgument(node, 0, k))
            return false;
        const int part = TruncatedInt(k.num);
        out = IntegerValue(part == 0 ? today.year() : part == 1 ? today.month() : today.day());
        return true;
    }
    case FnMoney:
    case FnNum: {
        if (!CheckCount(node, 1, 1))
            return false;
        FormulaValue a;
        if (!NumberArgument(node, 0, a))
            return false;
        out = FormulaValue::FromText(fn == FnMoney ? AmountToChineseCapital(a.num)
                                                   : DigitsToChinese(TruncatedInt(a.num)),
                                     CCaculate::kText);
        return true;
    }
    }
    return Fail(CCaculate::kErrUnknownFunction, node);
}

} // namespace tqformula
