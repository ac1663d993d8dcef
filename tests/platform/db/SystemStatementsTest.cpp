// Every SQL statement the system's modules run, as written in their sources, against a year
// file holding the tables they use.
//
// data/jet_statements.txt lists the statements one per line with their printf placeholders;
// data/jet_tables.txt the tables they use beyond those the list creates itself.
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include "tests/support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

QString DataFile(const QString &name) {
    return TestSourceDir() + QStringLiteral("/tests/platform/db/data/") + name;
}

QStringList Lines(const QString &name) {
    QFile f(DataFile(name));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList out;
    // The statements are kept as the program's sources write them, tabs as the C escape \t.
    for (QString line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        line.replace(QLatin1String("\\t"), QLatin1String("\t"));
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            out << line.trimmed();
    }
    return out;
}

const QRegularExpression &Placeholder() {
    static const QRegularExpression re(QStringLiteral("%[-+0-9.]*l?[dscfu]"));
    return re;
}

// Positions inside '...' literals.
std::vector<bool> InsideQuotes(const QString &s) {
    std::vector<bool> in(size_t(s.size()), false);
    bool q = false;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\''))
            q = !q;
        in[size_t(i)] = q;
    }
    return in;
}

// The rule for what is a whole statement. A line is left out when
//  - a %s or %c stands outside quotes: the program puts table names, column names or whole
//    clauses there, so the line is a template, not a statement;
//  - it is cut short: quotes or parentheses do not balance, or it ends in a word or sign that
//    needs more text, or it is a SELECT without FROM, an INSERT without VALUES or SELECT, an
//    UPDATE without SET (the program goes on with the rest in further lines).
QString WhyNotAStatement(const QString &s) {
    static const QRegularExpression head(
        QStringLiteral(
            "^(select\\b(?!.*\\bfrom\\b)|insert\\b(?!.*\\b(values|select)\\b)|update\\b(?!.*\\bset\\b))"),
        QRegularExpression::CaseInsensitiveOption);
    if (head.match(s).hasMatch())
        return QStringLiteral("first line only");
    const std::vector<bool> in = InsideQuotes(s);
    if (s.count(QLatin1Char('\'')) % 2)
        return QStringLiteral("open quote");
    if (s.count(QLatin1Char('(')) != s.count(QLatin1Char(')')))
        return QStringLiteral("open parenthesis");
    auto it = Placeholder().globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        const QChar kind = m.captured().back();
        if (!in[size_t(m.capturedStart())] && (kind == QLatin1Char('s') || kind == QLatin1Char('c')))
            return QStringLiteral("template of names or clauses");
    }
    static const QRegularExpression tail(
        QStringLiteral("(\\b(select|from|where|set|values|and|or|by|into|table|update|delete|create|insert|"
                       "drop|index|on)|[,=(<>+&])\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    if (tail.match(s).hasMatch())
        return QStringLiteral("cut short");
    return QString();
}

// Placeholders filled by sample values: numbers 1 (or 1.5), texts "1"; the second sample uses
// 2, 2.5 and "1-2".
QString Fill(const QString &s, int sample = 1) {
    QString out;
    int last = 0;
    auto it = Placeholder().globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out += s.mid(last, m.capturedStart() - last);
        const QChar kind = m.captured().back();
        const bool text = kind == QLatin1Char('s') || kind == QLatin1Char('c');
        if (sample == 1)
            out += kind == QLatin1Char('f') ? QStringLiteral("1.5") : QStringLiteral("1");
        else
            out += kind == QLatin1Char('f') ? QStringLiteral("2.5")
                   : text                   ? QStringLiteral("1-2")
                                            : QStringLiteral("2");
        last = int(m.capturedEnd());
    }
    return out + s.mid(last);
}

// Placeholders filled in order by the given values.
QString Fill(const QString &s, const QStringList &values) {
    QString out;
    int last = 0, i = 0;
    auto it = Placeholder().globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out += s.mid(last, m.capturedStart() - last) + values.value(i++);
        last = int(m.capturedEnd());
    }
    EXPECT_EQ(i, values.size()) << s.toStdString();
    return out + s.mid(last);
}

