// The case table of the formula language's tests and the check each case goes through: the
// plain text once and the compiled form twice, which must agree.
#pragma once

#include "ui/Caculate.h"

#include <QString>
#include <gtest/gtest.h>

namespace formula_test {

inline QString U(const char *s) {
    return QString::fromUtf8(s);
}

struct Case {
    const char *expr;
    int error; // 0: success
    const char *result;
    int type;
};

// Evaluates the case from its text, then its compiled form twice: the compiled form must give
// what the text gave, the error included, and must not change by being run.
inline void CheckCase(CCaculate &ev, const Case &c) {
    SCOPED_TRACE(c.expr);
    QString result;
    int type = 0;
    const bool ok = ev.Evaluate(result, &type, U(c.expr));
    if (c.error == 0) {
        ASSERT_TRUE(ok) << "error " << ev.m_nError;
        EXPECT_EQ(result, U(c.result));
        EXPECT_EQ(type, c.type);
    } else {
        ASSERT_FALSE(ok) << "gave " << result.toStdString();
        EXPECT_EQ(ev.m_nError, c.error);
    }
    const CFormula compiled = ev.Compile(U(c.expr));
    for (int round = 0; round < 2; ++round) {
        QString again;
        int againType = 0;
        EXPECT_EQ(ev.Evaluate(again, &againType, compiled), ok);
        if (ok) {
            EXPECT_EQ(again, result);
            EXPECT_EQ(againType, type);
        } else {
            EXPECT_EQ(ev.m_nError, c.error);
        }
    }
}

} // namespace formula_test
