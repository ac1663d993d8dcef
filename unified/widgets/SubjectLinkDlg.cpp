/*
 * Shows the links between central subjects and the subjects of one unit, and adds, changes or
 * deletes them. The unit chosen in the combo box decides the rows: Fill loads its links through
 * CSubjectLinks, and the list's commands ask the dialog for the unit. Edit checks the shown unit
 * against its stored row, opens the unit's own database and runs the edit dialog, whose CommitData
 * saves the link. Edit's two string arguments carry the codes in as starting values and out as
 * entered.
 */
#include "unified/widgets/SubjectLinkDlg.h"

#include "app/ShownRow.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListPopupCommands.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "unified/ListedParamRows.h"
#include "unified/SubLedgerUnits.h"
#include "unified/SubjectLinks.h"
#include "unified/TgLedgerTools.h"
#include "unified/UnitChart.h"
#include "unified/widgets/UnitCombo.h"
#include "unified/widgets/UnitSubjectPicker.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <functional>
#include <tuple>

// The list is constructed as a member of the dialog, before the dialog's constructor body creates
// the combo box. The owner is therefore only stored here and first used later, from the commands
// and the rereader.
CSubjectLinkList::CSubjectLinkList(CSubjectLinkDlg *owner) : CTqListCtrl(owner), m_owner(owner) {
    setObjectName(QStringLiteral("1000"));
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InsertColumns({150, 150}, {QStringLiteral("统管账会计科目"), QStringLiteral("分户账会计科目")});
    // After every write on the links, here or in another window, done or refused: the links of the
    // unit shown as stored, those shown selected kept by both subjects.
    new CListRereader(*this, CSubjectLinks::LinkRows(), {0, 1}, [this] { m_owner->Fill(); });
}

void CSubjectLinkList::CustomizePopup(QMenu *popup) {
    listsupport::RemoveCommands(popup, {ListCmd::Cut, ListCmd::Copy, ListCmd::Paste});
}

bool CSubjectLinkList::IsCommandAllowed(int id) {
    if (id == ListCmd::Cut || id == ListCmd::Copy || id == ListCmd::Paste)
        return false;
    // A new link needs a unit to belong to; with an empty combo box CurrentUnit gives -1 and the
    // command is refused.
    if (id == ListCmd::New)
        return m_owner->CurrentUnit() >= 0;
    return IsAllowedWithoutCut(id);
}

QString CSubjectLinkList::GetDatabasePath() {
    return m_owner->m_pDb->GetName();
}

// Keeps offering a new link until the dialog is cancelled or Edit refuses. Edit writes the entered
// codes back into c and s, so each round starts from the link just saved: after 101/201 is changed
// to 102/202 and confirmed, the next dialog opens with 102/202. Without a selected row the first
// one opens blank.
void CSubjectLinkList::OnNewItem() {
    const int row = GetFirstSelectedItem();
    QString c = row >= 0 ? GetItemText(row, 0) : QString();
    QString s = row >= 0 ? GetItemText(row, 1) : QString();
    while (m_owner->Edit(true, c, s))
        m_owner->Fill(c);
}

void CSubjectLinkList::OnModifyItem() {
    const int row = GetFirstSelectedItem();
    if (row < 0)
        return;
    // Both texts are copied out first because Fill clears the rows. After OK, c holds the new
    // central code, so Fill selects the link under its changed name.
    QString c = GetItemText(row, 0), s = GetItemText(row, 1);
    if (m_owner->Edit(false, c, s))
        m_owner->Fill(c);
}

// Deletes the first selected link only, named by both of its subjects. A refused delete returns
// early and leaves the selection alone.
void CSubjectLinkList::OnDeleteItems() {
    const int row = GetFirstSelectedItem();
    if (row < 0)
        return;
    if (!CSubjectLinks(*m_owner->m_pDb, m_owner->m_pLog)
             .DeleteLink(m_owner->ShownUnit(), GetItemText(row, 0), GetItemText(row, 1)))
        return;
    m_owner->Fill();
    // The row that moved up into the deleted place is selected, or the last one: after row 4 of 0
    // to 4 is deleted, qMin(4, 3) gives 3. An emptied list selects nothing.
    if (GetItemCount() > 0)
        listsupport::SelectRowOnly(this, qMin(row, GetItemCount() - 1));
}

