// The translation of Jet statements into SQLite SQL: the rows each construct gives (precedence,
// comparisons, Jet's arithmetic, values fitted to their columns), and where a statement is
// refused (with the place it fails at).
#include "platform/db/Database.h"
#include "platform/db/JetSql.h"
#include "platform/db/Recordset.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// SUBT has a text code and a whole-number class; other names are unknown to the translator.
const TableDef *Schema(const QString &table) {
    static const TableDef subt = [] {
        TableDef t;
        t.name = QStringLiteral("SUBT");
        FieldDef kno{QStringLiteral("KNO"), QStringLiteral("CHAR(25)"), JetType::Text, 25, false};
        FieldDef clas{QStringLiteral("CLAS"), QStringLiteral("LONG"), JetType::Long, 4, false};
        t.fields << kno << clas;
        return t;
    }();
    return table.compare(QLatin1String("SUBT"), Qt::CaseInsensitive) == 0 ? &subt : nullptr;
}

QString Translated(const QString &sql) {
    const jet::Translation tr = jet::Translate(sql, jet::Tokenize(sql), Schema);
    QStringList out;
    for (const jet::SqliteStatement &s : tr.statements)
        out << QString::fromUtf8(s.sql);
    return out.join(QStringLiteral(" ; "));
}

QString Refusal(const QString &sql) {
    try {
        Translated(sql);
    } catch (const DbError &e) {
        return e.Message();
    }
    return QStringLiteral("<accepted>");
}

