// Jet SQL -> SQLite SQL: tokenizer, parser (Jet precedence) and writer.
#include "platform/db/JetSql.h"

#include "platform/db/SqlText.h"
#include "platform/text/GbkText.h"

#include <cmath>
#include <memory>
#include <optional>

namespace platform::jet {

namespace {

bool IsIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}
bool IsIdentChar(QChar c) {
    return IsIdentStart(c) || c.isDigit() || c == QLatin1Char('$');
}

} // namespace

std::vector<Token> Tokenize(const QString &sql) {
    std::vector<Token> out;
    out.reserve(size_t(sql.size() / 3 + 2));
    int literals = 0;
    const int n = int(sql.size());
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Jet takes both quote marks for text literals; a doubled mark stands for itself.
            const QChar q = c;
            int j = i + 1;
            QString text;
            for (;;) {
                if (j >= n)
                    throw DbError(QStringLiteral("Syntax error: unterminated text in the statement."), sql);
                if (sql[j] == q) {
                    if (j + 1 < n && sql[j + 1] == q) {
                        text += q;
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                text += sql[j++];
            }
            t.type = Token::Text;
            t.text = text;
            t.literal = literals++;
            i = j;
        } else if (c == QLatin1Char('[')) {
            const int j = sql.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0)
                throw DbError(QStringLiteral("Syntax error: unterminated [name] in the statement."), sql);
            t.type = Token::Bracketed;
            t.text = sql.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            int j = i;
            while (j < n && sql[j].isDigit())
                ++j;
            if (j < n && sql[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && sql[j].isDigit())
                    ++j;
            }
            if (j < n && (sql[j] == QLatin1Char('e') || sql[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (sql[k] == QLatin1Char('+') || sql[k] == QLatin1Char('-')))
                    ++k;
                if (k < n && sql[k].isDigit()) {
                    while (k < n && sql[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            t.type = Token::Number;
            t.text = sql.mid(i, j - i);
            t.literal = literals++;
            i = j;
        } else if (c == QLatin1Char('#')) {
            // A date literal #2026-01-31#: kept as its text.
            const int j = sql.indexOf(QLatin1Char('#'), i + 1);
            if (j < 0)
                throw DbError(QStringLiteral("Syntax error in date in the statement."), sql);
            t.type = Token::Text;
            t.text = sql.mid(i + 1, j - i - 1).trimmed();
            t.literal = literals++;
            i = j + 1;
        } else if (IsIdentStart(c)) {
            int j = i + 1;
            while (j < n && IsIdentChar(sql[j]))
                ++j;
            t.type = Token::Ident;
            t.text = sql.mid(i, j - i);
            i = j;
        } else {
            // Operators are shared texts: tokenizing a statement allocates for names and literals only.
            static const QString twoChar[] = {QStringLiteral("<>"), QStringLiteral("<="),
                                              QStringLiteral(">="), QStringLiteral("!="),
                                              QStringLiteral("<="), QStringLiteral(">=")};
            static const char *const two[] = {"<>", "<=", ">=", "!=", "=<", "=>"};
            static const QString oneChar = [] {
                QString all;
                for (int k = 0; k < 128; ++k)
                    all += QChar(k);
                return all;
            }();
            t.type = Token::Op;
            int len = 1;
            for (int k = 0; k < 6; ++k)
                if (i + 1 < n && sql[i] == QLatin1Char(two[k][0]) && sql[i + 1] == QLatin1Char(two[k][1])) {
                    t.text = twoChar[k];
                    len = 2;
                }
            if (len == 1)
                t.text = c.unicode() < 128 ? QString::fromRawData(oneChar.constData() + c.unicode(), 1)
                                           : QString(c);
            i += len;
        }
        out.push_back(std::move(t));
    }
    while (!out.empty() && out.back().type == Token::Op && out.back().text == QLatin1String(";"))
        out.pop_back();
    out.push_back(Token{});
    return out;
}

QString ShapeKey(const std::vector<Token> &tokens) {
    QString key;
    key.reserve(int(tokens.size()) * 6);
    for (const Token &t : tokens) {
        switch (t.type) {
        case Token::Number:
            key += QLatin1String("\x01n");
            break;
        case Token::Text:
            key += QLatin1String("\x01s");
            break;
        case Token::Bracketed:
            key += QLatin1Char('[') + t.text + QLatin1Char(']');
            break;
        case Token::End:
            break;
        default:
            key += t.text + QLatin1Char(' ');
        }
    }
    return key;
}

QString IndexName(const QString &table, const QString &index) {
    return QStringLiteral("%1$%2").arg(table.toUpper(), index.toUpper());
}

JetType TypeOfDeclared(const QString &decl, int *size) {
    const QString u = decl.toUpper().trimmed();
    *size = 0;
    const int p = u.indexOf(QLatin1Char('('));
    const QString base = (p < 0 ? u : u.left(p)).trimmed();
    if (p >= 0)
        *size = u.mid(p + 1, u.indexOf(QLatin1Char(')')) - p - 1).trimmed().toInt();
    if (base == QLatin1String("CHAR") || base == QLatin1String("TEXT") || base == QLatin1String("VARCHAR") ||
        base == QLatin1String("CHARACTER") || base == QLatin1String("STRING")) {
        if (p < 0)
            *size = 255; // Jet's default text size
        return JetType::Text;
    }
    static const struct {
        const char *name;
        JetType type;
        int size;
    } kinds[] = {
        {"LONG", JetType::Long, 4},         {"INT", JetType::Long, 4},
        {"INTEGER", JetType::Long, 4},      {"INTEGER4", JetType::Long, 4},
        {"COUNTER", JetType::Long, 4},      {"AUTOINCREMENT", JetType::Long, 4},
        {"SHORT", JetType::Integer, 2},     {"SMALLINT", JetType::Integer, 2},
        {"INTEGER2", JetType::Integer, 2},  {"DOUBLE", JetType::Double, 8},
        {"FLOAT", JetType::Double, 8},      {"NUMBER", JetType::Double, 8},
        {"NUMERIC", JetType::Double, 8},    {"FLOAT8", JetType::Double, 8},
        {"SINGLE", JetType::Single, 4},     {"REAL", JetType::Single, 4},
        {"FLOAT4", JetType::Single, 4},     {"BIT", JetType::Boolean, 1},
        {"YESNO", JetType::Boolean, 1},     {"LOGICAL", JetType::Boolean, 1},
        {"BYTE", JetType::Byte, 1},         {"TINYINT", JetType::Byte, 1},
        {"CURRENCY", JetType::Currency, 8}, {"MONEY", JetType::Currency, 8},
        {"DATETIME", JetType::Date, 8},     {"DATE", JetType::Date, 8},
        {"TIME", JetType::Date, 8},         {"MEMO", JetType::Memo, 0},
        {"LONGTEXT", JetType::Memo, 0},     {"LONGCHAR", JetType::Memo, 0},
        {"NOTE", JetType::Memo, 0},         {"BINARY", JetType::Binary, 0},
        {"LONGBINARY", JetType::Binary, 0}, {"OLEOBJECT", JetType::Binary, 0},
        {"VARBINARY", JetType::Binary, 0},
    };
    for (const auto &k : kinds)
        if (base == QLatin1String(k.name)) {
            if (k.type != JetType::Binary || p < 0)
                *size = k.size;
            return k.type;
        }
    return JetType::Unknown;
}

QString FieldTooSmallMessage(const QString &field, int bytes, int size) {
    return QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to add "
                          "(%2 bytes, at most %3).")
        .arg(field)
        .arg(bytes)
        .arg(size);
}

QString OverflowMessage(const QString &field) {
    return QStringLiteral("Overflow: the value written into '%1' is too large.").arg(field);
}

QString TypeMismatchMessage(const QString &field) {
    return QStringLiteral("Data type mismatch: the value written into '%1' is not a number.").arg(field);
}

QString RTrimmed(const QString &text) {
    int n = int(text.size());
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}

QString FitText(QString *text, int size, const QString &field) {
    if (size > 0) {
        const int bytes = GbkLength(*text);
        if (bytes > size)
            return FieldTooSmallMessage(field, bytes, size);
    }
    *text = RTrimmed(*text);
    return QString();
}

QString FitNumberText(const QString &text, const QString &field, double *value) {
    // Qt reads "nan" and "inf" as numbers; the database knows no such number texts.
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value) ? QString() : TypeMismatchMessage(field);
}

QString FitWhole(double value, const QString &field, qint64 *whole) {
    const double r = std::nearbyint(value); // halves to even, as Jet rounds
    if (r > 2147483647.0 || r < -2147483648.0)
        return OverflowMessage(field);
    *whole = qint64(r);
    return QString();
}

// ---------------------------------------------------------------------------------------------
namespace {

enum class VT { Unknown, Num, Text, Null };

struct Select;

struct Node {
    enum Kind {
        Num,
        Text,
        Null,
        Bool,
        Col,
        Star,
        Func,
        Unary,
        Binary,
        Between,
        In,
        Exists,
        Sub,
        IsNull,
        Like
    };
    Kind kind;
    QString text;      // literal text, column name, function name (upper case), operator
    QString qualifier; // table or alias of a column / star
    int literal = -1;
    bool negated = false;
    std::vector<std::unique_ptr<Node>> args;
    std::unique_ptr<Select> sub;
    explicit Node(Kind k) : kind(k) {}
};
using NodeP = std::unique_ptr<Node>;

struct FromItem {
    QString table; // a table, or empty for a sub-select / join
    QString alias;
    std::unique_ptr<Select> sub;
    // join: left JOIN right ON cond
    QString joinType;
    std::unique_ptr<FromItem> left, right;
    NodeP on;
    bool parens = false;
};

struct SelectItem {
    NodeP expr;
    QString alias;
};

struct OrderItem {
    NodeP expr;
    bool desc = false;
};

struct Select {
    bool distinct = false;
    int topLiteral = -1;
    QString top;
    std::vector<SelectItem> items;
    QString into;
    std::vector<std::unique_ptr<FromItem>> from;
    NodeP where;
    std::vector<NodeP> groupBy;
    NodeP having;
    std::vector<OrderItem> orderBy;
    std::unique_ptr<Select> unionNext;
    bool unionAll = false;
};

bool IsTextColumnType(JetType t) {
    return t == JetType::Text || t == JetType::Memo;
}

// ------------------------------------------------------------------------------------- parser
class Parser {
public:
    Parser(const QString &sql, const std::vector<Token> &tokens) : m_sql(sql), m_t(tokens) {}

    const Token &Peek(int ahead = 0) const {
        const size_t i = std::min(m_pos + size_t(ahead), m_t.size() - 1);
        return m_t[i];
    }
    bool IsKw(const char *kw, int ahead = 0) const {
        const Token &t = Peek(ahead);
        return t.type == Token::Ident && t.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }
    bool IsOp(const char *op, int ahead = 0) const {
        const Token &t = Peek(ahead);
        return t.type == Token::Op && t.text == QLatin1String(op);
    }
    bool AcceptKw(const char *kw) {
        if (!IsKw(kw))
            return false;
        ++m_pos;
        return true;
    }
    bool AcceptOp(const char *op) {
        if (!IsOp(op))
            return false;
        ++m_pos;
        return true;
    }
    [[noreturn]] void Fail(const QString &what) const {
        const Token &t = Peek();
        const QString at =
            t.type == Token::End ? QStringLiteral("the end") : QStringLiteral("'%1'").arg(t.text);
        throw DbError(QStringLiteral("Syntax error in the statement: %1 expected at %2.").arg(what, at),
                      m_sql);
    }
    void ExpectKw(const char *kw) {
        if (!AcceptKw(kw))
            Fail(QString::fromLatin1(kw));
    }
    void ExpectOp(const char *op) {
        if (!AcceptOp(op))
            Fail(QStringLiteral("'%1'").arg(QLatin1String(op)));
    }
    bool AtEnd() const { return Peek().type == Token::End; }
    void ExpectEnd() const {
        if (!AtEnd())
            Fail(QStringLiteral("end of statement"));
    }
    const Token &Next() { return m_t[std::min(m_pos++, m_t.size() - 1)]; }

    QString Name() {
        const Token &t = Peek();
        if (t.type != Token::Ident && t.type != Token::Bracketed)
            Fail(QStringLiteral("a name"));
        ++m_pos;
        return t.text;
    }
    bool AtName() const { return Peek().type == Token::Ident || Peek().type == Token::Bracketed; }

    bool AtClauseKeyword() const {
        static const char *const kws[] = {"FROM", "WHERE", "GROUP",  "HAVING", "ORDER", "UNION",
                                          "INTO", "INNER", "LEFT",   "RIGHT",  "JOIN",  "ON",
                                          "AS",   "SET",   "VALUES", "SELECT", "WITH"};
        for (const char *k : kws)
            if (IsKw(k))
                return true;
        return false;
    }

    // ---- expressions, lowest precedence first
    NodeP Expr() { return Or(); }

    NodeP MakeBin(const QString &op, NodeP a, NodeP b) {
        auto n = std::make_unique<Node>(Node::Binary);
        n->text = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }

    NodeP Or() {
        NodeP a = And();
        for (;;) {
            if (AcceptKw("OR"))
                a = MakeBin(QStringLiteral("OR"), std::move(a), And());
            else if (AcceptKw("XOR"))
                a = MakeBin(QStringLiteral("XOR"), std::move(a), And());
            else
                return a;
        }
    }
    NodeP And() {
        NodeP a = Not();
        while (AcceptKw("AND"))
            a = MakeBin(QStringLiteral("AND"), std::move(a), Not());
        return a;
    }
    NodeP Not() {
        if (AcceptKw("NOT")) {
            auto n = std::make_unique<Node>(Node::Unary);
            n->text = QStringLiteral("NOT");
            n->args.push_back(Not());
            return n;
        }
        return Compare();
    }
    NodeP Compare() {
        NodeP a = Concat();
        static const char *const ops[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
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
            n->args.push_back(Concat());
            ExpectKw("AND");
            n->args.push_back(Concat());
            return n;
        }
        if (AcceptKw("IN")) {
            auto n = std::make_unique<Node>(Node::In);
            n->negated = negated;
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
    NodeP Concat() {
        NodeP a = Add();
        while (AcceptOp("&"))
            a = MakeBin(QStringLiteral("&"), std::move(a), Add());
        return a;
    }
    NodeP Add() {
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
    NodeP Mod() {
        NodeP a = IntDiv();
        while (AcceptKw("MOD"))
            a = MakeBin(QStringLiteral("MOD"), std::move(a), IntDiv());
        return a;
    }
    NodeP IntDiv() {
        NodeP a = Mul();
        while (AcceptOp("\\"))
            a = MakeBin(QStringLiteral("\\"), std::move(a), Mul());
        return a;
    }
    NodeP Mul() {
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
    NodeP Neg() {
        if (AcceptOp("-")) {
            auto n = std::make_unique<Node>(Node::Unary);
            n->text = QStringLiteral("-");
            n->args.push_back(Neg());
            return n;
        }
        if (AcceptOp("+"))
            return Neg();
        return Pow();
    }
    NodeP Pow() {
        NodeP a = Primary();
        while (AcceptOp("^"))
            a = MakeBin(QStringLiteral("^"), std::move(a), Primary());
        return a;
    }
    NodeP Primary() {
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
            if (IsOp("(", 1)) {
                auto n = std::make_unique<Node>(Node::Func);
                n->text = t.text.toUpper();
                m_pos += 2;
                if (!AcceptOp(")")) {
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
            if ((IsOp(".") || IsOp("!")) &&
                (Peek(1).type == Token::Ident || Peek(1).type == Token::Bracketed ||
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

    // ---- statements
    std::unique_ptr<FromItem> FromTerm() {
        auto f = std::make_unique<FromItem>();
        if (AcceptOp("(")) {
            if (IsKw("SELECT")) {
                f->sub = ParseSelect();
                ExpectOp(")");
            } else {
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
    std::unique_ptr<FromItem> FromJoin() {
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

    std::unique_ptr<Select> ParseSelect() {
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

    size_t m_pos = 0;
    const QString &m_sql;
    const std::vector<Token> &m_t;
};

// ------------------------------------------------------------------------------------- writer
struct Scope {
    std::vector<std::pair<QString, const TableDef *>> tables; // alias or name -> definition
    const Scope *outer = nullptr;
};

// A truth value: Jet gives -1 for true where SQLite gives 1.
bool IsTruth(const Node &n) {
    switch (n.kind) {
    case Node::Between:
    case Node::In:
    case Node::Exists:
    case Node::IsNull:
    case Node::Like:
        return true;
    case Node::Unary:
        return n.text == QLatin1String("NOT");
    case Node::Binary:
        return n.text == QLatin1String("=") || n.text == QLatin1String("<>") ||
               n.text == QLatin1String("<") || n.text == QLatin1String(">") ||
               n.text == QLatin1String("<=") || n.text == QLatin1String(">=") ||
               n.text == QLatin1String("AND") || n.text == QLatin1String("OR") ||
               n.text == QLatin1String("XOR");
    default:
        return false;
    }
}

class Writer {
public:
    Writer(const QString &sql, const SchemaLookup &schema, bool bindLiterals)
        : m_sql(sql), m_schema(schema), m_bind(bindLiterals) {}

    const TableDef *Table(const QString &name) const { return m_schema ? m_schema(name) : nullptr; }

    const FieldDef *Field(const Node &col, const Scope *scope) const {
        for (const Scope *s = scope; s; s = s->outer) {
            for (const auto &[alias, def] : s->tables) {
                if (!def)
                    continue;
                if (!col.qualifier.isEmpty() && alias.compare(col.qualifier, Qt::CaseInsensitive) != 0)
                    continue;
                for (const FieldDef &f : def->fields)
                    if (f.name.compare(col.text, Qt::CaseInsensitive) == 0)
                        return &f;
            }
        }
        return nullptr;
    }

    VT TypeOf(const Node &n, const Scope *scope) const {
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
            if (n.sub && !n.sub->items.empty() && n.sub->from.size() == 1 &&
                !n.sub->from[0]->table.isEmpty()) {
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
            static const char *const texts[] = {
                "LEFT", "RIGHT", "MID",    "TRIM",   "LTRIM", "RTRIM",  "UCASE", "LCASE", "SPACE",  "STR",
                "CSTR", "CHR",   "FORMAT", "STRING", "LEFT$", "RIGHT$", "MID$",  "TRIM$", "UCASE$", "LCASE$"};
            for (const char *t : texts)
                if (n.text == QLatin1String(t))
                    return VT::Text;
            if (n.text == QLatin1String("MAX") || n.text == QLatin1String("MIN") ||
                n.text == QLatin1String("FIRST") || n.text == QLatin1String("LAST"))
                return n.args.empty() ? VT::Unknown : TypeOf(*n.args[0], scope);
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
            return VT::Num;
        }
        }
        return VT::Unknown;
    }

    QString Literal(const Node &n, bool rtrim) {
        if (n.kind == Node::Num) {
            if (m_bind && n.literal >= 0) {
                m_params.push_back({n.literal, BoundLiteral::Plain, 0, QString()});
                return QStringLiteral("?");
            }
            return n.text;
        }
        if (m_bind && n.literal >= 0) {
            m_params.push_back({n.literal, rtrim ? BoundLiteral::RTrim : BoundLiteral::Plain, 0, QString()});
            return QStringLiteral("?");
        }
        return SqlQuote(rtrim ? RTrimmed(n.text) : n.text);
    }
    void Fix(const Node &n) {
        if (n.literal >= 0)
            m_fixed.push_back(n.literal);
    }

    // One side of a text comparison. Jet compares texts without their trailing blanks: stored
    // texts and literals are already without them, and a computed text (Left(NA,5), Space(3),
    // NA+'  ') is trimmed here. Columns stay bare so that their indexes serve the comparison.
    QString Operand(const Node &n, const Scope *scope, bool text) {
        if (text && n.kind == Node::Text)
            return Literal(n, true);
        if (text && n.kind != Node::Col && n.kind != Node::Null && TypeOf(n, scope) == VT::Text)
            return QStringLiteral("rtrim(%1)").arg(Expr(n, scope));
        return Expr(n, scope);
    }

    static QString LikeFromJet(const QString &pattern, bool *needsFunction, bool *escaped) {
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

    QString Func(const Node &n, const Scope *scope) {
        QString name = n.text;
        if (name.endsWith(QLatin1Char('$')))
            name.chop(1);
        QStringList a;
        for (size_t i = 0; i < n.args.size(); ++i) // iif's condition stays a condition
            a << (i == 0 && name == QLatin1String("IIF") ? Expr(*n.args[i], scope)
                                                         : Value(*n.args[i], scope));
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
        if (name == QLatin1String("TRIM") || name == QLatin1String("LTRIM") ||
            name == QLatin1String("RTRIM")) {
            need(1, 1);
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
        if (name == QLatin1String("IIF")) {
            need(3, 3);
            return QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(a[0], a[1], a[2]);
        }
        if (name == QLatin1String("ISNULL")) {
            need(1, 1);
            return QStringLiteral("(CASE WHEN %1 IS NULL THEN -1 ELSE 0 END)").arg(a[0]);
        }
        if (name == QLatin1String("NZ")) {
            need(1, 2);
            return QStringLiteral("coalesce(%1,%2)").arg(a[0], a.size() > 1 ? a[1] : QStringLiteral("0"));
        }
        if (name == QLatin1String("COUNT") || name == QLatin1String("SUM") || name == QLatin1String("AVG") ||
            name == QLatin1String("MAX") || name == QLatin1String("MIN")) {
            if (n.args.size() == 1 && n.args[0]->kind == Node::Star)
                return name + QStringLiteral("(*)");
            return name + (n.negated ? QStringLiteral("(DISTINCT ") : QStringLiteral("(")) +
                   a.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        if (name == QLatin1String("FIRST") || name == QLatin1String("LAST")) {
            need(1, 1);
            return name == QLatin1String("FIRST") ? call("jet_first") : call("jet_last");
        }
        static const struct {
            const char *jet;
            const char *sqlite;
            int lo, hi;
        } custom[] = {
            {"VAL", "jet_val", 1, 1},       {"STR", "jet_str", 1, 1},         {"CSTR", "jet_cstr", 1, 1},
            {"INSTR", "jet_instr", 2, 4},   {"SPACE", "jet_space", 1, 1},     {"INT", "jet_int", 1, 1},
            {"FIX", "jet_fix", 1, 1},       {"ROUND", "jet_round", 1, 2},     {"CINT", "jet_clng", 1, 1},
            {"CLNG", "jet_clng", 1, 1},     {"CDBL", "jet_cdbl", 1, 1},       {"CSNG", "jet_cdbl", 1, 1},
            {"CCUR", "jet_cdbl", 1, 1},     {"STRCOMP", "jet_strcomp", 2, 3}, {"SGN", "jet_sgn", 1, 1},
            {"SQR", "jet_sqr", 1, 1},       {"CHR", "jet_chr", 1, 1},         {"ASC", "jet_asc", 1, 1},
            {"STRING", "jet_string", 2, 2},
        };
        for (const auto &c : custom)
            if (name == QLatin1String(c.jet)) {
                need(c.lo, c.hi);
                return call(c.sqlite);
            }
        // Anything else goes to SQLite under its own name; an unknown function fails there.
        return n.text + QLatin1Char('(') + a.join(QLatin1Char(',')) + QLatin1Char(')');
    }

    // An expression whose value is shown or stored: truth values as Jet writes them.
    QString Value(const Node &n, const Scope *scope) {
        const QString e = Expr(n, scope);
        return IsTruth(n) ? QStringLiteral("(-%1)").arg(e) : e;
    }

    // Sorting and grouping by a computed text ignore case, as the text columns do.
    QString Key(const Node &n, const Scope *scope) {
        const QString e = Expr(n, scope);
        return n.kind != Node::Col && TypeOf(n, scope) == VT::Text ? e + QStringLiteral(" COLLATE NOCASE")
                                                                   : e;
    }

    QString Expr(const Node &n, const Scope *scope) {
        switch (n.kind) {
        case Node::Num:
        case Node::Text:
            return Literal(n, false);
        case Node::Null:
            return QStringLiteral("NULL");
        case Node::Bool:
            return n.text;
        case Node::Col: {
            if (n.qualifier.isEmpty())
                return SqlQuoteName(n.text);
            return SqlQuoteName(n.qualifier) + QLatin1Char('.') + SqlQuoteName(n.text);
        }
        case Node::Star:
            return n.qualifier.isEmpty() ? QStringLiteral("*")
                                         : SqlQuoteName(n.qualifier) + QStringLiteral(".*");
        case Node::Func:
            return Func(n, scope);
        case Node::Unary:
            if (n.text == QLatin1String("NOT"))
                return QStringLiteral("(NOT %1)").arg(Expr(*n.args[0], scope));
            return QStringLiteral("(-%1)").arg(Expr(*n.args[0], scope));
        case Node::IsNull:
            return QStringLiteral("(%1 IS %2NULL)").arg(Expr(*n.args[0], scope), n.negated ? "NOT " : "");
        case Node::Exists:
            return QStringLiteral("EXISTS (%1)").arg(SelectSql(*n.sub, scope, false));
        case Node::Sub:
            return QStringLiteral("(%1)").arg(SelectSql(*n.sub, scope, false));
        case Node::Between: {
            const bool text = TypeOf(*n.args[0], scope) == VT::Text;
            const QString x = Operand(*n.args[0], scope, text);
            const QString lo = Operand(*n.args[1], scope, text), hi = Operand(*n.args[2], scope, text);
            return QStringLiteral("(%1%2 %3BETWEEN %4 AND %5)")
                .arg(x, text ? " COLLATE NOCASE" : "", n.negated ? "NOT " : "", lo, hi);
        }
        case Node::In: {
            const bool text = TypeOf(*n.args[0], scope) == VT::Text;
            QString out = QStringLiteral("(") + Operand(*n.args[0], scope, text) +
                          (text ? QStringLiteral(" COLLATE NOCASE") : QString()) +
                          (n.negated ? " NOT IN (" : " IN (");
            if (n.sub) {
                out += SelectSql(*n.sub, scope, false);
            } else {
                QStringList items;
                for (size_t i = 1; i < n.args.size(); ++i)
                    items << Operand(*n.args[i], scope, text);
                out += items.join(QLatin1Char(','));
            }
            return out + QStringLiteral("))");
        }
        case Node::Like: {
            const QString x = Expr(*n.args[0], scope);
            const Node &p = *n.args[1];
            QString out;
            if (p.kind == Node::Text) {
                Fix(p);
                bool fn = false, escaped = false;
                const QString like = LikeFromJet(p.text, &fn, &escaped);
                if (!fn)
                    out =
                        QStringLiteral("%1 LIKE %2%3").arg(x, SqlQuote(like), escaped ? " ESCAPE '\\'" : "");
                else
                    out = QStringLiteral("jet_like(%1,%2)").arg(x, SqlQuote(p.text));
            } else {
                out = QStringLiteral("jet_like(%1,%2)").arg(x, Expr(p, scope));
            }
            return n.negated ? QStringLiteral("(NOT %1)").arg(out) : QStringLiteral("(%1)").arg(out);
        }
        case Node::Binary: {
            const QString &op = n.text;
            const Node &l = *n.args[0];
            const Node &r = *n.args[1];
            if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
                op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=")) {
                const bool text = TypeOf(l, scope) == VT::Text || TypeOf(r, scope) == VT::Text;
                const QString a = Operand(l, scope, text), b = Operand(r, scope, text);
                return QStringLiteral("(%1 %2 %3%4)").arg(a, op, b, text ? " COLLATE NOCASE" : "");
            }
            if (op == QLatin1String("+")) {
                const VT a = TypeOf(l, scope), b = TypeOf(r, scope);
                const QString x = Value(l, scope), y = Value(r, scope);
                if (a == VT::Text && b == VT::Text)
                    return QStringLiteral("(%1 || %2)").arg(x, y);
                if (a == VT::Num || b == VT::Num || a == VT::Null || b == VT::Null)
                    return QStringLiteral("(%1 + %2)").arg(x, y);
                return QStringLiteral("jet_add(%1,%2)").arg(x, y);
            }
            const bool logic =
                op == QLatin1String("AND") || op == QLatin1String("OR") || op == QLatin1String("XOR");
            const QString x = logic ? Expr(l, scope) : Value(l, scope);
            const QString y = logic ? Expr(r, scope) : Value(r, scope);
            if (op == QLatin1String("&")) {
                // & writes numbers as Jet writes them (2, not 2.0) and takes NULL as the empty text.
                const auto text = [&](const Node &n, const QString &e) {
                    return TypeOf(n, scope) == VT::Text ? QStringLiteral("coalesce(%1,'')").arg(e)
                                                        : QStringLiteral("coalesce(jet_cstr(%1),'')").arg(e);
                };
                return QStringLiteral("(%1 || %2)").arg(text(l, x), text(r, y));
            }
            if (op == QLatin1String("MOD"))
                return QStringLiteral("(%1 % %2)").arg(x, y);
            if (op == QLatin1String("\\"))
                return QStringLiteral("jet_idiv(%1,%2)").arg(x, y);
            if (op == QLatin1String("^"))
                return QStringLiteral("jet_pow(%1,%2)").arg(x, y);
            if (op == QLatin1String("XOR"))
                return QStringLiteral("((%1 <> 0) <> (%2 <> 0))").arg(x, y);
            if (op == QLatin1String("/"))
                return QStringLiteral("(CAST(%1 AS REAL) / %2)").arg(x, y); // Jet's / never truncates
            return QStringLiteral("(%1 %2 %3)").arg(x, op, y);
        }
        }
        return QString();
    }

    void AddToScope(const FromItem &f, Scope *scope) {
        if (f.left) {
            AddToScope(*f.left, scope);
            AddToScope(*f.right, scope);
        } else if (!f.table.isEmpty()) {
            scope->tables.push_back({f.alias.isEmpty() ? f.table : f.alias, Table(f.table)});
        } else {
            scope->tables.push_back({f.alias, nullptr});
        }
    }

    QString FromSql(const FromItem &f, const Scope *scope) {
        if (f.left) {
            const QString s =
                QStringLiteral("%1 %2 JOIN %3 ON %4")
                    .arg(FromSql(*f.left, scope), f.joinType, FromSql(*f.right, scope), Expr(*f.on, scope));
            return f.parens ? QStringLiteral("(%1)").arg(s) : s;
        }
        QString s = f.sub ? QStringLiteral("(%1)").arg(SelectSql(*f.sub, scope->outer, false))
                          : SqlQuoteName(f.table);
        if (!f.alias.isEmpty())
            s += QStringLiteral(" AS ") + SqlQuoteName(f.alias);
        return s;
    }

    // The name Jet gives a result column: its alias, a plain column's own name, or Expr1000+i.
    static QString ColumnName(const SelectItem &item, int i) {
        if (!item.alias.isEmpty())
            return item.alias;
        if (item.expr->kind == Node::Col)
            return item.expr->text;
        return QStringLiteral("Expr%1").arg(1000 + i);
    }

    // wrap: for INSERT ... SELECT, the text limits of the target columns, one per item.
    QString SelectSql(const Select &s, const Scope *outer, bool top,
                      const std::vector<const FieldDef *> *targets = nullptr,
                      const QString &targetTable = QString()) {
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
            std::vector<const Node *> values;
            for (const SelectItem &item : s.items) {
                if (item.expr->kind != Node::Star) {
                    values.push_back(item.expr.get());
                    continue;
                }
                bool expanded = false;
                for (const auto &[alias, def] : scope.tables) {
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
                if (!expanded)
                    values.push_back(item.expr.get());
            }
            for (size_t i = 0; i < values.size(); ++i) {
                const QString e = Value(*values[i], &scope);
                items << (i < targets->size() ? Fit(e, *values[i], (*targets)[i], targetTable, &scope) : e);
            }
        } else {
            for (size_t i = 0; i < s.items.size(); ++i) {
                const SelectItem &item = s.items[i];
                QString e = Value(*item.expr, &scope);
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
                if (e->kind == Node::Num)
                    Fix(*e);
                g << (e->kind == Node::Num ? e->text : Key(*e, &scope));
            }
            out += QStringLiteral(" GROUP BY ") + g.join(QLatin1Char(','));
        }
        if (s.having)
            out += QStringLiteral(" HAVING ") + Expr(*s.having, &scope);
        if (s.unionNext)
            out += (s.unionAll ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ")) +
                   SelectSql(*s.unionNext, outer, false);
        const Select *last = &s;
        while (last->unionNext)
            last = last->unionNext.get();
        if (!last->orderBy.empty()) {
            QStringList o;
            for (const auto &item : last->orderBy) {
                QString e;
                if (item.expr->kind == Node::Num) {
                    Fix(*item.expr);
                    e = item.expr->text;
                } else {
                    e = Key(*item.expr, &scope);
                }
                o << (item.desc ? e + QStringLiteral(" DESC") : e);
            }
            out += QStringLiteral(" ORDER BY ") + o.join(QLatin1Char(','));
        }
        if (s.topLiteral >= 0) {
            m_fixed.push_back(s.topLiteral);
            out += QStringLiteral(" LIMIT ") + s.top;
        }
        return out;
    }

    static bool IsWholeNumberField(JetType t) {
        return t == JetType::Long || t == JetType::Integer || t == JetType::Byte || t == JetType::Boolean;
    }
    static bool IsNumberField(JetType t) {
        return IsWholeNumberField(t) || t == JetType::Double || t == JetType::Single ||
               t == JetType::Currency;
    }

    // A value written into a column, fitted as Jet fits it: a text of a CHAR(n) column is checked
    // against n GBK bytes and stored without trailing blanks; a number column takes numbers and
    // number texts only, whole-number columns rounded as Jet rounds (halves to even).
    QString Fit(const QString &sql, const Node &value, const FieldDef *f, const QString &table,
                const Scope *scope) {
        if (!f || value.kind == Node::Null)
            return sql;
        const QString field = SqlQuote(table + '.' + f->name);
        if (f->type == JetType::Text)
            return QStringLiteral("jet_text(%1,%2,%3)").arg(sql).arg(f->size).arg(field);
        if (!IsNumberField(f->type))
            return sql;
        const bool whole = IsWholeNumberField(f->type);
        const bool integral = !value.text.contains(QLatin1Char('.')) &&
                              !value.text.contains(QLatin1Char('e')) &&
                              !value.text.contains(QLatin1Char('E'));
        if (value.kind == Node::Num && (!whole || integral))
            return sql;
        if (!whole && TypeOf(value, scope) == VT::Num)
            return sql;
        return QStringLiteral("%1(%2,%3)").arg(whole ? "jet_whole" : "jet_number", sql, field);
    }
    QString FitValue(const Node &value, const FieldDef *f, const QString &table, const Scope *scope) {
        if (m_bind && f && value.literal >= 0) {
            // A literal is bound and fitted to its column when the statement runs.
            const QString field = table + '.' + f->name;
            if (f->type == JetType::Text && value.kind == Node::Text) {
                m_params.push_back({value.literal, BoundLiteral::Text, f->size, field});
                return QStringLiteral("?");
            }
            if (IsNumberField(f->type) && (value.kind == Node::Text || IsWholeNumberField(f->type))) {
                m_params.push_back({value.literal,
                                    IsWholeNumberField(f->type) ? BoundLiteral::Whole : BoundLiteral::Number,
                                    0, field});
                return QStringLiteral("?");
            }
        }
        return Fit(Value(value, scope), value, f, table, scope);
    }

    const QString &m_sql;
    const SchemaLookup &m_schema;
    bool m_bind;
    std::vector<BoundLiteral> m_params;
    std::vector<int> m_fixed;
};

QString ColumnDecl(const QString &name, const QString &type) {
    int size = 0;
    const JetType t = TypeOfDeclared(type, &size);
    QString s = SqlQuoteName(name) + QLatin1Char(' ') + type;
    if (IsTextColumnType(t))
        s += QStringLiteral(" COLLATE NOCASE");
    return s;
}

// "CHAR(25)", "Long", "DOUBLE" ... as written.
QString DeclaredType(Parser &p) {
    QString type = p.Name();
    if (p.AcceptOp("(")) {
        QStringList parts;
        while (!p.IsOp(")") && !p.AtEnd())
            parts << p.Next().text;
        p.ExpectOp(")");
        type += QLatin1Char('(') + parts.join(QString()) + QLatin1Char(')');
    }
    return type;
}

std::vector<QString> ParenNames(Parser &p) {
    std::vector<QString> names;
    p.ExpectOp("(");
    do {
        names.push_back(p.Name());
        if (!p.AcceptKw("ASC"))
            p.AcceptKw("DESC");
    } while (p.AcceptOp(","));
    p.ExpectOp(")");
    return names;
}

} // namespace

Translation Translate(const QString &sql, const std::vector<Token> &tokens, const SchemaLookup &schema) {
    Parser p(sql, tokens);
    Translation tr;
    const bool isSelect = p.IsKw("SELECT");
    Writer w(sql, schema, true);
    const auto finish = [&](QString out) {
        tr.statements.push_back(SqliteStatement{out.toUtf8(), std::move(w.m_params)});
        w.m_params.clear();
        tr.fixedLiterals.insert(tr.fixedLiterals.end(), w.m_fixed.begin(), w.m_fixed.end());
        w.m_fixed.clear();
    };

    if (isSelect) {
        auto s = p.ParseSelect();
        p.ExpectEnd();
        if (s->into.isEmpty()) {
            tr.kind = Translation::Query;
            finish(w.SelectSql(*s, nullptr, true));
        } else {
            // SELECT ... INTO: a new table whose columns keep the declared types of their sources.
            tr.kind = Translation::Schema;
            w.m_bind = false;
            Scope scope;
            for (const auto &f : s->from)
                w.AddToScope(*f, &scope);
            QStringList cols;
            for (size_t i = 0; i < s->items.size(); ++i) {
                const SelectItem &item = s->items[i];
                if (item.expr->kind == Node::Star) {
                    for (const auto &[alias, def] : scope.tables) {
                        if (!def || (!item.expr->qualifier.isEmpty() &&
                                     alias.compare(item.expr->qualifier, Qt::CaseInsensitive) != 0))
                            continue;
                        for (const FieldDef &f : def->fields)
                            cols << ColumnDecl(f.name, f.declaredType);
                    }
                    continue;
                }
                QString type;
                if (item.expr->kind == Node::Col) {
                    if (const FieldDef *f = w.Field(*item.expr, &scope))
                        type = f->declaredType;
                }
                if (type.isEmpty()) {
                    const VT t = w.TypeOf(*item.expr, &scope);
                    type = t == VT::Text  ? QStringLiteral("TEXT(255)")
                           : t == VT::Num ? QStringLiteral("DOUBLE")
                                          : QString();
                }
                cols << ColumnDecl(Writer::ColumnName(item, int(i)), type);
            }
            const QString target = s->into;
            finish(QStringLiteral("CREATE TABLE %1 (%2)")
                       .arg(SqlQuoteName(target), cols.join(QLatin1Char(','))));
            finish(QStringLiteral("INSERT INTO %1 %2")
                       .arg(SqlQuoteName(target), w.SelectSql(*s, nullptr, true)));
        }
        return tr;
    }

    if (p.AcceptKw("INSERT")) {
        tr.kind = Translation::Change;
        p.ExpectKw("INTO");
        const QString table = p.Name();
        const TableDef *def = w.Table(table);
        std::vector<QString> cols;
        if (p.IsOp("(") && !p.IsKw("SELECT", 1)) {
            p.ExpectOp("(");
            do
                cols.push_back(p.Name());
            while (p.AcceptOp(","));
            p.ExpectOp(")");
        }
        std::vector<const FieldDef *> targets;
        if (def) {
            if (cols.empty())
                for (const FieldDef &f : def->fields)
                    targets.push_back(&f);
            for (const QString &c : cols) {
                const FieldDef *found = nullptr;
                for (const FieldDef &f : def->fields)
                    if (f.name.compare(c, Qt::CaseInsensitive) == 0)
                        found = &f;
                targets.push_back(found);
            }
        }
        QString head = QStringLiteral("INSERT INTO ") + SqlQuoteName(table);
        if (!cols.empty()) {
            QStringList q;
            for (const QString &c : cols)
                q << SqlQuoteName(c);
            head += QStringLiteral(" (") + q.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        if (p.AcceptKw("VALUES")) {
            p.ExpectOp("(");
            QStringList values;
            size_t i = 0;
            Scope none;
            do {
                NodeP v = p.Expr();
                values << w.FitValue(*v, i < targets.size() ? targets[i] : nullptr, def ? def->name : table,
                                     &none);
                ++i;
            } while (p.AcceptOp(","));
            p.ExpectOp(")");
            p.ExpectEnd();
            finish(head + QStringLiteral(" VALUES (") + values.join(QLatin1Char(',')) + QLatin1Char(')'));
        } else {
            const bool parens = p.AcceptOp("(");
            auto s = p.ParseSelect();
            if (parens)
                p.ExpectOp(")");
            p.ExpectEnd();
            finish(head + QLatin1Char(' ') +
                   w.SelectSql(*s, nullptr, false, &targets, def ? def->name : table));
        }
        return tr;
    }

    if (p.AcceptKw("UPDATE")) {
        tr.kind = Translation::Change;
        const QString table = p.Name();
        const TableDef *def = w.Table(table);
        Scope scope;
        scope.tables.push_back({table, def});
        p.ExpectKw("SET");
        QStringList sets;
        do {
            Node col(Node::Col);
            col.text = p.Name();
            if (p.AcceptOp(".")) {
                col.qualifier = col.text;
                col.text = p.Name();
            }
            p.ExpectOp("=");
            NodeP v = p.Expr();
            sets << SqlQuoteName(col.text) + QStringLiteral(" = ") +
                        w.FitValue(*v, w.Field(col, &scope), def ? def->name : table, &scope);
        } while (p.AcceptOp(","));
        QString out = QStringLiteral("UPDATE ") + SqlQuoteName(table) + QStringLiteral(" SET ") +
                      sets.join(QLatin1Char(','));
        if (p.AcceptKw("WHERE"))
            out += QStringLiteral(" WHERE ") + w.Expr(*p.Expr(), &scope);
        p.ExpectEnd();
        finish(out);
        return tr;
    }

    if (p.AcceptKw("DELETE")) {
        tr.kind = Translation::Change;
        if (!p.IsKw("FROM")) {
            // DELETE * FROM t, DELETE t.* FROM t
            if (!p.AcceptOp("*")) {
                p.Name();
                p.ExpectOp(".");
                p.ExpectOp("*");
            }
        }
        p.ExpectKw("FROM");
        const QString table = p.Name();
        Scope scope;
        scope.tables.push_back({table, w.Table(table)});
        QString out = QStringLiteral("DELETE FROM ") + SqlQuoteName(table);
        if (p.AcceptKw("WHERE"))
            out += QStringLiteral(" WHERE ") + w.Expr(*p.Expr(), &scope);
        p.ExpectEnd();
        finish(out);
        return tr;
    }

    tr.kind = Translation::Schema;
    if (p.AcceptKw("CREATE")) {
        const bool unique = p.AcceptKw("UNIQUE");
        if (p.AcceptKw("TABLE")) {
            const QString table = p.Name();
            p.ExpectOp("(");
            QStringList cols;
            QStringList counters;
            do {
                if (p.IsKw("CONSTRAINT") || p.IsKw("PRIMARY")) {
                    // Table constraints are passed through as written.
                    QStringList parts;
                    int depth = 0;
                    while (!p.AtEnd() && !(depth == 0 && (p.IsOp(",") || p.IsOp(")")))) {
                        const Token &t = p.Next();
                        if (t.type == Token::Op && t.text == QLatin1String("("))
                            ++depth;
                        if (t.type == Token::Op && t.text == QLatin1String(")"))
                            --depth;
                        parts << (t.type == Token::Bracketed ? SqlQuoteName(t.text) : t.text);
                    }
                    cols << parts.join(QLatin1Char(' '));
                    continue;
                }
                const QString name = p.Name();
                const QString type = DeclaredType(p);
                QString col = ColumnDecl(name, type);
                if (type.compare(QLatin1String("COUNTER"), Qt::CaseInsensitive) == 0 ||
                    type.compare(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive) == 0)
                    counters << name;
                while (!p.AtEnd() && !p.IsOp(",") && !p.IsOp(")")) {
                    if (p.AcceptKw("NOT")) {
                        p.ExpectKw("NULL");
                        col += QStringLiteral(" NOT NULL");
                    } else if (p.AcceptKw("NULL")) {
                    } else if (p.AcceptKw("PRIMARY")) {
                        p.ExpectKw("KEY");
                        col += QStringLiteral(" PRIMARY KEY");
                    } else if (p.AcceptKw("UNIQUE")) {
                        col += QStringLiteral(" UNIQUE");
                    } else if (p.AcceptKw("CONSTRAINT")) {
                        p.Name();
                    } else {
                        p.Fail(QStringLiteral("a column definition"));
                    }
                }
                cols << col;
            } while (p.AcceptOp(","));
            p.ExpectOp(")");
            p.ExpectEnd();
            finish(
                QStringLiteral("CREATE TABLE %1 (%2)").arg(SqlQuoteName(table), cols.join(QLatin1Char(','))));
            // An auto-number column numbers the rows that arrive without a value, as Jet does.
            for (const QString &c : counters)
                finish(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 WHEN NEW.%3 IS NULL BEGIN "
                                      "UPDATE %2 SET %3 = (SELECT coalesce(max(%3),0)+1 FROM %2) "
                                      "WHERE rowid = NEW.rowid; END")
                           .arg(SqlQuoteName(table.toUpper() + QStringLiteral("$counter$") + c.toUpper()),
                                SqlQuoteName(table), SqlQuoteName(c)));
            return tr;
        }
        p.ExpectKw("INDEX");
        const QString index = p.Name();
        p.ExpectKw("ON");
        const QString table = p.Name();
        const std::vector<QString> cols = ParenNames(p);
        bool primary = false;
        if (p.AcceptKw("WITH")) {
            while (!p.AtEnd()) {
                if (p.AcceptKw("PRIMARY"))
                    primary = true;
                else
                    p.Next();
            }
        }
        p.ExpectEnd();
        QStringList q;
        for (const QString &c : cols)
            q << SqlQuoteName(c);
        finish(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(unique || primary ? "UNIQUE " : "", SqlQuoteName(IndexName(table, index)),
                        SqlQuoteName(table), q.join(QLatin1Char(','))));
        return tr;
    }
    if (p.AcceptKw("DROP")) {
        if (p.AcceptKw("TABLE")) {
            const QString table = p.Name();
            p.ExpectEnd();
            finish(QStringLiteral("DROP TABLE ") + SqlQuoteName(table));
            return tr;
        }
        p.ExpectKw("INDEX");
        const QString index = p.Name();
        p.ExpectKw("ON");
        const QString table = p.Name();
        p.ExpectEnd();
        finish(QStringLiteral("DROP INDEX ") + SqlQuoteName(IndexName(table, index)));
        return tr;
    }
    if (p.AcceptKw("ALTER")) {
        p.ExpectKw("TABLE");
        const QString table = p.Name();
        if (p.AcceptKw("ADD")) {
            p.AcceptKw("COLUMN");
            const QString name = p.Name();
            const QString type = DeclaredType(p);
            QString col = ColumnDecl(name, type);
            if (p.AcceptKw("NOT")) {
                p.ExpectKw("NULL");
                col += QStringLiteral(" NOT NULL DEFAULT ''");
            }
            p.ExpectEnd();
            finish(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(SqlQuoteName(table), col));
            return tr;
        }
        p.ExpectKw("DROP");
        p.AcceptKw("COLUMN");
        const QString name = p.Name();
        p.ExpectEnd();
        finish(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(SqlQuoteName(table), SqlQuoteName(name)));
        return tr;
    }
    p.Fail(QStringLiteral("SELECT, INSERT, UPDATE, DELETE, CREATE, DROP or ALTER"));
}

} // namespace platform::jet
