// The syntax tree written as SQLite SQL.
#include "platform/db/JetWriter.h"

#include "platform/db/SqlText.h"

namespace platform::jet {

// Guesses the type of an expression from its shape and the schema, without running anything. The
// writers use the answer to choose between text and number forms, so Unknown is the cautious
// result: it leads to a function that decides at run time, such as jet_add, or to a plain
// comparison without NOCASE.
VT Writer::TypeOf(const Node &n, const Scope *scope) const {
    switch (n.kind) {
    case Node::Num:
    case Node::Bool:
    case Node::Between:
    case Node::In:
    case Node::Exists:
    case Node::IsNull:
    case Node::Like:
        return VT::Num;
    case Node::Text:
        return VT::Text;
    case Node::Null:
        return VT::Null;
    case Node::Col: {
        // An unresolved column, or one from a derived table, has no definition, so it must stay
        // Unknown and not fall back to a number.
        const FieldDef *f = Field(n, scope);
        if (!f)
            return VT::Unknown;
        if (IsTextColumnType(f->type))
            return VT::Text;
        return f->type == JetType::Unknown || f->type == JetType::Binary ? VT::Unknown : VT::Num;
    }
    case Node::Star:
        return VT::Unknown;
    case Node::Sub:
        // A subquery is typed by its first result column, and only when it reads one named table.
        // The inner scope is chained to the outer one, so a correlated column still resolves.
        // Joins and derived tables stay Unknown.
        if (n.sub && !n.sub->items.empty() && n.sub->from.size() == 1 && !n.sub->from[0]->table.isEmpty()) {
            Scope inner;
            inner.outer = scope;
            inner.tables.push_back(
                {n.sub->from[0]->alias.isEmpty() ? n.sub->from[0]->table : n.sub->from[0]->alias,
                 Table(n.sub->from[0]->table)});
            return TypeOf(*n.sub->items[0].expr, &inner);
        }
        return VT::Unknown;
    case Node::Unary:
        return n.text == QLatin1String("-") ? VT::Num : VT::Num;
    case Node::Binary: {
        if (n.text == QLatin1String("&"))
            return VT::Text;
        // Follows the order Written relies on for +: a NULL side wins, then a number on either
        // side makes the sum a number, and only two texts make a text. With one text and one
        // Unknown side the result is Unknown.
        if (n.text == QLatin1String("+")) {
            const VT a = TypeOf(*n.args[0], scope), b = TypeOf(*n.args[1], scope);
            if (a == VT::Null || b == VT::Null)
                return VT::Null;
            if (a == VT::Num || b == VT::Num)
                return VT::Num;
            if (a == VT::Text && b == VT::Text)
                return VT::Text;
            return VT::Unknown;
        }
        return VT::Num;
    }
    case Node::Func: {
        static const char *const texts[] = {"LEFT",  "RIGHT",  "MID",  "TRIM",  "LTRIM",  "RTRIM",  "UCASE",
                                            "LCASE", "SPACE",  "STR",  "CSTR",  "CHR",    "FORMAT", "STRING",
                                            "LEFT$", "RIGHT$", "MID$", "TRIM$", "UCASE$", "LCASE$"};
        for (const char *t : texts)
            if (n.text == QLatin1String(t))
                return VT::Text;
        if (n.text == QLatin1String("MAX") || n.text == QLatin1String("MIN") ||
            n.text == QLatin1String("FIRST") || n.text == QLatin1String("LAST"))
            return n.args.empty() ? VT::Unknown : TypeOf(*n.args[0], scope);
        // The branches must agree. IIF skips its condition, NULL branches are passed over, and two
        // different types give Unknown: IIF(c,'a',NULL) is Text, IIF(c,1,'a') is Unknown.
        if (n.text == QLatin1String("IIF") || n.text == QLatin1String("NZ")) {
            const size_t first = n.text == QLatin1String("IIF") ? 1 : 0;
            VT t = VT::Null;
            for (size_t i = first; i < n.args.size(); ++i) {
                const VT a = TypeOf(*n.args[i], scope);
                if (a == VT::Null)
                    continue;
                if (t == VT::Null)
                    t = a;
                else if (t != a)
                    return VT::Unknown;
            }
            return t == VT::Null ? VT::Unknown : t;
        }
        // A function not named above counts as a number, so a new function that returns text has
        // to be added to the list, or its comparisons lose the trimming and NOCASE.
        return VT::Num;
    }
    }
    return VT::Unknown;
}

// Each bound literal appends one entry to m_params and returns one ?, so the entries line up with
// the question marks only if the caller puts the pieces into the SQL in the order it wrote them,
// each exactly once. Without binding, or with a negative literal index, the value itself goes into
// the SQL.
QString Writer::Literal(const Node &n, bool rtrim) {
    if (n.kind == Node::Num) {
        if (m_bind && n.literal >= 0) {
            m_params.push_back({n.literal, BoundLiteral::Plain, 0, QString()});
            return QStringLiteral("?");
        }
        return n.text;
    }
    // A bound text cannot be trimmed here, because its value comes later; the RTrim kind passes
    // the trimming on to whoever binds it.
    if (m_bind && n.literal >= 0) {
        m_params.push_back({n.literal, rtrim ? BoundLiteral::RTrim : BoundLiteral::Plain, 0, QString()});
        return QStringLiteral("?");
    }
    return SqlQuote(rtrim ? RTrimmed(n.text) : n.text);
}

// Notes a literal whose value has shaped the SQL text itself. The same SQL must not be reused with
// another value for such a literal, unlike one that is only a bound parameter.
void Writer::Fix(const Node &n) {
    if (n.literal >= 0)
        m_fixed.push_back(n.literal);
}

QString Writer::Operand(const Node &n, const Scope *scope, bool text, int min) {
    if (text && n.kind == Node::Text) {
        m_prec = kAtom;
        return Literal(n, true);
    }
    // Only a computed text is wrapped. Left(NA,2) becomes rtrim(substr(NA,1,2)), while a column
    // falls through to Sub unchanged. The result is a function call and so an atom, which is why
    // min plays no part here.
    if (text && n.kind != Node::Col && n.kind != Node::Null && TypeOf(n, scope) == VT::Text) {
        const QString e = QStringLiteral("rtrim(%1)").arg(Expr(n, scope));
        m_prec = kAtom;
        return e;
    }
    return Sub(n, scope, min);
}

// m_prec describes the last expression written, so it has to be read straight after Expr and
// before anything else is written. The parentheses make the result an atom, and m_prec is updated
// to say so for the next caller.
QString Writer::Sub(const Node &n, const Scope *scope, int min) {
    const QString e = Expr(n, scope);
    if (m_prec >= min)
        return e;
    m_prec = kAtom;
    return QLatin1Char('(') + e + QLatin1Char(')');
}

QString Writer::Logic(const Node &n, const Scope *scope) {
    // A long chain (a filter of many codes) is written as a balanced tree of short flat runs:
    // SQLite's parser stack and its expression depth both stay small whatever the length.
    const QString op = QLatin1Char(' ') + n.text + QLatin1Char(' ');
    // The loosest operand that may stay bare: an AND inside an OR needs no parentheses, an OR
    // inside an AND does.
    const int min = n.text == QLatin1String("OR") ? kAnd : kNot;
    QStringList terms;
    for (const auto &a : n.args)
        terms << Sub(*a, scope, min);
    constexpr int kRun = 32;
    // Grouping keeps the terms in order, so bound literals stay in step, and AND and OR give the
    // same result however they are grouped. 2000 terms become 63 groups, then 2, and the loop
    // ends; 32 or fewer are never grouped.
    while (terms.size() > kRun) {
        QStringList grouped;
        for (int i = 0; i < terms.size(); i += kRun)
            grouped << QLatin1Char('(') + terms.mid(i, kRun).join(op) + QLatin1Char(')');
        terms = grouped;
    }
    // Set last, because writing the terms has overwritten it. The outermost join is still a bare
    // chain of this operator, grouped or not.
    m_prec = n.text == QLatin1String("OR") ? kOr : kAnd;
    return terms.join(op);
}

// Turns a Jet pattern into a SQLite LIKE pattern: 'a_b*' becomes 'a\_b%' with escaped set, so that
// the underscore matches only itself and the caller adds the ESCAPE clause.
QString Writer::LikeFromJet(const QString &pattern, bool *needsFunction, bool *escaped) {
    QString out;
    *needsFunction = false;
    *escaped = false;
    for (QChar c : pattern) {
        if (c == QLatin1Char('*'))
            out += QLatin1Char('%');
        else if (c == QLatin1Char('?'))
            out += QLatin1Char('_');
        else if (c == QLatin1Char('#') || c == QLatin1Char('[')) {
            *needsFunction = true;
            // LIKE has no digit wildcard and no character class. The empty result is not a
            // pattern: the caller must look at needsFunction first and hand the original pattern
            // to jet_like.
            return QString();
        } else if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            out += c;
            *escaped = true;
        } else
            out += c;
    }
    return out;
}

