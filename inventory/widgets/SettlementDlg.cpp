// The settlement and cost-sheet pickers; see the header.
#include "inventory/widgets/SettlementDlg.h"

#include "app/SysCsRecord.h"
#include "inventory/CostSheet.h"
#include "inventory/widgets/CustomerDlg.h"
#include "inventory/widgets/ListDialogParts.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListedRecords.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

// A list whose open command (Enter, double click) presses the dialog's OK.
class PickList : public CTqListCtrl {
public:
    PickList(platform::Database &inv, std::function<void()> open, QWidget *parent)
        : CTqListCtrl(parent), m_inv(inv), m_open(std::move(open)) {}
    QString GetDatabasePath() override { return m_inv.GetName(); }
    bool IsCommandAllowed(int id) override {
        // The order counts: m_canDelete stays empty until the maintenance view sets it, and
        // calling an empty std::function throws. Its test may read the file, so it runs last.
        if (id == 43007)
            return m_canDelete && IsAllowedWithoutCut(id) && m_canDelete();
        return IsAllowedWithoutCut(id) && id != 43004 && id != 43006;
    }
    void OnOpenItem() override { m_open(); }
    void OnDeleteItems() override {
        // A list without a deletion ignores the command, and the test of the selection is made
        // once more before anything is deleted.
        if (m_delete && IsCommandEnabled(43007))
            m_delete();
    }

    // Set where the list may delete: whether the selection may go, and the deletion.
    std::function<bool()> m_canDelete;
    std::function<void()> m_delete;

private:
    platform::Database &m_inv;
    std::function<void()> m_open;
};

// Appends the OK and Cancel row at the end of layout, so the list must already be in it. The box
// is returned because both dialogs add their delete button to it.
QDialogButtonBox *AddButtons(CTqDlg *dlg, QVBoxLayout *layout) {
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    dlg->SetOkButton(buttons->button(QDialogButtonBox::Ok));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &CTqDlg::reject);
    layout->addWidget(buttons);
    return buttons;
}

} // namespace

// --- the settlement list ---

CSettlementListCtrl::CSettlementListCtrl(platform::Database &inv, int kind, QWidget *parent)
    : CTqListCtrl(parent), m_inv(inv), m_nKind(kind) {
    // After every delete, done or refused, here or in another list of the kind, the sheets as
    // stored now.
    auto *rereader = new CListRereader(*this, SettlementRows(m_nKind), {0}, [this] { Reload(); });
    // The sheets an outcome names, read again under the list's filters and put in their place.
    rereader->SetRowsReader([this](const QStringList &keys) -> std::optional<QList<QTreeWidgetItem *>> {
        // The waiting vouchers come first, because ReadFilter, Shown and RowOf below all consult
        // them. Without a reader they are reset to none, so that none from an earlier reading
        // lingers.
        if (!m_bVoucherMode)
            m_pendingVouchers = m_readPending ? m_readPending() : PendingSheetVouchers();
        // Uses the filter the rows on screen were read with, not m_filter: after ShowSameVoucher
        // the list still shows one voucher's sheets while m_filter has already dropped that
        // condition.
        CSettlementFilter filter = ReadFilter(m_shownFilter);
        filter.numbers = DistinctKeys(keys);
        // More numbers than one statement binds: the list is read whole instead.
        QVariantList values;
        // Called here just to count the values the statement would bind. Reaching the limit is
        // already too many: with a limit of 100, 99 values are read by number and 100 lead to the
        // whole read.
        SettlementCondition(filter, values);
        if (values.size() >= m_inv.MaxBoundValues())
            return std::nullopt;
        CSettlementArray loaded;
        LoadSettlements(m_nKind, filter, loaded, m_inv);
        return PutListedRecords(*this, m_sheets, filter.numbers, Shown(std::move(loaded), m_shownFilter),
                                [this](const CSettlementRecord &sheet) {
                                    return ListRow{RowOf(sheet), 0};
                                });
    });
}

QString CSettlementListCtrl::GetDatabasePath() {
    return m_inv.GetName();
}

