/*
 * Shows, edits and moves the links that income and expenditure items have in one unit's
 * sub-ledger, keeping the unit on view in the list control's m_nUnit. The main dialog loads the
 * units, sets m_nUnit from the combo box and has the list fill itself; the list's commands then
 * read that number for every edit, delete, cut, copy and paste. Reads go through a CItemLinks
 * built without a log writer, writes through one built with it. Editing runs a second dialog,
 * which loads the links first and hands that loaded state back when saving, then returns the item
 * numbers for the list to select.
 */
#include "unified/widgets/TgItemLinkDlg.h"

#include "app/LoginSession.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ClipboardText.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListPopupCommands.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/WaitBox.h"
#include "unified/IncomeItems.h"
#include "unified/ItemLinks.h"
#include "unified/SubLedgerUnits.h"
#include "unified/TgLedgerTools.h"
#include "unified/Tqsx.h"
#include "unified/UnitChart.h"
#include "unified/widgets/BudgetSubjectDlg.h"
#include "unified/widgets/TgItemDlg.h"
#include "unified/widgets/UnitCombo.h"
#include "unified/widgets/UnitSubjectPicker.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

CTgItemLinkListCtrl::CTgItemLinkListCtrl(CTgItemLinkDlg *owner, platform::Database *db, int mode, bool bRight,
                                         bool bBalanceRight)
    : CTqListCtrl(owner), m_pDb(db), m_bRight(bRight), m_bBalanceRight(bBalanceRight), m_nMode(mode),
      m_owner(owner) {
    setObjectName(QStringLiteral("1003"));
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    // The column order is relied on by index elsewhere: SelectedItems reads the item number from
    // column 0, OnDeleteItems passes columns 2 and 3 as the shown subject and budget code, and the
    // rereader identifies a row by columns 0 and 1. Fill and the rows reader below must build
    // their rows in this same order.
    InsertColumns({60, 150, 100, 80}, {QStringLiteral("项目号"), QStringLiteral("收支项目名称"),
                                       QStringLiteral("会计科目"), QStringLiteral("类款项科目")});
    // After every delete, done or refused, the links as stored now, the item shown selected kept
    // selected by number and name.
    auto *rereader = new CListRereader(*this, CItemLinks::LinkRows(), {0, 1}, [this] { Fill(); });
    // The items named are read again by number with their links to the unit shown.
    rereader->SetRowsReader(CListRereader::EachRowReader(
        *this,
        [this](const QString &number) -> std::optional<ListRow> {
            // A text that is no number yields no row instead of being looked up as item 0.
            bool ok = false;
            const int n = number.toInt(&ok);
            const std::optional<CSysCsRecord> item =
                ok ? CIncomeItems(*m_pDb, nullptr).LoadItem(n) : std::nullopt;
            // The same filter as in Fill: in mode 1 an item that is gone or is no longer a balance
            // item must not come back as a row.
            if (!item || (m_nMode == 1 && !CIncomeItems::IsBalanceItem(item->CsVal)))
                return std::nullopt;
            // Built at each call, not once in the constructor, because the dialog assigns m_widths
            // only after the list has been constructed and m_nUnit changes with the combo box.
            const CItemLinks links(*m_pDb, m_widths, nullptr);
            return ListRow{{QString::number(item->CsN), item->CsNa, links.SubjectOf(item->CsN, m_nUnit),
                            links.BudgetCodeOf(item->CsN, m_nUnit)}};
        },
        &CListRereader::ByNumber));
}

void CTgItemLinkListCtrl::CustomizePopup(QMenu *popup) {
    listsupport::InsertOwnCommands(popup, {{int(ID_BALANCES), QStringLiteral("从上年收支表中生成结余数")}},
                                   ListCmd::Cut, {ListCmd::New});
}

