// The goods-bill picker; see the header.
#include "inventory/widgets/GoodsBillDlg.h"

#include "inventory/CostSheet.h"
#include "inventory/Customers.h"
#include "inventory/InvDataSettings.h"
#include "inventory/widgets/CustomerDlg.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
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

namespace {

// "head" and the refused numbers, two blanks before each, seven to a line.
QString RefusalText(const QString &head, const QStringList &numbers) {
    // The head is expected to carry its own line break; the first seven numbers follow it
    // directly, without the tab that later lines get.
    QString text = head;
    for (int i = 0; i < numbers.size(); ++i) {
        // The break comes before the number that opens a new line, so seven numbers leave no empty
        // line behind: with eight, the eighth (i = 7) starts the second line.
        if (i > 0 && i % 7 == 0)
            text += QStringLiteral("\n\t");
        text += QStringLiteral("  ") + numbers.at(i);
    }
    return text;
}

// What the operator is told of a series over the selected bills: "所选单据都不能" verb "！" when
// none could be, else the bills refused under "下列单据不能" verb "：", then why the rest was not
// done and the bills not done.
QString SeriesText(const CInvItemSeries &series, const QString &verb) {
    // A bill changed elsewhere since the list read it is named in a sentence of its own.
    QStringList numbers, sentences;
    // The closing "！" is what tells a whole sentence from a bare bill number. TellSeries makes the
    // same test, so a change to the mark has to be made in both places.
    for (const QString &refusal : series.refusals)
        (refusal.endsWith(u'！') ? sentences : numbers) << refusal;
    // A sentence already says why its bill failed, so the blanket text is held back when there is
    // one, and also when a stop left bills undone.
    if (series.done.isEmpty() && series.notDone.isEmpty() && sentences.isEmpty())
        return QStringLiteral("所选单据都不能%1！").arg(verb);
    QStringList lines = sentences;
    if (!numbers.isEmpty())
        lines << RefusalText(QStringLiteral("下列单据不能%1：\n").arg(verb), numbers);
    if (!series.notDone.isEmpty())
        lines << series.StopReport(verb);
    // Empty when the whole series was done: no sentence, no number, no stop report. TellSeries
    // takes that as nothing to tell.
    return lines.join(u'\n');
}

// Tells the series' box, when it has one; a bill refused with a sentence of its own leaves that
// sentence's line after it (the series' summary line is its outcome's).
void TellSeries(const CInvItemSeries &series, const QString &verb) {
    const QString text = SeriesText(series, verb);
    if (text.isEmpty())
        return;
    // The box comes first and the report lines after it, so the operator has closed the message
    // before the sentences are reported one by one.
    platform::Warn(text);
    for (const QString &refusal : series.refusals)
        if (refusal.endsWith(u'！'))
            platform::ReportAction(platform::RefusalLine(refusal));
}

} // namespace

// The kind is turned into its index once, here; the column and filter rules below compare that
// index (0 to 2 with a party column, 5 with a voucher column but no party).
CGoodsBillListCtrl::CGoodsBillListCtrl(platform::Database &inv, int kind, QWidget *parent)
    : CTqListCtrl(parent), m_inv(inv), m_nKind(InvKindIndex(kind)) {
    // After every delete or confirmation, done or refused, here or in another list of the kind,
    // the bills as stored now.
    auto *rereader = new CListRereader(*this, GoodsBillRows(m_nKind), {0}, [this] { Reload(); });
    // The bills an outcome names, read again under the list's filter and put in their place.
    rereader->SetRowsReader([this](const QStringList &keys) -> std::optional<QList<QTreeWidgetItem *>> {
        // The filter the rows were read with, not m_filter: after ShowSameVoucher the voucher
        // fields of m_filter are cleared again while the list still shows just that voucher's
        // bills.
        CGoodsBillFilter filter = m_shownFilter;
        if (m_bMaintain)
            filter.pendingVouchers = m_readPending ? m_readPending() : CPendingBillVouchers();
        // Narrowing by number on top of the shown filter means a bill that no longer meets the
        // filter is not among the loaded ones.
        filter.numbers = DistinctKeys(keys);
        // More numbers than one statement binds: the list is read whole instead.
        QVariantList values;
        // Called for the values it collects; the condition text is not used here. A count equal to
        // the limit already falls back: with a limit of 1000, 999 values are read by number and
        // 1000 are not.
        GoodsBillCondition(m_nKind, filter, values);
        if (values.size() >= m_inv.MaxBoundValues())
            return std::nullopt;
        CGoodsBillArray loaded;
        LoadGoodsBills(loaded, m_nKind, filter, m_inv);
        // m_bills goes along with the list because ListedBills relies on records and rows standing
        // in the same order.
        return PutListedRecords(*this, m_bills, filter.numbers, loaded, [this](const CGoodsBillRecord &b) {
            return ListRow{RowOf(b), 0};
        });
    });
}

