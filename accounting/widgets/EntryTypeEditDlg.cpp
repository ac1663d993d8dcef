/*
 * Edits one entry type, new or existing, and writes it to the database on OK. OnInitDialog
 * prepares m_newType, with a proposed code or from the stored record, and shows it. DoDataExchange
 * moves the four text fields both ways, while the two combo boxes are set and read outside it.
 * CommitData expects the texts in m_newType already, cleans and checks them, and compares the
 * result with m_oldType to tell whether a change needs writing. The pick buttons extend a subject
 * list through a picker function shared by all dialogs of this class.
 */
#include "accounting/widgets/EntryTypeEditDlg.h"

#include "accounting/SetupChecks.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/FilterEdit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
// The function-local static is built on first use, so a picker can be installed at any point of
// the start-up, whatever the order in which globals are initialized. An empty function means that
// none is installed.
CEntryTypeEditDlg::SubjectPicker &Picker() {
    static CEntryTypeEditDlg::SubjectPicker picker;
    return picker;
}
} // namespace

void CEntryTypeEditDlg::SetSubjectPicker(SubjectPicker picker) {
    Picker() = std::move(picker);
}

CEntryTypeEditDlg::CEntryTypeEditDlg(bool bAdd, const QString &code, platform::Database *pDb, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_bAdd(bAdd), m_pDb(pDb) {
    // For a change this is the key by which OnInitDialog loads the rest of the record.
    m_oldType.KNO = code;
    auto *form = new QFormLayout(this);
    m_editCode = new CFilterEdit(this);
    m_editName = new CFilterEdit(this);
    m_editDebit = new CFilterEdit(this);
    m_editCredit = new CFilterEdit(this);
    m_comboUse0 = new QComboBox(this);
    m_comboUse1 = new QComboBox(this);
    m_pickDebit = new QPushButton(QStringLiteral("..."), this);
    m_pickCredit = new QPushButton(QStringLiteral("..."), this);
    const auto withButton = [this](QWidget *edit, QWidget *button) {
        auto *row = new QWidget(this);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(edit);
        h->addWidget(button);
        return row;
    };
    form->addRow(QStringLiteral("代码："), m_editCode);
    form->addRow(QStringLiteral("名称："), m_editName);
    form->addRow(QStringLiteral("借方科目："), withButton(m_editDebit, m_pickDebit));
    form->addRow(QStringLiteral("贷方科目："), withButton(m_editCredit, m_pickCredit));
    form->addRow(QStringLiteral("&B.本分录："), m_comboUse0);
    form->addRow(QStringLiteral("&R.反向分录："), m_comboUse1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    connect(m_pickDebit, &QPushButton::clicked, this, [this] { PickSubjects(true); });
    connect(m_pickCredit, &QPushButton::clicked, this, [this] { PickSubjects(false); });
}

void CEntryTypeEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    m_editCode->SetPattern(QStringLiteral("STRING DIGIT"));
    m_editCode->setMaxLength(4);
    m_editName->SetPattern(QStringLiteral("MDBSTRING"));
    m_editName->setMaxLength(250);
    for (CFilterEdit *e : {m_editDebit, m_editCredit}) {
        // The semicolon has to be among the permitted characters because PickSubjects joins codes
        // with it.
        e->SetPattern(QStringLiteral("STRING 0123456789-;?*"));
        e->setMaxLength(250);
    }
    // The position of an entry is the value stored in Use0 or Use1, so reordering the entries
    // would change what saved records mean. The second box has one entry more, hence the different
    // upper limits in CommitData.
    m_comboUse0->addItems({QStringLiteral("禁止使用"), QStringLiteral("分录取数")});
    m_comboUse1->addItems({QStringLiteral("禁止使用"), QStringLiteral("分录取数"), QStringLiteral("不指定")});
    if (m_bAdd) {
        setWindowTitle(QStringLiteral("新增分录类型"));
        m_newType.Clear();
        m_newType.KNO = NextEntryTypeCode(*m_pDb);
    } else {
        setWindowTitle(QStringLiteral("修改分录类型"));
        // Load fills m_oldType itself, so the key is copied out first instead of being passed from
        // the field that is overwritten.
        const QString code = m_oldType.KNO;
        m_oldType.Load(code, *m_pDb);
        m_newType = m_oldType;
    }
    // Has to come after addItems, since an index cannot be selected in an empty box, and is done
    // here because DoDataExchange leaves the combo boxes out.
    m_comboUse0->setCurrentIndex(m_newType.Use0);
    m_comboUse1->setCurrentIndex(m_newType.Use1);
    DoDataExchange(false);
    m_editCode->setFocus();
}

bool CEntryTypeEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_newType.KNO = m_editCode->text();
        m_newType.NA = m_editName->text();
        m_newType.KNOJ = m_editDebit->text();
        m_newType.KNOD = m_editCredit->text();
    } else {
        m_editCode->setText(m_newType.KNO);
        m_editName->setText(m_newType.NA);
        m_editDebit->setText(m_newType.KNOJ);
        m_editCredit->setText(m_newType.KNOD);
    }
    return true;
}