// Mode 1 is a pick of exactly one row, so most commands there need one selected row, while mode 0
// accepts several rows for editing and for the balances. Deleting takes a single row in both
// modes. New is refused because the rows are the items themselves: a link is set by modifying its
// item's row.
bool CTgItemLinkListCtrl::IsCommandAllowed(int id) {
    const int selected = int(listsupport::SelectedRows(this).size());
    const bool pick = m_nMode == 1;
    switch (id) {
    case ListCmd::New:
        return false;
    case ListCmd::Open:
        // Opening a row in mode 1 only picks it and needs no right; in mode 0 it leads to the edit
        // dialog, so the link right is required.
        return pick ? selected == 1 : m_bRight && selected >= 1;
    case ListCmd::Modify:
        return m_bRight && selected >= 1;
    case ListCmd::Delete:
        return m_bRight && selected == 1;
    case ListCmd::Cut:
    case ListCmd::Paste:
        return pick ? m_bRight && selected == 1 : true;
    case ID_BALANCES:
        // Generating balances depends on its own right, not on the one for changing links.
        return m_bBalanceRight && (pick ? selected == 1 : selected >= 1);
    default:
        return pick ? selected == 1 : true;
    }
}

unsigned CTgItemLinkListCtrl::GetClipboardFormat() {
    return CItemLinks::kClipboardFormat;
}

QString CTgItemLinkListCtrl::GetDatabasePath() {
    return m_pDb ? m_pDb->GetName() : QString();
}

// Rebuilds every row for m_nUnit, including items that have no link there, since the loop runs
// over the items and not over the links. The old rows are dropped, so a caller that wants certain
// rows selected must select them afterwards, as OnModifyItem and PasteItems do with the returned
// keys.
void CTgItemLinkListCtrl::Fill() {
    const CItemLinks links(*m_pDb, m_widths, nullptr);
    clear();
    for (const CSysCsRecord &item : CIncomeItems(*m_pDb, nullptr).LoadItems()) {
        if (m_nMode == 1 && !CIncomeItems::IsBalanceItem(item.CsVal))
            continue;
        AppendItem({QString::number(item.CsN), item.CsNa, links.SubjectOf(item.CsN, m_nUnit),
                    links.BudgetCodeOf(item.CsN, m_nUnit)});
    }
}

QList<int> CTgItemLinkListCtrl::SelectedItems() const {
    QList<int> items;
    for (int row : listsupport::SelectedRows(this))
        items << GetItemText(row, 0).toInt();
    return items;
}

// In mode 1 opening a row is the same as confirming the dialog, and the owner's OnOK checks again
// that exactly one row is selected.
void CTgItemLinkListCtrl::OnOpenItem() {
    if (m_nMode == 1)
        m_owner->OnOK();
    else if (m_bRight)
        OnModifyItem();
}

// One selected item is edited with subject and budget code, which needs the unit's own file for
// its chart of accounts. With two or more items only the budget code is set, so no file is opened
// and the dialog gets a null unit database.
void CTgItemLinkListCtrl::OnModifyItem() {
    const QList<int> items = SelectedItems();
    if (items.isEmpty())
        return;
    // Declared ahead of the dialog, which keeps only a pointer to it, so the open file outlives
    // the dialog.
    platform::Database unitDb;
    platform::Database *pUnitDb = nullptr;
    if (items.size() < 2) {
        // An item whose kind reads as empty cannot be edited; the command ends without opening the
        // unit's file.
        if (CItemLinks(*m_pDb, m_widths, nullptr).ItemKind(items.first()).isEmpty())
            return;
        CSysCsRecord unit;
        // The unit's record is found under 9101 and the unit number, and its value is the name of
        // the unit's file. A missing record and a blank value are treated alike.
        if (CSysCsRecord(m_pDb).Find(9101, m_nUnit, unit) <= 0 || unit.CsVal.trimmed().isEmpty()) {
            platform::ShowMessage(QStringLiteral("未指定分户账文件！"));
            return;
        }
        if (!CTgLedgerTools::ForYearFile(*m_pDb).OpenSubLedgerDatabase(unit.CsVal.trimmed(), unitDb))
            return;
        pUnitDb = &unitDb;
    }
    CTgItemLinkEditDlg dlg(m_pDb, m_nUnit, items, pUnitDb, m_widths, nullptr, m_pLog, m_owner);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    // The list is filled before the selection is made, because Fill replaces the rows that
    // SelectItems looks for.
    Fill();
    SelectItems(dlg.m_keys);
}

// Made from what the screen shows, not read from the database, with the value left empty. It
// therefore identifies the unit by number and name only and cannot be used to open the unit's
// file.
CSysCsRecord CTgItemLinkListCtrl::ShownUnit() const {
    CSysCsRecord unit;
    unit.Set(9101, m_nUnit, m_strUnitName, QString());
    return unit;
}