void CSettlementListCtrl::InitColumns() {
    InsertColumns({100, 120, 90, 70, 70, 100},
                  {QStringLiteral("流水号"), QStringLiteral("结算日"), QStringLiteral("结算客户"),
                   QStringLiteral("操作员"), QStringLiteral("会计"), QStringLiteral("会计凭证")});
}

CSettlementFilter CSettlementListCtrl::ReadFilter(const CSettlementFilter &shown) const {
    // A sheet whose voucher waits to be written here counts as one with that voucher, so the
    // voucher filters are applied after the waiting vouchers were laid over the file's (Shown).
    CSettlementFilter filter = shown;
    // Example: a sheet has no voucher in the file but one waiting here. Filtered by the file, it
    // would be missing from the sheets with a voucher and wrongly listed among those without.
    if (!m_pendingVouchers.isEmpty())
        filter.withVoucherOnly = filter.withoutVoucherOnly = false;
    return filter;
}

QString CSettlementListCtrl::VoucherOf(const CSettlementRecord &sheet) const {
    // The voucher stored in the file goes before a waiting one. TT "03" and Cer "12" give "03_12";
    // callers take an empty text to mean that the sheet is in no voucher.
    const QString voucher = sheet.TT.isEmpty() ? QString() : sheet.TT + u'_' + sheet.Cer;
    return voucher.isEmpty() ? m_pendingVouchers.value(sheet.JNo) : voucher;
}

CSettlementArray CSettlementListCtrl::Shown(CSettlementArray sheets, const CSettlementFilter &filter) const {
    // The pick mode's delete compares each sheet with its waiting voucher laid over it.
    if (!m_bVoucherMode && !m_pendingVouchers.isEmpty())
        for (CSettlementRecord &sheet : sheets)
            LayPendingVoucher(sheet, m_pendingVouchers);
    // In place: a long list's sheets are not copied.
    if (filter.withVoucherOnly || filter.withoutVoucherOnly)
        sheets.removeIf([&](const CSettlementRecord &sheet) {
            // VoucherOf counts a waiting voucher too, so a sheet that has just that one stays
            // under the filter for sheets with a voucher and goes under the other. With both flags
            // set no sheet would pass.
            const bool inVoucher = !VoucherOf(sheet).isEmpty();
            return (filter.withVoucherOnly && !inVoucher) || (filter.withoutVoucherOnly && inVoucher);
        });
    return sheets;
}

QStringList CSettlementListCtrl::RowOf(const CSettlementRecord &sheet) const {
    // The order follows InitColumns and other code relies on it: column 0 is the sheet number by
    // which rows are found again, and CommitData tells a sheet already in a voucher by the text in
    // column 5.
    return {sheet.JNo, sheet.JT, sheet.FNo, sheet.Op2, sheet.Op3, VoucherOf(sheet)};
}

void CSettlementListCtrl::Reload() {
    if (!m_bVoucherMode)
        m_pendingVouchers = m_readPending ? m_readPending() : PendingSheetVouchers();
    // Read before the rows go: a failed read leaves the rows shown, and their sheets, as they were.
    CSettlementArray sheets;
    LoadSettlements(m_nKind, ReadFilter(m_filter), sheets, m_inv);
    clear();
    // Set together with the rows, so that a later rereading of single sheets judges them by the
    // filter they were listed under, even when m_filter has changed since.
    m_shownFilter = m_filter;
    m_sheets = Shown(std::move(sheets), m_shownFilter);
    QList<QStringList> rows;
    rows.reserve(m_sheets.size());
    for (const CSettlementRecord &sheet : std::as_const(m_sheets))
        rows << RowOf(sheet);
    AppendItems(rows, 0);
    // clear() dropped the selection along with the rows; the sheet last chosen is selected again
    // if the new rows still hold it.
    if (!m_strCurrent.isEmpty())
        SelectItemByText(m_strCurrent, false);
}

CSettlementArray CSettlementListCtrl::ListedSheets(const QStringList &numbers) {
    // Takes the sheets as the list last read them, not afresh from the file: the delete needs that
    // older state to notice a change made elsewhere.
    return InvRowsOfKeys(numbers, m_sheets, &CSettlementRecord::JNo);
}