QString Writer::Func(const Node &n, const Scope *scope) {
    // LEFT$ and LEFT are written alike from here on, while error messages keep the name as the
    // query has it. Names are compared exactly, so they must arrive in upper case.
    QString name = n.text;
    if (name.endsWith(QLatin1Char('$')))
        name.chop(1);
    if (name == QLatin1String("IIF")) {
        // iif(a,x,iif(b,y,z)) is one CASE with two WHENs: nested iifs in the else branch cost
        // SQLite's parser nothing however many there are.
        QString out = QStringLiteral("CASE");
        const Node *at = &n;
        for (;;) {
            // Checked on every turn of the loop, so an inner IIF with a missing argument is
            // refused as well, before its arguments are read.
            if (at->args.size() != 3)
                throw DbError(
                    QStringLiteral("Wrong number of arguments used with function %1 in query expression.")
                        .arg(at->text),
                    m_sql);
            const QString cond = Expr(*at->args[0], scope);
            const QString then = Value(*at->args[1], scope);
            // Both parts go in with one arg call. Filled in one after the other, a condition such
            // as NA LIKE '%2%' would have its own %2 taken for the second placeholder.
            out += QStringLiteral(" WHEN %1 THEN %2").arg(cond, then);
            const Node &other = *at->args[2];
            if (other.kind == Node::Func &&
                (other.text == QLatin1String("IIF") || other.text == QLatin1String("IIF$"))) {
                // Moves down the else branch without recursion: IIF(a,1,IIF(b,2,3)) comes out as
                // CASE WHEN a THEN 1 WHEN b THEN 2 ELSE 3 END.
                at = &other;
                continue;
            }
            out += QStringLiteral(" ELSE %1 END").arg(Value(other, scope));
            return out;
        }
    }
    // The arguments are written once, left to right, and may already have added parameters. Each
    // branch below therefore has to use them all once and in this order; dropping or swapping one
    // would shift the values of the question marks after it.
    QStringList a;
    for (size_t i = 0; i < n.args.size(); ++i) // iif's condition stays a condition
        a << (i == 0 && name == QLatin1String("IIF") ? Expr(*n.args[i], scope) : Value(*n.args[i], scope));
    const auto need = [&](int lo, int hi) {
        if (a.size() < lo || a.size() > hi)
            throw DbError(
                QStringLiteral("Wrong number of arguments used with function %1 in query expression.")
                    .arg(n.text),
                m_sql);
    };
    const auto call = [&](const char *f) {
        return QString::fromLatin1(f) + QLatin1Char('(') + a.join(QLatin1Char(',')) + QLatin1Char(')');
    };
    if (name == QLatin1String("LEFT")) {
        need(2, 2);
        // substr counts from 1, as Jet's Mid does, so Left(x,3) is substr(x,1,3) and Mid passes
        // through unchanged.
        return QStringLiteral("substr(%1,1,%2)").arg(a[0], a[1]);
    }
    if (name == QLatin1String("RIGHT")) {
        need(2, 2);
        return call("jet_right");
    }
    if (name == QLatin1String("MID")) {
        need(2, 3);
        return call("substr");
    }
    if (name == QLatin1String("LEN")) {
        need(1, 1);
        return call("length");
    }
    if (name == QLatin1String("TRIM") || name == QLatin1String("LTRIM") || name == QLatin1String("RTRIM")) {
        need(1, 1);
        // The explicit ' ' limits trimming to blanks. The name has already lost its $ and gives
        // the SQLite function once in lower case.
        return QStringLiteral("%1(%2,' ')").arg(name.toLower(), a[0]);
    }
    if (name == QLatin1String("UCASE")) {
        need(1, 1);
        return call("upper");
    }
    if (name == QLatin1String("LCASE")) {
        need(1, 1);
        return call("lower");
    }
    if (name == QLatin1String("ABS")) {
        need(1, 1);
        return call("abs");
    }
    if (name == QLatin1String("ISNULL")) {
        need(1, 1);
        // Writes -1 itself, because IsTruth does not count function calls as truth values and
        // Value would leave SQLite's 1 as it is.
        return QStringLiteral("(CASE WHEN %1 IS NULL THEN -1 ELSE 0 END)").arg(a[0]);
    }
    if (name == QLatin1String("NZ")) {
        need(1, 2);
        // With one argument a NULL turns into 0, whatever type the argument has.
        return QStringLiteral("coalesce(%1,%2)").arg(a[0], a.size() > 1 ? a[1] : QStringLiteral("0"));
    }
    if (name == QLatin1String("COUNT") || name == QLatin1String("SUM") || name == QLatin1String("AVG") ||
        name == QLatin1String("MAX") || name == QLatin1String("MIN")) {
        // A qualified star loses its qualifier here: SQLite accepts count(*) but not count(T.*).
        if (n.args.size() == 1 && n.args[0]->kind == Node::Star)
            return name + QStringLiteral("(*)");
        // On a function node, negated means DISTINCT: COUNT(DISTINCT x).
        return name + (n.negated ? QStringLiteral("(DISTINCT ") : QStringLiteral("(")) +
               a.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (name == QLatin1String("FIRST") || name == QLatin1String("LAST")) {
        need(1, 1);
        return name == QLatin1String("FIRST") ? call("jet_first") : call("jet_last");
    }
    // Jet name, SQL function, and the least and most arguments allowed. Several Jet names may
    // share one function, as CINT and CLNG do. Each function named here has to be registered on
    // the connection, since SQLite has none of them built in.
    static const struct {
        const char *jet;
        const char *sqlite;
        int lo, hi;
    } custom[] = {
        {"VAL", "jet_val", 1, 1},
        {"STR", "jet_str", 1, 1},
        {"CSTR", "jet_cstr", 1, 1},
        {"INSTR", "jet_instr", 2, 4},
        {"SPACE", "jet_space", 1, 1},
        {"INT", "jet_int", 1, 1},
        {"FIX", "jet_fix", 1, 1},
        {"ROUND", "jet_round", 1, 2},
        {"CINT", "jet_clng", 1, 1},
        {"CLNG", "jet_clng", 1, 1},
        {"CDBL", "jet_cdbl", 1, 1},
        {"CSNG", "jet_cdbl", 1, 1},
        {"CCUR", "jet_cdbl", 1, 1},
        {"STRCOMP", "jet_strcomp", 2, 3},
        {"SGN", "jet_sgn", 1, 1},
        {"SQR", "jet_sqr", 1, 1},
        {"CHR", "jet_chr", 1, 1},
        {"ASC", "jet_asc", 1, 1},
        {"STRING", "jet_string", 2, 2},
        // Not Jet's: a stored amount in whole cents, a quantity in ten-thousandths, rounded half
        // away from zero as the exact money types round. Sums of money add these.
        {"MONEY_CENTS", "money_cents", 1, 1},
        {"MONEY_UNITS", "money_units", 1, 1},
    };
    for (const auto &c : custom)
        if (name == QLatin1String(c.jet)) {
            need(c.lo, c.hi);
            return call(c.sqlite);
        }
    // SQLite knows functions of the same names with other meanings (Hex, Log, Format ...):
    // none of them is reached by accident.
    throw DbError(QStringLiteral("Undefined function '%1' in expression.").arg(n.text), m_sql);
}

// A truth value is negated, so SQLite's 1 becomes -1 while 0 and NULL stay as they are: a = 1 in a
// result column is written (-(a = 1)). Conditions in WHERE, HAVING, ON and CASE WHEN go through
// Expr instead, where the sign does not matter.
QString Writer::Value(const Node &n, const Scope *scope) {
    if (!IsTruth(n))
        return Expr(n, scope);
    const QString e = QStringLiteral("(-%1)").arg(Sub(n, scope, kAtom));
    m_prec = kAtom;
    return e;
}

QString Writer::Key(const Node &n, const Scope *scope) {
    if (n.kind == Node::Col || TypeOf(n, scope) != VT::Text)
        return Expr(n, scope);
    // COLLATE binds tighter than any operator, so without kAtom it would apply only to the last
    // part of a || b.
    return Sub(n, scope, kAtom) + QStringLiteral(" COLLATE NOCASE");
}

// Writing the parts of an expression leaves their precedence in m_prec, so the level of the whole
// is kept in a local and stored at the end. It starts as kAtom: a branch of Written that returns a
// bare operator must set *prec, or callers will leave out parentheses that are needed.
QString Writer::Expr(const Node &n, const Scope *scope) {
    int prec = kAtom;
    QString e = Written(n, scope, &prec);
    m_prec = prec;
    return e;
}

QString Writer::Written(const Node &n, const Scope *scope, int *prec) {
    switch (n.kind) {
    case Node::Num:
    case Node::Text:
        return Literal(n, false);
    case Node::Null:
        return QStringLiteral("NULL");
    case Node::Bool:
        // Jet's true is -1. The parentheses keep the minus sign from joining one written before
        // it.
        return n.text == QLatin1String("0") ? n.text : QStringLiteral("(-1)");
    case Node::Col: {
        if (n.qualifier.isEmpty())
            return SqlQuoteName(n.text);
        return SqlQuoteName(n.qualifier) + QLatin1Char('.') + SqlQuoteName(n.text);
    }
    case Node::Star:
        return n.qualifier.isEmpty() ? QStringLiteral("*") : SqlQuoteName(n.qualifier) + QStringLiteral(".*");
    case Node::Func:
        return Func(n, scope);
    case Node::Unary:
        if (n.text == QLatin1String("NOT")) {
            // NOT binds looser than a comparison, so NOT a = 1 stays bare and means NOT (a = 1),
            // while an AND or OR under it gets parentheses.
            const QString e = QStringLiteral("NOT ") + Sub(*n.args[0], scope, kNot);
            *prec = kNot;
            return e;
        }
        // The outer parentheses matter for a double minus: it comes out as (-(-5)), where --5
        // would start an SQL comment.
        return QStringLiteral("(-%1)").arg(Sub(*n.args[0], scope, kAtom));
    case Node::IsNull:
        return QStringLiteral("(%1 IS %2NULL)").arg(Sub(*n.args[0], scope, kAdd), n.negated ? "NOT " : "");
    case Node::Exists:
        // The current scope becomes the outer one, so that columns of the enclosing query used
        // inside still find their types.
        return QStringLiteral("EXISTS (%1)").arg(SelectSql(*n.sub, scope, false));
    case Node::Sub:
        return QStringLiteral("(%1)").arg(SelectSql(*n.sub, scope, false));
    case Node::Between: {
        // Only the tested value decides whether this is a text comparison; the types of the bounds
        // are not asked. The collation on the left operand governs both bounds. x, lo and hi are
        // written in the order they appear, as the bound literals need.
        const bool text = TypeOf(*n.args[0], scope) == VT::Text;
        const QString x = Operand(*n.args[0], scope, text, text ? kAtom : kAdd);
        const QString lo = Operand(*n.args[1], scope, text, kAdd),
                      hi = Operand(*n.args[2], scope, text, kAdd);
        return QStringLiteral("(%1%2 %3BETWEEN %4 AND %5)")
            .arg(x, text ? " COLLATE NOCASE" : "", n.negated ? "NOT " : "", lo, hi);
    }
    case Node::In: {
        const bool text = TypeOf(*n.args[0], scope) == VT::Text;
        QString out = QStringLiteral("(") + Operand(*n.args[0], scope, text, text ? kAtom : kAdd) +
                      (text ? QStringLiteral(" COLLATE NOCASE") : QString()) +
                      (n.negated ? " NOT IN (" : " IN (");
        if (n.sub) {
            out += SelectSql(*n.sub, scope, false);
        } else {
            QStringList items;
            // args[0] is the tested value, so the list starts at 1. Commas separate the items, so
            // even an OR needs no parentheses of its own.
            for (size_t i = 1; i < n.args.size(); ++i)
                items << Operand(*n.args[i], scope, text, kOr);
            out += items.join(QLatin1Char(','));
        }
        return out + QStringLiteral("))");
    }
    case Node::Like: {
        const QString x = Sub(*n.args[0], scope, kAdd);
        const Node &p = *n.args[1];
        QString out;
        if (p.kind == Node::Text) {
            // The pattern is translated now and written into the SQL, never bound, so its literal
            // has to be marked as fixed: 'AB*' and 'A[0-9]' even lead to different operators.
            Fix(p);
            bool fn = false, escaped = false;
            const QString like = LikeFromJet(p.text, &fn, &escaped);
            if (!fn)
                out = QStringLiteral("%1 LIKE %2%3").arg(x, SqlQuote(like), escaped ? " ESCAPE '\\'" : "");
            else
                out = QStringLiteral("jet_like(%1,%2)").arg(x, SqlQuote(p.text));
        } else {
            // A pattern that is not a literal is known only when the statement runs, so jet_like
            // interprets it row by row.
            out = QStringLiteral("jet_like(%1,%2)").arg(x, Expr(p, scope));
        }
        return n.negated ? QStringLiteral("(NOT %1)").arg(out) : QStringLiteral("(%1)").arg(out);
    }
    case Node::Binary: {
        const QString &op = n.text;
        if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
            // Taken before args[0] and args[1] are singled out, because a chain may have more than
            // two operands. The level is copied to *prec, since Expr is about to overwrite m_prec.
            const QString e = Logic(n, scope);
            *prec = m_prec;
            return e;
        }
        const Node &l = *n.args[0];
        const Node &r = *n.args[1];
        if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
            op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=")) {
            // One text side is enough: Left(NA,2) = 'ab ' becomes rtrim(substr(NA,1,2)) = 'ab'
            // COLLATE NOCASE. An explicit collation on the right operand governs the whole
            // comparison.
            const bool text = TypeOf(l, scope) == VT::Text || TypeOf(r, scope) == VT::Text;
            // COLLATE binds to the operand just before it: that operand is kept whole.
            const QString a = Operand(l, scope, text, kAdd), b = Operand(r, scope, text, text ? kAtom : kAdd);
            *prec = kEq;
            return QStringLiteral("%1 %2 %3%4").arg(a, op, b, text ? " COLLATE NOCASE" : "");
        }
        if (op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("*")) {
            const VT a = TypeOf(l, scope), b = TypeOf(r, scope);
            const int level = op == QLatin1String("*") ? kMul : kAdd;
            // Left before right: the literals are bound in the order they are written.
            const QString x = Value(l, scope);
            // Saved at once, because writing the right side replaces m_prec.
            const int xPrec = m_prec;
            const QString y = Value(r, scope);
            const int yPrec = m_prec;
            const auto wrap = [](const QString &e, bool bare) {
                return bare ? e : QLatin1Char('(') + e + QLatin1Char(')');
            };
            if (op == QLatin1String("+") && a == VT::Text && b == VT::Text) {
                *prec = kConcat;
                // The left side may be of the same level, the right side must bind tighter. The
                // same rule below keeps the parentheses in a - (b - c) and leaves them out of a -
                // b - c.
                return wrap(x, xPrec >= kConcat) + QStringLiteral(" || ") + wrap(y, yPrec > kConcat);
            }
            // With no side known to be a number or NULL, and not both known to be texts, + may
            // mean either adding or joining, so jet_add decides from the actual values.
            if (op == QLatin1String("+") && !(a == VT::Num || b == VT::Num || a == VT::Null || b == VT::Null))
                return QStringLiteral("jet_add(%1,%2)").arg(x, y);
            *prec = level;
            return wrap(x, xPrec >= level) + QLatin1Char(' ') + op + QLatin1Char(' ') +
                   wrap(y, yPrec > level);
        }
        // The remaining operators put both sides inside function calls or parentheses, so the
        // precedence of the operands no longer matters here.
        const QString x = Value(l, scope);
        const QString y = Value(r, scope);
        if (op == QLatin1String("&")) {
            // & writes numbers as Jet writes them (2, not 2.0) and takes NULL as the empty text.
            const auto text = [&](const Node &n, const QString &e) {
                return TypeOf(n, scope) == VT::Text ? QStringLiteral("coalesce(%1,'')").arg(e)
                                                    : QStringLiteral("coalesce(jet_cstr(%1),'')").arg(e);
            };
            *prec = kConcat;
            return QStringLiteral("%1 || %2").arg(text(l, x), text(r, y));
        }
        // Mod rounds its operands to whole numbers first; it and / refuse a zero divisor.
        if (op == QLatin1String("MOD"))
            return QStringLiteral("jet_mod(%1,%2)").arg(x, y);
        if (op == QLatin1String("\\"))
            return QStringLiteral("jet_idiv(%1,%2)").arg(x, y);
        if (op == QLatin1String("^"))
            return QStringLiteral("jet_pow(%1,%2)").arg(x, y);
        if (op == QLatin1String("/"))
            return QStringLiteral("jet_div(%1,%2)").arg(x, y); // never truncates
        if (op == QLatin1String("XOR")) {
            *prec = kEq;
            // Each side is first reduced to 0 or 1, so that any nonzero value counts as true: 5
            // XOR -1 compares 1 with 1 and gives 0. A NULL on either side gives NULL.
            return QStringLiteral("((%1) <> 0) <> ((%2) <> 0)").arg(x, y);
        }
        throw DbError(QStringLiteral("Syntax error: unknown operator %1.").arg(op), m_sql);
    }
    }
    return QString();
}