void CTgItemLinkListCtrl::OnDeleteItems() {
    const int row = GetFirstSelectedItem();
    // The subject and budget code go along as the row shows them, so the delete is told what the
    // operator had in view and not just the item number.
    if (row < 0)
        return;
    // The delete reports its outcome and the list reads the links again (CListRereader); once
    // done, the row at the same index is selected (the last row after the last).
    if (CItemLinks(*m_pDb, m_widths, m_pLog)
            .DeleteLink(GetItemText(row, 0).toInt(), ShownUnit(), GetItemText(row, 2), GetItemText(row, 3)))
        CListRereader::SelectAfterDelete(*this, row);
}

// A cut changes nothing in the database at this point; it differs from a copy only in the flag
// stored in the clip. The clip also carries the database name and the source unit, so a paste can
// tell where the item numbers come from.
void CTgItemLinkListCtrl::CopyToClipboard(bool cut) {
    const QList<int> items = SelectedItems();
    if (items.isEmpty())
        return;
    SetClipboardText(CItemLinks::ClipText({cut, m_pDb->GetName(), items, m_nUnit}),
                     CItemLinks::kClipboardFormat, this);
}

void CTgItemLinkListCtrl::PasteItems() {
    QString text;
    if (!GetClipboardText(text, CItemLinks::kClipboardFormat, this))
        return;
    CItemLinks::Clip clip;
    if (!CItemLinks::ParseClipText(text, clip))
        return;
    // The clip is already parsed into a local value, so emptying the clipboard does not disturb
    // this paste. It happens before the paste runs, so a cut is used up even when no link gets
    // pasted, while a copy stays available for further units.
    if (clip.cut)
        platform::EmptyClipboard(); // a cut is pasted once
    // The keys are the numbers of the items whose links were pasted; they serve both as the
    // selection and as the list that PasteReport compares with the clip.
    const QStringList keys =
        CItemLinks(*m_pDb, m_widths, m_pLog).Paste(clip, m_nUnit, CTgLedgerTools::ForYearFile(*m_pDb));
    Fill();
    SelectItems(keys);
    platform::ReportAction(PasteReport(clip, keys, m_nUnit));
}

// Items of the clip that are not among the pasted keys are reported as left out. With items 5, 6
// and 7 from unit 1, keys 5 and 6 and unit 3, the text is "已将单位1的2个收支项目关联粘贴到单位3：项目5、6；1个未粘贴：项目7".
// With no keys it begins with "没有收支项目关联被粘贴到单位3" and names all three as left out.
QString CTgItemLinkListCtrl::PasteReport(const CItemLinks::Clip &clip, const QStringList &pasted, int unit) {
    QStringList missed;
    for (int item : clip.items)
        if (!pasted.contains(QString::number(item)))
            missed << QString::number(item);
    QString text = pasted.isEmpty()
                       ? QStringLiteral("没有收支项目关联被粘贴到单位%1").arg(unit)
                       : QStringLiteral("已将单位%1的%2个收支项目关联粘贴到单位%3：项目%4")
                             .arg(QString::number(clip.sourceUnit), QString::number(pasted.size()),
                                  QString::number(unit), pasted.join(QStringLiteral("、")));
    if (!missed.isEmpty())
        text += QStringLiteral("；%1个未粘贴：项目%2")
                    .arg(QString::number(missed.size()), missed.join(QStringLiteral("、")));
    return text;
}

void CTgItemLinkListCtrl::OnCommand(int id) {
    // The guard surrounds the base class call as well, so the handlers that the base runs from
    // here are covered by it too.
    platform::GuardDbErrors([&] {
        if (id == ID_BALANCES) {
            if (!IsCommandEnabled(id))
                return;
            const CItemLinks links(*m_pDb, m_widths, nullptr);
            QList<int> items;
            // Selected items that are not balance items are dropped without a message: with an
            // ordinary item 3 and a balance item 8 selected, only 8 is passed on. The error
            // appears only when nothing is left.
            for (int item : SelectedItems())
                if (CIncomeItems::IsBalanceItem(links.ItemKind(item)))
                    items << item;
            if (items.isEmpty()) {
                platform::ReportError(QStringLiteral("无可供生成的结余项目！"));
                return;
            }
            CTgLedgerTools::ForYearFile(*m_pDb).GenerateOpeningBalances(items, {m_nUnit}, *m_pDb);
            Fill();
            return;
        }
        CTqListCtrl::OnCommand(id);
    });
}