void CSettlementListCtrl::CustomizePopup(QMenu *popup) {
    QAction *cut = nullptr;
    // Cut is looked up before the removal below because it marks the place for the new entries. If
    // the menu has no cut, the pointer stays null and Qt's insertAction appends them at the end.
    for (QAction *action : popup->actions())
        if (!action->isSeparator() && action->data().toInt() == ListCmd::Cut)
            cut = action;
    const auto add = [&](int id, const QString &text, bool checkable, bool checked) {
        QAction *a = new QAction(text, popup);
        // The command id travels in the action's data, where the loops of this method also look
        // for it.
        a->setData(id);
        a->setCheckable(checkable);
        a->setChecked(checked);
        popup->insertAction(cut, a);
    };
    // The filters go where cut was.
    add(ID_SETTLEMENTS_WITH_VOUCHER, QStringLiteral("显示已作会计凭证的单据"), true,
        m_filter.withVoucherOnly);
    add(ID_SETTLEMENTS_WITHOUT_VOUCHER, QStringLiteral("显示未作会计凭证的单据"), true,
        m_filter.withoutVoucherOnly);
    add(ID_SETTLEMENTS_SAME_VOUCHER, QStringLiteral("显示与选项有相同会计证号的单据"), false, false);
    // actions() returns a copy of the list, so removing entries while walking it is sound.
    // Separators are passed over because they are told apart by kind, not by an id.
    for (QAction *action : popup->actions()) {
        const int id = action->data().toInt();
        if (!action->isSeparator() && (id == ListCmd::Cut || id == ListCmd::Copy || id == ListCmd::Paste ||
                                       id == ListCmd::New || id == ListCmd::Modify))
            popup->removeAction(action);
    }
}

bool CSettlementListCtrl::IsCommandAllowed(int id) {
    QStringList selected;
    GetSelectedKeys(selected);
    switch (id) {
    case ListCmd::Open:
        // The voucher mode takes several sheets at once, while the pick mode hands back one. An
        // empty selection passes here in the voucher mode, but CommitData then returns false.
        return m_bVoucherMode || selected.size() == 1;
    case ListCmd::Delete:
    case ID_SETTLEMENTS_SAME_VOUCHER: {
        if (id == ListCmd::Delete && m_bVoucherMode)
            return false;
        if (selected.isEmpty())
            return false;
        if (selected.size() > 1)
            return true; // each sheet is tested when the command runs
        // Stays false when the guard catches a database error, so a command whose test could not
        // be made is off.
        bool allowed = false;
        platform::GuardDbErrors([&] {
            CSettlementRecord sheet;
            // Deleting is judged with the operator's number and the waiting vouchers of the last
            // reading. The same-voucher command needs the sheet to be still stored and its Op3,
            // shown under 会计, to be filled.
            allowed = id == ListCmd::Delete
                          ? CanDeleteSettlement(m_nKind, selected.first(), m_op.operatorNo, m_pendingVouchers,
                                                m_inv)
                          : LoadSettlement(sheet, m_nKind, selected.first(), m_inv) && !sheet.Op3.isEmpty();
        });
        return allowed;
    }
    // Taking these entries out of the popup does not by itself switch the commands off; this
    // refusal does.
    case ListCmd::New:
    case ListCmd::Modify:
    case ListCmd::Cut:
    case ListCmd::Copy:
    case ListCmd::Paste:
        return false;
    default:
        return CTqListCtrl::IsCommandAllowed(id);
    }
}

void CSettlementListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([this, id] {
        // Each voucher filter switches its partner off.
        switch (id) {
        case ID_SETTLEMENTS_WITH_VOUCHER:
            // Choosing a filter that is on turns it off again. With the first filter on, choosing
            // the second leaves just the second; choosing the second once more leaves neither, and
            // all sheets are listed.
            m_filter.withVoucherOnly = !m_filter.withVoucherOnly;
            m_filter.withoutVoucherOnly = false;
            break;
        case ID_SETTLEMENTS_WITHOUT_VOUCHER:
            m_filter.withoutVoucherOnly = !m_filter.withoutVoucherOnly;
            m_filter.withVoucherOnly = false;
            break;
        case ID_SETTLEMENTS_SAME_VOUCHER:
            if (IsCommandEnabled(id))
                ShowSameVoucher();
            // Returns instead of going on to the Reload below: ShowSameVoucher has reloaded by
            // itself and cleared its condition, so a second reload would at once replace the
            // sheets it found.
            return;
        default:
            CTqListCtrl::OnCommand(id);
            return;
        }
        Reload();
    });
}

