// The calculator: a small modal dialog in which the operator types an arithmetic expression,
// sees its value and, when opened from a field that takes a number, sends the value into it.
// It evaluates with the plain evaluator: operators, brackets and the built-in functions,
// without formula variables or fetch functions.
#pragma once

#include "ui/widgets/TqDlg.h"

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CCalculatorDlg : public CTqDlg {
    Q_OBJECT
public:
    enum {
        IDD = 800,
        IDC_EXPRESSION = 1000,
        IDC_SEND = 1001,
        IDC_CLEAR = 1002,
        IDC_CALCULATE = 1003,
        IDC_RESULT = 1004,
    };

    // canSend: the caller has a field for the result ("&S.送数" is enabled and the default).
    CCalculatorDlg(bool canSend, const QString &expression, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    // Enter and accept() press the default button: send when sending is possible, else calculate.
    void OnOK() override;

    // "&D.计算": evaluates the expression; the result shows the value as a canonical number text
    // or the evaluator's error text. TRUE when the calculation succeeded.
    bool OnCalculate();
    // "&S.送数": calculates and closes with OK when that succeeded.
    void OnSend();
    // "&C.清空": both texts emptied.
    void OnClear();

    // Runs the calculator modally (through the shell's modal service); TRUE when a value was
    // sent, then *result holds it.
    static bool Run(QWidget *parent, bool canSend, const QString &expression, QString *result);
    // Makes Run the calculator that dialogs, lists, trees and filtered edits open (F12, 43002).
    static void Register();

    QPushButton *m_btnSend = nullptr;
    QPlainTextEdit *m_editExpression = nullptr;
    QLineEdit *m_editResult = nullptr;
    QPushButton *m_btnCalculate = nullptr;
    QPushButton *m_btnClear = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QString m_strExpression;
    QString m_strResult;
    bool m_bCanSend = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