// The cells must follow the column order of InitColumns, and VoucherColumn counts on it too. The
// date is cut by position, so 20240315 is shown as 2024_03_15.
QStringList CGoodsBillListCtrl::RowOf(const CGoodsBillRecord &b) const {
    QStringList row = {b.GNo, b.PT.left(4) + u'_' + b.PT.mid(4, 2) + u'_' + b.PT.mid(6)};
    if (m_nKind <= 2)
        row << b.FNo;
    row << b.Op0 << b.Op1;
    if (VoucherColumn() >= 0)
        row << b.VoucherText();
    row += b.extra;
    return row;
}

// The position follows from the cells before it: number, date, party and two operators put it at 5
// for kinds 0 and 1; kind 5 has no party cell, which makes it 4. Other kinds have no such column
// and get -1. CommitData holds the same numbers and must change with these.
int CGoodsBillListCtrl::VoucherColumn() const {
    if (m_nKind == 0 || m_nKind == 1)
        return 5;
    return m_nKind == 5 ? 4 : -1;
}

// Widths and titles grow side by side, one of each per column, under the same kind tests as RowOf.
// A column added here needs its cell there, or the texts shift under the wrong titles.
void CGoodsBillListCtrl::InitColumns() {
    QList<int> widths = {70, 140};
    QStringList titles = {QStringLiteral("流水号"), QStringLiteral("开单日")};
    if (m_nKind <= 2) {
        widths << 80;
        titles << (m_nKind == 0 ? QStringLiteral("发货户") : QStringLiteral("收货户"));
    }
    widths << 60 << 60;
    titles << QStringLiteral("开单人") << QStringLiteral("仓管人");
    if (VoucherColumn() >= 0) {
        widths << 120;
        titles << QStringLiteral("会计处理");
    }
    // The extra captions are read for the kind, so the number of columns is not fixed. They come
    // last, which leaves the positions of the fixed columns, and so VoucherColumn, untouched.
    QStringList extra;
    GetBillExtraCaptions(m_nKind, extra, m_inv);
    for (const QString &caption : extra) {
        widths << 80;
        titles << caption;
    }
    InsertColumns(widths, titles);
}

// Rows and records are emptied together and filled in one order, since ListedBills finds a record
// by its row's position. Callers wrap this in GuardDbErrors because it reads the database.
void CGoodsBillListCtrl::Reload() {
    clear();
    m_bills.clear();
    // The pending vouchers are asked for again at every reload in maintenance, as they can change
    // while the dialog is open; without a reader the set is empty. IsCommandAllowed tests a delete
    // against this copy.
    if (m_bMaintain)
        m_filter.pendingVouchers = m_readPending ? m_readPending() : CPendingBillVouchers();
    LoadGoodsBills(m_bills, m_nKind, m_filter, m_inv);
    // Taken after the load, so it describes the rows now being put in the list. The rereader uses
    // it when it reads single bills again.
    m_shownFilter = m_filter;
    QList<QStringList> rows;
    for (const CGoodsBillRecord &b : m_bills)
        rows << RowOf(b);
    AppendItems(rows, 0);
    // The remembered bill is not forgotten once selected, so later reloads select it again while
    // it is listed.
    if (!m_strCurrent.isEmpty())
        SelectItemByText(m_strCurrent, false);
}