void CSettlementListCtrl::ShowSameVoucher() {
    CSettlementRecord sheet;
    const int row = GetFirstSelectedItem();
    // The voucher is taken from the sheet as stored now, not from the row's text. With nothing
    // selected, or the sheet gone, the list stays as it is.
    if (row < 0 || !LoadSettlement(sheet, m_nKind, GetItemText(row, 0), m_inv))
        return;
    m_filter.sameVoucherMonth = sheet.TT;
    m_filter.sameVoucherNumber = sheet.Cer;
    // Lets Reload select the same sheet again among the others of its voucher.
    m_strCurrent = sheet.JNo;
    Reload();
    // Only this reload: the next one shows the other filters alone.
    m_filter.sameVoucherMonth.clear();
    m_filter.sameVoucherNumber.clear();
}

void CSettlementListCtrl::OnOpenItem() {
    // The dialog sets this to its OK; a list without it ignores the command, since calling an
    // empty std::function would throw.
    if (m_onOpen)
        m_onOpen();
}

void CSettlementListCtrl::OnDeleteItems() {
    platform::GuardDbErrors([this] {
        QStringList selected;
        // GetSelectedKeys stands last because it also fills selected, which the deletion below
        // uses; the earlier tests spare that work when deleting is off.
        if (m_bVoucherMode || !IsCommandEnabled(ListCmd::Delete) || GetSelectedKeys(selected) <= 0)
            return;
        // Asked once for the whole selection, however many sheets it holds, and before anything is
        // deleted.
        if (!platform::AskYesNo(QStringLiteral("真的要删除此结算吗？")))
            return;
        // Hands over the reader rather than the vouchers read for the list, so the waiting
        // vouchers can be read anew at the time of the delete.
        const CInvItemSeries deleted =
            DeleteSettlements(m_nKind, ListedSheets(selected), m_op, m_readPending, m_inv);
        // A sheet changed elsewhere since the list read it is named in a sentence of its own.
        QStringList lines, numbers;
        // The closing ！ is what tells a full sentence from a bare sheet number. Sentences get a
        // line each, while the numbers are gathered under one heading, so a refusal's wording must
        // keep to this.
        for (const QString &refusal : deleted.refusals)
            (refusal.endsWith(u'！') ? lines : numbers) << refusal;
        if (!numbers.isEmpty()) {
            QString text = QStringLiteral("下列单据不能删除：\n");
            for (int i = 0; i < numbers.size(); ++i) {
                // Seven numbers to a line: 15 refused sheets make lines of 7, 7 and 1. Index 0 is
                // left out because the heading already ends with a line break.
                if (i > 0 && i % 7 == 0)
                    text += QStringLiteral("\n\t");
                text += QStringLiteral("  ") + numbers.at(i);
            }
            lines << text;
        }
        if (!deleted.notDone.isEmpty())
            lines << deleted.StopReport(QStringLiteral("删除"));
        // The delete has reported what it did, and the list read the sheets it named again
        // (CListRereader).
        if (!lines.isEmpty()) {
            platform::Warn(lines.join(u'\n'));
            // The sheets refused with a sentence of their own leave that sentence's line.
            for (const QString &refusal : deleted.refusals)
                if (refusal.endsWith(u'！'))
                    platform::ReportAction(platform::RefusalLine(refusal));
        }
        // Stopped at a held file: read once it is told.
        if (!deleted.notDone.isEmpty() && !deleted.done.isEmpty())
            Reload();
    });
}

// --- the settlement dialog ---

