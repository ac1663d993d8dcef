// Jet SQL text into tokens: quoted texts, [bracketed] names, numbers and operators, each with
// its place in the statement; and the shape key under which a statement's translation is cached.
#include "platform/db/JetSql.h"

namespace platform::jet {

namespace {

// Cuts a statement into tokens in one pass from left to right, and builds from them the key that
// statements of the same shape share. The first character of a token decides its kind, and each
// branch moves the position past what it took. Texts and numbers are numbered together as they
// appear; a translation refers to its literals by these numbers, so they must depend on the
// statement's shape alone. The list ends with an End token, on which the parser relies.
// Unterminated texts and names and date literals throw DbError.
bool IsIdentStart(QChar c) {
    return c.isLetter() || c == QLatin1Char('_') || c.unicode() >= 0x80;
}
// Digits and $ may continue a name but not start one: A1$ is a single name, while 1A is the number
// 1 followed by the name A.
bool IsIdentChar(QChar c) {
    return IsIdentStart(c) || c.isDigit() || c == QLatin1Char('$');
}

} // namespace

std::vector<Token> Tokenize(const QString &sql) {
    std::vector<Token> out;
    out.reserve(size_t(sql.size() / 3 + 2));
    // In TOP 5 ... A = 'x' AND B = 3 the literals get 0, 1 and 2. A minus sign is an operator of
    // its own, so -3 is a sign followed by the literal 3.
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
        t.pos = i;
        // The position is still that of the token's start when a branch fails, because i moves
        // only once the token is complete. The message counts from 1, Token::pos from 0.
        const auto at = [&] { return QStringLiteral(" at character %1.").arg(i + 1); };
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Jet takes both quote marks for text literals; a doubled mark stands for itself.
            const QChar q = c;
            int j = i + 1;
            QString text;
            for (;;) {
                if (j >= n)
                    throw DbError(QStringLiteral("Syntax error: unterminated text in the statement") + at(),
                                  sql);
                if (sql[j] == q) {
                    // The doubled mark is tested before the end of the text: 'it''s' gives it's,
                    // and four marks in a row give a text of one mark. The other kind of mark is
                    // an ordinary character here.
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
            // The name runs to the first closing bracket and is kept exactly as written, blanks
            // included.
            const int j = sql.indexOf(QLatin1Char(']'), i + 1);
            if (j < 0)
                throw DbError(QStringLiteral("Syntax error: unterminated [name] in the statement") + at(),
                              sql);
            t.type = Token::Bracketed;
            t.text = sql.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && sql[i + 1].isDigit())) {
            // Takes digits, a point and more digits, so 12, 1.5, 5. and .5 are each one number.
            int j = i;
            while (j < n && sql[j].isDigit())
                ++j;
            if (j < n && sql[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && sql[j].isDigit())
                    ++j;
            }
            // The exponent belongs to the number only if a digit follows: 2E+3 is one token, but
            // 1e is the number 1 and the name e. Hence the trial index k, which is given up when
            // no digit comes.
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
            // Dates are kept as YYYYMMDD texts in this database: a date literal #...# has no column
            // to be compared with meaningfully, so it is refused rather than taken as some text.
            throw DbError(
                QStringLiteral("Syntax error: date literals #...# are not supported; write the date "
                               "as a text 'YYYYMMDD'") +
                    at(),
                sql);
        } else if (IsIdentStart(c)) {
            // Keywords come out as Ident too, in the case they were written; telling them from
            // names is left to the parser.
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
            // Runs parallel to twoChar, entry by entry. Jet's reversed spellings =< and => map to
            // <= and >=, so later steps meet one form of each.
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
            // The token text points into oneChar without copying it, so that table must outlive
            // the tokens; being static, it does. The character's code is its index there.
            if (len == 1)
                t.text = c.unicode() < 128 ? QString::fromRawData(oneChar.constData() + c.unicode(), 1)
                                           : QString(c);
            i += len;
        }
        out.push_back(std::move(t));
    }
    // Semicolons are dropped at the end alone, however many there are; one in the middle stays as
    // an operator.
    while (!out.empty() && out.back().type == Token::Op && out.back().text == QLatin1String(";"))
        out.pop_back();
    // A default token is of type End. It also keeps the list from being empty, which Parser::Next
    // needs when it stops at the last index.
    out.push_back(Token{});
    return out;
}

// A literal adds a marker for its kind instead of its value: A = 5 and A = 7 share a key, A = '5'
// has another. Names and keywords go in as written, so a difference in case gives a different key.
// Equal keys alone do not allow reuse; the values of the fixed literals must agree as well.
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
            // The brackets keep a bracketed name apart from the same word used bare, which might
            // be a keyword.
            key += QLatin1Char('[') + t.text + QLatin1Char(']');
            break;
        case Token::End:
            break;
        default:
            // The blank separates neighbours, so that the names A and B do not read like the
            // single name AB.
            key += t.text + QLatin1Char(' ');
        }
    }
    return key;
}

} // namespace platform::jet
