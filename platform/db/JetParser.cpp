// Jet expressions and SELECT statements into the syntax tree, lowest precedence first.
#include "platform/db/JetParser.h"

namespace platform::jet {

// Turns a token list into a syntax tree by recursive descent, moving one shared position forward
// through the tokens. Each precedence level parses its operands with the next tighter level, then
// folds the operators it owns, so the depth of the call decides how tightly an operator binds.
// Expressions and SELECT statements call each other for sub-queries. A mismatch throws, so no
// partial tree is returned. Looking ahead past the last token yields that last token again, which
// lets the tests look forward without bounds checks but needs a list holding at least one token.
const Token &Parser::Peek(int ahead) const {
    const size_t i = std::min(m_pos + size_t(ahead), m_t.size() - 1);
    return m_t[i];
}

// Matches unquoted identifiers only, so a bracketed name such as [Order] is never taken for a
// keyword.
bool Parser::IsKw(const char *kw, int ahead) const {
    const Token &t = Peek(ahead);
    return t.type == Token::Ident && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
}

bool Parser::IsOp(const char *op, int ahead) const {
    const Token &t = Peek(ahead);
    return t.type == Token::Op && t.text == QLatin1String(op);
}

// Moves on only when the keyword matches; on false the position is unchanged, so callers can try
// alternatives one after another.
bool Parser::AcceptKw(const char *kw) {
    if (!IsKw(kw))
        return false;
    ++m_pos;
    return true;
}

bool Parser::AcceptOp(const char *op) {
    if (!IsOp(op))
        return false;
    ++m_pos;
    return true;
}

// Reports the current token, so it must be called before the position moves past the offending
// one. Token positions count from 0 and are shown from 1.
void Parser::Fail(const QString &what) const {
    const Token &t = Peek();
    const QString at = t.type == Token::End
                           ? QStringLiteral("the end")
                           : QStringLiteral("'%1' (character %2)").arg(t.text, QString::number(t.pos + 1));
    throw DbError(QStringLiteral("Syntax error in the statement: %1 expected at %2.").arg(what, at), m_sql);
}

// Parentheses, functions, sub-queries, NOT and signs nest by recursion: a statement nested
// deeper than any the system writes is refused before it can exhaust the stack.
Parser::Nest::Nest(Parser *p) : m_p(p) {
    if (++m_p->m_nesting > kMaxNesting) {
        const Token &t = m_p->Peek();
        throw DbError(QStringLiteral("Expression too complex in query expression: more than %1 levels of "
                                     "nesting at character %2.")
                          .arg(QString::number(kMaxNesting), QString::number(t.pos + 1)),
                      m_p->m_sql);
    }
}

// Giving the level back in the destructor covers early returns and errors thrown deeper down.
Parser::Nest::~Nest() {
    --m_p->m_nesting;
}

NodeP Parser::Expr() {
    // This must be a named local: the level has to stay counted until the whole expression below
    // is parsed.
    Nest nest(this);
    return Or();
}

void Parser::ExpectKw(const char *kw) {
    if (!AcceptKw(kw))
        Fail(QString::fromLatin1(kw));
}

void Parser::ExpectOp(const char *op) {
    if (!AcceptOp(op))
        Fail(QStringLiteral("'%1'").arg(QLatin1String(op)));
}

void Parser::ExpectEnd() const {
    if (!AtEnd())
        Fail(QStringLiteral("end of statement"));
}

// Any identifier is accepted, keywords included. Callers for which a name is optional must rule
// out clause keywords first.
QString Parser::Name() {
    const Token &t = Peek();
    if (t.type != Token::Ident && t.type != Token::Bracketed)
        Fail(QStringLiteral("a name"));
    ++m_pos;
    return t.text;
}

// Guards the aliases written without AS. In FROM a LEFT JOIN b, LEFT is an identifier too and
// would otherwise become the alias of a. A new clause keyword that can follow a table or a select
// item belongs in this list.
bool Parser::AtClauseKeyword() const {
    static const char *const kws[] = {"FROM", "WHERE", "GROUP",  "HAVING", "ORDER", "UNION",
                                      "INTO", "INNER", "LEFT",   "RIGHT",  "JOIN",  "ON",
                                      "AS",   "SET",   "VALUES", "SELECT", "WITH"};
    for (const char *k : kws)
        if (IsKw(k))
            return true;
    return false;
}

NodeP Parser::MakeBin(const QString &op, NodeP a, NodeP b) {
    // A chain of operators is built without recursion; its length is bounded here so that
    // writing and freeing the tree stay within the stack.
    const int depth = 1 + std::max(a->depth, b->depth);
    if (depth > kMaxChain)
        throw DbError(QStringLiteral("Expression too complex in query expression: more than %1 operators "
                                     "in a row at character %2.")
                          .arg(QString::number(kMaxChain), QString::number(Peek().pos + 1)),
                      m_sql);
    auto n = std::make_unique<Node>(Node::Binary);
    n->depth = depth;
    n->text = op;
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return n;
}

// OR and XOR share one level and group from the left: a OR b XOR c is (a OR b) XOR c.
NodeP Parser::Or() {
    NodeP a = And();
    for (;;) {
        if (AcceptKw("OR"))
            a = Chain(QStringLiteral("OR"), std::move(a), And());
        else if (AcceptKw("XOR"))
            a = MakeBin(QStringLiteral("XOR"), std::move(a), And());
        else
            return a;
    }
}

NodeP Parser::And() {
    NodeP a = Not();
    while (AcceptKw("AND"))
        a = Chain(QStringLiteral("AND"), std::move(a), Not());
    return a;
}

NodeP Parser::Chain(const QString &op, NodeP a, NodeP b) {
    // AND and OR are associative: a long chain is one node with many operands, as flat as the
    // filters built of many codes are meant.
    if (a->kind == Node::Binary && a->text == op) {
        // The operands lie side by side, so another one raises the depth only if it is itself the
        // deepest.
        a->depth = std::max(a->depth, 1 + b->depth);
        a->args.push_back(std::move(b));
        return a;
    }
    return MakeBin(op, std::move(a), std::move(b));
}

// Binds looser than comparison: NOT a = b is NOT (a = b).
NodeP Parser::Not() {
    if (AcceptKw("NOT")) {
        Nest nest(this);
        auto n = std::make_unique<Node>(Node::Unary);
        n->text = QStringLiteral("NOT");
        n->args.push_back(Not());
        return n;
    }
    return Compare();
}

NodeP Parser::Compare() {
    NodeP a = Concat();
    static const char *const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
    // The order of this list does not matter, because a whole token is compared: "<" cannot match
    // the start of "<=". The spelling != is stored as <>, so later code meets one form of
    // inequality.
    for (const char *op : ops)
        if (AcceptOp(op))
            return MakeBin(QString::fromLatin1(op) == QLatin1String("!=") ? QStringLiteral("<>")
                                                                          : QString::fromLatin1(op),
                           std::move(a), Concat());
    if (AcceptKw("IS")) {
        auto n = std::make_unique<Node>(Node::IsNull);
        n->negated = AcceptKw("NOT");
        ExpectKw("NULL");
        n->args.push_back(std::move(a));
        return n;
    }
    // NOT after an operand is consumed only when LIKE, IN or BETWEEN follows; otherwise it stays
    // for the caller.
    const bool negated = IsKw("NOT") && (IsKw("LIKE", 1) || IsKw("IN", 1) || IsKw("BETWEEN", 1));
    if (negated)
        ++m_pos;
    if (AcceptKw("LIKE")) {
        auto n = std::make_unique<Node>(Node::Like);
        n->negated = negated;
        n->args.push_back(std::move(a));
        n->args.push_back(Concat());
        return n;
    }
    if (AcceptKw("BETWEEN")) {
        auto n = std::make_unique<Node>(Node::Between);
        n->negated = negated;
        n->args.push_back(std::move(a));
        // The bounds are parsed below the AND level, so that the separating AND is not swallowed.
        // In x BETWEEN 1 AND 5 AND y the bounds are 1 and 5, and the second AND joins y to the
        // result. The operands are stored as value, lower, upper.
        n->args.push_back(Concat());
        ExpectKw("AND");
        n->args.push_back(Concat());
        return n;
    }
    if (AcceptKw("IN")) {
        auto n = std::make_unique<Node>(Node::In);
        n->negated = negated;
        // The tested value is operand 0. List entries follow it, whereas a sub-query goes into sub
        // and leaves that operand alone. An empty list is refused, since at least one expression
        // is required.
        n->args.push_back(std::move(a));
        ExpectOp("(");
        if (IsKw("SELECT")) {
            n->sub = ParseSelect();
        } else {
            do
                n->args.push_back(Expr());
            while (AcceptOp(","));
        }
        ExpectOp(")");
        return n;
    }
    return a;
}

// Looser than arithmetic: 'a' & 1 + 2 joins 'a' with 3.
NodeP Parser::Concat() {
    NodeP a = Add();
    while (AcceptOp("&"))
        a = MakeBin(QStringLiteral("&"), std::move(a), Add());
    return a;
}

NodeP Parser::Add() {
    NodeP a = Mod();
    for (;;) {
        if (AcceptOp("+"))
            a = MakeBin(QStringLiteral("+"), std::move(a), Mod());
        else if (AcceptOp("-"))
            a = MakeBin(QStringLiteral("-"), std::move(a), Mod());
        else
            return a;
    }
}

NodeP Parser::Mod() {
    NodeP a = IntDiv();
    while (AcceptKw("MOD"))
        a = MakeBin(QStringLiteral("MOD"), std::move(a), IntDiv());
    return a;
}

NodeP Parser::IntDiv() {
    NodeP a = Mul();
    while (AcceptOp("\\"))
        a = MakeBin(QStringLiteral("\\"), std::move(a), Mul());
    return a;
}

NodeP Parser::Mul() {
    NodeP a = Neg();
    for (;;) {
        if (AcceptOp("*"))
            a = MakeBin(QStringLiteral("*"), std::move(a), Neg());
        else if (AcceptOp("/"))
            a = MakeBin(QStringLiteral("/"), std::move(a), Neg());
        else
            return a;
    }
}

// A sign binds looser than ^ and tighter than *: -2 ^ 2 is -(2 ^ 2), or -4, while -2 * 3 is (-2) *
// 3.
NodeP Parser::Neg() {
    if (AcceptOp("-")) {
        Nest nest(this);
        auto n = std::make_unique<Node>(Node::Unary);
        n->text = QStringLiteral("-");
        n->args.push_back(Neg());
        return n;
    }
    if (AcceptOp("+")) {
        // A plus sign leaves no node in the tree, but a run of them still recurses and so has to
        // be counted.
        Nest nest(this);
        return Neg();
    }
    return Pow();
}

// Groups from the left: 2 ^ 3 ^ 2 is 8 ^ 2, or 64.
NodeP Parser::Pow() {
    NodeP a = Primary();
    while (AcceptOp("^"))
        a = MakeBin(QStringLiteral("^"), std::move(a), Primary());
    return a;
}

NodeP Parser::Primary() {
    const Token &t = Peek();
    if (t.type == Token::Number || t.type == Token::Text) {
        auto n = std::make_unique<Node>(t.type == Token::Number ? Node::Num : Node::Text);
        n->text = t.text;
        n->literal = t.literal;
        ++m_pos;
        return n;
    }
    if (AcceptOp("(")) {
        if (IsKw("SELECT")) {
            auto n = std::make_unique<Node>(Node::Sub);
            n->sub = ParseSelect();
            ExpectOp(")");
            return n;
        }
        // Parentheses leave no node of their own; the grouping survives only in the shape of the
        // tree.
        NodeP e = Expr();
        ExpectOp(")");
        return e;
    }
    if (AcceptOp("*"))
        return std::make_unique<Node>(Node::Star);
    if (t.type == Token::Ident) {
        if (IsKw("NULL")) {
            ++m_pos;
            return std::make_unique<Node>(Node::Null);
        }
        // TRUE is stored as -1, Jet's value for it. The keyword must be tested again before the
        // position moves on.
        if (IsKw("TRUE") || IsKw("FALSE")) {
            auto n = std::make_unique<Node>(Node::Bool);
            n->text = IsKw("TRUE") ? QStringLiteral("-1") : QStringLiteral("0");
            ++m_pos;
            return n;
        }
        if (IsKw("EXISTS") && IsOp("(", 1)) {
            m_pos += 2;
            auto n = std::make_unique<Node>(Node::Exists);
            n->sub = ParseSelect();
            ExpectOp(")");
            return n;
        }
        // An identifier directly before a parenthesis is a function call whatever its name, and is
        // upper-cased so that later lookups need one spelling. Bracketed names do not get here and
        // become columns.
        if (IsOp("(", 1)) {
            auto n = std::make_unique<Node>(Node::Func);
            n->text = t.text.toUpper();
            m_pos += 2;
            if (!AcceptOp(")")) {
                // For a function node, negated means DISTINCT inside the parentheses, as in
                // Count(DISTINCT x).
                AcceptKw("DISTINCT") ? (void)(n->negated = true) : (void)0;
                do
                    n->args.push_back(Expr());
                while (AcceptOp(","));
                ExpectOp(")");
            }
            return n;
        }
    }
    if (t.type == Token::Ident || t.type == Token::Bracketed) {
        ++m_pos;
        QString first = t.text;
        // The separator is consumed only if a name or * follows. Both t.c and t!c give a column
        // with qualifier t, and t.* gives a star with that qualifier.
        if ((IsOp(".") || IsOp("!")) && (Peek(1).type == Token::Ident || Peek(1).type == Token::Bracketed ||
                                         (Peek(1).type == Token::Op && Peek(1).text == QLatin1String("*")))) {
            ++m_pos;
            if (AcceptOp("*")) {
                auto n = std::make_unique<Node>(Node::Star);
                n->qualifier = first;
                return n;
            }
            auto n = std::make_unique<Node>(Node::Col);
            n->qualifier = first;
            n->text = Name();
            return n;
        }
        auto n = std::make_unique<Node>(Node::Col);
        n->text = first;
        return n;
    }
    Fail(QStringLiteral("an expression"));
}

std::unique_ptr<FromItem> Parser::FromTerm() {
    auto f = std::make_unique<FromItem>();
    if (AcceptOp("(")) {
        if (IsKw("SELECT")) {
            f->sub = ParseSelect();
            ExpectOp(")");
        } else {
            // A parenthesised join replaces the empty item and returns before the alias step, so
            // only tables and sub-queries take an alias. The parens flag keeps the written
            // grouping.
            f = FromJoin();
            f->parens = true;
            ExpectOp(")");
            return f;
        }
    } else {
        f->table = Name();
    }
    if (AcceptKw("AS"))
        f->alias = Name();
    else if (AtName() && !AtClauseKeyword())
        f->alias = Name();
    return f;
}

// Joins nest to the left: a JOIN b ON x JOIN c ON y makes the first join the left side of the
// second. The right side is a single term, so a join there needs parentheses.
std::unique_ptr<FromItem> Parser::FromJoin() {
    auto left = FromTerm();
    for (;;) {
        QString type;
        if (AcceptKw("INNER"))
            type = QStringLiteral("INNER");
        else if (AcceptKw("LEFT"))
            type = QStringLiteral("LEFT");
        else if (AcceptKw("RIGHT"))
            type = QStringLiteral("RIGHT");
        else if (IsKw("JOIN"))
            type = QStringLiteral("INNER");
        else
            return left;
        AcceptKw("OUTER");
        ExpectKw("JOIN");
        auto j = std::make_unique<FromItem>();
        j->joinType = type;
        j->left = std::move(left);
        j->right = FromTerm();
        ExpectKw("ON");
        j->on = Expr();
        left = std::move(j);
    }
}

// Stops after the last clause it recognises without requiring the end of input, since sub-queries
// are followed by a parenthesis. A caller parsing a whole statement has to check the end itself.
std::unique_ptr<Select> Parser::ParseSelect() {
    ExpectKw("SELECT");
    auto s = std::make_unique<Select>();
    for (;;) {
        if (AcceptKw("DISTINCT"))
            s->distinct = true;
        else if (AcceptKw("DISTINCTROW") || AcceptKw("ALL"))
            ;
        else if (IsKw("TOP") && Peek(1).type == Token::Number) {
            ++m_pos;
            s->top = Next().text;
            // Reads the literal of the token just taken, which relies on Next moving forward by
            // exactly one.
            s->topLiteral = m_t[m_pos - 1].literal;
            if (IsKw("PERCENT"))
                Fail(QStringLiteral("TOP n without PERCENT"));
        } else
            break;
    }
    do {
        SelectItem item;
        item.expr = Expr();
        if (AcceptKw("AS"))
            item.alias = Name();
        else if (AtName() && !AtClauseKeyword())
            item.alias = Name();
        s->items.push_back(std::move(item));
    } while (AcceptOp(","));
    if (AcceptKw("INTO"))
        s->into = Name();
    if (AcceptKw("FROM")) {
        do
            s->from.push_back(FromJoin());
        while (AcceptOp(","));
    }
    if (AcceptKw("WHERE"))
        s->where = Expr();
    if (AcceptKw("GROUP")) {
        ExpectKw("BY");
        do
            s->groupBy.push_back(Expr());
        while (AcceptOp(","));
    }
    if (AcceptKw("HAVING"))
        s->having = Expr();
    // Unions form a chain linked to the right, where unionAll describes the link to the next
    // SELECT. Returning here leaves a closing ORDER BY with the last one: in A UNION B ORDER BY x,
    // the order is stored on B and A has none.
    if (AcceptKw("UNION")) {
        s->unionAll = AcceptKw("ALL");
        s->unionNext = ParseSelect();
        return s;
    }
    if (AcceptKw("ORDER")) {
        ExpectKw("BY");
        do {
            OrderItem o;
            o.expr = Expr();
            if (AcceptKw("DESC"))
                o.desc = true;
            else
                AcceptKw("ASC");
            s->orderBy.push_back(std::move(o));
        } while (AcceptOp(","));
    }
    return s;
}
} // namespace platform::jet