CSettlementDlg::CSettlementDlg(int kind, const QStringList &filters, const QString &caption,
                               platform::Database &inv, QWidget *parent)
    : CTqDlg(935, parent), m_list(new CSettlementListCtrl(inv, kind, this)), m_filter(m_list->m_filter),
      m_strCurrent(m_list->m_strCurrent), m_inv(inv), m_nKind(kind) {
    m_bEnterMovesFocus = false;
    setWindowTitle(caption);
    m_list->setObjectName(QStringLiteral("1004"));
    m_list->m_onOpen = [this] { OnOK(); };
    // The entries stand as Filters() returns them: sheet, month, maker, customer, voucher state.
    // value() gives an empty text past the end, so a shorter list simply means fewer filters.
    m_strCurrent = filters.value(0);
    m_filter.month = filters.value(1);
    m_filter.maker = filters.value(2);
    // "1" keeps sheets with a voucher, "2" those without, and any other text leaves both filters
    // off, so the two are never on together from here.
    m_filter.withVoucherOnly = filters.value(4) == QLatin1String("1");
    m_filter.withoutVoucherOnly = filters.value(4) == QLatin1String("2");
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("1007"));
    m_month->addItem(QStringLiteral("全部月份"));
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(QStringLiteral("%1月").arg(m));
    m_operator = new QComboBox(this);
    m_operator->setObjectName(QStringLiteral("1010"));
    m_party = new QLabel(this);
    m_party->setObjectName(QStringLiteral("1008"));
    m_party->setMinimumWidth(140);
    m_party->setFrameShape(QFrame::StyledPanel);
    m_partyButton =
        new QPushButton(kind == 0 ? QStringLiteral("&F付款客户...") : QStringLiteral("&F收款客户..."), this);
    m_partyButton->setObjectName(QStringLiteral("1051"));
    // Qt would otherwise let this button take the place of the default button when it has the
    // focus, and Enter would open the customer picker.
    m_partyButton->setAutoDefault(false);
    // Must come after m_party is created, since SetParty writes to that label. The guard keeps a
    // database error from leaving the constructor.
    platform::GuardDbErrors([this, &filters] { SetParty(filters.value(3)); });
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("月份"), this));
    row->addWidget(m_month);
    row->addWidget(new QLabel(QStringLiteral("操作员"), this));
    row->addWidget(m_operator);
    row->addWidget(m_partyButton);
    row->addWidget(m_party, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_list, 1);
    QDialogButtonBox *buttons = AddButtons(this, layout);
    m_delete = buttons->addButton(QStringLiteral("&D.删除"), QDialogButtonBox::ActionRole);
    m_delete->setAutoDefault(false);
    m_delete->hide();
    // Goes through the list's command, so the button deletes under the same tests and the same
    // question as the menu entry.
    connect(m_delete, &QPushButton::clicked, this, [this] { m_list->OnCommand(ListCmd::Delete); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        // For a single sheet this test reads the file. The voucher mode has no use for it, as its
        // delete button stays hidden.
        if (!m_list->m_bVoucherMode)
            m_delete->setEnabled(m_list->IsCommandEnabled(ListCmd::Delete));
    });
    resize(720, 420);
    // activated is sent for the operator's choice but not for setCurrentIndex, so OnInitDialog can
    // set the combo without causing another read.
    connect(m_month, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        // Entry 3 gives "03", and entry 0, 全部月份, gives an empty text, which stands for no month
        // filter. Choosing the entry already shown also sends the signal, hence the comparison
        // that follows.
        const QString month = index > 0 ? QString::number(index).rightJustified(2, u'0') : QString();
        if (month == m_filter.month)
            return;
        m_filter.month = month;
        platform::GuardDbErrors([this] { Reload(); });
    });
    connect(m_operator, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        // Entries read number, underscore, name, and the first three characters are taken as the
        // number: "205_name" filters by "205". The empty first entry gives an empty text and so no
        // filter.
        const QString op = m_operator->itemText(index < 0 ? 0 : index).left(3);
        if (op == m_filter.maker)
            return;
        m_filter.maker = op;
        platform::GuardDbErrors([this] { Reload(); });
    });
    connect(m_partyButton, &QPushButton::clicked, this, &CSettlementDlg::ChooseParty);
}