// Without a login both rights are false, so the list then refuses modifying, deleting and
// generating balances.
CTgItemLinkDlg::CTgItemLinkDlg(platform::Database *db, int mode, const CBudgetCodeWidths &widths,
                               const CLoginSession *pLogin, CLogWriter *pLog, QWidget *parent)
    : CTqDlg(IDD, parent), m_pDb(db), m_nMode(mode),
      m_list(this, db, mode, pLogin && pLogin->HasRight(QStringLiteral("0406")),
             pLogin && pLogin->HasRight(QStringLiteral("0420"))) {
    // The list's constructor does not take the widths and the log writer; they must be set here,
    // before the first Fill or save uses them.
    m_list.m_widths = widths;
    m_list.m_pLog = pLog;
    setWindowTitle(mode == 1 ? QStringLiteral("打开上年结余表")
                             : QStringLiteral("收支项目与分户账套间的关联："));
    auto *box = new QVBoxLayout(this);
    m_comboUnit = new QComboBox(this);
    m_comboUnit->setObjectName(QStringLiteral("1000"));
    box->addWidget(m_comboUnit);
    box->addWidget(&m_list, 1);
    auto *buttons = new QHBoxLayout;
    m_btnGenerate = new QPushButton(QStringLiteral("生成分户账目节明细会计科目"), this);
    m_btnGenerate->setObjectName(QStringLiteral("1012"));
    // Keeps Enter from pressing this button, which would otherwise start the generation for all
    // units.
    m_btnGenerate->setAutoDefault(false);
    m_btnGenerate->setEnabled(mode == 0 && m_list.m_bRight);
    m_btnClose = new QPushButton(QStringLiteral("&X.关闭"), this);
    m_btnClose->setObjectName(QStringLiteral("2"));
    m_btnClose->setAutoDefault(false);
    buttons->addWidget(m_btnGenerate);
    buttons->addStretch(1);
    buttons->addWidget(m_btnClose);
    box->addLayout(buttons);
    connect(m_btnClose, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_btnGenerate, &QPushButton::clicked, this,
            [this] { platform::GuardDbErrors([this] { GenerateDetailSubjects(); }); });
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so code
    // that sets the index must call OnUnitChosen itself if the list has to follow.
    connect(m_comboUnit, &QComboBox::activated, this,
            [this] { platform::GuardDbErrors([this] { OnUnitChosen(); }); });
    resize(560, 420);
}

void CTgItemLinkDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_list.InitList();
    // Stays false when there are no units and also when reading them fails, so both cases close
    // the dialog below.
    bool any = false;
    platform::GuardDbErrors([&] {
        const QList<CSysCsRecord> units = CSubLedgerUnits(*m_pDb, nullptr).LoadUnits();
        if (units.isEmpty()) {
            platform::ShowMessage(QStringLiteral("尚未指定分户账套！"));
            return;
        }
        any = true;
        AddUnitItems(m_comboUnit, units);
        // A unit's own account set shows its own unit; the caller's choice comes first.
        int wanted = m_list.m_nUnit >= 0 ? m_list.m_nUnit : CItemLinks::OwnUnitNumber(*m_pDb);
        // The first unit is shown when the wanted number is not among the units. The index found
        // in the list of units is used for the combo box, so both must keep the same order.
        int index = 0;
        for (int i = 0; i < units.size(); ++i)
            if (units[i].CsN == wanted)
                index = i;
        m_comboUnit->setCurrentIndex(index);
        // A caller may have preset m_nUnit to the very unit now shown, and OnUnitChosen would then
        // return early and leave the list empty. The reset to -1 forces the first fill.
        m_list.m_nUnit = -1;
        OnUnitChosen();
        if (m_list.m_nPickedItem >= 0)
            m_list.SelectItemByText(QString::number(m_list.m_nPickedItem), false);
    });
    // The rejection is queued so that it runs from the event loop, after this initialization has
    // returned.
    if (!any)
        QMetaObject::invokeMethod(
            this, [this] { reject(); }, Qt::QueuedConnection);
    m_list.setFocus();
}

