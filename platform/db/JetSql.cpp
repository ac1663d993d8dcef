// Jet statements translated to SQLite: the statement heads (SELECT, INSERT, UPDATE, DELETE and
// the changes of structure) read here, their expressions by the parser and written by the
// writer; and the rules for fitting a value to its column.
#include "platform/db/JetSql.h"

#include "platform/db/JetParser.h"
#include "platform/db/JetWriter.h"
#include "platform/db/SqlText.h"

#include <QRegularExpression>
#include <cmath>

namespace platform::jet {

// Turns one tokenized Jet statement into the SQLite statements that do its work, and fits single
// values to their columns. Translate picks a branch by the first keyword, reads the statement
// through one Parser and has one Writer put its expressions into SQLite form. Its finish step
// closes a statement by handing the writer's parameters and fixed literals over to the result. The
// Fit functions answer an empty text when the value fits and a message when it does not. Index
// names join table and index in upper case, so index ByName of table Orders becomes ORDERS$BYNAME
// however a statement spells it.
QString IndexName(const QString &table, const QString &index) {
    return QStringLiteral("%1$%2").arg(table.toUpper(), index.toUpper());
}

// Splits the declaration at its first parenthesis and looks the upper-cased part before it up by
// its whole name. For "Char(25)" p is 4, the base is CHAR and the two characters up to the closing
// parenthesis give size 25. A size that does not read as a whole number gives 0, which FitText
// takes as no limit.
JetType TypeOfDeclared(const QString &decl, int *size) {
    const QString u = decl.toUpper().trimmed();
    *size = 0;
    const int p = u.indexOf(QLatin1Char('('));
    const QString base = (p < 0 ? u : u.left(p)).trimmed();
    if (p >= 0)
        *size = u.mid(p + 1, u.indexOf(QLatin1Char(')')) - p - 1).trimmed().toInt();
    if (base == QLatin1String("CHAR") || base == QLatin1String("TEXT") || base == QLatin1String("VARCHAR") ||
        base == QLatin1String("CHARACTER") || base == QLatin1String("STRING")) {
        // The default is for a bare TEXT or CHAR; a declaration with parentheses keeps the number
        // read above.
        if (p < 0)
            *size = 255; // Jet's default text size
        return JetType::Text;
    }
    // The names are upper case because they are compared with the upper-cased declaration. The
    // sizes are bytes, with 0 for types without a fixed width.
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
            // A fixed-width type takes its size from the table even if a number was declared, so
            // DOUBLE(5) still gives 8. A binary type keeps the declared number, so VARBINARY(16)
            // gives 16 and a plain BINARY gives 0.
            if (k.type != JetType::Binary || p < 0)
                *size = k.size;
            return k.type;
        }
    return JetType::Unknown;
}

QString FieldTooSmallMessage(const QString &field, int characters, int size) {
    // The three texts go in with one call of arg, so a % sign followed by a digit inside the field
    // name is not taken for another placeholder. ReadFieldTooSmallMessage parses this exact
    // wording: change both together.
    return QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to add "
                          "(%2 characters, at most %3).")
        .arg(field, QString::number(characters), QString::number(size));
}

