// A related inventory data file for tests: <folder>/<year>.CHD with the tables the voucher
// generator reads (bills, bill lines, settlements, customers, goods, warehouses, cash accounts,
// operators, parameters), filled by small helpers. The column types are the ones
// docs/architecture.md lists for the file.
#pragma once

#include "platform/db/Database.h"

#include <QList>
#include <QString>
#include <QStringList>

class TestInventoryFile {
public:
    struct Line {
        QString cno, kno;
        double my = 0, mys = 0, tax = 0;
        int f = 1;
    };
    struct Payment {
        QString kno; // cash account
        double my = 0;
        QString gno; // the settled bill
    };

    // Creates the file (fileName defaults to "<year>.CHD") and keeps it open.
    TestInventoryFile(const QString &folder, int year, const QString &fileName = QString());
    platform::Database &Db() { return m_db; }
    QString Path() const { return m_path; }

    // A bill header of kind with its lines (RN 1, 2, ... in the order given).
    void AddBill(int kind, const QString &gno, const QString &ptt, const QString &fno,
                 const QList<Line> &lines, const QString &op0 = QStringLiteral("102"),
                 const QString &op1 = QString());
    void AddSettlement(int kind, const QString &jno, const QString &jtt, const QString &fno,
                       const QList<Payment> &payments, const QString &op2 = QStringLiteral("102"));
    void AddCustomer(int kind, const QString &code, const QString &name, bool group = false);
    void AddGoods(const QString &code, const QString &name);
    void AddWarehouse(const QString &code, const QString &name);
    void AddCashAccount(const QString &code, const QString &name);
    void AddOperator(const QString &opno, const QString &name);
    void AddCostSheet(int month, const QString &opno, const QString &voucherSlots = QString());
    void SetOption(int option, const QString &value);
    // The business-month calendar: first days of the calendar months of year, then its last day.
    void AddCalendar(int year);
    // Writes a SysCsTab row as given.
    void SetParameter(int cs, int csn, const QString &csna, const QString &csval);
    // One text of a row (for checks): the first column value of the query.
    QString Text(const QString &sql, const QVariantList &values = {});

    // The statements that make the tables (also used by the benchmark).
    static QStringList SchemaStatements();

private:
    platform::Database m_db;
    QString m_path;
};