void CTgItemLinkDlg::OnUnitChosen() {
    const int unit = ShownUnitNumber(m_comboUnit);
    // The name is taken before the comparison, so it follows the combo box even when the number is
    // unchanged and the list is not read again.
    m_list.m_strUnitName = ShownUnitName(m_comboUnit);
    if (unit == m_list.m_nUnit)
        return;
    m_list.m_nUnit = unit;
    m_list.Fill();
}

// In mode 0 there is nothing to confirm, so OK leaves the dialog open. In mode 1 the result is the
// pair m_nPickedItem and m_nUnit, both kept in the list.
void CTgItemLinkDlg::OnOK() {
    if (m_nMode != 1 || listsupport::SelectedRows(&m_list).size() != 1)
        return;
    m_list.m_nPickedItem = m_list.SelectedItems().first();
    CTqDlg::OnOK();
}

void CTgItemLinkDlg::GenerateDetailSubjects() {
    m_btnGenerate->setEnabled(false);
    m_btnClose->setEnabled(false);
    const int shown = m_comboUnit->currentIndex();
    int added = 0;
    {
        // The inner block ends the wait box before the outcome is reported.
        CWaitBox wait;
        added = CItemLinks(*m_pDb, m_list.m_widths, m_list.m_pLog)
                    .GenerateDetailSubjectsForAllUnits(CTgLedgerTools::ForYearFile(*m_pDb));
    }
    // Says in the status bar and the information box how many subjects the units' charts got.
    platform::ReportAction(added > 0 ? QStringLiteral("已存盘：%1个分户账目节明细会计科目").arg(added)
                                     : QStringLiteral("未存盘：分户账目节明细会计科目（没有要生成的科目）"));
    m_comboUnit->setCurrentIndex(shown);
    m_comboUnit->setFocus();
    m_btnGenerate->setEnabled(true);
    m_btnClose->setEnabled(true);
}

