// The calculator dialog, offscreen: what it shows for an expression, the default button, and
// the value it hands back when sent.
#include "ui/widgets/CalculatorDlg.h"

#include "platform/shell/ModalDialog.h"
#include "ui/widgets/WidgetServices.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString U(const char *s) {
    return QString::fromUtf8(s);
}

// Calls OnCalculate directly, without a key or button, and checks that the same text lands in the
// result field and in m_strResult, on failure as well as on success. A value of zero, as in 1-1,
// is shown as an empty text and still counts as a success.
TEST(CalculatorDlgTest, ShowsTheValueOrTheErrorText) {
    const struct {
        const char *expr;
        bool ok;
        const char *shown;
    } cases[] = {
        {"1+2*3", true, "7"},
        {"(1+2)*3", true, "9"},
        {"2^10", true, "1024"},
        {"1/3", true, "0.333333"},
        {"1-1", true, ""},
        {"sqrt(2)", true, "1.414214"},
        {"round(2.345, 2)", true, "2.35"},
        {"1+\n2", true, "3"},
        {"5/0", false, "除数为零！"},
        {"\"a\"", false, "数据类型不匹配！"},
        {"1 2", false, "符号出错！"},
        {"#x", false, "变量名出错！"}, // the plain evaluator has no variables
    };
    // One dialog serves all the cases, so each calculation has to replace what the one before
    // left: 1-1 must blank out the 0.333333 of 1/3.
    CCalculatorDlg dlg(false, QString());
    for (const auto &c : cases) {
        dlg.m_editExpression->setPlainText(U(c.expr));
        EXPECT_EQ(dlg.OnCalculate(), c.ok) << c.expr;
        EXPECT_EQ(dlg.m_editResult->text(), U(c.shown)) << c.expr;
        EXPECT_EQ(dlg.m_strResult, U(c.shown)) << c.expr;
    }
}

TEST(CalculatorDlgTest, WithoutAFieldEnterCalculatesAndNothingCanBeSent) {
    CCalculatorDlg dlg(false, U("2*21"));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.m_editExpression->toPlainText(), U("2*21"));
    EXPECT_FALSE(dlg.m_btnSend->isEnabled());
    EXPECT_TRUE(dlg.m_btnCalculate->isDefault());
    // QPlainTextEdit by itself takes Return as a line break; here the key must start the
    // calculation and leave the expression alone.
    QTest::keyClick(dlg.m_editExpression, Qt::Key_Return);
    EXPECT_EQ(dlg.m_editResult->text(), U("42"));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_editExpression->toPlainText(), U("2*21")); // Enter did not break the line

    QTest::mouseClick(dlg.m_btnClear, Qt::LeftButton);
    EXPECT_TRUE(dlg.m_editExpression->toPlainText().isEmpty());
    EXPECT_TRUE(dlg.m_editResult->text().isEmpty());
    dlg.reject();
}

TEST(CalculatorDlgTest, SendingHandsTheValueBack) {
    // The script answers the dialogs in the order they open, one entry for each Run or
    // RunCalculator call below, so the four entries and the four calls have to stay in step.
    platform::ScriptedDialogs script;
    // Enter with a field to fill sends at once; a failing expression keeps the dialog open.
    script.Accept();
    // accept() cannot calculate 1/0 and leaves the dialog open; this is the one LeftOpen counts,
    // and its Run returns false.
    script.Then([](QDialog &d) {
        auto &dlg = static_cast<CCalculatorDlg &>(d);
        EXPECT_TRUE(dlg.m_btnSend->isEnabled());
        EXPECT_TRUE(dlg.m_btnSend->isDefault());
        dlg.m_editExpression->setPlainText(U("1/0"));
        dlg.accept();
        EXPECT_EQ(dlg.m_editResult->text(), U("除数为零！"));
    });
    // Replaces the (1+2)*3 the caller passed in, so the value handed back is 12.5 and not 9.
    script.Then([](QDialog &d) {
        auto &dlg = static_cast<CCalculatorDlg &>(d);
        dlg.m_editExpression->setPlainText(U("100/8"));
        QTest::mouseClick(dlg.m_btnSend, Qt::LeftButton);
    });
    script.Reject();

    QString result = U("untouched");
    EXPECT_TRUE(CCalculatorDlg::Run(nullptr, true, U("1234.5+0.5"), &result));
    EXPECT_EQ(result, U("1235"));
    EXPECT_FALSE(CCalculatorDlg::Run(nullptr, true, U("1"), &result));
    EXPECT_EQ(script.LeftOpen(), 1);

    // Registered, it is the calculator every dialog, list and field opens.
    CCalculatorDlg::Register();
    ASSERT_TRUE(uiw::HasCalculator());
    EXPECT_TRUE(uiw::RunCalculator(nullptr, true, U("(1+2)*3"), &result));
    EXPECT_EQ(result, U("12.5"));
    EXPECT_FALSE(uiw::RunCalculator(nullptr, true, U("3"), &result));
    // Takes back what Register did, since the hook would outlive this test.
    uiw::SetCalculatorHook(nullptr);
    EXPECT_EQ(script.Runs().size(), 4);
}

} // namespace