void CSettlementDlg::SetPickMode(const CInvOperator &op, PendingSheetVoucherReader pending) {
    // To be called before the dialog is shown: the first Reload, in OnInitDialog, already depends
    // on the mode and on the reader of waiting vouchers.
    m_list->m_bVoucherMode = false;
    m_list->m_op = op;
    m_list->m_readPending = std::move(pending);
    // Several sheets may be selected so that they can be deleted together; OK still insists on
    // exactly one.
    m_list->SetSingleSelection(false);
    m_delete->show();
    m_delete->setEnabled(false);
}

void CSettlementDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_list->InitList();
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_list->InitColumns();
    platform::GuardDbErrors([this] {
        Reload();
        FillOperatorCombo(m_filter.maker);
    });
    // Entry 0 is 全部月份, so month "03" is entry 3. An empty text converts to 0 and anything outside
    // 1 to 12 falls back to entry 0.
    const int month = m_filter.month.toInt();
    m_month->setCurrentIndex(month >= 1 && month <= 12 ? month : 0);
}

void CSettlementDlg::Reload() {
    m_list->Reload();
    // The reload may bring a changed sheet or new waiting vouchers under the same selection, so
    // the button is judged again.
    if (!m_list->m_bVoucherMode)
        m_delete->setEnabled(m_list->IsCommandEnabled(ListCmd::Delete));
}

void CSettlementDlg::FillOperatorCombo(const QString &selected) {
    m_operator->clear();
    // The empty entry has to stay first: the selection below takes index 0 for no filter, and the
    // handler of the combo falls back to it.
    m_operator->addItem(QString());
    platform::Recordset rs(&m_inv);
    for (rs.Open(QStringLiteral("Select Rtrim(OPNO),Rtrim(NA) From Opr Order By OPNO")); !rs.IsEOF();
         rs.MoveNext())
        if (rs.GetText(0) != QLatin1String("101"))
            m_operator->addItem(rs.GetText(0) + u'_' + rs.GetText(1));
    // The empty entry stands for no filter.
    for (int i = 0; i < m_operator->count(); ++i)
        if (selected.isEmpty() ? i == 0 : m_operator->itemText(i).startsWith(selected)) {
            m_operator->setCurrentIndex(i);
            break;
        }
}

void CSettlementDlg::SetParty(const QString &code) {
    CFrd party;
    // A code that no longer loads counts as no party. Filter and label are cleared together, so
    // the list is not narrowed by a customer the dialog does not show.
    if (!code.isEmpty() && LoadCustomer(m_nKind, code, party, m_inv)) {
        m_filter.customer = code;
        m_party->setText(code + u' ' + party.NA);
    } else {
        m_filter.customer.clear();
        m_party->clear();
    }
}

void CSettlementDlg::ChooseParty() {
    platform::GuardDbErrors([this] {
        const QString current = m_filter.customer;
        // Opens the picker in the group of the current party: "01-02-005" gives "01-02". Without a
        // hyphen lastIndexOf returns -1, which left() would take as the whole text; raised to 0 it
        // gives an empty group.
        CCustomerDlg dlg(m_inv, m_list->m_op, m_nKind,
                         current.left(std::max<qsizetype>(0, current.lastIndexOf(u'-'))), 3, this);
        const bool picked = platform::RunModalDialog(dlg) == platform::IDOK && dlg.m_strCode != current;
        // The picker may have changed the party shown, however it was closed: it is read again.
        SetParty(picked ? dlg.m_strCode : current);
        // Compares with the filter after SetParty, not with the picker's result: a party deleted
        // in the picker empties the filter, and the list must then be read again even after
        // Cancel.
        if (m_filter.customer != current)
            Reload();
    });
}

