/*
 * Lists the income and expense items and lets them be added, changed, deleted, cleared or used to
 * generate opening balances; in a mode other than 0 it also returns the chosen item numbers in
 * m_strResult. The list keeps m_rows and m_links parallel to the visible rows, and its commands
 * look items up there by row index. Adding and changing run the edit dialog, whose CommitData
 * saves through CIncomeItems, and then fill the list again. Deleting leaves the rereading to the
 * CListRereader set up in the list's constructor.
 */
#include "unified/widgets/TgItemDlg.h"

#include "app/LoginSession.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListPopupCommands.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "unified/IncomeItems.h"
#include "unified/SubLedgerUnits.h"
#include "unified/TgLedgerTools.h"

#include <QComboBox>
#include <QFormLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

CTgItemListCtrl::CTgItemListCtrl(CTgItemDlg *owner, platform::Database *db, int mode, bool bRight,
                                 bool bBalanceRight)
    : CTgListCtrl(owner, db, mode, bRight, bBalanceRight) {
    setObjectName(QStringLiteral("1002"));
    InsertColumns({60, 60, 200, 80}, {QStringLiteral("项目号"), QStringLiteral("类别"),
                                      QStringLiteral("收支项目名称"), QStringLiteral("核算级次")});
    // After every delete, done or refused, the items as stored now, those shown selected kept
    // selected by number and name.
    auto *rereader = new CListRereader(*this, CIncomeItems::ItemRows(), {0, 2}, [this] { Fill(); });
    // The items named are read again by number; every row keeps the links read with it, those
    // named their links as stored now.
    const CListRereader::RowsReader items = CListRereader::EachRecordReader<CSysCsRecord>(
        *this, m_rows,
        [this](const QString &number) {
            // A text that is not a number names no item and is answered with an empty result,
            // without a database read.
            bool ok = false;
            const int item = number.toInt(&ok);
            return ok ? CIncomeItems(*m_pDb, nullptr).LoadItem(item) : std::nullopt;
        },
        [](const CSysCsRecord &row) {
            // The cells have to match those in Fill column for column, or a row reread by itself
            // would differ from one loaded with the whole list.
            return ListRow{{QString::number(row.CsN), CIncomeItems::KindText(row.CsVal), row.CsNa,
                            CIncomeItems::DepthText(row.CsVal)}};
        },
        &CListRereader::ByNumber);
    // m_links goes by position, and rereading may drop rows from m_rows. The links are therefore
    // gathered by item number first and laid out again afterwards: if 5 disappears from 3, 5, 8,
    // item 8 moves to index 1 and still gets its own links.
    rereader->SetRowsReader([this, items](const QStringList &numbers) {
        QHash<int, QList<CRowName>> links;
        for (int row = 0; row < m_rows.size(); ++row)
            links.insert(m_rows[row].CsN, m_links.value(row));
        // The set drops repeated numbers, so the links of an item named twice are read once.
        for (const QString &number : QSet<QString>(numbers.begin(), numbers.end())) {
            bool ok = false;
            if (const int item = number.toInt(&ok); ok)
                links.insert(item, CIncomeItems::ItemLinks(*m_pDb, item));
        }
        // Must come after the links were collected, because the old row indexes hold only until
        // the rows are reread.
        const auto put = items(numbers);
        m_links.clear();
        for (const CSysCsRecord &row : std::as_const(m_rows))
            m_links << links.value(row.CsN);
        return put;
    });
}

void CTgItemListCtrl::CustomizePopup(QMenu *popup) {
    listsupport::InsertOwnCommands(
        popup,
        {{ID_CLEAR, QStringLiteral("清空收支表")}, {ID_BALANCES, QStringLiteral("从上年收支表中生成结余数")}},
        ListCmd::SelectAll, {ListCmd::Cut, ListCmd::Copy, ListCmd::Paste});
}

// Rebuilds rows, cells and links together, in one order, since the commands use a single index for
// all three.
void CTgItemListCtrl::Fill() {
    m_rows = CIncomeItems(*m_pDb, nullptr).LoadItems();
    clear();
    m_links.clear();
    for (const CSysCsRecord &row : m_rows) {
        AppendItem({QString::number(row.CsN), CIncomeItems::KindText(row.CsVal), row.CsNa,
                    CIncomeItems::DepthText(row.CsVal)});
        m_links << CIncomeItems::ItemLinks(*m_pDb, row.CsN);
    }
}

