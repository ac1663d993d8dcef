// The translation of Jet statements into SQLite SQL, read as text: what each construct becomes,
// where parentheses go, and where a statement is refused (with the place it fails at).
#include "platform/db/Database.h"
#include "platform/db/JetSql.h"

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

TEST(JetTranslation, JetTextBecomesThisSqliteText) {
    struct Case {
        const char *jet;
        const char *sqlite;
    } const cases[] = {
        // Texts compare without case; literals are bound; Like becomes SQLite's LIKE.
        {"SELECT KNO FROM SUBT WHERE CLAS = 1 AND (KNO = '1' OR KNO Like '1-*') ORDER BY KNO DESC",
         "SELECT \"KNO\" AS \"KNO\" FROM \"SUBT\" WHERE \"CLAS\" = ? AND (\"KNO\" = ? COLLATE NOCASE OR "
         "(\"KNO\" LIKE '1-%')) ORDER BY \"KNO\" DESC"},
        // Parentheses only where precedence needs them.
        {"SELECT 2+3*4, (2+3)*4, 2-(3-4), (2-3)-4",
         "SELECT ? + ? * ? AS \"Expr1000\",(? + ?) * ? AS \"Expr1001\",? - (? - ?) AS \"Expr1002\","
         "? - ? - ? AS \"Expr1003\""},
        {"SELECT KNO FROM SUBT WHERE ((((CLAS = 1))))",
         "SELECT \"KNO\" AS \"KNO\" FROM \"SUBT\" WHERE \"CLAS\" = ?"},
        {"SELECT KNO FROM SUBT WHERE CLAS = 1 OR CLAS = 2 AND NOT CLAS = 3",
         "SELECT \"KNO\" AS \"KNO\" FROM \"SUBT\" WHERE \"CLAS\" = ? OR \"CLAS\" = ? AND NOT \"CLAS\" = ?"},
        {"SELECT KNO FROM SUBT WHERE (CLAS = 1 OR CLAS = 2) AND CLAS = 3",
         "SELECT \"KNO\" AS \"KNO\" FROM \"SUBT\" WHERE (\"CLAS\" = ? OR \"CLAS\" = ?) AND \"CLAS\" = ?"},
        // Jet's arithmetic: / never truncates, \ and Mod work on whole numbers, truth is -1.
        {"SELECT 10/4, 7 \\ 2, 7 Mod 3, NOT 1=2",
         "SELECT jet_div(?,?) AS \"Expr1000\",jet_idiv(?,?) AS \"Expr1001\",jet_mod(?,?) AS \"Expr1002\","
         "(-(NOT ? = ?)) AS \"Expr1003\""},
        // Texts join with + and &; a computed text compared is trimmed.
        {"SELECT KNO FROM SUBT WHERE KNO + '-1' = '1-1' AND KNO & CLAS <> ''",
         "SELECT \"KNO\" AS \"KNO\" FROM \"SUBT\" WHERE rtrim(\"KNO\" || ?) = ? COLLATE NOCASE AND "
         "rtrim(coalesce(\"KNO\",'') || coalesce(jet_cstr(\"CLAS\"),'')) <> ? COLLATE NOCASE"},
        // Nested iifs in the else branch are one CASE.
        {"SELECT iif(CLAS=1,'a',iif(CLAS=2,'b','c')) FROM SUBT",
         "SELECT CASE WHEN \"CLAS\" = ? THEN ? WHEN \"CLAS\" = ? THEN ? ELSE ? END AS \"Expr1000\" FROM "
         "\"SUBT\""},
        // The ORDER BY of a UNION is written once, at the end.
        {"SELECT KNO FROM SUBT UNION SELECT KNO FROM SUBT ORDER BY KNO",
         "SELECT \"KNO\" AS \"KNO\" FROM \"SUBT\" UNION SELECT \"KNO\" FROM \"SUBT\" ORDER BY \"KNO\""},
        {"SELECT TOP 2 KNO FROM SUBT", "SELECT \"KNO\" AS \"KNO\" FROM \"SUBT\" LIMIT 2"},
        // Values written into columns are fitted to them.
        {"INSERT INTO SUBT (KNO, CLAS) SELECT KNO & 'x', CLAS / 2 FROM SUBT",
         "INSERT INTO \"SUBT\" (\"KNO\",\"CLAS\") SELECT jet_text(coalesce(\"KNO\",'') || "
         "coalesce(?,''),25,'SUBT.KNO'),jet_whole(jet_div(\"CLAS\",?),'SUBT.CLAS') FROM \"SUBT\""},
        {"UPDATE SUBT SET CLAS = CLAS + 1 WHERE KNO Between '1' And '2' Or CLAS In (1,2) Or KNO Is Null",
         "UPDATE \"SUBT\" SET \"CLAS\" = jet_whole(\"CLAS\" + ?,'SUBT.CLAS') WHERE (\"KNO\" COLLATE NOCASE "
         "BETWEEN ? AND ?) OR "
         "(\"CLAS\" IN (?,?)) OR (\"KNO\" IS NULL)"},
        {"CREATE INDEX K ON SUBT (KNO)", "CREATE INDEX \"SUBT$K\" ON \"SUBT\" (\"KNO\")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.jet);
        try {
            EXPECT_EQ(Translated(QString::fromUtf8(c.jet)).toStdString(), c.sqlite);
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