// Hands the delete and the confirmation the bills as the list last read them, not merely their
// numbers.
CGoodsBillArray CGoodsBillListCtrl::ListedBills(const QStringList &numbers) {
    // The records stand in the rows' order: numbers read from the selected rows are found at those
    // rows, with no walk over the list.
    QList<int> rows;
    GetSelectedIndices(rows);
    CGoodsBillArray bills;
    // With differing counts the loop does not run at all, and the first mismatch ends it. Either
    // way bills comes out shorter than numbers: for two numbers where the second row holds another
    // bill, one record is gathered, 1 is not 2, and the lookup by number takes over.
    for (qsizetype i = 0; i < rows.size() && rows.size() == numbers.size(); ++i) {
        if (rows.at(i) >= m_bills.size() || m_bills.at(rows.at(i)).GNo != numbers.at(i))
            break;
        bills << m_bills.at(rows.at(i));
    }
    if (bills.size() == numbers.size())
        return bills;
    // The slower way, which does not depend on the selection still matching the numbers.
    return InvRowsOfKeys(numbers, m_bills, &CGoodsBillRecord::GNo);
}

QString CGoodsBillListCtrl::GetDatabasePath() {
    return m_inv.GetName();
}

// Reshapes the list's standard menu: drops the commands that do not apply here and puts the state
// filters on top. The actions() list is a copy, so removing entries does not disturb the walk.
void CGoodsBillListCtrl::CustomizePopup(QMenu *popup) {
    // Becomes the first entry that stays, be it a command or a separator; the new entries go in
    // front of it. If none stays it is null, and Qt then appends them.
    QAction *before = nullptr;
    for (QAction *action : popup->actions()) {
        const int id = action->data().toInt();
        if (m_bMaintain && !action->isSeparator() && id == ListCmd::Cut) {
            // The maintenance mode's cut is the confirmation.
            action->setText(QStringLiteral("收发手续的确认与取消"));
            action->setData(int(ID_BILLS_CONFIRM));
            if (!before)
                before = action;
        } else if (!action->isSeparator() &&
                   (id == ListCmd::Cut || id == ListCmd::Copy || id == ListCmd::Paste || id == ListCmd::New ||
                    id == ListCmd::Modify || (id == ListCmd::Delete && !m_bMaintain)))
            popup->removeAction(action);
        else if (!before)
            before = action;
    }
    // Each entry is inserted before the same action, so the entries appear in the order of the
    // calls. The check mark shows the filter as it stands when the menu opens.
    const auto add = [&](int id, const QString &text, bool checked) {
        QAction *a = new QAction(text, popup);
        a->setData(id);
        a->setCheckable(true);
        a->setChecked(checked);
        popup->insertAction(before, a);
    };
    if (VoucherColumn() >= 0) {
        add(ID_BILLS_WITH_VOUCHER, QStringLiteral("显示已作会计凭证的单据"), m_filter.withVoucherOnly);
        add(ID_BILLS_WITHOUT_VOUCHER, QStringLiteral("显示未作会计凭证的单据"), m_filter.withoutVoucherOnly);
        // Not checkable: it acts for one reload and leaves no state behind that a mark could show.
        QAction *same = new QAction(QStringLiteral("显示与选项有相同会计证号的单据"), popup);
        same->setData(int(ID_BILLS_SAME_VOUCHER));
        popup->insertAction(before, same);
        popup->insertSeparator(before);
    }
    add(ID_BILLS_CONFIRMED, QStringLiteral("显示已办理收发手续的单据"), m_filter.confirmedOnly);
    add(ID_BILLS_UNCONFIRMED, QStringLiteral("显示未办理收发手续的单据"), m_filter.unconfirmedOnly);
    popup->insertSeparator(before);
}

