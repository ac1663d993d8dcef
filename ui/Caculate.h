// The formula language of the whole system: report fetch and audit formulas, entry-template
// amounts, payroll items, data checks, grid-form columns and the calculator.
//
// Every value is a text with a type, 4 number or 5 text; numbers travel as canonical number
// texts (at most six decimals, no separators, the empty text for zero). The class knows the
// operators, brackets, literals and the built-in functions; variables ("#name") and further
// functions come from subclasses through the virtual operations.
//
// A formula text is turned once into a compiled form (CFormula) and that form is what runs.
// Callers that evaluate one formula many times (report and pay-sheet columns) compile it once
// with Compile and pass the CFormula to Evaluate; Evaluate of a plain text looks its compiled
// form up in a small cache shared with the evaluator's temporaries. Both give exactly what a
// fresh scan of the text would give, errors and the order of variable and function calls
// included.
#pragma once

#include <QString>
#include <memory>

namespace tqformula {
struct FormulaProgram;
class FormulaCache;
} // namespace tqformula

// A formula compiled for repeated evaluation. Cheap to copy; immutable once made.
class CFormula {
public:
    CFormula() = default;
    bool IsNull() const { return !m_program; }
    // The text the formula was compiled from.
    QString GetText() const;
    // Whether comments, "{...}" blocks and the statement label were taken out at compile time.
    bool StripsComments() const;
    // The error code of the first fault of the text itself (an unclosed quote or bracket, a
    // stray symbol ...) anywhere in it, also in a part a run might never reach; 0 when the text
    // is sound. Errors that depend on values (unknown variables, division by zero) are not
    // among them.
    int SyntaxError() const;

private:
    friend class CCaculate;
    explicit CFormula(std::shared_ptr<const tqformula::FormulaProgram> program)
        : m_program(std::move(program)) {}
    std::shared_ptr<const tqformula::FormulaProgram> m_program;
};

class CCaculate {
public:
    // Value types, also the kinds of the scanner's tokens 4 and 5.
    enum { kNumber = 4, kText = 5, kAnyType = 100 };

    // Error codes of this class; subclasses use their own ranges (-200 ...).
    enum {
        kErrBracket = -1,
        kErrDivideByZero = -2,
        kErrNumber = -3,
        kErrBadName = -4,
        kErrNoClosingBracket = -5,
        kErrUnknownVariable = -6,
        kErrUnknownFunction = -7,
        kErrSymbol = -8,
        kErrOperator = -9,
        kErrPower = -10,
        kErrTooFewArguments = -11,
        kErrTooManyArguments = -12,
        kErrQuote = -13,
        kErrType = -14,
        kErrDomain = -15,
    };

    CCaculate();
    virtual ~CCaculate();
    CCaculate(const CCaculate &) = delete;
    CCaculate &operator=(const CCaculate &) = delete;

    // --- The contract for subclasses -------------------------------------------------------

    // code = m_nError, text = its message, position = the scan offset of the failure. TRUE for
    // a negative code. Code 0 gives m_strMessage and FALSE. Subclasses map their own codes and
    // pass the others here.
    virtual bool GetError(int *code, QString &text, int *position);
    // The value of a variable; name includes the leading "#". The base fails with -6.
    virtual bool GetVariable(const QString &name, QString &result, int *type);
    // A function the base does not know; args is the text between the brackets, unevaluated.
    // The base fails with -7.
    virtual bool CallFunction(const QString &name, const QString &args, QString &result, int *type);
    // Copies the context a subclass needs (databases, variables) into a fresh evaluator made
    // by CreateSameKind. The base has none.
    virtual void CopySettingsTo(CCaculate *other) const;
    // Takes over other's error code, and its message and brace text when not empty.
    virtual void TakeErrorFrom(const CCaculate *other);
    // Checks or loads a subclass's context before a series of evaluations.
    virtual bool CheckSettings();
    // A fresh evaluator of the same class with its switches off, for evaluating parts of a
    // formula on an evaluator of the caller's kind. Every subclass overrides it.
    virtual std::unique_ptr<CCaculate> CreateSameKind() const;

    // --- Evaluation ------------------------------------------------------------------------