// Edit and OnDeleteItems read and write without a guard of their own, so their database errors are
// caught here.
void CSubjectLinkList::OnCommand(int id) {
    platform::GuardDbErrors([&] { CTqListCtrl::OnCommand(id); });
}

CSubjectLinkDlg::CSubjectLinkDlg(platform::Database *db, CLogWriter *pLog, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(db), m_pLog(pLog), m_list(this) {
    setWindowTitle(QStringLiteral("设置会计科目关联"));
    auto *form = new QFormLayout(this);
    m_comboUnit = new QComboBox(this);
    m_comboUnit->setObjectName(QStringLiteral("1007"));
    form->addRow(QStringLiteral("分户："), m_comboUnit);
    form->addRow(&m_list);
    auto *close = new QPushButton(QStringLiteral("&X.关闭"), this);
    close->setObjectName(QStringLiteral("2"));
    form->addRow(close);
    connect(close, &QPushButton::clicked, this, [this] { OnCancel(); });
    // activated is emitted for a choice by the user, not for setCurrentIndex, which is why
    // OnInitDialog calls Fill itself.
    connect(m_comboUnit, &QComboBox::activated, this,
            [this] { platform::GuardDbErrors([this] { Fill(); }); });
    resize(400, 420);
}

void CSubjectLinkDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    m_list.InitList();
    // Stays false when loading the units fails as well as when there are none, so the dialog
    // closes in both cases.
    bool any = false;
    platform::GuardDbErrors([&] {
        AddUnitItems(m_comboUnit, CSubLedgerUnits(*m_pDb, nullptr).LoadUnits());
        any = m_comboUnit->count() > 0;
        if (!any) {
            platform::ShowMessage(QStringLiteral("未指定分户账！"));
            return;
        }
        m_comboUnit->setCurrentIndex(0);
        Fill();
    });
    // The close is queued so that it runs from the event loop after this handler has returned, and
    // not in the middle of the dialog's start.
    if (!any)
        QMetaObject::invokeMethod(
            this, [this] { reject(); }, Qt::QueuedConnection);
}

int CSubjectLinkDlg::CurrentUnit() const {
    if (m_comboUnit->currentIndex() < 0)
        return -1;
    return ShownUnitNumber(m_comboUnit);
}

// The name comes from the combo box and not from the database, so it is still the one the user saw
// if the stored row was renamed meanwhile.
CSysCsRecord CSubjectLinkDlg::ShownUnit() const {
    CSysCsRecord unit;
    unit.Set(9101, CurrentUnit(), ShownUnitName(m_comboUnit), QString());
    return unit;
}

void CSubjectLinkDlg::Fill(const QString &select) {
    m_list.clear();
    // In a link record CsNa is the central subject and CsVal the unit's subject, in the order of
    // the two columns.
    for (const CSysCsRecord &link : CSubjectLinks(*m_pDb, m_pLog).LoadLinks(CurrentUnit()))
        m_list.AppendItem({link.CsNa, link.CsVal});
    if (!select.isEmpty())
        m_list.SelectItemByText(select, false);
}

