// The compiled form of a formula text, private to the evaluator.
//
// The compiler mirrors the scan of the text step by step: every error the scan would meet
// becomes a failing node at the place where the scan meets it, so that running the tree calls
// variables and functions, and fails, in exactly the order a scan of the text would.
#pragma once

#include "platform/text/DecimalRounding.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CCaculate;

// Internals of the evaluator; nothing outside it uses them.
namespace tqformula {

struct FormulaValue {
    int type = 4;
    // For numbers: what "%lf" reads from the text.
    double num = 0;
    // For numbers made by an operation the text is made only when someone reads it.
    mutable QString text;
    mutable bool textReady = true;

    const QString &Text() const;
    // The text an operation on texts uses: numbers as their canonical text.
    QString OperandText() const;
    static FormulaValue Canonical(double canonicalValue);
    static FormulaValue FromText(const QString &text, int type);
};

enum class FormulaOp {
    Or,
    And,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Add,
    Sub,
    Mul,
    Div,
    Pow, // binary
    Neg,
    Plus,
    Not, // unary
};

enum class FormulaNodeKind {
    Literal,  // value
    Variable, // name
    External, // name, args: a function the base does not know
    Builtin,  // function, arguments
    Unary,    // op, a
    Chain,    // operands joined by ops; a chain of "^" combines from the right
    Fail,     // a (run first when present), then fail with code
};

struct FormulaProgram;

struct FormulaArgument {
    QString text;
    bool blank = true;
    std::shared_ptr<const FormulaProgram> program;
};

struct FormulaNode {
    FormulaNodeKind kind = FormulaNodeKind::Literal;
    int pos = 0;
    int code = 0; // Fail: error code; Builtin: function number
    FormulaOp op = FormulaOp::Add;
    FormulaValue value;
    QString name;
    QString args;
    std::unique_ptr<FormulaNode> a;
    std::vector<FormulaArgument> arguments;
    std::vector<std::unique_ptr<FormulaNode>> operands;
    std::vector<FormulaOp> ops;
    std::vector<int> opPos;
};

struct FormulaProgram {
    QString source;
    bool stripsComments = false;
    int prepareError = 0; // -13 from the comment steps
    int label = 0;
    QString braceText;
    bool empty = false;
    // Somewhere a variable or a function of a subclass: arguments holding one must run on a
    // temporary evaluator of the caller's kind.
    bool needsContext = false;
    std::unique_ptr<FormulaNode> root;
};

// Compiles text (after the comment steps when stripComments); offset is added to every position.
// Brackets and function calls may nest this deep; deeper fails with -1.
inline constexpr int kMaxFormulaNesting = 200;

std::shared_ptr<const FormulaProgram> CompileFormula(const QString &text, bool stripComments, int offset = 0,
                                                     int depth = 0);

// The built-in functions; the mathematical ones come first and take one number each.
enum FormulaFunction {
    FnAbs,
    FnAbsz,
    FnAbsf,
    FnSign,
    FnSqrt,
    FnExp,
    FnLn,
    FnLog,
    FnSin,
    FnCos,
    FnTg,
    FnCtg,
    FnArcsin,
    FnArccos,
    FnArctg,
    FnIif,
    FnCaseif,
    FnCaseone,
    FnStrrepl,
    FnFormatcode,
    FnRound,
    FnLen,
    FnVal,
    FnStr,
    FnLeft,
    FnRight,
    FnTrim,
    FnTriml,
    FnTrimr,
    FnDate,
    FnMoney,
    FnNum,
};

// Built-in function number of a name, -1 for a name the base does not know.
int FindBuiltinFunction(const QString &name);

// Comment and label steps shared by the compiler and the evaluator's own operations.
int StripFormulaLineComment(QString &text);
int StripFormulaBlocks(QString &text, bool braces, QString *braceText);
int TakeFormulaLabel(QString &text);

// Canonical rounding: the value "%lf" reads back from the canonical number text (0 for the
// empty text). Non-finite values are returned as they are.
double CanonicalValue(double value);
// Numbers compare as whole counts of 10^-7, exactly, with no tolerance: every result carries six
// decimals (its canonical text), so 0.1+0.2 equals 0.3 and 100.000001 differs from 100, and a
// literal written with more decimals counts to the seventh (1.00000001 is 1, 1.0000002 is not).
// Beyond the range of the counts (about 9.2e11) the doubles themselves are compared.
inline int CompareFormulaNumbers(double left, double right) {
    std::int64_t l = 0, r = 0;
    if (RoundToUnits(left, 7, l) && RoundToUnits(right, 7, r))
        return l < r ? -1 : (l > r ? 1 : 0);
    return left < right ? -1 : (left > right ? 1 : 0);
}
// Whether a number counts as zero: its count of 10^-7 is 0.
inline bool IsFormulaZero(double value) {
    return CompareFormulaNumbers(value, 0.0) == 0;
}

struct BuiltinCall;

// Runs compiled nodes on one evaluator.
struct FormulaRunner {
    CCaculate &ev;
    bool Run(const FormulaProgram &program, FormulaValue &out);
    bool Eval(const FormulaNode *node, FormulaValue &out);

private:
    // The program's root within the bound on formulas run inside formulas; a run beyond it fails
    // at caller (the argument's function, null for a whole formula).
    bool RunRoot(const FormulaProgram &program, const FormulaNode *caller, FormulaValue &out);
    bool Fail(int code, const FormulaNode *node);
    bool FailAt(int code, int pos);
    bool Binary(FormulaOp op, int pos, FormulaValue &left, const FormulaValue &right);
    bool Builtin(const FormulaNode *node, FormulaValue &out);
    bool Argument(const FormulaNode *node, int index, FormulaValue &out);
    bool NumberArgument(const FormulaNode *node, int index, FormulaValue &out);
    bool CheckCount(const FormulaNode *node, int min, int max);

    friend struct BuiltinCall;
};

// One call of a built-in function as its implementation sees it: the node with its arguments,
// the value to set, and the runner's argument and error helpers.
struct BuiltinCall {
    FormulaRunner &runner;
    const FormulaNode *node;
    FormulaValue &out;

    int Count() const;
    bool IsBlank(int index) const;
    bool CheckCount(int min, int max) { return runner.CheckCount(node, min, max); }
    bool Argument(int index, FormulaValue &value) { return runner.Argument(node, index, value); }
    bool NumberArgument(int index, FormulaValue &value) { return runner.NumberArgument(node, index, value); }
    bool Fail(int code) { return runner.Fail(code, node); }
};

// Runs the built-in function of call.node (its code is a FormulaFunction) through the tables of
// FormulaBuiltins.cpp.
bool RunBuiltinFunction(BuiltinCall &call);

} // namespace tqformula