// Flattens a join tree into one list, left before right. Field returns the first match, so that
// order decides which table an unqualified column name belongs to.
void Writer::AddToScope(const FromItem &f, Scope *scope) {
    if (f.left) {
        AddToScope(*f.left, scope);
        AddToScope(*f.right, scope);
    } else if (!f.table.isEmpty()) {
        scope->tables.push_back({f.alias.isEmpty() ? f.table : f.alias, Table(f.table)});
    } else {
        // A derived table is listed without a definition. Field passes over it, and a star over it
        // cannot be spelled out.
        scope->tables.push_back({f.alias, nullptr});
    }
}

QString Writer::FromSql(const FromItem &f, const Scope *scope) {
    if (f.left) {
        // One after the other: literals are bound in the order they are written.
        const QString left = FromSql(*f.left, scope);
        const QString right = FromSql(*f.right, scope);
        const QString on = Expr(*f.on, scope);
        const QString s = QStringLiteral("%1 %2 JOIN %3 ON %4").arg(left, f.joinType, right, on);
        return f.parens ? QStringLiteral("(%1)").arg(s) : s;
    }
    // A derived table gets the outer scope, not the current one, because it cannot see the other
    // tables of its own FROM. The scope pointer must not be null here.
    QString s =
        f.sub ? QStringLiteral("(%1)").arg(SelectSql(*f.sub, scope->outer, false)) : SqlQuoteName(f.table);
    if (!f.alias.isEmpty())
        s += QStringLiteral(" AS ") + SqlQuoteName(f.alias);
    return s;
}