    // Evaluates expr; on success result and *type hold the value. On failure FALSE with
    // m_nError set; result and *type are then undefined. The empty text gives the empty number.
    bool Evaluate(QString &result, int *type, const QString &expr);
    bool Evaluate(QString &result, int *type, const CFormula &formula);
    // *value = 0, then Evaluate; a text result fails with -14; the empty text reads as 0.
    bool EvaluateNumber(double *value, const QString &expr);
    bool EvaluateNumber(double *value, const CFormula &formula);

    // The compiled form of expr under the current m_bStripComments (the label filter is applied
    // when the formula runs, so m_bLabelFilter and m_nWantedLabel may change in between).
    // Never fails: errors of the text are raised when the formula runs, at the point where a
    // scan of the text would meet them.
    CFormula Compile(const QString &expr) const;

    // A fresh evaluator of this kind prepared with CopySettingsTo, for evaluating a part of a
    // formula (an argument, a variable's expression) without disturbing this one.
    std::unique_ptr<CCaculate> CreateTemporary() const;
    // Evaluates expr on a temporary evaluator; its failure is taken over with TakeErrorFrom.
    // stripComments sets the temporary's m_bStripComments (variables' expressions may carry
    // comments and labels).
    bool EvaluateOnTemporary(const QString &expr, QString &result, int *type, bool stripComments = false);
    // The index-th argument (from 0) of args evaluated on a temporary evaluator.
    bool EvaluateArgument(const QString &args, int index, QString &result, int *type);

    QString GetBraceText() const { return m_strBraceText; }

    // --- Comment and label steps, also used by callers that prepare formulas themselves -----

    // Removes from the first "//" outside double quotes to the end. -13 on an unpaired quote.
    bool StripLineComment(QString &text);
    // Removes "/*...*/" blocks (braces FALSE) or "{...}" blocks (TRUE, the inner text of the
    // last one kept as the brace text). An unclosed block runs to the end. -13 on an unpaired
    // quote.
    bool StripBlockComments(QString &text, bool braces);
    // A leading "n:" or "nn:" label: removed from the text and returned (0 when none).
    int TakeStatementLabel(QString &text);

    // --- Argument helpers of the functions ---------------------------------------------------

    // 0 for a blank text, else the commas at bracket depth 0 outside double quotes plus 1.
    static int CountArguments(const QString &args);
    // The index-th argument exactly as written; start and end (exclusive) positions in args.
    // Beyond the last argument: the empty text and start -1.
    static QString GetArgument(const QString &args, int index, int *start = nullptr, int *end = nullptr);
    // -11 with fewer arguments than required, -12 with more.
    bool CheckArgumentCount(const QString &args, int count);
    bool CheckArgumentRange(const QString &args, int min, int max);
    // Something left after trimming blanks, tabs, carriage returns and line feeds.
    static bool HasText(const QString &text);
    // Every character an ASCII letter, digit or "_" (TRUE for the empty text).
    static bool IsIdentifier(const QString &text);

    // --- Number texts -------------------------------------------------------------------------

    // The canonical number text: rounded half away from zero to at most six decimals, trailing
    // zeros and point dropped, the empty text for zero.
    static QString CanonicalNumberText(double value);
    // A text read as the C format "%lf" reads it: its leading number, 0 when there is none.
    static double ScanNumber(const QString &text);
    // A text read as "%d" reads it: its leading integer, 0 when there is none.
    static int ScanInteger(const QString &text);

    // Sets the error code (and the scan offset reported by GetError) from inside a function.
    void SetError(int code, int position = -1);

    // Switches and results, set and read directly by callers.
    int m_nError = 0;
    QString m_strMessage;
    QString m_strBraceText;
    bool m_bStripComments = false;
    bool m_bLabelFilter = false;
    int m_nWantedLabel = 0;
    int m_nFoundLabel = 0;

private:
    std::shared_ptr<tqformula::FormulaCache> Cache() const;
    bool Run(const tqformula::FormulaProgram &program, QString &result, int *type);

    int m_nErrorPos = 0;
    mutable std::shared_ptr<tqformula::FormulaCache> m_cache;
};