bool CSubjectLinkDlg::Edit(bool isNew, QString &c, QString &s) {
    const int unit = CurrentUnit();
    CSysCsRecord row;
    // A missing unit row and a row with a blank CsVal get the same refusal, because CsVal is what
    // the unit's database is opened from below.
    if (CSysCsRecord(m_pDb).Find(9101, unit, row) <= 0 || row.CsVal.trimmed().isEmpty()) {
        platform::ShowMessage(QStringLiteral("未指定分户账文件！"));
        return false;
    }
    // The links are those of the unit the combo shows: one another copy renamed, or deleted and
    // made anew under its number, is not it.
    CSysCsRecord shown = row;
    // Keeps the stored number but takes the name on the screen, so the refusal speaks of the unit
    // the user chose.
    shown.CsNa = ShownUnitName(m_comboUnit);
    if (row.CsNa.trimmed() != shown.CsNa.trimmed()) {
        const QString refusal = ChangedElsewhere(ParamRowNoun(shown), ShownRowAct::Save);
        platform::ShowMessage(refusal);
        platform::ReportWriteOutcome(
            {CSubjectLinks::LinkRows(), {QString::number(unit)}, platform::RefusalLine(refusal)});
        return false;
    }
    // The edit dialog keeps a pointer to this local database, so it is declared before the dialog
    // and outlives it.
    platform::Database unitDb;
    if (!CTgLedgerTools::ForYearFile(*m_pDb).OpenSubLedgerDatabase(row.CsVal.trimmed(), unitDb))
        return false;
    CSubjectLinkEditDlg dlg(m_pDb, &unitDb, row, isNew, c, s, m_pLog, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    // c and s are written only after OK; a cancelled dialog leaves the caller's codes as they
    // were.
    c = dlg.m_editCentral->text().trimmed();
    s = dlg.m_editUnit->text().trimmed();
    return true;
}

CSubjectLinkEditDlg::CSubjectLinkEditDlg(platform::Database *db, platform::Database *unitDb,
                                         const CSysCsRecord &unit, bool isNew, const QString &c,
                                         const QString &s, CLogWriter *pLog, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(db), m_pUnitDb(unitDb), m_unit(unit), m_nUnit(unit.CsN),
      m_bNew(isNew), m_strOldCentral(c), m_strOldUnit(s), m_pLog(pLog) {
    auto *form = new QFormLayout(this);
    const auto edit = [this](int id, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        e->setReadOnly(readOnly);
        return e;
    };
    m_editCentral = edit(1040, false);
    m_editCentralName = edit(1041, true);
    m_editUnit = edit(1036, false);
    m_editUnitName = edit(1042, true);
    // Builds one code field with its browse button. The database is passed as a function, so it is
    // fetched at the click and not while the dialog is being built.
    const auto browse = [this](int id, QLineEdit *code, std::function<platform::Database *()> db) {
        auto *button = new QPushButton(QStringLiteral("浏览..."), this);
        button->setObjectName(QString::number(id));
        // Otherwise Return could press a browse button in place of the confirm button.
        button->setAutoDefault(false);
        button->setEnabled(HasUnitSubjectPicker());
        connect(button, &QPushButton::clicked, this, [this, code, db] {
            QString text = code->text().trimmed();
            // setText emits textChanged when the code differs, so a picked subject refreshes its
            // name the same way as a typed one.
            if (PickUnitSubject(this, db(), true, text))
                code->setText(text);
        });
        auto *row = new QHBoxLayout;
        row->addWidget(code, 1);
        row->addWidget(button);
        return std::pair{button, row};
    };
    QHBoxLayout *centralRow = nullptr, *unitRow = nullptr;
    std::tie(m_btnCentral, centralRow) = browse(1039, m_editCentral, [this] { return m_pDb; });
    std::tie(m_btnUnit, unitRow) = browse(1038, m_editUnit, [this] { return m_pUnitDb; });
    form->addRow(QStringLiteral("统管账科目："), centralRow);
    form->addRow(QString(), m_editCentralName);
    form->addRow(QStringLiteral("分户账科目："), unitRow);
    form->addRow(QString(), m_editUnitName);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    // Runs on each change of a code, half-typed codes included. If the lookup fails, text is still
    // empty and the name field is cleared, so no name of an earlier code remains beside the new
    // one.
    const auto showName = [](platform::Database *db, QLineEdit *code, QLineEdit *name) {
        QString text;
        platform::GuardDbErrors([&] { text = unitchart::SubjectFullName(*db, code->text().trimmed()); });
        name->setText(text);
    };
    connect(m_editCentral, &QLineEdit::textChanged, this,
            [this, showName] { showName(m_pDb, m_editCentral, m_editCentralName); });
    connect(m_editUnit, &QLineEdit::textChanged, this,
            [this, showName] { showName(m_pUnitDb, m_editUnit, m_editUnitName); });
}

void CSubjectLinkEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    setWindowTitle(m_bNew ? QStringLiteral("新增统管账会计科目关联")
                          : QStringLiteral("修改统管账会计科目关联"));
    // The name lookups were connected in the constructor, so setting a non-empty code here also
    // fills its name field.
    m_editCentral->setText(m_strOldCentral);
    m_editUnit->setText(m_strOldUnit);
    m_editCentral->setFocus();
}

// Reads the codes straight from the fields. The old codes go along in both cases; for a new link
// they are only the starting values. saved stays false if a database error ends the save, so
// failure is never returned as success.
bool CSubjectLinkEditDlg::CommitData() {
    bool saved = false;
    platform::GuardDbErrors([&] {
        saved = CSubjectLinks(*m_pDb, m_pLog)
                    .SaveLink(m_bNew, m_unit, m_editCentral->text().trimmed(), m_editUnit->text().trimmed(),
                              m_strOldCentral, m_strOldUnit, *m_pUnitDb);
    });
    return saved;
}