// The rows a statement gives (or, after a statement that changes the table, the rows of check),
// as "a|b;c|d", NULL as <null>, on a file of its own: SUBT with a text code and a whole-number
// class.
QString RowsAfter(const char *statement, const char *check) {
    QTemporaryDir dir;
    Database db;
    db.Create(dir.filePath(QStringLiteral("2026.hsd")));
    for (const char *setup : {"CREATE TABLE SUBT(KNO CHAR(25),CLAS LONG)", "INSERT INTO SUBT VALUES('1',1)",
                              "INSERT INTO SUBT VALUES('1-1',2)", "INSERT INTO SUBT VALUES('1-3',1)",
                              "INSERT INTO SUBT VALUES('2',1)", "INSERT INTO SUBT VALUES('a',3)",
                              "INSERT INTO SUBT(CLAS) VALUES(2)"})
        db.Execute(QString::fromUtf8(setup), dbFailOnError);
    if (check)
        db.Execute(QString::fromUtf8(statement), dbFailOnError);
    Recordset rs(&db);
    QStringList rows;
    for (rs.Open(QString::fromUtf8(check ? check : statement)); !rs.IsEOF(); rs.MoveNext()) {
        QStringList cells;
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            cells << (rs.IsNull(i) ? QStringLiteral("<null>") : rs.GetText(i));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

TEST(JetTranslation, StatementsGiveTheRowsJetGives) {
    struct Case {
        const char *jet;
        const char *check; // for a statement that changes the table: the query of its result
        const char *rows;
    } const cases[] = {
        // Texts compare without case; Like takes Jet's wildcards.
        {"SELECT KNO FROM SUBT WHERE CLAS = 1 AND (KNO = '1' OR KNO Like '1-*') ORDER BY KNO DESC", nullptr,
         "1-3;1"},
        {"SELECT KNO FROM SUBT WHERE KNO = 'A'", nullptr, "a"},
        // Precedence: * before +, AND before OR, parentheses where written.
        {"SELECT 2+3*4, (2+3)*4, 2-(3-4), (2-3)-4", nullptr, "14|20|3|-5"},
        {"SELECT KNO FROM SUBT WHERE ((((CLAS = 1)))) ORDER BY KNO", nullptr, "1;1-3;2"},
        {"SELECT KNO FROM SUBT WHERE CLAS = 1 OR CLAS = 2 AND KNO = '1-1' ORDER BY KNO", nullptr,
         "1;1-1;1-3;2"},
        {"SELECT KNO FROM SUBT WHERE (CLAS = 1 OR CLAS = 3) AND KNO >= '2' ORDER BY KNO", nullptr, "2;a"},
        // Jet's arithmetic: / never truncates, \ and Mod work on whole numbers, truth is -1.
        {"SELECT 10/4, 7 \\ 2, 7 Mod 3, NOT 1=2", nullptr, "2.5|3|1|-1"},
        // Texts join with + and &; a number joins as its text.
        {"SELECT KNO FROM SUBT WHERE KNO + '-1' = '1-1' AND KNO & CLAS = '11'", nullptr, "1"},
        // Nested iifs in the else branch.
        {"SELECT iif(CLAS=1,'a',iif(CLAS=2,'b','c')) FROM SUBT ORDER BY KNO", nullptr, "b;a;b;a;a;c"},
        // The ORDER BY of a UNION orders the whole.
        {"SELECT KNO FROM SUBT WHERE CLAS = 3 UNION SELECT KNO FROM SUBT WHERE CLAS = 1 ORDER BY KNO",
         nullptr, "1;1-3;2;a"},
        {"SELECT TOP 2 KNO FROM SUBT WHERE KNO Is Not Null ORDER BY KNO", nullptr, "1;1-1"},
        // Values written into columns are fitted to them: a whole number rounds half to even.
        {"INSERT INTO SUBT (KNO, CLAS) SELECT KNO & 'x', CLAS / 2 FROM SUBT WHERE CLAS <> 2",
         "SELECT KNO, CLAS FROM SUBT WHERE KNO Like '*x' ORDER BY KNO", "1-3x|0;1x|0;2x|0;ax|2"},
        {"UPDATE SUBT SET CLAS = CLAS + 10 WHERE KNO Between '1' And '1-2' Or CLAS In (3) Or KNO Is Null",
         "SELECT KNO, CLAS FROM SUBT ORDER BY KNO", "<null>|12;1|11;1-1|12;1-3|1;2|1;a|13"},
        {"CREATE INDEX K ON SUBT (KNO)", "SELECT KNO FROM SUBT WHERE KNO = '1-3'", "1-3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.jet);
        try {
            EXPECT_EQ(RowsAfter(c.jet, c.check).toStdString(), c.rows);
        } catch (const DbError &e) {
            ADD_FAILURE() << e.Text().toStdString();
        }
    }
}

TEST(JetTranslation, RefusalsSayWhatAndWhere) {
    struct Case {
        const char *jet;
        const char *message; // contained in the error
    } const cases[] = {
        {"SELECT KNO FROM SUBT WHERE (CLAS = 1", "')' expected at the end"},
        {"SELECT KNO FROM SUBT WHERE CLAS = = 1", "an expression expected at '=' (character 35)"},
        {"SELECT KNO, FROM SUBT WHERE", "an expression expected at the end"},
        {"SELECT KNO FROM SUBT WHERE KNO = 'x", "unterminated text in the statement at character 34"},
        {"SELECT [KNO FROM SUBT", "unterminated [name] in the statement at character 8"},
        {"UPSERT INTO SUBT", "expected at 'UPSERT' (character 1)"},
        // SQLite's functions of the same names mean other things: refused, named.
        {"SELECT Hex(255) FROM SUBT", "Undefined function 'HEX'"},
        {"SELECT Format(1234.5,'0.00') FROM SUBT", "Undefined function 'FORMAT'"},
        {"SELECT Log(10) FROM SUBT", "Undefined function 'LOG'"},
        {"SELECT KNO FROM SUBT WHERE T < #2026-01-31#", "date literals #...# are not supported"},
        {"SELECT Left(KNO) FROM SUBT", "Wrong number of arguments used with function LEFT"},
        {"SELECT iif(CLAS=1,2) FROM SUBT", "Wrong number of arguments used with function IIF"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.jet);
        const QString message = Refusal(QString::fromUtf8(c.jet));
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
    }
}

TEST(JetTranslation, DepthIsBoundedAndLongChainsStayFlat) {
    // A filter of 2,000 codes: one flat chain, grouped so that SQLite's parser and its expression
    // depth limit are never reached.
    QStringList codes;
    for (int i = 0; i < 2000; ++i)
        codes << QStringLiteral("KNO='%1'").arg(i);
    const QString filter = Translated("SELECT KNO FROM SUBT WHERE " + codes.join(QStringLiteral(" Or ")));
    EXPECT_LE(filter.count(QLatin1Char('(')), 200);

    // Deep nesting is refused with a message, never a crash.
    const QString deep = "SELECT KNO FROM SUBT WHERE " + QString(100000, QLatin1Char('(')) + "1=1" +
                         QString(100000, QLatin1Char(')'));
    EXPECT_TRUE(Refusal(deep).contains(QLatin1String("too complex")))
        << Refusal(deep).left(200).toStdString();
    QString nots = "SELECT KNO FROM SUBT WHERE ";
    for (int i = 0; i < 100000; ++i)
        nots += QLatin1String("NOT ");
    EXPECT_TRUE(Refusal(nots + "1=1").contains(QLatin1String("too complex")));
    QString sum = "SELECT 1";
    for (int i = 0; i < 100000; ++i)
        sum += QLatin1String("+1");
    EXPECT_TRUE(Refusal(sum).contains(QLatin1String("too complex")));
}

} // namespace