void CTgItemListCtrl::OnNewItem() {
    const int first = GetFirstSelectedItem();
    CSysCsRecord start;
    // A new item starts from the first selected one, else from the last in the list, else from an
    // empty record.
    if (first >= 0 && first < m_rows.size())
        start = m_rows[first];
    else if (!m_rows.isEmpty())
        start = m_rows.constLast();
    // Each saved item becomes the start of the next dialog, so name, kind and depth carry over
    // while the number is worked out afresh. Any result other than OK ends the loop.
    for (;;) {
        CTgItemEditDlg dlg(m_pDb, start, true, m_pLog, m_owner);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            break;
        Fill();
        SelectNumber(dlg.m_start.CsN);
        start = dlg.m_start;
    }
}

void CTgItemListCtrl::OnModifyItem() {
    const int first = GetFirstSelectedItem();
    if (first < 0 || first >= m_rows.size())
        return;
    // A copy, because Fill replaces m_rows. It is also what the dialog's record is compared with,
    // so that an OK without a change skips the reload.
    const CSysCsRecord before = m_rows[first];
    CTgItemEditDlg dlg(m_pDb, before, false, m_pLog, m_owner);
    if (platform::RunModalDialog(dlg) != platform::IDOK || dlg.m_start == before)
        return;
    Fill();
    SelectNumber(dlg.m_start.CsN);
}

void CTgItemListCtrl::OnOpenItem() {
    // When items are being chosen, opening a row confirms the choice; in mode 0 it edits the item,
    // and without the right to change it does nothing.
    if (m_nMode != 0)
        m_owner->OnOK();
    else if (m_bRight)
        OnModifyItem();
}

void CTgItemListCtrl::OnDeleteItems() {
    QList<CListedBranch<CSysCsRecord>> items;
    // Each item is handed over with the links read for it, so the delete receives the branch as
    // the list held it.
    for (int row : listsupport::SelectedRows(this))
        if (row < m_rows.size())
            items << CListedBranch<CSysCsRecord>{m_rows[row], m_links.value(row)};
    // The delete reports its outcome and the list reads the items again (CListRereader); once
    // one was deleted, the row whose index is the number of rows selected (at most the last).
    if (CIncomeItems(*m_pDb, m_pLog).DeleteItems(items) > 0)
        CListRereader::SelectAfterDelete(*this, int(items.size()));
}

void CTgItemListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([&] {
        // These two commands are handled before the base class sees them, so whether they are
        // enabled has to be checked here.
        if (id == ID_CLEAR || id == ID_BALANCES) {
            if (!IsCommandEnabled(id))
                return;
            if (id == ID_CLEAR) {
                CIncomeItems(*m_pDb, m_pLog).ClearItems(SelectedListedRows());
                return;
            }
            QList<int> items;
            // Selected items that are not balance items are passed over silently; the error
            // appears only if none is left.
            for (int row : listsupport::SelectedRows(this))
                if (row < m_rows.size() && CIncomeItems::IsBalanceItem(m_rows[row].CsVal))
                    items << m_rows[row].CsN;
            if (items.isEmpty()) {
                platform::ReportError(QStringLiteral("无可供生成的结余项目！"));
                return;
            }
            // The balances are generated for every unit loaded, since this list offers no choice
            // of units.
            QList<int> units;
            for (const CSysCsRecord &unit : CSubLedgerUnits(*m_pDb, nullptr).LoadUnits())
                units << unit.CsN;
            CTgLedgerTools::ForYearFile(*m_pDb).GenerateOpeningBalances(items, units, *m_pDb);
            return;
        }
        CTqListCtrl::OnCommand(id);
    });
}

// Without a login both rights are false. The log writer is not a constructor argument of the list
// and is set in the body, before any command can run.
CTgItemDlg::CTgItemDlg(platform::Database *db, int mode, const CLoginSession *pLogin, CLogWriter *pLog,
                       QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(db), m_nMode(mode),
      m_list(this, db, mode, pLogin && pLogin->HasRight(QStringLiteral("0405")),
             pLogin && pLogin->HasRight(QStringLiteral("0420"))) {
    m_list.m_pLog = pLog;
    setWindowTitle(QStringLiteral("收支项目表"));
    auto *box = new QVBoxLayout(this);
    box->addWidget(&m_list, 1);
    tglist::AddOpenCloseButtons(this, box);
    resize(480, 400);
}

void CTgItemDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    m_list.InitList();
    platform::GuardDbErrors([this] { m_list.Fill(); });
    m_list.setFocus();
}

// In mode 0, or with nothing selected, OK does nothing and the dialog stays open. Otherwise the
// result is stored before the base class ends the dialog: items 3 and 7 give "3;7".
void CTgItemDlg::OnOK() {
    const QList<int> items = m_list.SelectedNumbers();
    if (m_nMode == 0 || items.isEmpty())
        return;
    QStringList numbers;
    for (int item : items)
        numbers << QString::number(item);
    m_strResult = numbers.join(u';');
    CPlacementDlg::OnOK();
}

