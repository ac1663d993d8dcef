/*
 * Reads single values from the test's year file and inserts payroll rows into it. The Add methods
 * turn their UTF-8 C strings into QString and bind them, in column order, to the placeholders of
 * one Insert that goes through Exec. None of them looks up or creates the rows its codes refer to,
 * so a test adds the format, department and employee itself.
 */
#include "tests/payroll/PayrollFixture.h"

#include "app/TqDbset.h"

int PayrollFixture::Count(const QString &sql, const QVariantList &values) {
    return QueryIntValue(&Db(), sql, values);
}

QString PayrollFixture::Text(const QString &sql, const QVariantList &values) {
    return QueryStringValue(&Db(), sql, values).trimmed();
}

void PayrollFixture::AddFormat(const char *code, const char *name) {
    Exec(QStringLiteral("Insert Into GzFmt(KNO,NA) Values(?,?)"),
         {QString::fromUtf8(code), QString::fromUtf8(name)});
}

void PayrollFixture::AddItem(const char *fmt, const char *code, const char *name, int text,
                             const char *formula, const char *copy) {
    // The values follow the column list, not the parameters: copy, the last parameter, is bound
    // fourth, and text becomes a string such as "0" ahead of the formula.
    Exec(QStringLiteral("Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values(?,?,?,?,?,?)"),
         {QString::fromUtf8(fmt), QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(copy),
          QString::number(text), QString::fromUtf8(formula)});
}

void PayrollFixture::AddDepartment(const char *code, const char *name) {
    Exec(QStringLiteral("Insert Into GzDw(KNO,NA) Values(?,?)"),
         {QString::fromUtf8(code), QString::fromUtf8(name)});
}

void PayrollFixture::AddEmployee(const char *month, const char *code, const char *dw, const char *fmt,
                                 const char *name, const char *bank) {
    Exec(QStringLiteral("Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values(?,?,?,?,?,?)"),
         {QString::fromUtf8(month), QString::fromUtf8(code), QString::fromUtf8(dw), QString::fromUtf8(fmt),
          QString::fromUtf8(name), QString::fromUtf8(bank)});
}

void PayrollFixture::AddValue(const char *month, const char *code, const char *dw, const char *fmt,
                              const char *col, double my, const char *sy) {
    // My is bound as a double, the other columns as text.
    Exec(QStringLiteral("Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values(?,?,?,?,?,?,?)"),
         {QString::fromUtf8(month), QString::fromUtf8(code), QString::fromUtf8(dw), QString::fromUtf8(fmt),
          QString::fromUtf8(col), my, QString::fromUtf8(sy)});
}
