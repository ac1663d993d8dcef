// A related inventory data file: <folder>/<year>.CHD with the tables the voucher generator reads
// (bills, bill lines, settlements, customers, goods, warehouses, cash accounts, operators,
// parameters), filled by small helpers. The column types are the ones docs/architecture.md lists
// for the file. The tests build their fixture with it, and the sample-inventory tool
// (program/SampleInventory.h) its sample file: one writer, so the sample holds what the tests
// hold. Dates are of the year given (bills on day 15 and settlements on day 20 unless told).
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
        double nu = 1; // quantity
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
                 const QString &op1 = QString(), int day = 15);
    void AddSettlement(int kind, const QString &jno, const QString &jtt, const QString &fno,
                       const QList<Payment> &payments, const QString &op2 = QStringLiteral("102"));
    void AddCustomer(int kind, const QString &code, const QString &name, bool group = false);
    // A goods item (tax rate in percent, reference cost per unit), or a class group of goods.
    void AddGoods(const QString &code, const QString &name, double taxRate = 0, double cost = 0);
    void AddGoodsGroup(const QString &code, const QString &name, double taxRate = 0);
    // The opening stock of a goods item in a warehouse: one row as the inventory application
    // writes it (no bill kind or number, month 01, the year's first day).
    void AddOpeningStock(const QString &warehouse, const QString &goods, double quantity, double amount,
                         const QString &opno = QStringLiteral("102"));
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
    QString m_year;
};