CTgItemEditDlg::CTgItemEditDlg(platform::Database *db, const CSysCsRecord &start, bool bAdd, CLogWriter *pLog,
                               QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(db), m_bAdd(bAdd), m_start(start), m_pLog(pLog) {
    auto *form = new QFormLayout(this);
    m_editNumber = new CFilterEdit(this);
    m_editNumber->setObjectName(QStringLiteral("1003"));
    m_editNumber->SetPattern(QStringLiteral("STRING 0123456789"));
    m_editNumber->setMaxLength(8);
    m_editName = new CFilterEdit(this);
    m_editName->setObjectName(QStringLiteral("1004"));
    m_editName->SetPattern(QStringLiteral("STRING NOT |'[]"));
    m_editName->setMaxLength(200);
    m_comboKind = new QComboBox(this);
    m_comboKind->setObjectName(QStringLiteral("1007"));
    // The index of an entry is the value passed to SaveItem and matches the first digit of CsVal,
    // so the order must not change. The depth entries below follow the second digit in the same
    // way.
    m_comboKind->addItems({QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("结余")});
    m_comboDepth = new QComboBox(this);
    m_comboDepth->setObjectName(QStringLiteral("1006"));
    m_comboDepth->addItems({QStringLiteral("到项"), QStringLiteral("到节")});
    form->addRow(QStringLiteral("项目号："), m_editNumber);
    form->addRow(QStringLiteral("收支项目名称："), m_editName);
    form->addRow(QStringLiteral("类别："), m_comboKind);
    form->addRow(QStringLiteral("核算级次："), m_comboDepth);
    tglist::AddConfirmCancelButtons(this, form);
    connect(m_comboKind, &QComboBox::activated, this, [this] { ApplyKindRule(); });
}

void CTgItemEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    setWindowTitle(m_bAdd ? QStringLiteral("增加收支项目") : QStringLiteral("修改收支项目"));
    const QString csVal = m_start.CsVal.trimmed();
    // CsVal "11" selects the second entry in both boxes. Missing or unreadable digits convert to
    // 0, and qBound brings larger ones down to the last entry.
    m_comboKind->setCurrentIndex(qBound(0, csVal.left(1).toInt(), 2));
    m_comboDepth->setCurrentIndex(qBound(0, csVal.mid(1, 1).toInt(), 1));
    m_strName = m_start.CsNa;
    // A new item gets the next number as a proposal, and a failed read leaves the field blank. A
    // change starts from the item's own number.
    if (m_bAdd)
        platform::GuardDbErrors(
            [this] { m_strNumber = QString::number(CIncomeItems(*m_pDb, nullptr).NextNumber()); });
    else
        m_strNumber = QString::number(m_start.CsN);
    DoDataExchange(false);
    // setCurrentIndex does not emit activated, so the rule has to be applied by hand for the kind
    // just loaded.
    ApplyKindRule();
    m_editNumber->setFocus();
}

// Kind index 2 allows only the first depth, so the depth is reset and locked. Going back to
// another kind unlocks it but does not restore the earlier choice.
void CTgItemEditDlg::ApplyKindRule() {
    const bool balance = m_comboKind->currentIndex() == 2;
    if (balance)
        m_comboDepth->setCurrentIndex(0);
    m_comboDepth->setEnabled(!balance);
}

// Carries the two text fields only; CommitData reads the combo boxes directly. The number is
// trimmed, the name is taken as typed.
bool CTgItemEditDlg::DoDataExchange(bool save) {
    if (save) {
        m_strNumber = m_editNumber->text().trimmed();
        m_strName = m_editName->text();
    } else {
        m_editNumber->setText(m_strNumber);
        m_editName->setText(m_strName);
    }
    return true;
}

// m_strNumber and m_strName must have been filled by DoDataExchange(true). After OK the list reads
// the saved item from m_start, which is why that record is handed to SaveItem.
bool CTgItemEditDlg::CommitData() {
    bool saved = false;
    int focus = 0;
    platform::GuardDbErrors([&] {
        saved = CIncomeItems(*m_pDb, m_pLog)
                    .SaveItem(m_bAdd, m_start, m_strNumber, m_strName, m_comboKind->currentIndex(),
                              m_comboDepth->currentIndex(), &focus);
    });
    // SaveItem can name the field at fault through focus; after a database error that left it
    // unset, it is still 0.
    if (!saved)
        tglist::FocusField(this, focus);
    return saved;
}