// Answers for the popup menu and for the dialog's two buttons alike, since UpdateButtons asks
// through the same list commands. It may read the database for a single selected bill.
bool CGoodsBillListCtrl::IsCommandAllowed(int id) {
    if (id == ListCmd::Delete || id == ID_BILLS_CONFIRM) {
        QStringList selected;
        if (!m_bMaintain || GetSelectedKeys(selected) <= 0)
            return false;
        // Stays false when the reads below fail, so a database error leaves the command off. The
        // month lock applies when the list is filtered to a month: with the last cost sheet in
        // month 5, "05" is locked and "06" is not.
        bool allowed = false;
        platform::GuardDbErrors([&] {
            // A month up to the last cost sheet is locked for deleting, and for confirming when
            // the file locks confirmations after costing.
            if (!m_filter.month.isEmpty() && GetLastCostSheetMonth(m_inv) >= m_filter.month.toInt() &&
                (id == ListCmd::Delete || m_bLockAfterCost))
                return;
            // Testing a long selection bill by bill would cost reads at every selection change, so
            // the command is offered and the refusals are told afterwards by TellSeries.
            if (selected.size() > 1) {
                allowed = true; // each bill is tested when the command runs
                return;
            }
            // CanConfirmBill needs this argument, but here its verdict alone counts; the value is
            // not looked at afterwards.
            int confirm = 1;
            allowed = id == ListCmd::Delete ? CanDeleteBill(m_nKind, selected.first(), m_op.operatorNo,
                                                            m_filter.pendingVouchers, m_inv)
                                            : CanConfirmBill(m_nKind, selected.first(), m_op.operatorNo,
                                                             m_bLockAfterCost, confirm, m_inv);
        });
        return allowed;
    }
    if (id == ID_BILLS_SAME_VOUCHER) {
        QStringList selected;
        if (VoucherColumn() < 0 || GetSelectedKeys(selected) != 1)
            return false;
        // The bill is read from the file, not taken from the row, so a voucher entered since the
        // list was read counts.
        bool allowed = false;
        platform::GuardDbErrors([&] {
            CGoodsBillRecord bill;
            allowed = LoadGoodsBill(m_nKind, selected.first(), bill, m_inv) && !bill.Op3.isEmpty();
        });
        return allowed;
    }
    if (id == ListCmd::Open && m_bMaintain)
        return false; // no bill window to open here: the dialog closes with its own button
    // These four stay off in both modes, even where the base list would allow them.
    return id != ListCmd::New && id != ListCmd::Modify && id != ListCmd::Cut && id != ListCmd::Paste &&
           CTqListCtrl::IsCommandAllowed(id);
}

void CGoodsBillListCtrl::OnDeleteItems() {
    platform::GuardDbErrors([this] {
        // The numbers are taken before the question is asked and the records looked up after it.
        // Should the selection differ by then, ListedBills falls back to finding them by number.
        QStringList selected;
        if (!IsCommandEnabled(ListCmd::Delete) || GetSelectedKeys(selected) <= 0)
            return;
        if (!platform::AskYesNo(QStringLiteral("真的要删除此单据吗？")))
            return;
        // The delete reports what it did and the list reads the bills again (CListRereader).
        const CInvItemSeries deleted =
            DeleteGoodsBills(m_nKind, ListedBills(selected), m_op, m_nYear, m_readPending, m_inv);
        TellSeries(deleted, QStringLiteral("删除"));
        // Stopped at a held file: read once it is told.
        if (!deleted.notDone.isEmpty() && !deleted.done.isEmpty())
            Reload();
    });
}

// Changes the selected bills without asking first. It tests the mode and the selection itself, but
// the month and bill locks are tested by OnCommand before it gets here.
void CGoodsBillListCtrl::ConfirmSelected() {
    platform::GuardDbErrors([this] {
        QStringList selected;
        if (!m_bMaintain || GetSelectedKeys(selected) <= 0)
            return;
        // The confirmation reports what it did and the list reads the bills again (CListRereader).
        const CInvItemSeries changed =
            ConfirmGoodsBills(m_nKind, ListedBills(selected), m_op, m_bLockAfterCost, m_inv);
        // The verb is the neutral "变动" because the command covers both the confirmation and its
        // cancelling.
        TellSeries(changed, QStringLiteral("变动"));
        // Stopped at a held file: read once it is told.
        if (!changed.notDone.isEmpty() && !changed.done.isEmpty())
            Reload();
    });
}

