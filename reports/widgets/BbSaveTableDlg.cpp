/*
 * Shows and edits the data of a CBbSaveTable that the dialog creates and owns. OnInitDialog copies
 * its number and records into the edits and disables the group the mode leaves alone; CommitData
 * copies the edits back and lets Accept decide whether the dialog may close. The record accessors
 * return references into that object, so they are valid only while the dialog exists.
 */
#include "reports/widgets/BbSaveTableDlg.h"

#include "ui/widgets/FilterEdit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// The edit and its label become children of the group box, not of the dialog, so the box owns
// them. The buddy link lets the key marked with & in the label reach the edit.
CFilterEdit *AddEdit(QGridLayout *grid, int row, const QString &label, const QString &pattern, int limit,
                     QWidget *parent) {
    auto *edit = new CFilterEdit(parent);
    edit->SetPattern(pattern, limit);
    auto *text = new QLabel(label, parent);
    text->setBuddy(edit);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

} // namespace

CBbSaveTableDlg::CBbSaveTableDlg(int mode, int nNo, const QString &subNo, platform::Database &db,
                                 QWidget *parent)
    : CTqDlg(IDD, parent), m_table(std::make_unique<CBbSaveTable>(mode, nNo, subNo, db)) {
    auto *layout = new QVBoxLayout(this);
    auto *mainGroup = new QGroupBox(QStringLiteral("母表"), this);
    auto *mainGrid = new QGridLayout(mainGroup);
    const QString text = QStringLiteral("MDBSTRING");
    // The escaped pair is a single backslash, so this pattern text holds the ten digits and the
    // separator used in sub-table numbers. The sub-table's own number and its upload number share
    // it.
    const QString levels = QStringLiteral("STRING 0123456789\\");
    m_editNumber =
        AddEdit(mainGrid, 0, QStringLiteral("&1.表    号："), QStringLiteral("STRING DIGIT"), 4, mainGroup);
    m_editName = AddEdit(mainGrid, 1, QStringLiteral("&2.表    名："), text, 60, mainGroup);
    m_editUpload = AddEdit(mainGrid, 2, QStringLiteral("&3.上报表号："), text, 20, mainGroup);
    auto *subGroup = new QGroupBox(QStringLiteral("子表"), this);
    auto *subGrid = new QGridLayout(subGroup);
    m_editSubNo = AddEdit(subGrid, 0, QStringLiteral("&A.表    号："), levels, 15, subGroup);
    m_editSubName = AddEdit(subGrid, 1, QStringLiteral("&B.表    名："), text, 60, subGroup);
    m_editSubUpload = AddEdit(subGrid, 2, QStringLiteral("&C.上报表号："), levels, 15, subGroup);
    layout->addWidget(mainGroup);
    layout->addWidget(subGroup);
    auto *buttons = new QDialogButtonBox(this);
    SetOkButton(buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole));
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    layout->addWidget(buttons);
    setWindowTitle(CBbSaveTable::Title(mode));
}

CBbSaveTableDlg::~CBbSaveTableDlg() = default;

// Each pair of modes switches off one group: the two sub-table modes disable the main edits, the
// two report modes the sub-table edits, and a further mode leaves both enabled. The focus starts
// on the number edit of the main group if that is enabled, else on the sub-table number.
void CBbSaveTableDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    const int mode = m_table->m_nMode;
    const bool mainEnabled = mode != CBbSaveTable::NewSubTable && mode != CBbSaveTable::ModifySubTable;
    const bool subEnabled = mode != CBbSaveTable::NewReport && mode != CBbSaveTable::ModifyReport;
    for (CFilterEdit *edit : {m_editNumber, m_editName, m_editUpload})
        edit->setEnabled(mainEnabled);
    for (CFilterEdit *edit : {m_editSubNo, m_editSubName, m_editSubUpload})
        edit->setEnabled(subEnabled);
    m_editNumber->setText(m_table->m_strNumber);
    m_editName->setText(m_table->m_main.sNa);
    m_editUpload->setText(m_table->m_main.srptNo);
    m_editSubNo->setText(m_table->m_sub.sSubNo);
    m_editSubName->setText(m_table->m_sub.sNa);
    m_editSubUpload->setText(m_table->m_sub.srptNo);
    (mainEnabled ? m_editNumber : m_editSubNo)->setFocus();
}

bool CBbSaveTableDlg::CommitData() {
    // All six fields are copied back, those of a disabled group too, which still hold the text set
    // at the start. This happens before Accept checks anything, so after a refusal the records
    // already contain the refused text.
    m_table->m_strNumber = m_editNumber->text();
    m_table->m_main.sNa = m_editName->text();
    m_table->m_main.srptNo = m_editUpload->text();
    m_table->m_sub.sSubNo = m_editSubNo->text();
    m_table->m_sub.sNa = m_editSubName->text();
    m_table->m_sub.srptNo = m_editSubUpload->text();
    int focus = 0;
    if (m_table->Accept(focus))
        return true;
    // Only the report number and report name have codes of their own here. Any other value,
    // including the initial 0, leads to the sub-table number.
    CFilterEdit *edit = focus == CBbSaveTable::ReportNumberEdit ? m_editNumber
                        : focus == CBbSaveTable::ReportNameEdit ? m_editName
                                                                : m_editSubNo;
    edit->setFocus();
    edit->selectAll();
    return false;
}