CTgItemLinkEditDlg::CTgItemLinkEditDlg(platform::Database *db, int unit, const QList<int> &items,
                                       platform::Database *unitDb, const CBudgetCodeWidths &widths,
                                       const CLoginSession *pLogin, CLogWriter *pLog, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(db), m_nUnit(unit), m_items(items), m_widths(widths),
      m_pLogin(pLogin), m_pLog(pLog), m_pUnitDb(unitDb) {
    setWindowTitle(QStringLiteral("修改收支项目与分户账套间的关联"));
    auto *form = new QFormLayout(this);
    m_labelSubject = new QLabel(QStringLiteral("会计科目："), this);
    m_labelSubject->setObjectName(QStringLiteral("1009"));
    // The object names of the fields matter: CommitData finds the field to focus by turning the
    // number reported by a failed save into such a name.
    m_editSubject = new CFilterEdit(this);
    m_editSubject->setObjectName(QStringLiteral("1005"));
    m_editSubject->setMaxLength(200);
    m_btnSubject = new QPushButton(QStringLiteral("浏览..."), this);
    m_btnSubject->setObjectName(QStringLiteral("1055"));
    m_btnSubject->setAutoDefault(false);
    m_editSubjectName = new QLineEdit(this);
    m_editSubjectName->setObjectName(QStringLiteral("1006"));
    m_editSubjectName->setReadOnly(true);
    m_editBudget = new CFilterEdit(this);
    m_editBudget->setObjectName(QStringLiteral("1008"));
    m_editBudget->SetPattern(QStringLiteral("STRING DIGIT"));
    // The longest code consists of the first three levels together. The lower bound of 1 matters
    // when the widths add up to 0, because a maximum length of 0 would let nothing be typed.
    m_editBudget->setMaxLength(qMax(1, widths.SumCodeWidths({0, 1, 2})));
    m_btnBudget = new QPushButton(QStringLiteral("浏览..."), this);
    m_btnBudget->setObjectName(QStringLiteral("1054"));
    m_btnBudget->setAutoDefault(false);
    m_editBudgetName = new QLineEdit(this);
    m_editBudgetName->setObjectName(QStringLiteral("1007"));
    m_editBudgetName->setReadOnly(true);
    auto *subjectRow = new QHBoxLayout;
    subjectRow->addWidget(m_editSubject, 1);
    subjectRow->addWidget(m_btnSubject);
    auto *budgetRow = new QHBoxLayout;
    budgetRow->addWidget(m_editBudget, 1);
    budgetRow->addWidget(m_btnBudget);
    form->addRow(m_labelSubject, subjectRow);
    form->addRow(QString(), m_editSubjectName);
    form->addRow(QStringLiteral("类款项科目："), budgetRow);
    form->addRow(QString(), m_editBudgetName);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    // The signal is emitted for typed text and for setText alike, so a code set by a browse button
    // updates its name without a further call.
    connect(m_editSubject, &QLineEdit::textChanged, this, [this] { ShowSubjectName(); });
    connect(m_editBudget, &QLineEdit::textChanged, this, [this] { ShowBudgetName(); });
    connect(m_btnBudget, &QPushButton::clicked, this, [this] { BrowseBudget(); });
    connect(m_btnSubject, &QPushButton::clicked, this, [this] { BrowseSubject(); });
}

void CTgItemLinkEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    platform::GuardDbErrors([this] {
        const CItemLinks links(*m_pDb, m_widths, nullptr);
        // The first character of the kind decides how the subject field is used: a kind beginning
        // with 2 is a balance item, whose field holds item numbers instead of an accounting
        // subject. value(0) gives 0 for an empty list instead of failing.
        m_nKind = links.ItemKind(m_items.value(0)).left(1).toInt();
        m_loaded.emplace(links.LoadLinks(m_items, m_nUnit));
        // With several items the fields start with the values of the first one, whatever the
        // others hold.
        m_strSubject = m_loaded->Get().subjects.value(0);
        m_strBudget = m_loaded->Get().budgetCodes.value(0);
    });
    // Links that could not be read are not shown, so that OK cannot write over them.
    if (!m_loaded)
        QMetaObject::invokeMethod(
            this, [this] { reject(); }, Qt::QueuedConnection);
    const bool balance = m_nKind == 2;
    m_labelSubject->setText(balance ? QStringLiteral("收支项目：") : QStringLiteral("会计科目："));
    // A balance item takes several item numbers separated by ";", such as 3;5, while a subject
    // code may contain "-".
    m_editSubject->SetPattern(QStringLiteral("STRING 0123456789") + (balance ? u';' : u'-'));
    const bool several = m_items.size() >= 2;
    m_editSubject->setEnabled(!several);
    // A balance item's list is picked from the items, a subject in the unit's chart.
    m_btnSubject->setEnabled(!several && (balance || (HasUnitSubjectPicker() && m_pUnitDb)));
    // Comes after the kind is known, because ShowSubjectName, called from here, depends on
    // m_nKind.
    DoDataExchange(false);
    (several ? m_editBudget : m_editSubject)->setFocus();
}

bool CTgItemLinkEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_strSubject = m_editSubject->text().trimmed();
        m_strBudget = m_editBudget->text().trimmed();
    } else {
        m_editSubject->setText(m_strSubject);
        m_editBudget->setText(m_strBudget);
        // Setting a text equal to the present one emits no textChanged, as with an empty code in a
        // new field, so both names are refreshed explicitly.
        ShowSubjectName();
        ShowBudgetName();
    }
    return true;
}

// The name is left empty for a balance item, since its field holds item numbers, and when no unit
// file was passed, as with several items. A failed lookup also clears it, so the name of an
// earlier code does not remain beside a new one.
void CTgItemLinkEditDlg::ShowSubjectName() {
    QString name;
    if (m_nKind != 2 && m_pUnitDb)
        platform::GuardDbErrors(
            [&] { name = unitchart::SubjectFullName(*m_pUnitDb, m_editSubject->text().trimmed()); });
    m_editSubjectName->setText(name);
}

void CTgItemLinkEditDlg::ShowBudgetName() {
    QString name;
    platform::GuardDbErrors(
        [&] { CTqsx(m_widths, 0, m_editBudget->text().trimmed()).GetFullName(*m_pDb, name); });
    m_editBudgetName->setText(name);
}

void CTgItemLinkEditDlg::BrowseBudget() {
    // Takes the code as typed so far into m_strBudget, so the picker gets the parent of what the
    // field holds now and not of the code loaded at the start.
    DoDataExchange(true);
    CBudgetSubjectDlg dlg(m_pDb, 1, 0, CTqsx(m_widths, 0).ParentCode(m_strBudget), m_widths, m_pLogin,
                          nullptr, this);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    m_editBudget->setText(dlg.m_strCode);
}