bool CSettlementDlg::CommitData() {
    QList<int> rows;
    m_list->GetSelectedIndices(rows);
    if (!m_list->m_bVoucherMode) {
        if (rows.size() != 1)
            return false;
        m_strCurrent = m_list->GetItemText(rows.first(), 0);
        bool found = false;
        // The sheet handed back is read afresh rather than taken from the row. If it is gone or
        // the read fails, found stays false and OK is not accepted.
        platform::GuardDbErrors([&] { found = LoadSettlement(m_sheet, m_nKind, m_strCurrent, m_inv); });
        return found;
    }
    // Starts empty each time, so that nothing from an earlier refused OK is handed on.
    m_strResult.clear();
    QStringList taken; // picked sheets that have a voucher: named, never dropped silently
    for (int row : rows) {
        const QString voucher = m_list->GetItemText(row, 5);
        // Each number takes exactly six places, padded with blanks or cut, and they follow one
        // another without a separator: "000012" and "000013" give "000012000013".
        if (voucher.isEmpty())
            m_strResult += m_list->GetItemText(row, 0).leftJustified(6, u' ', true);
        else
            taken << QStringLiteral("  %1：凭证%2").arg(m_list->GetItemText(row, 0), voucher);
    }
    if (!rows.isEmpty())
        m_strCurrent = m_list->GetItemText(rows.first(), 0);
    if (!taken.isEmpty())
        platform::Warn(QStringLiteral("下列单据已生成凭证，不能再生成凭证：\n") +
                       taken.join(QLatin1Char('\n')) +
                       (m_strResult.isEmpty() ? QString() : QStringLiteral("\n其余所选单据照常生成凭证。")));
    // With every picked sheet already in a voucher, or none picked, nothing is left to hand on and
    // OK is not accepted. Otherwise the free sheets go ahead without the ones named.
    return !m_strResult.isEmpty();
}

QStringList CSettlementDlg::Filters() const {
    // Keeps the order the constructor reads, so the result can be passed to it again to open with
    // the same sheet and filters.
    return {m_strCurrent, m_filter.month, m_filter.maker, m_filter.customer,
            m_filter.withVoucherOnly
                ? QStringLiteral("1")
                : (m_filter.withoutVoucherOnly ? QStringLiteral("2") : QStringLiteral("0"))};
}

CCostSheetDlg::CCostSheetDlg(int month, const QString &caption, int kind, platform::Database &inv,
                             QWidget *parent)
    : CTqDlg(932, parent), m_nMonth(month), m_inv(inv), m_nKind(kind) {
    m_bEnterMovesFocus = false;
    setWindowTitle(caption);
    m_list = new PickList(
        inv, [this] { OnOK(); }, this);
    m_list->SetSingleSelection(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    QDialogButtonBox *buttons = AddButtons(this, layout);
    m_delete = buttons->addButton(QStringLiteral("&D.删除"), QDialogButtonBox::ActionRole);
    m_delete->setAutoDefault(false);
    m_delete->hide();
    connect(m_delete, &QPushButton::clicked, this, [this] { m_list->OnCommand(43007); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_delete->setEnabled(m_list->IsCommandEnabled(43007)); });
    resize(820, 360);
}

int CCostSheetDlg::SelectedMonth() const {
    QList<int> rows;
    m_list->GetSelectedIndices(rows);
    // 0 stands for no single row, and the callers test for a month above 0 before they touch the
    // file.
    return rows.size() == 1 ? m_list->GetItemText(rows.first(), 0).left(3).trimmed().toInt() : 0;
}

void CCostSheetDlg::SetMaintenance(const CInvOperator &op, PendingCostVoucherReader pending) {
    m_op = op;
    m_readPending = std::move(pending);
    m_bMaintain = true;
    // The cast holds because the constructor creates m_list as a PickList; another list class
    // there would break it.
    auto *list = static_cast<PickList *>(m_list);
    // Only the last sheet, made by this operator and in no voucher, may go.
    list->m_canDelete = [this] {
        const int month = SelectedMonth();
        QString reason;
        bool allowed = false;
        platform::GuardDbErrors([&] {
            // Without a single selected month the file is not asked. The reason is dropped, as
            // this merely decides whether the command is on.
            allowed = month > 0 &&
                      CanDeleteCostSheet(month, reason, true, m_op.operatorNo, m_inv, m_pendingVouchers);
        });
        return allowed;
    };
    list->m_delete = [this] {
        platform::GuardDbErrors([this] {
            // Taken once, so that the question, the deletion and the report all concern the same
            // month even if the selection moves meanwhile.
            const int month = SelectedMonth();
            QString reason;
            // One key goes in, so the deletion can use the captured month and ignore its key
            // argument. The returned list holds what was deleted; when it is empty, neither the
            // report nor the reload follows.
            const QStringList deleted = DeleteAfterConfirmation(
                {QString::number(month)}, m_op, inv_rights::kCostSheets,
                [this, month](const QString &, QString &why) {
                    return DeleteCostSheetWithRight(month, m_op, why, m_inv, m_readPending);
                },
                reason);
            WarnRefusal(reason, this);
            if (!deleted.isEmpty()) {
                platform::ReportAction(
                    QStringLiteral("已删除：出库成本计算表 %1月").arg(month, 2, 10, QLatin1Char('0')));
                Reload();
            }
        });
    };
    m_delete->show();
    m_delete->setEnabled(false);
    // This view picks nothing, so OK serves as the close button and Cancel, which would do the
    // same, is hidden.
    OkButton()->setText(QStringLiteral("&X.关闭"));
    if (auto *box = qobject_cast<QDialogButtonBox *>(OkButton()->parentWidget()))
        if (QPushButton *cancel = box->button(QDialogButtonBox::Cancel))
            cancel->hide();
}

void CCostSheetDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_list->InitList();
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_list->InsertColumns({80, 100, 150, 150, 150, 150},
                          {QStringLiteral("月份"), QStringLiteral("操作员"), QStringLiteral("销售成本凭证"),
                           QStringLiteral("内部调拨凭证"), QStringLiteral("领用存货成本凭证"),
                           QStringLiteral("移库存货成本凭证")});
    Reload();
}

