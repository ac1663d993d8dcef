// The store of unified management's amounts.
#include "unified/P1Store.h"

#include "app/StorableValues.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"

#include <QVariantList>

using platform::Database;
using platform::dbFailOnError;

namespace {

// Any kind other than 0 selects KNO2. The name goes into the statement text, while codes and
// numbers are bound as values.
QString P1CodeColumn(int nKind) {
    return nKind == 0 ? QStringLiteral("KNO1") : QStringLiteral("KNO2");
}

// The row's values, its amount checked first: the DOUBLE column keeps it to the cent only below
// the storable limit.
QVariantList P1Values(const CP1Row &row) {
    CheckStorableLine(QStringLiteral("统管单位%1的%2月收支项目%3")
                          .arg(QString::number(row.nUnit), row.sMonth, QString::number(row.nItem)),
                      row.amount);
    // The parameters are positional, so this order must match the column list of kInsertP1; change
    // both together.
    return {row.nUnit, row.sMonth, row.nItem, row.sLkx, row.sMujie, row.nSign, row.amount.ToDouble()};
}

const QLatin1String kInsertP1("Insert Into P1(Dw,TT,PNO,KNO1,KNO2,F,My) Values(?,?,?,?,?,?,?)");

} // namespace

// Starts with " And", so it must follow a condition in a Where clause. It takes no parameters, so
// it shifts none of the caller's values.
QLatin1String P1NotBalanceItemCondition() {
    return QLatin1String(" And PNO Not In (Select CsN From SysCsTab Where Cs=9102 And Left(CsVal,1)='2')");
}

void InsertP1Row(Database &db, const CP1Row &row) {
    db.Execute(kInsertP1, P1Values(row), dbFailOnError);
}

// One row object serves all calls of fill, so fill must set each field: one it skips keeps the
// previous row's value. An amount refused midway raises out of the insert, and the caller's
// transaction has to undo what was written.
void InsertP1Rows(Database &db, qsizetype count, const std::function<void(qsizetype, CP1Row &)> &fill) {
    if (count <= 0)
        return;
    CP1Row row;
    db.InsertForEach(kInsertP1, count, [&](qsizetype i, QVariantList &values) {
        fill(i, row);
        values = P1Values(row);
    });
}

// The caller passes the negated balance to suit the fixed sign. Rows of 300 with F 1 and 800 with
// F -1 sum to -500; 500 is stored with F -1 and counts as -500 again the next year.
void InsertP1OpeningRow(Database &db, int unit, int item, const QString &lkx, Amount amount) {
    InsertP1Row(db, {unit, QStringLiteral("01"), item, lkx, QString(), -1, amount});
}

void DeleteP1RowsOfUnit(Database &db, int unit) {
    db.Execute(QStringLiteral("Delete From P1 Where DW=?"), {unit}, dbFailOnError);
}

void DeleteP1RowsOfItem(Database &db, int item) {
    db.Execute(QStringLiteral("Delete From P1 Where PNO=?"), {item}, dbFailOnError);
}

// Takes the rows of all months, not only the opening ones. GenerateOpeningBalance runs it first,
// so a repeated run does not add a second set.
void DeleteP1RowsOfUnitItem(Database &db, int unit, int item) {
    db.Execute(QStringLiteral("Delete From P1 Where PNO=? And Dw=?"), {item, unit}, dbFailOnError);
}

void DeleteP1RowsOfUnitMonth(Database &db, int unit, const QString &month) {
    db.Execute(QStringLiteral("Delete From P1 Where Dw=? And TT=?"), {unit, month}, dbFailOnError);
}

void DeleteP1SummarisedRows(Database &db, int unit, const QString &month) {
    db.Execute(QStringLiteral("Delete From P1 Where TT=? And Dw=?") + P1NotBalanceItemCondition(),
               {month, unit}, dbFailOnError);
}

// With no unit listed, the rows of every unit for the month go, except those of balance items.
void DeleteP1SummarisedRowsOfUnlistedUnits(Database &db, const QString &month) {
    db.Execute(
        QStringLiteral("Delete From P1 Where TT=? And Dw Not In (Select CsN From SysCsTab Where Cs=9101)") +
            P1NotBalanceItemCondition(),
        {month}, dbFailOnError);
}

// Rows already under newUnit would mix with the moved ones; SaveUnit checks under the write lock
// that the number is free.
void RenumberP1Unit(Database &db, int newUnit, int oldUnit) {
    db.Execute(QStringLiteral("Update P1 Set DW=? Where DW=?"), {newUnit, oldUnit}, dbFailOnError);
}

void RenumberP1Item(Database &db, int newItem, int oldItem) {
    db.Execute(QStringLiteral("Update P1 Set PNO=? Where PNO=?"), {newItem, oldItem}, dbFailOnError);
}

void SetP1LkxOfItem(Database &db, int item, int unit, const QString &lkx) {
    db.Execute(QStringLiteral("Update P1 Set KNO1=? Where PNO=? And Dw=?"), {lkx, item, unit}, dbFailOnError);
}

void ReplaceP1Code(Database &db, int nKind, const QString &newCode, const QString &oldCode) {
    db.Execute(QStringLiteral("Update P1 Set %1=? Where %1=?").arg(P1CodeColumn(nKind)), {newCode, oldCode},
               dbFailOnError);
}

void MoveP1Codes(Database &db, int nKind, const QString &newCode, const QString &oldCode) {
    // The codes that start with the old one (budget codes have levels of fixed widths, no
    // separator) take the new one in its place.
    const QString column = P1CodeColumn(nKind);
    const platform::SqlCondition moved = platform::CodesStartingWith(column, oldCode);
    // Mid counts from 1: moving 201 to 208 keeps 20105 from character 4 on, giving 20805, and 201
    // itself becomes 208. The condition's values come last, as its text does.
    db.Execute(QStringLiteral("Update P1 Set %1=?&Mid(%1,?) Where ").arg(column) + moved.text,
               QVariantList{newCode, int(oldCode.size()) + 1} + moved.values, dbFailOnError);
}

void RecodeP1Level(Database &db, int nKind, int prefix, int oldWidth, int newWidth) {
    const QString col = P1CodeColumn(nKind);
    // The codes longer than the prefix; the prefix is its value.
    const QString where = QStringLiteral(" Where Len(RTrim(%1))>?").arg(col);
    // With prefix 3, a shrink from 3 to 2 joins the first 3 characters to those from 5 on: 201005
    // becomes 20105. Growth from 2 to 3 turns 20105 back into 201005. Equal widths insert an empty
    // text and leave the code as it is.
    if (newWidth < oldWidth)
        db.Execute(QStringLiteral("Update P1 Set %1=Left(%1,?)&Mid(%1,?)").arg(col) + where,
                   {prefix, prefix + oldWidth - newWidth + 1, prefix}, dbFailOnError);
    else
        db.Execute(QStringLiteral("Update P1 Set %1=Left(%1,?)&?&Mid(%1,?)").arg(col) + where,
                   {prefix, QString(newWidth - oldWidth, u'0'), prefix + 1, prefix}, dbFailOnError);
}