// Narrows the list to the bills sharing the selected bill's voucher, by month and number together,
// and keeps the other filters in force.
void CGoodsBillListCtrl::ShowSameVoucher() {
    CGoodsBillRecord bill;
    const int row = GetFirstSelectedItem();
    if (row < 0 || !LoadGoodsBill(m_nKind, GetItemText(row, 0), bill, m_inv))
        return;
    // Kind index 1 carries the voucher looked for here in a different pair of fields from the
    // other kinds.
    const bool sales = InvKindIndex(m_nKind) == 1;
    m_filter.sameVoucherMonth = sales ? bill.STT : bill.TT;
    m_filter.sameVoucherNumber = sales ? bill.SCer : bill.Cer;
    // Set before the reload, which selects this bill again in the narrowed list.
    m_strCurrent = bill.GNo;
    Reload();
    // Only this reload: the next one shows the other filters alone.
    m_filter.sameVoucherMonth.clear();
    m_filter.sameVoucherNumber.clear();
}

// The four state filters change m_filter and leave the switch for the shared reload at the end;
// the other commands return from inside it. The dialog's delete and confirm buttons come through
// here as well.
void CGoodsBillListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([this, id] {
        // Each state filter switches its partner off.
        switch (id) {
        case ID_BILLS_WITH_VOUCHER:
            // Choosing the same entry twice switches it off again. With both partners off, bills
            // with and without a voucher are listed.
            m_filter.withVoucherOnly = !m_filter.withVoucherOnly;
            m_filter.withoutVoucherOnly = false;
            break;
        case ID_BILLS_WITHOUT_VOUCHER:
            m_filter.withoutVoucherOnly = !m_filter.withoutVoucherOnly;
            m_filter.withVoucherOnly = false;
            break;
        case ID_BILLS_CONFIRMED:
            m_filter.confirmedOnly = !m_filter.confirmedOnly;
            m_filter.unconfirmedOnly = false;
            break;
        case ID_BILLS_UNCONFIRMED:
            m_filter.unconfirmedOnly = !m_filter.unconfirmedOnly;
            m_filter.confirmedOnly = false;
            break;
        case ID_BILLS_CONFIRM:
            // Tested again here, because the bill or its month may have been locked since the menu
            // or button was enabled.
            if (IsCommandEnabled(id))
                ConfirmSelected();
            return;
        case ID_BILLS_SAME_VOUCHER:
            if (IsCommandEnabled(id))
                ShowSameVoucher();
            return;
        default:
            CTqListCtrl::OnCommand(id);
            return;
        }
        Reload();
    });
}

// The list knows nothing of the dialog; the dialog hands in m_onOpen, and with none set opening a
// row does nothing.
void CGoodsBillListCtrl::OnOpenItem() {
    if (m_onOpen)
        m_onOpen();
}

// --- The dialog ---

