// The print-setup dialog.
#include "platform/print/PrintSetupDlg.h"

#include "platform/print/PrintLoop.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace platform {

// The printer list is fetched once and kept in m_printers, and the box gets one entry for each in
// the same order, so a box index is also a list index. The selection is only read here; accept
// writes it, so cancelling leaves it as it was.
PrintSetupDlg::PrintSetupDlg(PrinterSelection &selection, QWidget *parent)
    : QDialog(parent), m_selection(selection), m_printers(AvailablePrinters()) {
    setWindowTitle(QStringLiteral("打印设置"));
    m_printerBox = new QComboBox(this);
    for (const auto &p : m_printers)
        m_printerBox->addItem(p->Name());
    m_portLabel = new QLabel(this);
    m_paperBox = new QComboBox(this);
    m_portrait = new QRadioButton(QStringLiteral("纵向(&O)"), this);
    m_landscape = new QRadioButton(QStringLiteral("横向(&A)"), this);

    auto *printerGroup = new QGroupBox(QStringLiteral("打印机"), this);
    auto *printerForm = new QFormLayout(printerGroup);
    printerForm->addRow(QStringLiteral("名称(&N):"), m_printerBox);
    printerForm->addRow(QStringLiteral("位置:"), m_portLabel);
    auto *paperGroup = new QGroupBox(QStringLiteral("纸张"), this);
    auto *paperForm = new QFormLayout(paperGroup);
    paperForm->addRow(QStringLiteral("大小(&Z):"), m_paperBox);
    auto *orientGroup = new QGroupBox(QStringLiteral("方向"), this);
    auto *orientLayout = new QVBoxLayout(orientGroup);
    orientLayout->addWidget(m_portrait);
    orientLayout->addWidget(m_landscape);
    auto *lower = new QHBoxLayout;
    lower->addWidget(paperGroup, 1);
    lower->addWidget(orientGroup);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &PrintSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PrintSetupDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(printerGroup);
    layout->addLayout(lower);
    layout->addWidget(buttons);

    // findText gives -1 when no entry has the selection's name, for example when no printer is
    // chosen yet; the first printer is then shown.
    const int current = m_printerBox->findText(m_selection.PrinterName());
    m_printerBox->setCurrentIndex(current >= 0 ? current : 0);
    FillPapers();
    (m_selection.Mode().orientation == DMORIENT_LANDSCAPE ? m_landscape : m_portrait)->setChecked(true);
    // Connected last, so that setCurrentIndex above does not trigger a fill of its own and the
    // papers are filled just once while the dialog is built.
    connect(m_printerBox, &QComboBox::currentIndexChanged, this, [this] { FillPapers(); });
}

std::shared_ptr<Printer> PrintSetupDlg::ChosenPrinter() const {
    const int i = m_printerBox->currentIndex();
    // The index is -1 while the box is empty, which gives a null printer; callers must check for
    // it.
    return i >= 0 && i < m_printers.size() ? m_printers.at(i) : nullptr;
}

// Rebuilds the paper box for the printer now shown. The orientation buttons are left alone, so the
// user's orientation survives a change of printer.
void PrintSetupDlg::FillPapers() {
    m_paperBox->clear();
    const std::shared_ptr<Printer> printer = ChosenPrinter();
    if (!printer)
        return;
    m_portLabel->setText(printer->Port());
    // The selection's paper when it is this printer's, else the printer's own default.
    const PrinterMode mode =
        printer->Name() == m_selection.PrinterName() ? m_selection.Mode() : printer->DefaultMode();
    // The first paper is selected when no paper has the mode's number.
    int select = 0;
    const QList<PaperSize> papers = printer->Papers();
    for (int i = 0; i < papers.size(); ++i) {
        const PaperSize &p = papers.at(i);
        // Sizes are in tenths of a millimetre, so a paper of 2159 x 2794 reads 215.9 x 279.4 and
        // one of 2100 x 2970 reads 210 x 297. A paper without a width shows its name alone.
        const QString text = p.width > 0 ? QStringLiteral("%1 (%2 x %3 毫米)")
                                               .arg(p.name, QString::number(p.width / 10.0, 'g', 4),
                                                    QString::number(p.length / 10.0, 'g', 4))
                                         : p.name;
        m_paperBox->addItem(text, i);
        if (p.number == mode.paperNumber)
            select = i;
    }
    m_paperBox->setCurrentIndex(select);
}

// Builds a complete mode from the controls and stores it together with the printer. Without a
// printer the dialog closes as cancelled and the selection stays unchanged.
void PrintSetupDlg::accept() {
    const std::shared_ptr<Printer> printer = ChosenPrinter();
    if (!printer) {
        QDialog::reject();
        return;
    }
    // Starting from a whole mode keeps what the dialog has no control for: resolution, copies and
    // collation. They come from the selection for the same printer, and from the new printer's
    // defaults otherwise.
    PrinterMode mode =
        printer->Name() == m_selection.PrinterName() ? m_selection.Mode() : printer->DefaultMode();
    const QList<PaperSize> papers = printer->Papers();
    const int i = m_paperBox->currentIndex();
    // FillPapers added the papers in the order of Papers(), so the box index finds the paper
    // again; the range check covers an empty box.
    if (i >= 0 && i < papers.size()) {
        const PaperSize &p = papers.at(i);
        mode.paperNumber = p.number;
        if (p.width > 0 && p.length > 0) { // a paper of the user's size keeps the size it had
            mode.paperWidth = p.width;
            mode.paperLength = p.length;
        }
    }
    mode.orientation = m_landscape->isChecked() ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // SetPrinter passes the mode through the printer's MergeMode, so the stored mode can differ
    // from the one built here.
    m_selection.SetPrinter(printer, mode);
    QDialog::accept();
}

int OnFilePrintSetup(PrinterSelection &selection, QWidget *parent) {
    // A selection that already holds a printer goes on to the dialog even when the list of
    // available printers is empty.
    if (!selection.HasPrinter() && AvailablePrinters().isEmpty()) {
        MessageBox(QStringLiteral("未安装打印机！"), QString(), MB_OK | MB_ICONERROR);
        return IDCANCEL;
    }
    PrintInfo info;
    info.setupOnly = true;
    return RunPrintDialog(info, selection, parent);
}

} // namespace platform
