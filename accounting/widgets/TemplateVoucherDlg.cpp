/*
 * Lets the operator step through the evaluation of a voucher template and delivers the lines it
 * makes. The dialog computes nothing itself: each OK goes through CommitData to the generator,
 * which calls back after a line so that ShowLine can refresh the grid. A press counts only after
 * OnInitDialog has opened the template. MakeVoucherFromTemplate runs the choice dialog and then
 * this one, and reads the results from the dialog object after it has closed.
 */
#include "accounting/widgets/TemplateVoucherDlg.h"

#include "accounting/GeneratedLines.h"
#include "accounting/widgets/EntryTemplateDlg.h"
#include "app/FrameworkApp.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/shell/ModalDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

// m_log is an argument of m_generator's constructor, so it must stay declared before m_generator
// in the class.
CTemplateVoucherDlg::CTemplateVoucherDlg(const QString &n, int year, int month, int day,
                                         platform::Database &db, QWidget *parent)
    : CTqDlg(IDD, parent), m_generator(n, year, month, day, db, m_log) {
    auto *layout = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("分录项"), QStringLiteral("结果"), QStringLiteral("模板公式")});
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 100);
    m_list->setColumnWidth(2, 260);
    layout->addWidget(m_list);
    auto *buttons = new QHBoxLayout;
    m_pause = new QRadioButton(QStringLiteral("逐条暂停"), this);
    m_pause->setAutoExclusive(false);
    m_ok = new QPushButton(this);
    m_cancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    buttons->addWidget(m_pause);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    SetOkButton(m_ok);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    resize(500, 280);
    // repaint draws at once, so a line shows even if the generator goes on to the next without
    // returning to the event loop.
    m_generator.m_onLineEvaluated = [this] {
        ShowLine();
        m_list->repaint();
    };
}

void CTemplateVoucherDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // The formulas read the login's operator and the modules' fetch functions of the dialog's
    // application.
    if (CFrameworkApp *app = AppOf(this))
        m_generator.Evaluator().SetContext(&app->GetLoginSession(), &app->GetDataTypes());
    if (!m_generator.Open()) {
        // The zero timer puts the closing off until control is back in the event loop, as the
        // dialog is still being initialised here.
        QTimer::singleShot(0, this, [this] { QDialog::reject(); });
        return;
    }
    m_bOpened = true;
    setWindowTitle(m_generator.Caption());
    // The blank items are spacers, which puts the five values on rows 0, 2, 4, 6 and 8; ShowLine
    // relies on this spacing.
    for (const char *item : {"摘要", "", "科目", "", "方向", "", "金额", "", "数量或本位币"})
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf8(item)}));
    m_pause->setChecked(false);
    m_ok->setText(m_generator.OkCaption());
}

void CTemplateVoucherDlg::ShowLine() {
    const CTemplateLineDisplay &d = m_generator.Display();
    const QString values[][2] = {{d.summary, d.summaryFormula},
                                 {d.subject, d.subject},
                                 {d.direction, d.direction},
                                 {d.amount, d.amountFormula},
                                 {d.quantity, d.quantityFormula}};
    // Value i belongs to row 2 * i, so the amount, i = 3, goes to row 6. The count check covers a
    // list not yet filled.
    for (int i = 0; i < 5 && 2 * i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_list->topLevelItem(2 * i);
        row->setText(1, values[i][0]);
        row->setText(2, values[i][1]);
    }
    m_ok->setText(m_generator.OkCaption());
}

bool CTemplateVoucherDlg::CommitData() {
    if (!m_bOpened)
        return false;
    const CTemplateVoucherGenerator::Step step = m_generator.Press(m_pause->isChecked());
    m_ok->setText(m_generator.OkCaption());
    if (step == CTemplateVoucherGenerator::Step::Cancelled) {
        QTimer::singleShot(0, this, [this] { QDialog::reject(); });
        return false;
    }
    // Any step but Confirmed keeps the dialog open for the next press.
    return step == CTemplateVoucherGenerator::Step::Confirmed;
}

void CTemplateVoucherDlg::OnCancel() {
    CTqDlg::OnCancel();
}

// The date is read as yyyymmdd: four characters for the year, then two each for month and day.
// Cancelling either dialog delivers nothing.
void MakeVoucherFromTemplate(const QString &date, platform::Database &db, QWidget *parent) {
    CEntryTemplateDlg choose(db, 1, parent);
    if (platform::RunModalDialog(choose) != platform::IDOK || choose.m_strChosen.isEmpty())
        return;
    CTemplateVoucherDlg dlg(choose.m_strChosen, date.left(4).toInt(), date.mid(4, 2).toInt(),
                            date.mid(6, 2).toInt(), db, parent);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    const QString operatorNo = AppOf(&dlg) ? AppOf(&dlg)->GetLoginSession().GetOperatorNo() : QString();
    DeliverGeneratedLines(dlg.ResultLines(), QString::number(dlg.Template().bz), date, db, operatorNo);
}