CGoodsBillDlg::CGoodsBillDlg(int kind, const QStringList &filters, const QString &caption,
                             platform::Database &inv, QWidget *parent)
    : CTqDlg(927, parent) {
    m_bEnterMovesFocus = false;
    setWindowTitle(caption);
    m_list = new CGoodsBillListCtrl(inv, kind, this);
    // The list's order is fixed: 0 current bill, 1 month, 2 maker, 3 confirmer, 4 customer, 5
    // confirmation state, 6 voucher state. Filters() writes the same order. value() gives an empty
    // text past the end, so a short list simply sets fewer filters.
    m_list->m_strCurrent = filters.value(0);
    m_list->m_filter.month = filters.value(1);
    m_list->m_filter.maker = filters.value(2);
    m_list->m_filter.confirmer = filters.value(3);
    // "1" and "2" choose one side of a pair and any other text chooses neither, so the two flags
    // of a pair cannot both start set.
    m_list->m_filter.confirmedOnly = filters.value(5) == QLatin1String("1");
    m_list->m_filter.unconfirmedOnly = filters.value(5) == QLatin1String("2");
    m_list->m_filter.withVoucherOnly = filters.value(6) == QLatin1String("1");
    m_list->m_filter.withoutVoucherOnly = filters.value(6) == QLatin1String("2");
    m_list->m_onOpen = [this] { OnOK(); };

    m_month = new QComboBox(this);
    m_month->addItem(QStringLiteral("全部月份"));
    // The month's number is also its index in the box, with 0 for all months; the handler below
    // and OnInitDialog both rely on this.
    for (int m = 1; m <= 12; ++m)
        m_month->addItem(QStringLiteral("%1月").arg(m));
    m_maker = new QComboBox(this);
    m_keeper = new QComboBox(this);
    m_customer = new QLabel(this);
    m_customer->setMinimumWidth(160);
    m_customerButton = new QPushButton(QStringLiteral("..."), this);
    const int k = m_list->m_nKind;
    auto *customerLabel =
        new QLabel(k == 0 ? QStringLiteral("&F发货") : (k <= 3 ? QStringLiteral("&F收货") : QString()), this);
    customerLabel->setBuddy(m_customerButton);
    // Needs the list and the label, so it follows their making. It sets the filter before
    // OnInitDialog loads the list, so the first load is already narrowed to the customer.
    SetCustomer(filters.value(4));

    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("月份"), this));
    filterRow->addWidget(m_month);
    filterRow->addWidget(new QLabel(QStringLiteral("开单人"), this));
    filterRow->addWidget(m_maker);
    filterRow->addWidget(new QLabel(QStringLiteral("仓管人"), this));
    filterRow->addWidget(m_keeper);
    filterRow->addWidget(customerLabel);
    filterRow->addWidget(m_customer);
    filterRow->addWidget(m_customerButton);
    filterRow->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetOkButton(buttons->button(QDialogButtonBox::Ok));
    connect(buttons, &QDialogButtonBox::rejected, this, &CGoodsBillDlg::reject);
    m_delete = buttons->addButton(QStringLiteral("&D.删除"), QDialogButtonBox::ActionRole);
    m_confirm = buttons->addButton(QStringLiteral("&Q.收发确认/取消"), QDialogButtonBox::ActionRole);
    // Hidden until SetMaintenance shows them. Without auto-default, Enter does not press delete or
    // confirm when one of them has the focus.
    for (QPushButton *b : {m_delete, m_confirm}) {
        b->hide();
        b->setAutoDefault(false);
    }
    connect(m_delete, &QPushButton::clicked, this, [this] { m_list->OnCommand(ListCmd::Delete); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { m_list->OnCommand(ID_BILLS_CONFIRM); });
    // The buttons offer what the list's commands offer for the selection.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CGoodsBillDlg::UpdateButtons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(760, 420);
    // The same bound as in SetCustomer: above 3 a customer filter is not taken, so its controls go
    // too.
    if (k > 3) {
        customerLabel->hide();
        m_customer->hide();
        m_customerButton->hide();
        m_customerButton->setEnabled(false);
    }

    // activated is sent for the operator's own choice, not for setCurrentIndex, so OnInitDialog
    // can set the box without a second load. Index 3 becomes "03" and index 0 an empty month,
    // which stands for no filter.
    connect(m_month, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        const QString text = index > 0 ? QString::number(index).rightJustified(2, u'0') : QString();
        if (text != m_list->m_filter.month) {
            m_list->m_filter.month = text;
            platform::GuardDbErrors([this] { m_list->Reload(); });
        }
    });
    // One handler for both operator boxes; the member pointer says which filter field it sets. An
    // entry such as 102_name gives "102", so operator numbers are taken to be three characters
    // long. The empty entry clears the filter.
    const auto operatorChosen = [this](QComboBox *combo, QString CGoodsBillFilter::*field) {
        const QString text = combo->currentText().left(3).trimmed();
        if (text != m_list->m_filter.*field) {
            m_list->m_filter.*field = text;
            platform::GuardDbErrors([this] { m_list->Reload(); });
        }
    };
    connect(m_maker, QOverload<int>::of(&QComboBox::activated), this,
            [=, this] { operatorChosen(m_maker, &CGoodsBillFilter::maker); });
    connect(m_keeper, QOverload<int>::of(&QComboBox::activated), this,
            [=, this] { operatorChosen(m_keeper, &CGoodsBillFilter::confirmer); });
    connect(m_customerButton, &QPushButton::clicked, this, [this] { ChooseCustomer(); });
}

