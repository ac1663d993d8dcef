// A year file with the payroll tables and a small set-up: formats 1 and 2, departments 01 and
// 02, a few items, employees of two months with values. Tests add what they need.
#pragma once

#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "payroll/GzDataType.h"
#include "payroll/GzMonthRecords.h"
#include "payroll/GzSetupRecords.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "tests/support/YearFileFixture.h"

#include <memory>
#include <vector>

// Tests derive from this to work on one year file through two routes: Db() directly, for set-up
// and checks, and login sessions that open the same file by its path. The sessions belong to the
// fixture and must be closed before the base class tears the file down.
class PayrollFixture : public YearFileFixture {
protected:
    // The pointer is to a member, so it stays valid for the whole life of the fixture.
    broadcast::ModuleList Modules() override { return {&m_gz}; }
    void TearDown() override {
        // Close the logins' own databases first: they were opened on the file that the base
        // TearDown is about to finish with.
        for (auto &login : m_logins)
            login->CloseDatabase();
        m_logins.clear();
        YearFileFixture::TearDown();
    }

    // The login of an operator of the year file, rights loaded: by default 102, who holds every
    // right of the file's modules; a login opened once per test and operator.
    CLoginSession *Login(const QString &opno = QStringLiteral("102"));
    // An operator holding only the given four-character rights (none: no right at all).
    CLoginSession *LoginWith(const QString &opno, const QStringList &rights) {
        // The operator must be in the file before Login, which loads the rights when it opens the
        // session. For an operator already logged in, Login returns the earlier session with the
        // rights loaded then.
        File().AddOperator(opno, QStringLiteral("操作员") + opno, rights);
        return Login(opno);
    }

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
    // Owned through unique_ptr so that a pointer returned by Login still holds when the vector
    // grows; it ends with TearDown.
    std::vector<std::unique_ptr<CLoginSession>> m_logins;
};

// Looks for an open session of the operator first and opens one only when none is found, so asking
// twice for "102" gives the same pointer.
inline CLoginSession *PayrollFixture::Login(const QString &opno) {
    for (const auto &login : m_logins)
        if (login->GetOperatorNo() == opno)
            return login.get();
    auto login = std::make_unique<CLoginSession>();
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(login->Open(File().Path(), opno, false, QStringLiteral("hsd")));
    login->LoadRights();
    m_logins.push_back(std::move(login));
    return m_logins.back().get();
}

inline int PayrollFixture::Count(const QString &sql, const QVariantList &values) {
    return QueryIntValue(Db(), sql, values);
}

// Trimmed at both ends, so a test compares the text without any padding in the column.
inline QString PayrollFixture::Text(const QString &sql, const QVariantList &values) {
    return QueryStringValue(Db(), sql, values).trimmed();
}

inline void PayrollFixture::AddFormat(const char *code, const char *name) {
    Exec(QStringLiteral("Insert Into GzFmt(KNO,NA) Values(?,?)"),
         {QString::fromUtf8(code), QString::fromUtf8(name)});
}

// With the defaults, an item "01" of format "1" gets COPY "1" and bSTR "0".
inline void PayrollFixture::AddItem(const char *fmt, const char *code, const char *name, int text,
                                    const char *formula, const char *copy) {
    Exec(QStringLiteral("Insert Into GzCol(FMT,KNO,NA,COPY,bSTR,FLA) Values(?,?,?,?,?,?)"),
         {QString::fromUtf8(fmt), QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(copy),
          QString::number(text), QString::fromUtf8(formula)});
}

inline void PayrollFixture::AddDepartment(const char *code, const char *name) {
    Exec(QStringLiteral("Insert Into GzDw(KNO,NA) Values(?,?)"),
         {QString::fromUtf8(code), QString::fromUtf8(name)});
}

// The month is part of the row (TT), so an employee of two months takes two calls, one with "01"
// and one with "02", say.
inline void PayrollFixture::AddEmployee(const char *month, const char *code, const char *dw, const char *fmt,
                                        const char *name, const char *bank) {
    Exec(QStringLiteral("Insert Into GzMen(TT,KNO,DW,Fmt,NA,BANK) Values(?,?,?,?,?,?)"),
         {QString::fromUtf8(month), QString::fromUtf8(code), QString::fromUtf8(dw), QString::fromUtf8(fmt),
          QString::fromUtf8(name), QString::fromUtf8(bank)});
}

// Adds the one value row and nothing to GzMen; month, code, department and format are repeated
// here and should match the employee's row.
inline void PayrollFixture::AddValue(const char *month, const char *code, const char *dw, const char *fmt,
                                     const char *col, double my, const char *sy) {
    Exec(QStringLiteral("Insert Into GzVal(TT,KNO,DW,FMT,COL,My,SY) Values(?,?,?,?,?,?,?)"),
         {QString::fromUtf8(month), QString::fromUtf8(code), QString::fromUtf8(dw), QString::fromUtf8(fmt),
          QString::fromUtf8(col), my, QString::fromUtf8(sy)});
}