void CTgItemLinkEditDlg::BrowseSubject() {
    if (m_nKind != 2) {
        QString code = m_editSubject->text().trimmed();
        // The second character of the kind decides whether a non-leaf subject may be picked: "11"
        // allows it, while "12" or a lone "1" asks for a leaf. If the kind cannot be read, the
        // stricter choice stays.
        bool leafOnly = true;
        platform::GuardDbErrors([&] {
            leafOnly = CItemLinks(*m_pDb, m_widths, nullptr).ItemKind(m_items.value(0)).mid(1, 1) != u"1";
        });
        if (PickUnitSubject(this, m_pUnitDb, leafOnly, code))
            m_editSubject->setText(code);
        return;
    }
    // Mode 2 of the item dialog returns the picked numbers joined by ";", the form that the
    // field's pattern for a balance item accepts.
    CTgItemDlg dlg(m_pDb, 2, m_pLogin, nullptr, this);
    if (platform::RunModalDialog(dlg) == platform::IDOK)
        m_editSubject->setText(dlg.m_strResult);
}

// Saves m_strSubject and m_strBudget, which DoDataExchange(true) must have filled from the fields
// beforehand. True means the save was accepted, even if nothing differed from the stored links;
// false comes with a report and, where the save named a field, with the focus moved there.
bool CTgItemLinkEditDlg::CommitData() {
    m_keys.clear();
    // Nothing was loaded to compare with, and the queued rejection may not have run yet, so the
    // save is refused.
    if (!m_loaded)
        return false;
    bool saved = false;
    int focus = 0;
    QList<int> changed;
    platform::GuardDbErrors([&] {
        CItemLinks links(*m_pDb, m_widths, m_pLog);
        if (m_items.size() >= 2) {
            // With several items only the budget code is written, and only the items actually
            // changed are selected afterwards.
            saved = links.SaveBudgetCodes(*m_loaded, m_strBudget, changed, &focus);
            for (int item : changed)
                m_keys << QString::number(item);
        } else {
            bool stored = false;
            // saved and stored are separate answers: an accepted save that found nothing to change
            // gives saved without stored. The item is selected in either case, but it counts as
            // changed only when stored.
            saved = links.SaveLink(*m_loaded, m_strSubject, m_strBudget, m_pUnitDb, &focus, &stored);
            if (stored)
                changed << m_items.value(0);
            if (saved)
                m_keys << QString::number(m_items.value(0));
        }
    });
    // Every save says what it stored, and a save that stored nothing says so, in the status bar
    // and the information box.
    const auto itemsText = [this](const QList<int> &items) {
        QStringList numbers;
        for (int item : items)
            numbers << QString::number(item);
        return QStringLiteral("收支项目%1在单位%2的")
            .arg(numbers.join(QStringLiteral("、")), QString::number(m_nUnit));
    };
    // A database error ends the guarded block with saved still false, so it is reported here in
    // the same way as a refused save.
    if (!saved) {
        platform::ReportAction(QStringLiteral("未存盘：") + itemsText(m_items) + QStringLiteral("关联"));
        // The number is the object name of a field, for example 1005 for the subject. If it stays
        // 0 because no field was named, the focus is left where it is unless a child bears that
        // name.
        if (QWidget *field = findChild<QWidget *>(QString::number(focus)))
            field->setFocus();
        return false;
    }
    if (changed.isEmpty())
        platform::ReportAction(QStringLiteral("未存盘：") + itemsText(m_items) +
                               QStringLiteral("关联（未修改）"));
    else if (m_items.size() >= 2)
        platform::ReportAction(QStringLiteral("已存盘：") + itemsText(changed) +
                               QStringLiteral("类款项科目") + m_strBudget);
    else
        platform::ReportAction(QStringLiteral("已存盘：") + itemsText(m_items) + QStringLiteral("关联（") +
                               (m_nKind == 2 ? QStringLiteral("收支项目") : QStringLiteral("会计科目")) +
                               m_strSubject + QStringLiteral("，类款项科目") + m_strBudget +
                               QStringLiteral("）"));
    return true;
}
