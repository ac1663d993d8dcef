// The print-setup dialog: chooses the printer, its paper and the orientation from the
// printer model (the system's printers, the PDF printer, or the fakes a test installs) into
// the application's printer selection.
#pragma once

#include "platform/print/PrinterSelection.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QRadioButton;

namespace platform {

class PrintSetupDlg : public QDialog {
    Q_OBJECT
public:
    explicit PrintSetupDlg(PrinterSelection &selection, QWidget *parent = nullptr);

    QComboBox *PrinterBox() const { return m_printerBox; }
    QComboBox *PaperBox() const { return m_paperBox; }
    QRadioButton *PortraitButton() const { return m_portrait; }
    QRadioButton *LandscapeButton() const { return m_landscape; }

    // Takes the choice into the selection.
    void accept() override;

private:
    void FillPapers();
    std::shared_ptr<Printer> ChosenPrinter() const;

    PrinterSelection &m_selection;
    QList<std::shared_ptr<Printer>> m_printers;
    QComboBox *m_printerBox;
    QLabel *m_portLabel;
    QComboBox *m_paperBox;
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
};

// Print setup (command 57606): the setup dialog on the selection (scripted print dialogs
// answer it in tests). "未安装打印机！" when there is no printer at all. IDOK or IDCANCEL.
int OnFilePrintSetup(PrinterSelection &selection, QWidget *parent = nullptr);

} // namespace platform