// The maintenance settings must be in before this runs: they decide whether the lock option is
// read, and for which year. The columns are made before the reload that fills them.
void CGoodsBillDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    if (m_list->m_bMaintain)
        platform::GuardDbErrors([this] {
            CInvDataSettings settings;
            settings.Load(m_list->m_inv, m_list->m_nYear);
            m_list->m_bLockAfterCost = settings.m_options[0] != 0;
        });
    m_list->InitList();
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_list->InitColumns();
    platform::GuardDbErrors([this] {
        m_list->Reload();
        FillOperatorCombo(m_maker, m_list->m_filter.maker);
        FillOperatorCombo(m_keeper, m_list->m_filter.confirmer);
    });
    bool ok = false;
    // "05" gives index 5. An empty text, one that is no number, or one outside 1 to 12 shows the
    // all-months entry.
    const int month = m_list->m_filter.month.toInt(&ok);
    m_month->setCurrentIndex(ok && month >= 1 && month <= 12 ? month : 0);
    // The buttons follow selection changes; this sets their state for the selection the first load
    // left.
    UpdateButtons();
}

void CGoodsBillDlg::FillOperatorCombo(QComboBox *combo, const QString &selected) {
    combo->clear();
    combo->addItem(QString());
    platform::Recordset rs(&m_list->m_inv);
    // Operator 101 is left out of the choice.
    for (rs.Open(QStringLiteral("Select Rtrim(OPNO),Rtrim(NA) From Opr Order By OPNO")); !rs.IsEOF();
         rs.MoveNext())
        if (rs.GetText(0) != QLatin1String("101"))
            combo->addItem(rs.GetText(0) + u'_' + rs.GetText(1));
    // The empty entry stands for no filter (an empty text read back is not a null one).
    for (int i = 0; i < combo->count(); ++i)
        if (selected.isEmpty() ? i == 0 : combo->itemText(i).startsWith(selected)) {
            // The first match ends the search. When none matches, the box stays on its first,
            // empty entry, which Qt made current when it was added to the cleared box.
            combo->setCurrentIndex(i);
            break;
        }
}

// Sets the filter and the label together so that they cannot disagree. A code that is empty or not
// found, or a kind above 3, clears both; the tests run in that order, so the first and last of
// these cost no read. It does not reload: the caller does.
void CGoodsBillDlg::SetCustomer(const QString &code) {
    CFrd customer;
    if (!code.isEmpty() && m_list->m_nKind <= 3 &&
        LoadCustomer(m_list->m_nKind, code, customer, m_list->m_inv)) {
        m_list->m_filter.customer = code;
        m_customer->setText(code + u' ' + customer.NA);
    } else {
        m_list->m_filter.customer.clear();
        m_customer->clear();
    }
}

void CGoodsBillDlg::ChooseCustomer() {
    platform::GuardDbErrors([this] {
        // A copy, because SetCustomer changes the filter's text while the old code is still needed
        // for the comparison at the end.
        const QString current = m_list->m_filter.customer;
        // The picker is started at the code above the current one: 01-03-002 gives 01-03. A code
        // without a dash gives -1 from lastIndexOf, raised to 0, hence an empty start. Mode 3 lets
        // the operator pick a class group or all parties as well.
        CCustomerDlg dlg(m_list->m_inv, m_list->m_op, m_list->m_nKind,
                         current.left(std::max<qsizetype>(0, current.lastIndexOf(u'-'))), 3, this);
        const bool picked = platform::RunModalDialog(dlg) == platform::IDOK && dlg.m_strCode != current;
        // The picker may have changed the customer shown, however it was closed: it is read again.
        SetCustomer(picked ? dlg.m_strCode : current);
        // Also true when the customer was deleted in the picker: SetCustomer has then cleared the
        // filter. A mere change of name renews the label and needs no reload.
        if (m_list->m_filter.customer != current)
            m_list->Reload();
    });
}