void CCostSheetDlg::Reload() {
    // Cleared before the read, so a failed one leaves an empty list rather than sheets that may be
    // out of date.
    m_list->clear();
    platform::GuardDbErrors([this] {
        if (m_readPending)
            m_pendingVouchers = m_readPending();
        CSysCsRecordArray sheets;
        CSysCsRecord(&m_inv).LoadGroup(6, sheets);
        QList<QStringList> rows;
        for (const CSysCsRecord &s : sheets) {
            // The number is padded to three places, so month 3 reads "3  月" and month 12 "12 月".
            // SelectedMonth, CommitData and the selection below cut off those three characters to
            // get it back.
            QStringList row = {QStringLiteral("%1月").arg(QString::number(s.CsN).leftJustified(3, u' ')),
                               s.CsVal.trimmed()};
            // Slots 0 to 3 fill columns 2 to 5 in the order of the headings, with vouchers still
            // waiting laid over the stored ones. CommitData counts on these positions.
            for (int slot = 0; slot < 4; ++slot)
                row << CostSheetColumnText(m_pendingVouchers.LayOver(s.CsN, s.CsNa), slot);
            rows << row;
        }
        m_list->AppendItems(rows, 0);
    });
    for (int i = 0; i < m_list->GetItemCount(); ++i)
        if (m_list->GetItemText(i, 0).left(3).trimmed().toInt() == m_nMonth) {
            m_list->SelectItemByText(m_list->GetItemText(i, 0), false);
            return;
        }
    // The month asked for has no sheet, for instance after it was deleted, so the first row is
    // selected instead.
    if (m_list->GetItemCount() > 0)
        m_list->SelectItemByText(m_list->GetItemText(0, 0), false);
}

bool CCostSheetDlg::CommitData() {
    if (m_bMaintain)
        return true; // the maintenance view only closes
    QList<int> rows;
    m_list->GetSelectedIndices(rows);
    if (rows.size() != 1)
        return false;
    const int row = rows.first();
    // Kinds 1 to 4 each have their own voucher column: kind 2 looks at column 3, 内部调拨凭证. Text
    // there means that voucher exists or is waiting, so the month is refused. Other kinds are not
    // tested.
    if (m_nKind >= 1 && m_nKind <= 4 && !m_list->GetItemText(row, m_nKind + 1).isEmpty())
        return false;
    m_nMonth = m_list->GetItemText(row, 0).left(3).trimmed().toInt();
    return true;
}