QString TableOfCreate(const QString &s) {
    static const QRegularExpression re(QStringLiteral("^create\\s+table\\s+(\\w+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(s).captured(1).toUpper();
}

// Upgrades read a table in the older layout they convert: such statements run on a year file
// whose table still has that layout.
struct OlderLayout {
    const char *statement;
    const char *table;
} const kOlderLayouts[] = {
    {"Insert Into bbInfotmp(nNo,nSubNo,nx,ny,sValue) Select nNo,nSubNo,nx,ny,sValue From bbInfo6",
     "Create Table bbInfo6(nNo Long,nSubNo Long,nx Long,ny Long,sValue char(250))"},
    {"Select RTrim(KNO),RTrim(FMT) From GzDw", "CREATE TABLE gzDw(KNO Char(2),NA Char(40),FMT Char(1))"},
};

bool IsSchemaChange(const QString &s) {
    static const QRegularExpression re(QStringLiteral("^(create|drop|alter)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(s).hasMatch();
}

class SystemStatements : public ::testing::Test {
protected:
    void SetUp() override {
        statements = Lines(QStringLiteral("jet_statements.txt"));
        ASSERT_GT(statements.size(), 500);
        // The year file: every table some statement creates (first definition wins), then the
        // tables used by statements that the list does not create.
        QSet<QString> seen;
        for (const QString &s : statements) {
            const QString t = TableOfCreate(s);
            if (!t.isEmpty() && WhyNotAStatement(s).isEmpty() && !seen.contains(t)) {
                seen.insert(t);
                schema << Fill(s);
            }
        }
        for (const QString &s : Lines(QStringLiteral("jet_tables.txt")))
            if (!seen.contains(TableOfCreate(s)))
                schema << s;
    }

    void Build(Database &db, const QString &path) {
        db.Create(path);
        db.BeginTrans();
        for (const QString &s : schema)
            db.Execute(s, dbFailOnError);
        db.CommitTrans();
    }

    QTemporaryDir dir;
    QStringList statements;
    QStringList schema;
};

TEST_F(SystemStatements, EveryStatementRuns) {
    Database db;
    Build(db, dir.filePath("year.hsd"));
    int run = 0, left = 0, fresh = 0;
    for (const QString &raw : statements) {
        if (!WhyNotAStatement(raw).isEmpty()) {
            if (qEnvironmentVariableIsSet("TQ_SHOW_LEFT_OUT"))
                std::printf("left out (%s): %s\n", qPrintable(WhyNotAStatement(raw)), qPrintable(raw));
            ++left;
            continue;
        }
        const QString sql = Fill(raw);
        SCOPED_TRACE(sql.toStdString());
        const OlderLayout *older = nullptr;
        for (const OlderLayout &o : kOlderLayouts)
            if (raw == QLatin1String(o.statement))
                older = &o;
        try {
            if (older) {
                Database other;
                Build(other, dir.filePath(QStringLiteral("old%1.hsd").arg(++fresh)));
                other.Execute("DROP TABLE " + TableOfCreate(older->table), dbFailOnError);
                other.Execute(older->table, dbFailOnError);
                if (sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
                    Recordset rs(&other);
                    rs.Open(sql);
                } else {
                    other.Execute(sql, dbFailOnError);
                }
            } else if (IsSchemaChange(sql)) {
                // Each change of structure runs on a year file of its own, built like the first.
                Database other;
                Build(other, dir.filePath(QStringLiteral("ddl%1.hsd").arg(++fresh)));
                const QString table = TableOfCreate(sql);
                if (!table.isEmpty())
                    other.Execute("DROP TABLE " + table, 0);
                other.Execute(sql, dbFailOnError);
            } else if (sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive)) {
                Recordset rs(&db);
                rs.Open(sql);
                while (!rs.IsEOF())
                    rs.MoveNext();
            } else {
                db.Execute(sql, dbFailOnError);
            }
            ++run;
        } catch (const DbError &e) {
            ADD_FAILURE() << e.Text().toStdString();
        }
    }
    // Most lines are whole statements; the rule above leaves out only templates and pieces.
    EXPECT_GT(run, 300);
    std::printf("statements run: %d, left out as templates or pieces: %d\n", run, left);
}

// A query run again with other values reuses the first translation; it must give what a fresh
// translation gives.
TEST_F(SystemStatements, ReusedTranslationsGiveWhatFreshOnesGive) {
    Database db;
    Build(db, dir.filePath("year.hsd"));
    const char *seed[] = {
        "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('1','a',1,'0','')",
        "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('1-2','b',2,'2','USD')",
        "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('1-2-1','c',3,'1','kg')",
        "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT) Values('20260105','1',1,'x','1-2',1,10,1,'4','01')",
        "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT) Values('20260205','2',2,'y','1',-1,20,2,'4','02')",
        "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT) "
        "Values('20260205','1-2',1,'z','1-2-1',1,30,3,'0','12')",
        "Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(1,1,'1','1-2')",
        "Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(2,2,'2','1')",
        "Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(2,1,'1-2','20260101')",
    };
    for (const char *s : seed)
        db.Execute(QString::fromUtf8(s), dbFailOnError);
    const auto rows = [](Database &on, const QString &sql) {
        Recordset rs(&on);
        rs.Open(sql);
        QStringList out;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                cells << (rs.IsNull(i) ? QStringLiteral("<null>") : rs.GetText(i));
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(';'));
    };
    int compared = 0;
    for (const QString &raw : statements) {
        if (!WhyNotAStatement(raw).isEmpty() ||
            !raw.startsWith(QLatin1String("select"), Qt::CaseInsensitive) ||
            !Placeholder().match(raw).hasMatch())
            continue;
        const QString first = Fill(raw, 1), second = Fill(raw, 2);
        SCOPED_TRACE(second.toStdString());
        try {
            rows(db, first);
            const QString reused = rows(db, second);
            Database fresh;
            fresh.Open(db.GetName());
            EXPECT_EQ(reused.toStdString(), rows(fresh, second).toStdString());
            ++compared;
        } catch (const DbError &e) {
            ADD_FAILURE() << e.Text().toStdString();
        }
    }
    EXPECT_GT(compared, 100);
}

// The same for changes: a change run again with other values writes what a fresh translation
// writes, row for row.
TEST_F(SystemStatements, ReusedChangesWriteWhatFreshOnesWrite) {
    const char *seed[] = {
        "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('1','a',1,'0','')",
        "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('1-2','b',2,'2','USD')",
        "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT) Values('20260105','1',1,'x','1-2',1,10,1,'4','01')",
        "Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(1,2,'1','1-2')",
        "Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(2,1,'1-2','20260101')",
    };
    Database reused, kept;
    Build(reused, dir.filePath("reused.hsd"));
    Build(kept, dir.filePath("fresh.hsd"));
    for (const char *s : seed) {
        reused.Execute(QString::fromUtf8(s), dbFailOnError);
        kept.Execute(QString::fromUtf8(s), dbFailOnError);
    }
    const auto dump = [](Database &db) {
        QStringList out;
        for (const QString &table : db.GetTableNames()) {
            Recordset rs(&db);
            rs.Open("SELECT * FROM [" + table + "]");
            QStringList rows;
            for (; !rs.IsEOF(); rs.MoveNext()) {
                QStringList cells;
                for (int i = 0; i < rs.GetFieldCount(); ++i)
                    cells << (rs.IsNull(i) ? QStringLiteral("<null>") : rs.GetText(i));
                rows << cells.join(QLatin1Char('|'));
            }
            rows.sort();
            out << table + QStringLiteral(": ") + rows.join(QLatin1Char(';'));
        }
        return out.join(QLatin1Char('\n')).toStdString();
    };
    int compared = 0;
    for (const QString &raw : statements) {
        if (!WhyNotAStatement(raw).isEmpty() ||
            raw.startsWith(QLatin1String("select"), Qt::CaseInsensitive) || IsSchemaChange(raw) ||
            !Placeholder().match(raw).hasMatch())
            continue;
        const QString first = Fill(raw, 1), second = Fill(raw, 2);
        SCOPED_TRACE(second.toStdString());
        EXPECT_EQ(reused.Execute(first), kept.Execute(first));
        const int n = reused.Execute(second);
        Database fresh;
        fresh.Open(kept.GetName());
        EXPECT_EQ(n, fresh.Execute(second));
        ++compared;
    }
    EXPECT_GT(compared, 100);
    EXPECT_EQ(dump(reused), dump(kept));
}

// A few statements checked against what Jet writes, with values a user would give them.
TEST_F(SystemStatements, ChangesWriteWhatJetWrites) {
    Database db;
    Build(db, dir.filePath("year.hsd"));
    // The statement of the list that reads as s, blanks and tabs between words aside.
    const auto has = [&](const char *s) {
        const auto words = [](const QString &t) { return t.simplified(); };
        for (const QString &statement : statements)
            if (words(statement) == words(QString::fromUtf8(s)))
                return statement;
        ADD_FAILURE() << "not in the list: " << s;
        return QString::fromUtf8(s);
    };
    const auto rows = [&](const QString &sql) {
        Recordset rs(&db);
        rs.Open(sql);
        QStringList out;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                cells << rs.GetText(i);
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(';'));
    };
    const char *seed[] = {
        "Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(9120,1,'','41')",
        "Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(9102,7,'','2abc')",
        "Insert Into SysCsTab(CS,CSN,CSNA,CSVAL) Values(9102,8,'','1abc')",
        "Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(1,'03',7,'1001','2',1,5)",
        "Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(1,'03',8,'1002','2',1,5)",
        "Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(1,'03',9,'10','2',1,5)",
        "Insert Into bbInfotmp(nNo,nSubNo,nx,ny,sValue) Values(3,12,1,2,'v')",
        "Insert Into Mujie(KNO,NA) Values('1','甲')",
        "Insert Into Mujie(KNO,NA) Values('2','O''Brien')",
        "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('1-2','a',2,'2','USD')",
        "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('1-2-1','b',3,'2','EUR')",
        "Insert Into SUBT(KNO,NA,CLAS,FZ,FZN) Values('1-20','c',2,'0','')",
        "Insert Into WBT(WNO,NA,HO) Values('USD','dollar','')",
    };
    for (const char *s : seed)
        db.Execute(QString::fromUtf8(s), dbFailOnError);

    // A code moved with everything under it: the text is joined, not added.
    db.Execute(Fill(has("Update %s Set KNO='%s'+Mid(KNO,%d) Where KNO='%s' Or KNO Like '%s-*'"),
                    {"SUBT", "3-1", "4", "1-2", "1-2"}),
               dbFailOnError);
    EXPECT_EQ(rows("SELECT KNO FROM SUBT ORDER BY KNO"), "1-20;3-1;3-1-1");

    // A number computed from a text column and written back as text.
    EXPECT_EQ(db.Execute(has("Update SysCsTab Set CsVal=Trim(str(2+val(CsVal))) Where Cs=9120 And CsN=1"),
                         dbFailOnError),
              1);
    EXPECT_EQ(rows("SELECT CsVal FROM SysCsTab WHERE Cs=9120"), "43");

    // Codes of the second level cut to a new length.
    db.Execute(Fill(has("Update P1 Set KNO%d=Left(KNO%d,%d)+Mid(KNO%d,%d) Where Len(Rtrim(KNO%d))>%d"),
                    {"1", "1", "2", "1", "4", "1", "2"}),
               dbFailOnError);
    EXPECT_EQ(rows("SELECT KNO1 FROM P1 ORDER BY PNO"), "101;102;10");

    // Lines whose entry type is not of kind 2 go.
    EXPECT_EQ(
        db.Execute(Fill(has("Delete From P1 Where TT='%s' And PNO Not In (Select CsN From SysCsTab Where "
                            "Cs=9102 And Left(CsVal,1)='2')"),
                        {"03"}),
                   dbFailOnError),
        2);
    EXPECT_EQ(rows("SELECT PNO FROM P1"), "7");

    // A currency that no longer exists is cleared from the subjects.
    EXPECT_EQ(
        db.Execute(has("Update SUBT Set FZ='0',FZN='' Where FZ='2' And FZN Not In (Select WNO From Wbt)"),
                   dbFailOnError),
        1);
    EXPECT_EQ(rows("SELECT KNO, FZ, FZN FROM SUBT WHERE KNO Like '3*' ORDER BY KNO"), "3-1|2|USD;3-1-1|0|");

    // A number cut with Left becomes a text code.
    db.Execute(
        has("Insert Into bbInfo6(nNo,sSubNo,nx,ny,sValue) Select nNo,Left(nSubNo,15),nx,ny,sValue From "
            "bbInfotmp"),
        dbFailOnError);
    EXPECT_EQ(rows("SELECT nNo, sSubNo FROM bbInfo6 WHERE sSubNo='12'"), "3|12");

    // A whole table copied, quotes and Chinese text intact.
    EXPECT_EQ(db.Execute(has("Insert Into Mujie1 Select * From Mujie"), dbFailOnError), 2);
    EXPECT_EQ(rows("SELECT NA FROM Mujie1 ORDER BY KNO"), "甲;O'Brien");

    // The guarded aggregate gives its default on an empty set.
    EXPECT_EQ(
        rows(Fill(has("Select 1+iif(Count(*)>0,max(val(sSubNo)),0) From bbInfo7 Where nNo=%s And sSubNo<>'' "
                      "And sSubNo not Like '*\\*'"),
                  {"1"})),
        "1");
}

// Statements of the opening balances, the voucher numbers, the closing checks and the report
// sub-tables, run on seeded rows and checked for what their callers read from them.
TEST_F(SystemStatements, StatementsReturnWhatTheirCallersRead) {
    Database db;
    Build(db, dir.filePath("year.hsd"));
    const auto has = [&](const char *s) {
        for (const QString &statement : statements)
            if (statement.simplified() == QString::fromUtf8(s).simplified())
                return statement;
        ADD_FAILURE() << "not in the list: " << s;
        return QString::fromUtf8(s);
    };
    const auto rows = [&](const QString &sql) {
        Recordset rs(&db);
        rs.Open(sql);
        QStringList out;
        for (; !rs.IsEOF(); rs.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                cells << rs.GetText(i);
            out << cells.join(QLatin1Char('|'));
        }
        return out.join(QLatin1Char(';'));
    };

    // Opening balances: rows written with a voucher number of four blanks, found and deleted by
    // an exact comparison with four blanks; the voucher lines of the same subject stay.
    const QString openingRow = "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT,OPNO,LY,bz) "
                               "Values('%s','    ',0,'%s','%s',%d,%.2lf,%.4lf,'4','01','%s','0','0')";
    db.Execute(Fill(openingRow, {"20260101", "期初", "1-2", "1", "100.50", "2.0000", "101"}), dbFailOnError);
    db.Execute(Fill(openingRow, {"20260101", "期初", "2", "-1", "30.00", "0.0000", "101"}), dbFailOnError);
    db.Execute(
        "Insert Into P0(T,CER,RN,MRY,KNO,F,MY,NU,MK,TT) Values('20260105','0001',1,'x','1-2',1,7,0,'4','01')",
        dbFailOnError);
    EXPECT_EQ(rows("Select KNO,F*MY,F*NU From P0 Where strcomp(CER,'    ',0)=0 Order By KNO"),
              "1-2|100.5|2;2|-30|0");
    EXPECT_EQ(
        rows("Select KNO,F*MY,F*NU From P0 Where  (KNO='1' Or KNO Like '1-*') And strcomp(CER,'    ',0)=0 "
             "Order By KNO"),
        "1-2|100.5|2");
    EXPECT_EQ(rows(Fill(has("Select iif(Count(*)>0,sum(f*My),0) From %s Where Cer=''"), {"P0"})), "70.5");
    EXPECT_EQ(
        db.Execute(Fill(has("Delete From %s Where KNO='%s' And strcomp(CER,'    ',0)=0"), {"P0", "1-2"}),
                   dbFailOnError),
        1);
    EXPECT_EQ(rows("Select KNO,RTrim(CER) From P0 Order By KNO"), "1-2|0001;2|");

    // Voucher numbers: a prefix compared exactly (case counts), the next number after it.
    for (const char *cer : {"A001", "A002", "a007", "B001"})
        db.Execute(QStringLiteral("Insert Into CerDir(T,CER,MK,TT) Values('20260105','%1','%2','01')")
                       .arg(QString::fromLatin1(cer), QLatin1String(cer[0] == 'B' ? "4" : "0")),
                   dbFailOnError);
    EXPECT_EQ(rows(Fill(has("Select Count(*) From CerDir Where TT='%s' And strcomp(Left(CER,%d),'%s',0)=0"),
                        {"01", "1", "A"})),
              "2");
    EXPECT_EQ(rows(Fill(has("Select Max(Val(Mid(CER,%d+1))) From CerDir Where TT='%s' And "
                            "strcomp(Left(CER,%d),'%s',0)=0"),
                        {"1", "01", "1", "A"})),
              "2");
    // Closing checks: vouchers of the month not yet of kind 4.
    EXPECT_EQ(rows(Fill(has("Select Count(*) From CerDir Where TT='%s' And MK<>'4'"), {"01"})), "3");
    EXPECT_EQ(rows(Fill(has("Select Count(*) From CerDir Where TT='%s'"), {"02"})), "0");

    // Report sub-tables: numbers are paths joined by a backslash; the next child of a parent
    // counts its children only, not their children.
    for (const char *sub : {"", "1", "2", "1\\1", "1\\2", "1\\2\\1"})
        db.Execute(Fill(has("Insert into bbInfo7(nNo,sSubNo,sNa,srptNo) Values(%d,'%s','%s','%s')"),
                        {"5", QString::fromLatin1(sub), QStringLiteral("表") + QString::fromLatin1(sub), ""}),
                   dbFailOnError);
    EXPECT_EQ(
        rows(Fill(has("Select 1+iif(Count(*)>0,max(val(Mid(sSubNo,%d,15))),0) From bbInfo7 Where nNo=%s "
                      "And sSubNo Like '%s\\*' And sSubNo not Like '%s\\*\\*'"),
                  {"3", "5", "1", "1"})),
        "3");
    EXPECT_EQ(rows(Fill(has("Select 1+iif(Count(*)>0,max(val(sSubNo)),0) From bbInfo7 Where nNo=%s And "
                            "sSubNo<>'' And sSubNo not Like '*\\*'"),
                        {"5"})),
              "3");
    EXPECT_EQ(rows(Fill(has("Select iif(Count(*)>0,max(sNa),'') From bbInfo7 Where nNo=%s And sSubNo Like "
                            "'%s\\*' And sSubNo not Like '%s\\*\\*'"),
                        {"5", "1", "1"})),
              "表1\\2");
    EXPECT_EQ(
        db.Execute(Fill(has("Delete From bbInfo7 Where nNo=%d And (sSubNo='%s' Or sSubNo Like '%s\\*')"),
                        {"5", "1\\2", "1\\2"}),
                   dbFailOnError),
        2);
    EXPECT_EQ(rows("Select sSubNo From bbInfo7 Where nNo=5 Order By sSubNo"), ";1;1\\1;2");
}

} // namespace