// Outside maintenance both buttons are hidden, so the return spares the checks, and the reads
// behind them, at every selection change.
void CGoodsBillDlg::UpdateButtons() {
    if (!m_list->m_bMaintain)
        return;
    m_delete->setEnabled(m_list->IsCommandEnabled(ListCmd::Delete));
    m_confirm->setEnabled(m_list->IsCommandEnabled(ID_BILLS_CONFIRM));
}

// Turns the picker into the maintenance list. To be called before the dialog opens, since
// OnInitDialog reads the mode and the year. The reader is kept and called again at later reloads.
void CGoodsBillDlg::SetMaintenance(const CInvOperator &op, int year, PendingBillVoucherReader pending) {
    m_list->m_bMaintain = true;
    m_list->m_readPending = std::move(pending);
    m_list->m_op = op;
    m_list->m_nYear = year;
    m_delete->show();
    m_confirm->show();
    // Nothing is picked in this mode, so OK merely closes and a separate cancel would have no
    // meaning.
    OkButton()->setText(QStringLiteral("&X.关闭"));
    if (auto *box = qobject_cast<QDialogButtonBox *>(OkButton()->parentWidget()))
        if (QPushButton *cancel = box->button(QDialogButtonBox::Cancel))
            cancel->hide();
}

// In maintenance there is nothing to hand over and closing succeeds at once. Otherwise the picked
// bills without a voucher are gathered into m_strResult.
bool CGoodsBillDlg::CommitData() {
    if (m_list->m_bMaintain)
        return true;
    // An earlier refused OK may have left bills here; without this they would be joined to the new
    // ones.
    m_strResult.clear();
    QList<int> rows;
    m_list->GetSelectedIndices(rows);
    // The same positions as VoucherColumn. The voucher is judged by the text in the row, so as the
    // list last read it.
    const int voucherColumn = m_list->m_nKind == 5 ? 4 : (m_list->m_nKind <= 1 ? 5 : -1);
    QStringList taken; // picked bills that have a voucher: named, never dropped silently
    for (int row : rows) {
        const QString voucher = voucherColumn < 0 ? QString() : m_list->GetItemText(row, voucherColumn);
        // The numbers are joined without a separator, each filled up or cut to six characters: 12
        // and 345 give "12    345   ". A reader has to split the text every six characters.
        if (voucher.isEmpty())
            m_strResult += m_list->GetItemText(row, 0).leftJustified(6, u' ', true);
        else
            taken << QStringLiteral("  %1：凭证%2").arg(m_list->GetItemText(row, 0), voucher);
    }
    // Remembered even when the OK is refused, so Filters() and the next reload point to the first
    // picked bill.
    if (!rows.isEmpty())
        m_list->m_strCurrent = m_list->GetItemText(rows.first(), 0);
    // The closing sentence is added only when some picked bills remain; if all have vouchers, the
    // operator just sees which ones.
    if (!taken.isEmpty())
        platform::Warn(QStringLiteral("下列单据已生成凭证，不能再生成凭证：\n") +
                       taken.join(QLatin1Char('\n')) +
                       (m_strResult.isEmpty() ? QString() : QStringLiteral("\n其余所选单据照常生成凭证。")));
    // False with nothing selected and also when every selected bill already has a voucher.
    return !m_strResult.isEmpty();
}

// Gives back the seven texts in the order the constructor reads them, so a later dialog can start
// with the same view. The same-voucher restriction is not part of it. "0" stands for neither side
// of a pair.
QStringList CGoodsBillDlg::Filters() const {
    const CGoodsBillFilter &f = m_list->m_filter;
    return {m_list->m_strCurrent,
            f.month,
            f.maker,
            f.confirmer,
            f.customer,
            f.confirmedOnly ? QStringLiteral("1")
                            : (f.unconfirmedOnly ? QStringLiteral("2") : QStringLiteral("0")),
            f.withVoucherOnly ? QStringLiteral("1")
                              : (f.withoutVoucherOnly ? QStringLiteral("2") : QStringLiteral("0"))};
}
