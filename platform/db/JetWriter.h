// Writer of the syntax tree as SQLite SQL: Jet's meaning of +, /, Like, truth values and text
// comparisons spelled with SQLite's operators and the jet_* functions, literals bound as
// parameters, values fitted to the columns they are written into.
#pragma once

#include "platform/db/JetSql.h"
#include "platform/db/JetSyntax.h"

namespace platform::jet {

struct Scope {
    std::vector<std::pair<QString, const TableDef *>> tables; // alias or name -> definition
    const Scope *outer = nullptr;
};

// A truth value: Jet gives -1 for true where SQLite gives 1.
inline bool IsTruth(const Node &n) {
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

    VT TypeOf(const Node &n, const Scope *scope) const;

    QString Literal(const Node &n, bool rtrim);
    void Fix(const Node &n);

    // One side of a text comparison. Jet compares texts without their trailing blanks: stored
    // texts and literals are already without them, and a computed text (Left(NA,5), Space(3),
    // NA+'  ') is trimmed here. Columns stay bare so that their indexes serve the comparison.
    // min: the precedence the place of the operand needs (see Sub).
    QString Operand(const Node &n, const Scope *scope, bool text, int min);

    static QString LikeFromJet(const QString &pattern, bool *needsFunction, bool *escaped);

    QString Func(const Node &n, const Scope *scope);

    // An expression whose value is shown or stored: truth values as Jet writes them.
    QString Value(const Node &n, const Scope *scope);

    // Sorting and grouping by a computed text ignore case, as the text columns do.
    QString Key(const Node &n, const Scope *scope);

    // The expression as SQLite SQL; m_prec tells how tightly the text binds, so that a caller
    // puts parentheses only where SQLite's precedence needs them (each level of parentheses
    // costs SQLite's parser stack, which overflows after about a hundred).
    QString Expr(const Node &n, const Scope *scope);
    QString Written(const Node &n, const Scope *scope, int *prec);
    // The expression, in parentheses when it binds less tightly than min.
    QString Sub(const Node &n, const Scope *scope, int min);
    // A chain of AND or OR.
    QString Logic(const Node &n, const Scope *scope);

    // SQLite's precedence levels, loosest first.
    enum Precedence { kOr = 1, kAnd, kNot, kEq, kAdd = 6, kMul, kConcat, kAtom = 12 };
    int m_prec = kAtom;
    bool m_unionMember = false; // the next SelectSql writes a SELECT after UNION

    void AddToScope(const FromItem &f, Scope *scope);

    QString FromSql(const FromItem &f, const Scope *scope);

    // The name Jet gives a result column: its alias, a plain column's own name, or Expr1000+i.
    static QString ColumnName(const SelectItem &item, int i);

    // wrap: for INSERT ... SELECT, the text limits of the target columns, one per item.
    QString SelectSql(const Select &s, const Scope *outer, bool top,
                      const std::vector<const FieldDef *> *targets = nullptr,
                      const QString &targetTable = QString());

    static bool IsWholeNumberField(JetType t);
    static bool IsNumberField(JetType t);

    // A value written into a column, fitted as Jet fits it: a text of a CHAR(n) column is checked
    // against n characters and stored without trailing blanks; a number column takes numbers and
    // number texts only, whole-number columns rounded as Jet rounds (halves to even).
    QString Fit(const QString &sql, const Node &value, const FieldDef *f, const QString &table,
                const Scope *scope);
    QString FitValue(const Node &value, const FieldDef *f, const QString &table, const Scope *scope);

    const QString &m_sql;
    const SchemaLookup &m_schema;
    bool m_bind;
    std::vector<BoundLiteral> m_params;
    std::vector<int> m_fixed;
};

} // namespace platform::jet
