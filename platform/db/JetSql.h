// Translation of Jet SQL into SQLite SQL.
//
// The business code writes its statements in the Jet dialect. They are tokenized (quoted
// texts, "double-quoted" texts and [bracketed] names kept whole; JetTokenizer.cpp), parsed into
// a tree that keeps Jet's operator precedence (JetSyntax.h, JetParser.*), and written out again
// as SQLite SQL with parentheses only where SQLite's precedence needs them (JetWriter.*); the
// statement heads are read in JetSql.cpp. Column types from the
// schema decide what + means between two values, where a text limit has to be checked and
// which comparisons ignore case and trailing blanks.
//
// Text columns are declared with SQLite's built-in NOCASE collation and texts are stored
// without trailing blanks (every value written into a CHAR(n) column is right-trimmed on the
// way in, after its length was checked). Together these give Jet's comparison rule - case and
// trailing blanks ignored - with collations every SQLite tool knows, so the files stay readable
// and writable by the sqlite3 shell; literals compared with text are right-trimmed as well.
// NOCASE folds ASCII letters only, which is all the case the stored codes and names have, and
// texts sort by code point (Chinese texts are therefore not in pinyin order).
//
// Where SQLite differs from Jet the translation follows Jet:
//  - Like: * ? become % _ (SQLite's LIKE, which an index can serve); patterns with # or [..]
//    run through jet_like;
//  - + between two texts joins them, with a number adds; where a type is unknown when the
//    statement is translated jet_add decides when it runs; & joins anything, NULL as empty;
//  - / never truncates, \ divides whole numbers, truth values read as -1;
//  - Jet names indexes per table, SQLite per file: index X of table T is "T$X" in the file;
//  - SELECT TOP n gives n rows (ties with the n-th row are not added); DISTINCTROW is a plain
//    SELECT; SELECT ... INTO creates the table with the declared types of its source columns;
//  - a COUNTER column is numbered by a trigger, so the file needs nothing but SQLite to run.
#pragma once

#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace platform::jet {

struct Token {
    enum Type { End, Ident, Bracketed, Number, Text, Op };
    Type type = End;
    QString text;     // identifier, operator, number text, or the unquoted text of a literal
    int literal = -1; // ordinal among the literals of the statement (numbers and texts)
    int pos = -1;     // where the token starts in the statement (0-based)
};

// Throws DbError on an unterminated text or name.
std::vector<Token> Tokenize(const QString &sql);

// A key equal for two statements that differ only in their literal values.
QString ShapeKey(const std::vector<Token> &tokens);

// Where a bound parameter takes its value from.
struct BoundLiteral {
    // How the value is fitted before it is bound: as written; without trailing blanks (a text
    // compared with text); checked against the size of a CHAR(n) column and right-trimmed;
    // converted for a whole-number or another number column.
    enum Fit : unsigned char { Plain, RTrim, Text, Whole, Number };
    int literal = -1; // index into the statement's literals
    Fit fit = Plain;
    int size = 0;  // Text: n of CHAR(n)
    QString field; // Text, Whole, Number: "TABLE.COLUMN" for the error message
};

struct SqliteStatement {
    QByteArray sql;
    std::vector<BoundLiteral> params;
};

struct Translation {
    enum Kind { Query, Change, Schema };
    Kind kind = Query;
    std::vector<SqliteStatement> statements;
    // Literals whose values shaped the translation (Like patterns, TOP n ...): a statement of
    // the same shape may reuse this translation only when these literals are equal.
    std::vector<int> fixedLiterals;
};

using SchemaLookup = std::function<const TableDef *(const QString &table)>;

// Throws DbError (message and statement) when the statement is not valid Jet SQL, or when a
// text literal is longer than the column it is written into.
Translation Translate(const QString &sql, const std::vector<Token> &tokens, const SchemaLookup &schema);

// The SQLite name of a Jet index: Jet names indexes per table, SQLite per file.
QString IndexName(const QString &table, const QString &index);

// The Jet type of a declared column type ("CHAR(25)", "Long" ...); size in characters for texts.
JetType TypeOfDeclared(const QString &declared, int *size);

// The text of a field too small for a value, as the database reports it.
QString FieldTooSmallMessage(const QString &field, int characters, int size);
// Reads a message made by FieldTooSmallMessage back into its parts; false for any other message.
bool ReadFieldTooSmallMessage(const QString &message, QString *field, int *characters, int *size);
// The number of characters of a text (a pair of UTF-16 surrogates is one character).
int CharacterCount(const QString &text);
// The text of a value that a number field cannot take.
QString TypeMismatchMessage(const QString &field);
// The text of a number too large for a whole-number field.
QString OverflowMessage(const QString &field);

// A value written into a column, fitted as the database fits it: the same rules for a literal
// bound to a statement and for the value jet_text, jet_whole and jet_number fit when the
// statement runs. Each answers the database's message when the value does not fit, an empty
// text when it does.
//
// A text for a CHAR(size) column (size 0: no limit): refused beyond size characters; *text then
// loses its trailing blanks.
QString FitText(QString *text, int size, const QString &field);
// A number text (blanks around it allowed) for a number column; "nan" and "inf" are no numbers.
QString FitNumberText(const QString &text, const QString &field, double *value);
// A number for a whole-number column: halves round to even, and the result must hold 32 bits.
QString FitWhole(double value, const QString &field, qint64 *whole);
// The text without its trailing blanks.
QString RTrimmed(const QString &text);

} // namespace platform::jet