// Always returns false, so that a failed check can report and end CommitData with a single return.
bool CEntryTypeEditDlg::Refuse(const QString &message, QWidget *field) {
    platform::MessageBox(message, QString(), platform::MB_OK | platform::MB_ICONERROR, this);
    field->setFocus();
    return false;
}

bool CEntryTypeEditDlg::CommitData() {
    const QString code = NormalizeEntryTypeCode(m_newType.KNO);
    if (code.isEmpty())
        return Refuse(QStringLiteral("代码为空或代码不合适！"), m_editCode);
    m_newType.KNO = code;
    // Puts the normalized code back into the field, so that after a later refusal the user sees
    // the code as it would be stored.
    m_editCode->setText(code);
    // Cleaned before the test, so that the check for an empty name judges the text that would be
    // stored.
    m_newType.NA = RemoveBlanks(m_newType.NA);
    if (m_newType.NA.isEmpty())
        return Refuse(QStringLiteral("名称不能为空！"), m_editName);
    m_newType.KNOJ = RemoveBlanks(m_newType.KNOJ);
    m_newType.KNOD = RemoveBlanks(m_newType.KNOD);
    if (!IsValidPatternList(m_newType.KNOJ))
        return Refuse(QStringLiteral("借方科目不合适！"), m_editDebit);
    // The index is -1 when nothing is selected. That also happens when OnInitDialog meets a stored
    // value without an entry, such as 5, and the user then has to choose one before saving.
    if (m_comboUse0->currentIndex() < 0 || m_comboUse0->currentIndex() > 1)
        return Refuse(QStringLiteral("分录使用情况不正确！"), m_comboUse0);
    if (!IsValidPatternList(m_newType.KNOD))
        return Refuse(QStringLiteral("贷方科目不合适！"), m_editCredit);
    if (m_comboUse1->currentIndex() < 0 || m_comboUse1->currentIndex() > 2)
        return Refuse(QStringLiteral("分录使用情况不正确！"), m_comboUse1);
    // Both must be set before the comparison below, or a change made only in a combo box would
    // pass as no change.
    m_newType.Use0 = m_comboUse0->currentIndex();
    m_newType.Use1 = m_comboUse1->currentIndex();
    // Every OK says what it stored, or that it stored nothing, so that an earlier "已存盘" is not
    // read as this one's.
    const QString label = QStringLiteral("分录类型 %1 %2").arg(m_newType.KNO, m_newType.NA);
    if (!m_bAdd && m_newType == m_oldType) {
        platform::ReportAction(QStringLiteral("未存盘：") + label + QStringLiteral("（未修改）"));
        return true;
    }
    // m_oldType has to stay as loaded up to this point, because it serves both the comparison
    // above and the update.
    const bool saved = m_bAdd ? m_newType.Insert(*m_pDb) : m_newType.Update(m_oldType, *m_pDb);
    if (!saved) {
        platform::ReportAction(QStringLiteral("未存盘：") + label);
        m_editCode->setFocus();
        return false;
    }
    platform::ReportAction(QStringLiteral("已存盘：") + label);
    return true;
}

void CEntryTypeEditDlg::PickSubjects(bool debit) {
    if (!Picker()) {
        platform::MessageBox(QStringLiteral("本版本未提供此功能！"), QString(),
                             platform::MB_OK | platform::MB_ICONINFORMATION, this);
        return;
    }
    // Takes in what has been typed so far. The refresh after the pick rewrites all four text
    // fields from m_newType and would otherwise discard it.
    DoDataExchange(true);
    QStringList codes;
    if (!Picker()(this, m_pDb, codes) || codes.isEmpty())
        return;
    QString &list = debit ? m_newType.KNOJ : m_newType.KNOD;
    // Adds a separator only where one is needed: "1001" with 1002 and 1003 picked becomes
    // "1001;1002;1003", and a list already ending in a semicolon gives the same result.
    if (!list.isEmpty() && !list.endsWith(QLatin1Char(';')))
        list += QLatin1Char(';');
    list += codes.join(QLatin1Char(';'));
    DoDataExchange(false);
    (debit ? m_editDebit : m_editCredit)->setFocus();
}