QString Writer::ColumnName(const SelectItem &item, int i) {
    if (!item.alias.isEmpty())
        return item.alias;
    if (item.expr->kind == Node::Col)
        return item.expr->text;
    // The number comes from the position in the select list, counted from 0: a third item without
    // a name is Expr1002.
    return QStringLiteral("Expr%1").arg(1000 + i);
}

// Writes the clauses strictly in the order they stand in the SQL, because each one may add bound
// literals. The scope is filled from all FROM items first, as the select list already needs the
// column types.
QString Writer::SelectSql(const Select &s, const Scope *outer, bool top,
                          const std::vector<const FieldDef *> *targets, const QString &targetTable) {
    // The flag is taken and cleared at once, so that it holds for this SELECT only and not for
    // subqueries written inside it.
    const bool member = m_unionMember;
    m_unionMember = false;
    Scope scope;
    scope.outer = outer;
    for (const auto &f : s.from)
        AddToScope(*f, &scope);
    QString out = QStringLiteral("SELECT ");
    if (s.distinct)
        out += QStringLiteral("DISTINCT ");
    QStringList items;
    if (targets) {
        // INSERT ... SELECT: every value is fitted to its target column, so a * is spelled out.
        std::vector<NodeP> spelled;
        // values holds plain pointers into the syntax tree and into spelled, which owns the column
        // nodes made for a star. spelled must outlive the writing loop below; its growth is
        // harmless, since only the owning pointers move.
        std::vector<const Node *> values;
        for (const SelectItem &item : s.items) {
            if (item.expr->kind != Node::Star) {
                values.push_back(item.expr.get());
                continue;
            }
            bool expanded = false;
            for (const auto &[alias, def] : scope.tables) {
                // Tables without a definition are skipped, and T.* takes only the table whose
                // alias or name is T, ignoring case.
                if (!def || (!item.expr->qualifier.isEmpty() &&
                             alias.compare(item.expr->qualifier, Qt::CaseInsensitive)))
                    continue;
                for (const FieldDef &f : def->fields) {
                    auto col = std::make_unique<Node>(Node::Col);
                    col->qualifier = alias;
                    col->text = f.name;
                    values.push_back(col.get());
                    spelled.push_back(std::move(col));
                }
                expanded = true;
            }
            // With no table definition to go by, the star is written as it is.
            if (!expanded)
                values.push_back(item.expr.get());
        }
        for (size_t i = 0; i < values.size(); ++i) {
            const QString e = Value(*values[i], &scope);
            // Items beyond the last target column are written unfitted; the bound check keeps the
            // index in range.
            items << (i < targets->size() ? Fit(e, *values[i], (*targets)[i], targetTable, &scope) : e);
        }
    } else {
        for (size_t i = 0; i < s.items.size(); ++i) {
            const SelectItem &item = s.items[i];
            QString e = Value(*item.expr, &scope);
            // Every column of the outermost SELECT gets a name, made up if need be; inner ones
            // carry only the aliases they were given. A star cannot take an alias.
            if (item.expr->kind != Node::Star && (top || !item.alias.isEmpty()))
                e += QStringLiteral(" AS ") + SqlQuoteName(ColumnName(item, int(i)));
            items << e;
        }
    }
    out += items.join(QLatin1Char(','));
    if (!s.from.empty()) {
        QStringList from;
        for (const auto &f : s.from)
            from << FromSql(*f, &scope);
        out += QStringLiteral(" FROM ") + from.join(QLatin1Char(','));
    }
    if (s.where)
        out += QStringLiteral(" WHERE ") + Expr(*s.where, &scope);
    if (!s.groupBy.empty()) {
        QStringList g;
        for (const auto &e : s.groupBy) {
            // A number here is the position of a result column. Bound as a parameter it would be a
            // mere constant and group nothing, so its text is written and the literal marked as
            // fixed.
            if (e->kind == Node::Num)
                Fix(*e);
            g << (e->kind == Node::Num ? e->text : Key(*e, &scope));
        }
        out += QStringLiteral(" GROUP BY ") + g.join(QLatin1Char(','));
    }
    if (s.having)
        out += QStringLiteral(" HAVING ") + Expr(*s.having, &scope);
    if (s.unionNext) {
        // The ORDER BY after the last SELECT of a UNION sorts the whole result: it is written
        // once, at the end, naming result columns as SQLite requires there.
        m_unionMember = true;
        out += (s.unionAll ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ")) +
               SelectSql(*s.unionNext, outer, false);
    }
    // Finds the last SELECT of the chain, which holds the ORDER BY. Only the first one writes it;
    // the members in between see the flag and leave it out.
    const Select *last = &s;
    while (last->unionNext)
        last = last->unionNext.get();
    if (!member && !last->orderBy.empty()) {
        QStringList o;
        for (const auto &item : last->orderBy) {
            QString e;
            if (item.expr->kind == Node::Num) {
                Fix(*item.expr);
                e = item.expr->text;
            } else if (s.unionNext && item.expr->kind == Node::Col) {
                // The qualifier is dropped, since after a UNION the tables of the single SELECTs
                // are no longer visible.
                e = SqlQuoteName(item.expr->text);
            } else {
                e = Key(*item.expr, &scope);
            }
            o << (item.desc ? e + QStringLiteral(" DESC") : e);
        }
        out += QStringLiteral(" ORDER BY ") + o.join(QLatin1Char(','));
    }
    if (s.topLiteral >= 0) {
        // TOP stands at the front in Jet but must come after ORDER BY in SQLite. The count is
        // written as text, so its literal is fixed; a negative topLiteral means there is no TOP.
        m_fixed.push_back(s.topLiteral);
        out += QStringLiteral(" LIMIT ") + s.top;
    }
    return out;
}

bool Writer::IsWholeNumberField(JetType t) {
    return t == JetType::Long || t == JetType::Integer || t == JetType::Byte || t == JetType::Boolean;
}

bool Writer::IsNumberField(JetType t) {
    return IsWholeNumberField(t) || t == JetType::Double || t == JetType::Single || t == JetType::Currency;
}

QString Writer::Fit(const QString &sql, const Node &value, const FieldDef *f, const QString &table,
                    const Scope *scope) {
    // Without a known column there is nothing to fit to, and a literal NULL goes into any column
    // unchanged.
    if (!f || value.kind == Node::Null)
        return sql;
    const QString field = SqlQuote(table + '.' + f->name);
    // Wrapped whatever the value's type, since a number written into a text column has to meet the
    // size limit too.
    if (f->type == JetType::Text)
        return QStringLiteral("jet_text(%1,%2,%3)").arg(sql, QString::number(f->size), field);
    if (!IsNumberField(f->type))
        return sql;
    const bool whole = IsWholeNumberField(f->type);
    // Whether a number literal needs converting depends on its text (2 or 2.5): the literal then
    // belongs to the cache key.
    if (value.kind == Node::Num && whole)
        Fix(value);
    const bool integral = !value.text.contains(QLatin1Char('.')) && !value.text.contains(QLatin1Char('e')) &&
                          !value.text.contains(QLatin1Char('E'));
    // 2 goes into a whole-number column as it is, 2.5 becomes jet_whole(2.5,...). A column that
    // takes fractions accepts both unchanged.
    if (value.kind == Node::Num && (!whole || integral))
        return sql;
    // A computed number is exempt only for columns that take fractions. For a whole-number column
    // 5/2 still has to be rounded, so it goes on to jet_whole; texts and Unknown values are
    // converted in either case.
    if (!whole && TypeOf(value, scope) == VT::Num)
        return sql;
    return QStringLiteral("%1(%2,%3)").arg(whole ? "jet_whole" : "jet_number", sql, field);
}

// Literals that need fitting are bound together with their column's limits, so the SQL does not
// depend on their value and nothing is marked as fixed. The rest goes through Value and Fit.
QString Writer::FitValue(const Node &value, const FieldDef *f, const QString &table, const Scope *scope) {
    if (m_bind && f && value.literal >= 0) {
        // A literal is bound and fitted to its column when the statement runs.
        const QString field = table + '.' + f->name;
        if (f->type == JetType::Text && value.kind == Node::Text) {
            m_params.push_back({value.literal, BoundLiteral::Text, f->size, field});
            return QStringLiteral("?");
        }
        // A number for a column that takes fractions needs no conversion; it falls through and is
        // bound as a plain literal. A number for a text column also falls through, and becomes
        // jet_text around its ?.
        if (IsNumberField(f->type) && (value.kind == Node::Text || IsWholeNumberField(f->type))) {
            m_params.push_back({value.literal,
                                IsWholeNumberField(f->type) ? BoundLiteral::Whole : BoundLiteral::Number, 0,
                                field});
            return QStringLiteral("?");
        }
    }
    return Fit(Value(value, scope), value, f, table, scope);
}
} // namespace platform::jet
