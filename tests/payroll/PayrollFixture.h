// A year file with the payroll tables and a small set-up: formats 1 and 2, departments 01 and
// 02, a few items, employees of two months with values. Tests add what they need.
#pragma once

#include "payroll/GzDataType.h"
#include "payroll/GzMonthRecords.h"
#include "payroll/GzSetupRecords.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "tests/support/YearFileFixture.h"

class PayrollFixture : public YearFileFixture {
protected:
    broadcast::ModuleList Modules() override { return {&m_gz}; }

    void Exec(const QString &sql, const QVariantList &values = {}) {
        Db().Execute(sql, values, platform::dbFailOnError);
    }
    int Count(const QString &sql, const QVariantList &values = {});
    QString Text(const QString &sql, const QVariantList &values = {});

    void AddFormat(const char *code, const char *name);
    void AddItem(const char *fmt, const char *code, const char *name, int text = 0, const char *formula = "",
                 const char *copy = "1");
    void AddDepartment(const char *code, const char *name);
    void AddEmployee(const char *month, const char *code, const char *dw, const char *fmt, const char *name,
                     const char *bank = "");
    void AddValue(const char *month, const char *code, const char *dw, const char *fmt, const char *col,
                  double my, const char *sy = "");

    CGzDataType m_gz;
};
