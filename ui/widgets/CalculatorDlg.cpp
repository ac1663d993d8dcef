// The calculator dialog.
#include "ui/widgets/CalculatorDlg.h"

#include "platform/shell/ModalDialog.h"
#include "ui/Caculate.h"
#include "ui/widgets/WidgetServices.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Dialog units of the template in pixels (a 9-point font's base units).
QRect Dlu(int x, int y, int w, int h) {
    // Integer division rounds down: the dialog's 187 x 79 units become 280 x 128 pixels.
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

} // namespace

CCalculatorDlg::CCalculatorDlg(bool canSend, const QString &expression, QWidget *parent)
    : CTqDlg(IDD, parent, 128), m_strExpression(expression), m_bCanSend(canSend) {
    setWindowTitle(QString::fromUtf8("Norvan计算器"));
    QFont font(QString::fromUtf8("宋体"));
    font.setPointSize(9);
    setFont(font);
    setFixedSize(Dlu(0, 0, 187, 79).size());
    // Enter presses the default button here; it never walks through the fields.
    m_bEnterMovesFocus = false;

    auto *frame = new QGroupBox(this);
    frame->setGeometry(Dlu(6, 2, 176, 40));
    m_editExpression = new QPlainTextEdit(this);
    m_editExpression->setObjectName(QStringLiteral("expression"));
    m_editExpression->setGeometry(Dlu(8, 4, 172, 36));
    // The multi-line edit would take Enter as a line break before the dialog saw it, so the dialog
    // filters the edit's events.
    m_editExpression->installEventFilter(this);
    auto *label = new QLabel(QString::fromUtf8("计算结果："), this);
    label->setGeometry(Dlu(6, 45, 47, 10));
    m_editResult = new QLineEdit(this);
    m_editResult->setObjectName(QStringLiteral("result"));
    m_editResult->setReadOnly(true);
    m_editResult->setGeometry(Dlu(55, 44, 127, 12));

    // The x positions passed below are 45 units apart for buttons 44 wide, which leaves a gap of
    // one unit.
    auto makeButton = [this](const char *text, int x, const char *name) {
        auto *button = new QPushButton(QString::fromUtf8(text), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setGeometry(Dlu(x, 60, 44, 14));
        // An auto-default button becomes the default when it gets the focus; turning this off
        // keeps Enter on the button chosen below.
        button->setAutoDefault(false);
        return button;
    };
    m_btnClear = makeButton("&C.清空", 3, "clear");
    m_btnCalculate = makeButton("&D.计算", 48, "calculate");
    m_btnSend = makeButton("&S.送数", 93, "send");
    m_btnCancel = makeButton("&X.取消", 138, "cancel");
    connect(m_btnClear, &QPushButton::clicked, this, [this] { OnClear(); });
    connect(m_btnCalculate, &QPushButton::clicked, this, [this] { OnCalculate(); });
    connect(m_btnSend, &QPushButton::clicked, this, [this] { OnSend(); });
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // The state is set up now as well, so that a dialog driven before it is shown behaves the same.
    m_btnSend->setEnabled(m_bCanSend);
    (m_bCanSend ? m_btnSend : m_btnCalculate)->setDefault(true);
    DoDataExchange(false);
}

void CCalculatorDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_btnSend->setEnabled(m_bCanSend);
    (m_bCanSend ? m_btnSend : m_btnCalculate)->setDefault(true);
    DoDataExchange(false);
    m_editExpression->setFocus();
}

// With save true the widgets' texts go into the members, otherwise the members go into the
// widgets. Code that changes a member must call it with false to show the change, and code that
// reads one after typing must call it with true first.
bool CCalculatorDlg::DoDataExchange(bool save) {
    if (save) {
        m_strExpression = m_editExpression->toPlainText();
        m_strResult = m_editResult->text();
    } else {
        // Setting the text resets the cursor and the undo history, so it is skipped when nothing
        // changed, as after a calculation.
        if (m_editExpression->toPlainText() != m_strExpression)
            m_editExpression->setPlainText(m_strExpression);
        m_editResult->setText(m_strResult);
    }
    return true;
}

void CCalculatorDlg::OnOK() {
    if (m_bCanSend)
        OnSend();
    else
        OnCalculate();
}

bool CCalculatorDlg::OnCalculate() {
    // Fetches what was typed; without this the previous expression would be evaluated.
    DoDataExchange(true);
    CCaculate evaluator;
    double value = 0;
    const bool ok = evaluator.EvaluateNumber(&value, m_strExpression);
    if (ok) {
        m_strResult = CCaculate::CanonicalNumberText(value);
    } else {
        int code = 0, position = 0;
        // The error text goes into m_strResult, the same member that holds a value on success, so
        // only the return value tells the two apart. The code and position are not used.
        evaluator.GetError(&code, m_strResult, &position);
    }
    DoDataExchange(false);
    m_editExpression->setFocus();
    return ok;
}

void CCalculatorDlg::OnSend() {
    // Calculates again rather than trusting the shown result, since the expression may have been
    // edited after it. On failure the dialog stays open with the error text in the result field.
    if (OnCalculate())
        EndOK();
}

void CCalculatorDlg::OnClear() {
    m_strExpression.clear();
    m_strResult.clear();
    DoDataExchange(false);
    m_editExpression->setFocus();
}

bool CCalculatorDlg::eventFilter(QObject *watched, QEvent *event) {
    // Enter in the expression presses the default button; Ctrl+Enter still breaks the line.
    if (watched == m_editExpression && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the numeric keypad carries the keypad modifier, which is masked out so that
        // both Enter keys count as plain. With another modifier, such as Shift, the key stays with
        // the editor.
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain) {
            OnOK();
            // Returning true consumes the key, so no line break gets into the expression.
            return true;
        }
    }
    return CTqDlg::eventFilter(watched, event);
}

bool CCalculatorDlg::Run(QWidget *parent, bool canSend, const QString &expression, QString *result) {
    CCalculatorDlg dlg(canSend, expression, parent);
    // On any other outcome *result is left untouched, so the caller's text survives a cancel.
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    if (result)
        *result = dlg.m_strResult;
    return true;
}

void CCalculatorDlg::Register() {
    uiw::SetCalculatorHook(&CCalculatorDlg::Run);
}
