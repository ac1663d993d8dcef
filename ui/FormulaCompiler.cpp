// Scanner and compiler of formula texts, and the comment and label steps.
#include "ui/Caculate.h"
#include "ui/FormulaProgram.h"

#include <QHash>

namespace tqformula {

namespace {

// The language's blanks are these four alone. Another space, such as the full-width one, counts as
// part of a name.
bool IsBlankChar(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The set must be plain ASCII, since each char is widened as it stands. A null QChar matches
// nothing, because the loop ends at the terminator.
bool IsOneOf(QChar c, const char *set) {
    const char16_t u = c.unicode();
    for (const char *p = set; *p; ++p)
        if (u == char16_t(*p))
            return true;
    return false;
}

// ASCII digits only: QChar::isDigit would accept full-width and other Unicode digits too.
bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Digits with at most one point (the number tokens of the language).
bool IsPlainNumber(const QString &text) {
    // "12." and ".5" pass, while "1.2.3" and "1e5" do not, and the scanner then makes them text
    // tokens.
    int points = 0;
    for (QChar c : text) {
        if (c == u'.') {
            if (++points > 1)
                return false;
        } else if (!IsDigit(c)) {
            return false;
        }
    }
    return !text.isEmpty();
}

// A text token holds the characters without their quotes, and a function call is a single token
// holding the name, the brackets and everything between. pos counts in the outermost formula. Kind
// 0 marks the end of the text.
struct Token {
    int kind = 0; // 0 none, 1 operator or bracket, 2 name, 3 function call, 4 number, 5 text
    QString text;
    int pos = 0;
};

// Cuts the text into tokens one at a time. tok is the token the compiler is looking at, and m_pos
// already stands behind it, so each Next() overwrites the previous token.
class Scanner {
public:
    Scanner(const QString &text, int offset) : m_text(text), m_offset(offset) {}

    // Reads the next token; on failure returns FALSE with error and errorPos set.
    bool Next() {
        const int n = m_text.size();
        while (m_pos < n && IsBlankChar(m_text[m_pos]))
            ++m_pos;
        tok = Token();
        tok.pos = m_offset + m_pos;
        // The end of the text is a success with kind 0, and further calls repeat it; the compiler
        // decides whether something is still missing.
        if (m_pos >= n)
            return true;
        const QChar c = m_text[m_pos];
        if (IsOneOf(c, "+-/*()[]^&|!=<>")) {
            tok.kind = 1;
            // Round and square brackets share one count and may close each other. This catches a
            // closer without an opener; an opener without a closer is found in Primary. Brackets
            // of function calls do not pass here, as a call is read as one token.
            if (c == u'(' || c == u'[') {
                ++m_depth;
            } else if (c == u')' || c == u']') {
                if (--m_depth < 0)
                    return Error(CCaculate::kErrBracket);
            }
            // At the end of the text this is a null character, which equals no operator, so the
            // tests below need no bounds check. "==" is not an operator: it scans as two "="
            // tokens, and Primary refuses the second as a symbol.
            const QChar next = m_pos + 1 < n ? m_text[m_pos + 1] : QChar();
            if ((c == u'!' || c == u'<' || c == u'>') && next == u'=') {
                tok.text = m_text.mid(m_pos, 2);
                m_pos += 2;
            } else if (c == u'&' || c == u'|') {
                if (next != c)
                    return Error(CCaculate::kErrOperator);
                tok.text = m_text.mid(m_pos, 2);
                m_pos += 2;
            } else {
                tok.text = QString(c);
                ++m_pos;
            }
            return true;
        }
        if (c == u'"') {
            // There is no escape for a quote inside a text; the next quote ends it. If none
            // follows, m_pos still stands on the opening quote, and that is the position reported.
            const int close = m_text.indexOf(u'"', m_pos + 1);
            if (close < 0)
                return Error(CCaculate::kErrQuote);
            tok.kind = 5;
            tok.text = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            return true;
        }
        if (IsDigit(c) || c == u'.') {
            // Carriage returns and line feeds end a number as blanks do, so that a formula
            // written over several lines keeps its numbers numbers.
            int end = m_pos;
            while (end < n && !IsBlankChar(m_text[end]) && !IsOneOf(m_text[end], "+-*/()[]^!<&|>="))
                ++end;
            tok.text = m_text.mid(m_pos, end - m_pos);
            tok.kind = IsPlainNumber(tok.text) ? 4 : 5;
            m_pos = end;
            return true;
        }
        // A name; an opening bracket makes it a function call that runs to its matching closer.
        int end = m_pos;
        while (end < n) {
            const QChar d = m_text[end];
            if (IsBlankChar(d) || d == u'"' || IsOneOf(d, "+-*/)]^!=<&|>"))
                break;
            if (d == u'(' || d == u'[') {
                // Finds the matching closer by counting levels and skipping brackets inside
                // quotes. In f(a,")")+1 the quoted bracket is passed over, the next one brings the
                // level back to 0, and the token is f(a,")") with "+" left to read.
                int level = 0;
                bool quoted = false;
                for (; end < n; ++end) {
                    const QChar e = m_text[end];
                    if (e == u'"') {
                        quoted = !quoted;
                    } else if (!quoted) {
                        if (e == u'(' || e == u'[')
                            ++level;
                        else if ((e == u')' || e == u']') && --level == 0)
                            break;
                    }
                }
                if (end >= n) {
                    // Moves to the end so that the error points where the closing bracket was
                    // still expected.
                    m_pos = n;
                    return Error(CCaculate::kErrNoClosingBracket);
                }
                tok.kind = 3;
                tok.text = m_text.mid(m_pos, end + 1 - m_pos);
                m_pos = end + 1;
                return true;
            }
            ++end;
        }
        tok.kind = 2;
        tok.text = m_text.mid(m_pos, end - m_pos);
        m_pos = end;
        return true;
    }

    Token tok;
    int error = 0;
    int errorPos = 0;

private:
    bool Error(int code) {
        error = code;
        errorPos = m_offset + m_pos;
        return false;
    }

    // A reference, not a copy: the text must outlive the scanner, as CompileFormula's local text
    // does.
    const QString &m_text;
    // Where this text begins within the outermost formula, so that an error inside an argument is
    // reported at its place in the whole.
    int m_offset;
    int m_pos = 0;
    int m_depth = 0;
};

using NodePtr = std::unique_ptr<FormulaNode>;

// A recursive descent parser with one method for each level of binding: Logical, Comparison, Sum,
// Product, Power, Unary and Primary, from loosest to tightest. Each method starts with its first
// token already in m_scan.tok and leaves the first token it did not use there. Errors do not stop
// compilation with an empty result; they become Fail nodes in the tree.
class Compiler {
public:
    Compiler(const QString &text, int offset, int depth) : m_scan(text, offset), m_depth(depth) {}

    NodePtr CompileAll(bool &needsContext) {
        NodePtr root;
        // The first token has to be read before Logical, which expects to find it in place.
        if (!m_scan.Next()) {
            root = ScanFailure(nullptr);
        } else {
            root = Logical();
            // Anything left after a complete expression is an error, never silently ignored.
            if (!m_failed && m_scan.tok.kind != 0)
                root = FailAfter(std::move(root), CCaculate::kErrSymbol, m_scan.tok.pos);
        }
        needsContext = m_needsContext;
        return root;
    }

private:
    // Wraps what was read so far, which may be null, in a Fail node holding the error and its
    // position. Setting m_failed ends the operator loops of all levels still open, so no further
    // tokens are read.
    NodePtr FailAfter(NodePtr before, int code, int pos) {
        auto n = std::make_unique<FormulaNode>();
        n->kind = FormulaNodeKind::Fail;
        n->code = code;
        n->pos = pos;
        n->a = std::move(before);
        m_failed = true;
        return n;
    }
    NodePtr ScanFailure(NodePtr before) {
        return FailAfter(std::move(before), m_scan.error, m_scan.errorPos);
    }

    // Reads the next token; on a scan error the node so far is followed by the failure.
    bool Advance(NodePtr &node) {
        if (m_scan.Next())
            return true;
        node = ScanFailure(std::move(node));
        return false;
    }

    // A run of operands joined by the operators of one level, kept flat so that a long sum
    // neither recurses deeply when it runs nor when it is destroyed.
    struct ChainBuilder {
        NodePtr first;
        std::unique_ptr<FormulaNode> chain;
        // The first operator turns the lone operand into a chain. From then on operands has one
        // entry more than ops and opPos: 1+2-3 keeps 1, 2, 3 beside Add, Sub.
        void Add(FormulaOp op, int pos, NodePtr operand) {
            if (!chain) {
                chain = std::make_unique<FormulaNode>();
                chain->kind = FormulaNodeKind::Chain;
                chain->pos = pos;
                chain->operands.push_back(std::move(first));
            }
            chain->ops.push_back(op);
            chain->opPos.push_back(pos);
            chain->operands.push_back(std::move(operand));
        }
        // An operand without an operator comes back as it is, with no chain node around it. Either
        // way the builder is emptied, so this can be called once.
        NodePtr Take() { return chain ? std::move(chain) : std::move(first); }
    };

    // One level of binary operators, recognised by the token's text alone.
    template <typename Next, typename Match> NodePtr Level(Next next, Match match) {
        ChainBuilder b{(this->*next)(), nullptr};
        FormulaOp op;
        while (!m_failed && match(m_scan.tok.text, op)) {
            const int pos = m_scan.tok.pos;
            // A failed right side is still added as a Fail operand, which keeps operands and
            // operators in step; m_failed then ends the loop.
            NodePtr right;
            if (m_scan.Next())
                right = (this->*next)();
            else
                right = ScanFailure(nullptr);
            b.Add(op, pos, std::move(right));
        }
        return b.Take();
    }

    // "||" and "&&" share this level, so neither binds tighter: a || b && c is one chain of three
    // operands. Brackets are needed for another grouping.
    NodePtr Logical() {
        return Level(&Compiler::Comparison, [](const QString &t, FormulaOp &op) {
            if (t == u"||")
                op = FormulaOp::Or;
            else if (t == u"&&")
                op = FormulaOp::And;
            else
                return false;
            return true;
        });
    }

    NodePtr Comparison() {
        return Level(&Compiler::Sum, [](const QString &t, FormulaOp &op) {
            if (t == u"=")
                op = FormulaOp::Eq;
            else if (t == u"!=")
                op = FormulaOp::Ne;
            else if (t == u"<")
                op = FormulaOp::Lt;
            else if (t == u">")
                op = FormulaOp::Gt;
            else if (t == u"<=")
                op = FormulaOp::Le;
            else if (t == u">=")
                op = FormulaOp::Ge;
            else
                return false;
            return true;
        });
    }

    NodePtr Sum() {
        return Level(&Compiler::Product, [](const QString &t, FormulaOp &op) {
            if (t == u"+")
                op = FormulaOp::Add;
            else if (t == u"-")
                op = FormulaOp::Sub;
            else
                return false;
            return true;
        });
    }

    NodePtr Product() {
        return Level(&Compiler::Power, [](const QString &t, FormulaOp &op) {
            if (t == u"*")
                op = FormulaOp::Mul;
            else if (t == u"/")
                op = FormulaOp::Div;
            else
                return false;
            return true;
        });
    }

    // Right-associative: the operands are read left to right like any level's, and the runner
    // combines a chain of "^" from the right.
    NodePtr Power() {
        // 2^3^2 becomes the chain 2, 3, 2 and means 2^(3^2) = 512. The operands come from Unary,
        // so a sign binds tighter than the power: -2^2 squares -2 and gives 4.
        return Level(&Compiler::Unary, [](const QString &t, FormulaOp &op) {
            op = FormulaOp::Pow;
            return t.startsWith(u'^');
        });
    }

    NodePtr Unary() {
        // t refers to the scanner's current token and changes with Next(), so the operator and
        // position are copied into the node before reading on.
        const Token &t = m_scan.tok;
        if (t.kind != 1 || (t.text != u"!" && t.text != u"+" && t.text != u"-"))
            return Primary();
        auto n = std::make_unique<FormulaNode>();
        n->kind = FormulaNodeKind::Unary;
        n->op = t.text == u"-" ? FormulaOp::Neg : t.text == u"+" ? FormulaOp::Plus : FormulaOp::Not;
        n->pos = t.pos;
        if (!m_scan.Next())
            return ScanFailure(nullptr);
        // Primary and not Unary: one sign per operand. In "--2" the second minus reaches Primary
        // and fails as a symbol, while "-(-2)" is accepted.
        n->a = Primary();
        return n;
    }

    NodePtr Primary() {
        const Token &t = m_scan.tok;
        if (t.kind == 1 && (t.text == u"(" || t.text == u"[")) {
            // Nesting is bounded so that no formula text can exhaust the stack.
            if (m_depth >= kMaxFormulaNesting)
                return FailAfter(nullptr, CCaculate::kErrBracket, t.pos);
            NodePtr none;
            if (!Advance(none))
                return none;
            // Raised while the inside is compiled, so that nested brackets and the arguments of
            // calls within them count towards the same limit.
            ++m_depth;
            NodePtr inner = Logical();
            --m_depth;
            if (m_failed)
                return inner;
            if (m_scan.tok.kind == 1 && (m_scan.tok.text == u")" || m_scan.tok.text == u"]")) {
                // Steps over the closer. If that scan fails, Advance wraps inner in the failure,
                // so returning inner is right in both cases.
                Advance(inner);
                return inner;
            }
            return FailAfter(std::move(inner), CCaculate::kErrBracket, m_scan.tok.pos);
        }
        // An operand missing at the end is not an error here: "1+" compiles with an empty right
        // side. "()" does fail, because the closer is an operator token.
        if (t.kind == 0)
            return std::make_unique<FormulaNode>(); // the empty number
        if (t.kind == 1)
            return FailAfter(nullptr, CCaculate::kErrSymbol, t.pos);
        // The node must be built before Advance, which overwrites the token t refers to.
        NodePtr operand = Operand(t);
        if (!m_failed)
            Advance(operand);
        return operand;
    }

    NodePtr Operand(const Token &t) {
        auto n = std::make_unique<FormulaNode>();
        n->pos = t.pos;
        switch (t.kind) {
        case 2:
            // A bare word is a text constant, as if it were quoted. A leading # makes it a
            // variable, whose name after the # must be a valid identifier; the node keeps the name
            // with its #.
            if (!t.text.startsWith(u'#')) {
                n->value = FormulaValue::FromText(t.text, CCaculate::kText);
                break;
            }
            if (!CCaculate::IsIdentifier(t.text.mid(1)))
                return FailAfter(nullptr, CCaculate::kErrBadName, t.pos);
            n->kind = FormulaNodeKind::Variable;
            n->name = t.text;
            // The value depends on the surroundings the formula runs in, so the flag is passed up
            // to the program that holds this node.
            m_needsContext = true;
            break;
        case 3:
            return Call(t);
        case 4:
            n->value = FormulaValue::FromText(t.text, CCaculate::kNumber);
            break;
        default:
            n->value = FormulaValue::FromText(t.text, CCaculate::kText);
            break;
        }
        return n;
    }

    NodePtr Call(const Token &t) {
        int open = 0;
        // Needs no bounds check: the scanner makes a call token just when it has met an opening
        // bracket.
        while (t.text[open] != u'(' && t.text[open] != u'[')
            ++open;
        const QString name = t.text.left(open);
        if (!CCaculate::IsIdentifier(name)) {
            return FailAfter(nullptr, CCaculate::kErrBadName, t.pos);
        }
        auto n = std::make_unique<FormulaNode>();
        n->pos = t.pos;
        // The two characters taken off are the brackets themselves: for iif(a,b), size 8 and open
        // 3, this is mid(4, 3), which gives a,b.
        n->name = name;
        // The argument text runs to the bracket that closes the call's own opening bracket.
        n->args = t.text.mid(open + 1, t.text.size() - open - 2);
        const int id = FindBuiltinFunction(name);
        // An unknown name is no error at this point. The call is kept as External with its
        // argument text unsplit, to be resolved when it runs.
        if (id < 0) {
            n->kind = FormulaNodeKind::External;
            m_needsContext = true;
            return n;
        }
        n->kind = FormulaNodeKind::Builtin;
        n->code = id;
        const int count = CCaculate::CountArguments(n->args);
        // The position of the argument text in the outermost formula: a call at 10 named iif has
        // its arguments from 10 + 3 + 1 = 14, and each argument adds its own start.
        const int argsOffset = t.pos + open + 1;
        for (int i = 0; i < count; ++i) {
            int start = 0, end = 0;
            FormulaArgument arg;
            arg.text = CCaculate::GetArgument(n->args, i, &start, &end);
            arg.blank = !CCaculate::HasText(arg.text);
            // Every argument becomes a program of its own, one level deeper. An error in it stays
            // inside that program and does not set m_failed here, so it matters only if the
            // argument is run; this lets iif pass over a faulty branch it does not choose. The
            // need for a context, by contrast, is passed up.
            arg.program = CompileFormula(arg.text, false, argsOffset + start, m_depth + 1);
            m_needsContext = m_needsContext || arg.program->needsContext;
            n->arguments.push_back(std::move(arg));
        }
        return n;
    }

    Scanner m_scan;
    int m_depth; // brackets and function calls around the text being compiled
    bool m_failed = false;
    bool m_needsContext = false;
};

} // namespace

int StripFormulaLineComment(QString &text) {
    int from = 0;
    for (;;) {
        const int at = text.indexOf(u"//", from);
        if (at < 0)
            return 0;
        // An odd number of quotes before the slashes means they stand inside a text, and the
        // search goes on behind its closing quote. In "a//b"+1 // c the first pair is skipped and
        // the text is cut at the second, leaving "a//b"+1 and a blank.
        if (text.left(at).count(u'"') % 2 == 0) {
            text.truncate(at);
            return 0;
        }
        const int quote = text.indexOf(u'"', at);
        if (quote < 0)
            return CCaculate::kErrQuote;
        from = quote + 1;
    }
}

int StripFormulaBlocks(QString &text, bool braces, QString *braceText) {
    const QString opener = braces ? QStringLiteral("{") : QStringLiteral("/*");
    const QString closer = braces ? QStringLiteral("}") : QStringLiteral("*/");
    int from = 0;
    for (;;) {
        const int at = text.indexOf(opener, from);
        if (at < 0)
            return 0;
        // The same quote test as for line comments. Blocks found earlier are already removed, so
        // quotes inside them do not upset the count.
        if (text.left(at).count(u'"') % 2 != 0) {
            const int quote = text.indexOf(u'"', at);
            if (quote < 0)
                return CCaculate::kErrQuote;
            from = quote + 1;
            continue;
        }
        const int innerStart = at + opener.size();
        const int close = text.indexOf(closer, innerStart);
        // A block without a closer is not an error: it runs to the end of the text and is dropped
        // with it.
        if (close < 0) {
            if (braces && braceText)
                *braceText = text.mid(innerStart);
            text.truncate(at);
            return 0;
        }
        // Overwritten by each block, so with several braces the last one's text remains.
        if (braces && braceText)
            *braceText = text.mid(innerStart, close - innerStart);
        text.remove(at, close + closer.size() - at);
        // What followed the block now starts at this position, so the search resumes here and not
        // behind the old closer.
        from = at;
    }
}

// Takes a leading label of one or two digits and a colon off the text: "12: a+b" gives 12 and
// leaves " a+b". Leading blanks are removed even when there is no label. A result of 0 means no
// label, and "0:" gives it as well, though its characters are removed.
int TakeFormulaLabel(QString &text) {
    int lead = 0;
    while (lead < text.size() && IsBlankChar(text[lead]))
        ++lead;
    text.remove(0, lead);
    for (int colon = 1; colon <= 2; ++colon) {
        if (text.size() <= colon || text[colon] != u':')
            continue;
        bool digits = true;
        for (int i = 0; i < colon; ++i)
            digits = digits && IsDigit(text[i]);
        if (!digits)
            return 0;
        const int label = text.left(colon).toInt();
        text.remove(0, colon + 1);
        return label;
    }
    return 0;
}

std::shared_ptr<const FormulaProgram> CompileFormula(const QString &source, bool stripComments, int offset,
                                                     int depth) {
    auto program = std::make_shared<FormulaProgram>();
    program->source = source;
    program->stripsComments = stripComments;
    QString text = source;
    if (stripComments) {
        // The comments go before the label is looked for, so a label standing behind a comment is
        // still found. The first error ends the preparation.
        int err = StripFormulaLineComment(text);
        if (!err)
            err = StripFormulaBlocks(text, false, nullptr);
        if (!err)
            err = StripFormulaBlocks(text, true, &program->braceText);
        if (err) {
            // This return and the one for an empty text leave root unset, so check prepareError
            // and empty before using it. A text of blanks compiled without stripping is not empty
            // and yields a root with the empty number.
            program->prepareError = err;
            return program;
        }
        program->label = TakeFormulaLabel(text);
        // Positions then count in the prepared text.
    }
    if (text.isEmpty()) {
        program->empty = true;
        return program;
    }
    // The limit for nested calls, which recurse through Call and arrive here one level deeper each
    // time; Primary guards plain brackets. The result is a Fail root, so the caller of a deep
    // argument still gets a program it can hold.
    if (depth > kMaxFormulaNesting) {
        auto fail = std::make_unique<FormulaNode>();
        fail->kind = FormulaNodeKind::Fail;
        fail->code = CCaculate::kErrBracket;
        fail->pos = offset;
        program->root = std::move(fail);
        return program;
    }
    Compiler compiler(text, offset, depth);
    program->root = compiler.CompileAll(program->needsContext);
    return program;
}

int FindBuiltinFunction(const QString &name) {
    // A name's place in this list is its function number, from 0 for abs to 31 for num, and the
    // dispatch table is indexed by it. The list and the enumeration must change together, or names
    // would run other functions. Lookup is case-sensitive: "ABS" is not found, gives -1 and is
    // compiled as an External call.
    static const QHash<QString, int> table = [] {
        // In the order of FormulaFunction.
        static const char *const names[] = {
            "abs",    "absz",    "absf",    "sign",       "sqrt",   "exp",    "ln",    "log",
            "sin",    "cos",     "tg",      "ctg",        "arcsin", "arccos", "arctg", "iif",
            "caseif", "caseone", "strrepl", "formatcode", "round",  "len",    "val",   "str",
            "left",   "right",   "trim",    "triml",      "trimr",  "date",   "money", "num"};
        QHash<QString, int> t;
        int i = 0;
        for (const char *n : names)
            t.insert(QString::fromLatin1(n), i++);
        return t;
    }();
    return table.value(name, -1);
}

} // namespace tqformula
