// A rule over the program's sources: each family of tables is written by its store alone.
//
// A table with many writers grows as many rules for its values (how a cent is rounded, which
// rows count as opening rows, what a busy file says); one store holds them once. The check looks
// for the statements that write a family's table (Insert Into, Update, Delete From) in the
// program's folders and fails for one outside the family's store, besides the upgrades that
// bring older files' columns up to date. A file that names the family's table and writes a table
// given at run time ("Insert Into %1", "Delete From " + table) fails too: the lines' P0/PX
// switches wrote PX that way.
#include "tests/support/SourceScan.h"
#include "tests/support/TestHome.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct Family {
    const char *table;
    QStringList stores; // the files that own the table's statements
    // Statements of upgrades elsewhere, as "file|statement start".
    QStringList upgrades;
    // Files that name the table and write other tables given at run time.
    QStringList namingOthers;
};

// The statements in source that write table, as "line: text".
QStringList WritesOf(const QString &source, const QString &table) {
    static const QString pattern = QStringLiteral("\\b(Insert\\s+Into|Update|Delete\\s+From)\\s+%1\\b[^\"]*");
    const QRegularExpression re(pattern.arg(QRegularExpression::escape(table)),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (auto it = re.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        found << QString::number(source.left(m.capturedStart()).count(QLatin1Char('\n')) + 1) +
                     QStringLiteral(": ") + m.captured(0);
    }
    return found;
}

// Whether source writes a table given at run time.
bool HasRunTimeTableWrite(const QString &source) {
    static const QRegularExpression re(
        QStringLiteral("\"(Insert\\s+Into|Update|Delete\\s+From)\\s*(\"|%\\d|\\[%)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(source).hasMatch();
}

// The copies of table in source, as "line: text": calls of CopyTableRows, or of a lambda that
// wraps it, that name the table. A copy writes the table as surely as an Insert does.
QStringList CopiesOf(const QString &source, const QString &table) {
    static const QRegularExpression wrapper(QStringLiteral(
        R"x(\bauto\s*&?\s*(\w+)\s*=\s*\[[^\]]*\]\s*\([^)]*\)[^{;]*\{[^}]*\bCopyTableRows\s*\()x"));
    QStringList callers{QStringLiteral("CopyTableRows")};
    for (auto it = wrapper.globalMatch(source); it.hasNext();)
        callers << it.next().captured(1);
    QStringList found;
    for (const QString &caller : callers) {
        const QRegularExpression call(
            QStringLiteral(R"x(\b%1\s*\([^;]*"%2")x").arg(caller, QRegularExpression::escape(table)),
            QRegularExpression::CaseInsensitiveOption);
        for (auto it = call.globalMatch(source); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            found << QString::number(source.left(m.capturedStart()).count(QLatin1Char('\n')) + 1) +
                         QStringLiteral(": ") + m.captured(0).simplified();
        }
    }
    return found;
}

// Every write of the family's table outside its store and its listed upgrades.
QStringList StrayWrites(const Family &family) {
    const QString table = QString::fromLatin1(family.table);
    const QString named = QLatin1Char('"') + table + QLatin1Char('"');
    QStringList stray;
    ForEachProgramSource([&](const QString &relative, const QString &source) {
        // The benchmarks write their data the plain way on purpose, beside the program's path.
        if (relative.startsWith(QLatin1String("bench/")) || family.stores.contains(relative))
            return;
        if (source.contains(named) && HasRunTimeTableWrite(source) && !family.namingOthers.contains(relative))
            stray << relative + QStringLiteral(": names ") + named +
                         QStringLiteral(" and writes a table given at run time");
        for (const QString &copy : CopiesOf(source, table))
            stray << relative + QLatin1Char(':') + copy;
        for (const QString &write : WritesOf(source, table)) {
            const QString statement = write.mid(write.indexOf(QLatin1String(": ")) + 2);
            bool upgrade = false;
            for (const QString &u : family.upgrades)
                upgrade = upgrade || (u.section(QLatin1Char('|'), 0, 0) == relative &&
                                      statement.startsWith(u.section(QLatin1Char('|'), 1)));
            if (!upgrade)
                stray << relative + QLatin1Char(':') + write;
        }
    });
    return stray;
}

} // namespace

TEST(TableWriters, TheScannersFindWritesOfATableAndWritesOfATableGivenAtRunTime) {
    const QString source = QStringLiteral("a(\"Insert Into PX(T,KNO) Values(?,?)\");\n"
                                          "b(\"Select * From PX\"); c(\"Delete From PXT\");\n"
                                          "d(\"update px Set T=?\"); e(\"Delete   From PX Where KNO=?\");");
    EXPECT_EQ(WritesOf(source, QStringLiteral("PX")),
              (QStringList{"1: Insert Into PX(T,KNO) Values(?,?)", "3: update px Set T=?",
                           "3: Delete   From PX Where KNO=?"}));
    EXPECT_TRUE(
        HasRunTimeTableWrite(QStringLiteral("x(QStringLiteral(\"Insert Into %1(T) Values(?)\").arg(t));")));
    EXPECT_TRUE(HasRunTimeTableWrite(QStringLiteral("x(QStringLiteral(\"Delete From \") + table);")));
    EXPECT_FALSE(HasRunTimeTableWrite(source));

    // A table handed to the copy, directly or through a lambda around it.
    const QString copies =
        QStringLiteral("const auto copy = [&](const char *table, QStringList keys) {\n"
                       "    CopyTableRows(&srcDb, &newDb, QString::fromLatin1(table), {}, keys);\n"
                       "};\n"
                       "copy(\"Subt\", {QStringLiteral(\"KNO\")});\n"
                       "copy(\"CerCls\", {});\n"
                       "CopyTableRows(&a, &b,\n    QStringLiteral(\"P0\"));\n"
                       "CopyChartSubjects(srcDb, newDb);\n");
    EXPECT_EQ(CopiesOf(copies, QStringLiteral("SUBT")), QStringList{"4: copy(\"Subt\""});
    EXPECT_EQ(CopiesOf(copies, QStringLiteral("P0")),
              QStringList{"6: CopyTableRows(&a, &b, QStringLiteral(\"P0\""});
    EXPECT_TRUE(CopiesOf(copies, QStringLiteral("PX")).isEmpty());
}

TEST(TableWriters, EachFamilyIsWrittenByItsStoreAlone) {
    const Family families[] = {
        // The single-entry lines: the entry documents, the opening balances of the single-entry
        // accounts, their code changes, the interest table's lines, the year-end carry and the
        // year start moved.
        {"PX",
         {QStringLiteral("app/PxLineStore.cpp")},
         {QStringLiteral("books/XmDataType.cpp|Update PX Set OPNO=? Where OPNO='' Or OPNO Is Null"),
          QStringLiteral("books/XmDataType.cpp|Update PX Set LY='0',bz='0'"),
          QStringLiteral(
              "accounting/AccountingSchema.cpp|Update PX Set OPNO=? Where OPNO='' Or OPNO Is Null")},
         // The chart's code change moves the currencies', the generator's and the assets' codes
         // itself, and the renumbering of operators the other tables' operators; the lines go
         // through their stores.
         {QStringLiteral("accounting/ZwSubt.cpp"), QStringLiteral("app/ModuleBroadcasts.cpp")}},
        // The voucher lines: the voucher store, the opening balances, the chart's code changes,
        // the voucher classes' renaming, the interest table's lines and the year-end carry.
        {"P0",
         {QStringLiteral("app/VoucherLineStore.cpp")},
         {QStringLiteral("accounting/AccountingSchema.cpp|Update P0 Set LY='0'"),
          QStringLiteral("accounting/AccountingSchema.cpp|Update P0 Set bz='0'"),
          QStringLiteral(
              "accounting/AccountingSchema.cpp|Update P0 Set OPNO=? Where (CER='' Or CER Is Null) And "
              "(OPNO='' Or OPNO Is Null)"),
          QStringLiteral("accounting/AccountingSchema.cpp|Update P0 Set OPNO=? Where TT=? And CER=?")},
         {QStringLiteral("accounting/ZwSubt.cpp"), QStringLiteral("app/ModuleBroadcasts.cpp")}},
        // The chart: the subject import, the subjects pasted, the currencies renumbered, the
        // generator's marks, a sub-ledger unit's new subjects and the subject record's own rows. The
        // subject record moves the codes of the tables that refer to a subject, and the voucher
        // store writes the voucher events' tables; neither writes SUBT by name.
        {"SUBT",
         {QStringLiteral("app/ChartStore.cpp")},
         {QStringLiteral("accounting/AccountingSchema.cpp|Update SUBT Set K0='',K1='',DW=''")},
         {QStringLiteral("accounting/ZwSubt.cpp"), QStringLiteral("accounting/VoucherRecord.cpp")}},
        // Unified management's amounts: the summary, the uploads, the opening balances, the
        // items', units' and links' edits and the budget codes' changes. The schema rebuilds an
        // older P1 by copying it, and the code width change recodes the other tables' codes itself.
        {"P1",
         {QStringLiteral("unified/P1Store.cpp")},
         {},
         {QStringLiteral("unified/TgDataType.cpp"), QStringLiteral("unified/CodeWidthChange.cpp")}},
    };
    for (const Family &family : families) {
        const QStringList stray = StrayWrites(family);
        EXPECT_TRUE(stray.isEmpty()) << family.table << " written outside its store:\n"
                                     << stray.join(QLatin1Char('\n')).toStdString();
    }
}
