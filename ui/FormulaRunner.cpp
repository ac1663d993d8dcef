// Running compiled formulas: values, variables, operators; the built-in functions are in
// FormulaBuiltins.cpp.
#include "ui/Caculate.h"
#include "ui/FormulaProgram.h"

#include "platform/text/GbkText.h"

#include <cmath>

namespace tqformula {

namespace {

FormulaValue FormulaRunnerIntegerValue(int value) {
    return FormulaValue::FromText(QString::number(value), CCaculate::kNumber);
}

} // namespace

bool FormulaRunner::Fail(int code, const FormulaNode *node) {
    ev.SetError(code, node ? node->pos : -1);
    return false;
}

namespace {

// Formulas evaluated inside formulas (arguments, variables, a subclass's functions) on this
// thread; bounded like the nesting of one text so that no chain of them exhausts the stack. It
// counts per thread on purpose: what it guards is the thread's stack, which every evaluator (and
// every temporary one made for an argument) running on the thread shares.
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
            out = FormulaValue::Canonical(IsFormulaZero(x) ? 1.0 : 0.0);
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
    if (op == FormulaOp::Div && IsFormulaZero(numberOf(right)))
        return FailAt(CCaculate::kErrDivideByZero, pos);
    if (op == FormulaOp::Pow && IsFormulaZero(numberOf(left)) && IsFormulaZero(numberOf(right)))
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
        // All six compared exactly, as counts of 10^-7 (CompareFormulaNumbers), so that of two
        // numbers exactly one of <, = and > holds and <= is < or =.
        case FormulaOp::Eq:
            v = CompareFormulaNumbers(l, r) == 0;
            break;
        case FormulaOp::Ne:
            v = CompareFormulaNumbers(l, r) != 0;
            break;
        case FormulaOp::Gt:
            v = CompareFormulaNumbers(l, r) > 0;
            break;
        case FormulaOp::Lt:
            v = CompareFormulaNumbers(l, r) < 0;
            break;
        case FormulaOp::Ge:
            v = CompareFormulaNumbers(l, r) >= 0;
            break;
        case FormulaOp::Le:
            v = CompareFormulaNumbers(l, r) <= 0;
            break;
        case FormulaOp::And:
            v = !IsFormulaZero(l) && !IsFormulaZero(r);
            break;
        case FormulaOp::Or:
            v = !IsFormulaZero(l) || !IsFormulaZero(r);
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
    left = FormulaRunnerIntegerValue(v ? 1 : 0);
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
    BuiltinCall call{*this, node, out};
    return RunBuiltinFunction(call);
}

} // namespace tqformula