bool ReadFieldTooSmallMessage(const QString &message, QString *field, int *characters, int *size) {
    // The name is matched greedily and may hold quotes or line breaks, because the fixed wording
    // after it marks where it ends. A message ending in "(30 characters, at most 25)." gives
    // characters 30 and size 25.
    static const QRegularExpression pattern(
        QStringLiteral("^The field '(.*)' is too small to accept the amount of data you attempted to add "
                       "\\((\\d+) characters, at most (\\d+)\\)\\.$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = pattern.match(message);
    // The output parameters stay untouched when the message is some other one.
    if (!m.hasMatch())
        return false;
    *field = m.captured(1);
    *characters = m.captured(2).toInt();
    *size = m.captured(3).toInt();
    return true;
}

QString OverflowMessage(const QString &field) {
    return QStringLiteral("Overflow: the value written into '%1' is too large.").arg(field);
}

QString TypeMismatchMessage(const QString &field) {
    return QStringLiteral("Data type mismatch: the value written into '%1' is not a number.").arg(field);
}

// Takes off the blank character alone: a trailing tab or line break stays. A text of nothing but
// blanks becomes empty.
QString RTrimmed(const QString &text) {
    int n = int(text.size());
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}

// Counts the UTF-16 units that are not the second half of a surrogate pair, so a pair adds one and
// an ordinary character adds one.
int CharacterCount(const QString &text) {
    int n = 0;
    for (QChar c : text)
        if (!c.isLowSurrogate())
            ++n;
    return n;
}

// The length is checked before the trim, so trailing blanks count: "AB" followed by two blanks is
// refused for CHAR(3) although its trimmed form would fit. A refused text is left as it was. With
// size 0 nothing is refused, but the blanks still go.
QString FitText(QString *text, int size, const QString &field) {
    if (size > 0 && text->size() > size) {
        // CHAR(n) holds n characters, a Chinese character counting as one like any other (a
        // text of no more UTF-16 units than n holds no more characters).
        const int characters = CharacterCount(*text);
        // More units than the limit may still fit: two surrogate pairs are four units but two
        // characters, and go into CHAR(2).
        if (characters > size)
            return FieldTooSmallMessage(field, characters, size);
    }
    *text = RTrimmed(*text);
    return QString();
}

// An empty or blank text does not convert and is refused like any other text that is no number.
// The value is written even when the answer is a message, so look at the answer before using it.
QString FitNumberText(const QString &text, const QString &field, double *value) {
    // Qt reads "nan" and "inf" as numbers; the database knows no such number texts.
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value) ? QString() : TypeMismatchMessage(field);
}

QString FitWhole(double value, const QString &field, qint64 *whole) {
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(value); // halves to even, as Jet rounds
    // The range is tested after rounding: 2147483647.4 rounds down and fits, while 2147483647.5
    // rounds to the even 2147483648 and is refused. On refusal the output parameter is not set.
    if (r > 2147483647.0 || r < -2147483648.0)
        return OverflowMessage(field);
    *whole = qint64(r);
    return QString();
}

namespace {

// The declared type is written out unchanged, since TypeOfDeclared needs the Jet name and size to
// tell the column's type again. Text and memo columns get NOCASE, on which comparing without
// regard to case rests; an empty type gives a column with neither type nor collation.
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
    // The pieces inside the parentheses are joined without blanks, so "CHAR ( 25 )" comes out as
    // CHAR(25). If the statement ends before the closing parenthesis, the loop stops at the end
    // token and ExpectOp fails.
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

// Reads a list such as (A, B DESC). The sort direction is accepted and dropped, so the index is
// created in SQLite's default ascending order.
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

// The parser keeps references to the statement and its tokens, so both must outlive this call, and
// the tokens must end with the End token that Tokenize adds. Each branch checks that the statement
// is used up before it calls finish for the last time, so trailing words make the translation fail
// instead of being ignored.
Translation Translate(const QString &sql, const std::vector<Token> &tokens, const SchemaLookup &schema) {
    Parser p(sql, tokens);
    Translation tr;
    // The keyword is looked at but not consumed, because ParseSelect reads the SELECT itself.
    const bool isSelect = p.IsKw("SELECT");
    Writer w(sql, schema, true);
    // The statement text is written before this runs, as it is the argument, so the writer already
    // holds what belongs to it. Clearing both lists afterwards keeps one statement's parameters
    // out of the next when a translation yields several. The fixed literals gather over all the
    // statements, since they decide whether the translation as a whole can be reused.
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
            // The column list must follow the order of the select list, because the INSERT below
            // names no columns and SQLite then matches by position.
            QStringList cols;
            for (size_t i = 0; i < s->items.size(); ++i) {
                const SelectItem &item = s->items[i];
                if (item.expr->kind == Node::Star) {
                    // A plain star takes the fields of each known table in the scope; t.* takes
                    // those of the table whose alias is t, in any case.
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
                // A bare column keeps its source's declared type, so CHAR(25) stays CHAR(25) in
                // the new table. Computed items have no declaration and fall through to the type
                // the writer infers.
                if (item.expr->kind == Node::Col) {
                    if (const FieldDef *f = w.Field(*item.expr, &scope))
                        type = f->declaredType;
                }
                if (type.isEmpty()) {
                    const VT t = w.TypeOf(*item.expr, &scope);
                    // When the value's type is unknown or NULL the column is declared without a
                    // type. SQLite then stores what arrives without converting it.
                    type = t == VT::Text  ? QStringLiteral("TEXT(255)")
                           : t == VT::Num ? QStringLiteral("DOUBLE")
                                          : QString();
                }
                cols << ColumnDecl(Writer::ColumnName(item, int(i)), type);
            }
            const QString target = s->into;
            finish(QStringLiteral("CREATE TABLE %1 (%2)")
                       .arg(SqlQuoteName(target), cols.join(QLatin1Char(','))));
            // This comes second because it fills the table the first statement creates.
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
        // A parenthesis can open either a column list or a bracketed sub-select; the token after
        // it decides. INSERT INTO T (SELECT ...) has no column list.
        if (p.IsOp("(") && !p.IsKw("SELECT", 1)) {
            p.ExpectOp("(");
            do
                cols.push_back(p.Name());
            while (p.AcceptOp(","));
            p.ExpectOp(")");
        }
        // Holds the target field for each position of the inserted row. Without a column list
        // these are the table's fields in schema order; a name the schema does not have gives a
        // null entry, so that later positions do not shift. For an unknown table the list stays
        // empty.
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
            // A VALUES list has no table to take columns from, so its expressions are written with
            // an empty scope.
            Scope none;
            do {
                NodeP v = p.Expr();
                // The value's position picks the field it is fitted to. A value past the end of
                // the targets gets null, as all values do when the table is unknown.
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
            // The targets go along so that the writer can match the selected items with the
            // columns they fill.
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
            // What was read first turns out to be the table when a dot follows: in T.A = 1 the
            // name T moves to the qualifier and A becomes the column. The qualifier serves the
            // schema lookup alone, because SQLite takes no table name on the left side of SET.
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

    // What is left changes the structure, or fails at the end of the function when no known
    // keyword starts it.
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
                    // The constraint ends at a comma or closing parenthesis outside its own
                    // parentheses. In PRIMARY KEY (A, B) the comma is met at depth 1 and stays
                    // part of the constraint.
                    while (!p.AtEnd() && !(depth == 0 && (p.IsOp(",") || p.IsOp(")")))) {
                        const Token &t = p.Next();
                        if (t.type == Token::Op && t.text == QLatin1String("("))
                            ++depth;
                        if (t.type == Token::Op && t.text == QLatin1String(")"))
                            --depth;
                        // The tokenizer took the brackets off a bracketed name, so it is quoted
                        // again here.
                        parts << (t.type == Token::Bracketed ? SqlQuoteName(t.text) : t.text);
                    }
                    cols << parts.join(QLatin1Char(' '));
                    // In a do-while loop this jumps to the condition, which consumes the comma
                    // before the next definition.
                    continue;
                }
                const QString name = p.Name();
                const QString type = DeclaredType(p);
                QString col = ColumnDecl(name, type);
                // The trigger made for such a column writes the highest number plus one: after 1,
                // 2 and 7 the next row gets 8, and the first row of an empty table gets 1. It
                // fires after the insert, so the row is stored with NULL for a moment. SQLite
                // allows that even in a PRIMARY KEY column, as long as its type is not INTEGER.
                if (type.compare(QLatin1String("COUNTER"), Qt::CaseInsensitive) == 0 ||
                    type.compare(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive) == 0)
                    counters << name;
                // The attributes may come in any order. NULL is accepted and adds nothing, being
                // SQLite's default, and a constraint's name is dropped while the PRIMARY KEY or
                // UNIQUE after it is read in the next round. Any other word, DEFAULT for instance,
                // fails the statement.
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
        // SQLite cannot add a primary key to an existing table, so WITH PRIMARY becomes a unique
        // index. Other words after WITH are skipped.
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
        // The table is required because the index's name in the file is built from both names,
        // exactly as when it was created.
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
            // SQLite adds a NOT NULL column only with a default that is not NULL, since the rows
            // already there need a value.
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
