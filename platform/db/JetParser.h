// Parser of Jet statements into the syntax tree, keeping Jet's operator precedence. Used by the
// translation of whole statements (JetSql.cpp), which reads the statement heads itself.
#pragma once

#include "platform/db/JetSql.h"
#include "platform/db/JetSyntax.h"

namespace platform::jet {

class Parser {
public:
    Parser(const QString &sql, const std::vector<Token> &tokens) : m_sql(sql), m_t(tokens) {}

    const Token &Peek(int ahead = 0) const;
    bool IsKw(const char *kw, int ahead = 0) const;
    bool IsOp(const char *op, int ahead = 0) const;
    bool AcceptKw(const char *kw);
    bool AcceptOp(const char *op);
    [[noreturn]] void Fail(const QString &what) const;
    void ExpectKw(const char *kw);
    void ExpectOp(const char *op);
    bool AtEnd() const { return Peek().type == Token::End; }
    void ExpectEnd() const;
    const Token &Next() { return m_t[std::min(m_pos++, m_t.size() - 1)]; }

    QString Name();
    bool AtName() const { return Peek().type == Token::Ident || Peek().type == Token::Bracketed; }

    bool AtClauseKeyword() const;

    // ---- expressions, lowest precedence first
    NodeP Expr();

    NodeP MakeBin(const QString &op, NodeP a, NodeP b);
    NodeP Chain(const QString &op, NodeP a, NodeP b);

    // Deepest nesting of parentheses, functions and sub-queries; longest chain of operators.
    static constexpr int kMaxNesting = 100;
    static constexpr int kMaxChain = 256;
    struct Nest {
        explicit Nest(Parser *p);
        ~Nest();
        Nest(const Nest &) = delete;
        Nest &operator=(const Nest &) = delete;
        Parser *m_p;
    };
    int m_nesting = 0;

    NodeP Or();
    NodeP And();
    NodeP Not();
    NodeP Compare();
    NodeP Concat();
    NodeP Add();
    NodeP Mod();
    NodeP IntDiv();
    NodeP Mul();
    NodeP Neg();
    NodeP Pow();
    NodeP Primary();

    // ---- statements
    std::unique_ptr<FromItem> FromTerm();
    std::unique_ptr<FromItem> FromJoin();

    std::unique_ptr<Select> ParseSelect();

    size_t m_pos = 0;
    const QString &m_sql;
    const std::vector<Token> &m_t;
};

} // namespace platform::jet
