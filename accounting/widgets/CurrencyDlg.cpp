#include "accounting/widgets/CurrencyDlg.h"

#include "accounting/widgets/CurrencyEditDlg.h"
#include "accounting/widgets/RateEditDlg.h"
#include "app/LogTask.h"
#include "app/Money.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/ListedRecords.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <cmath>

namespace {

constexpr int kLogCurrencies = 20; // 外币账户设置

void RemoveItems(QMenu *popup, const QList<int> &ids) {
    for (QAction *action : popup->actions())
        if (!action->isSeparator() && ids.contains(action->data().toInt()))
            popup->removeAction(action);
}

// Up to four decimals, trailing zeros removed, thousands separators, zero blank.
QString RateAmount(double v) {
    return Quantity::FromDouble(v).Format(0, 0, 4);
}

// Tells how a delete of several rows went, once every write is done and no lock is held: the log
// and the status line name the rows that went (after what), one box says why the others stayed.
void TellDeletes(QWidget *list, const QString &note, const QString &what, const QStringList &deleted,
                 const QStringList &refusals) {
    if (!deleted.isEmpty()) {
        WriteAppLog(list, kLogCurrencies, note);
        platform::ReportAction(QStringLiteral("已删除：") + what + deleted.join(QStringLiteral("、")));
    }
    if (!refusals.isEmpty())
        platform::MessageBox(refusals.join(QLatin1Char('\n')), QString(),
                             platform::MB_OK | platform::MB_ICONWARNING, list);
}

} // namespace

// ---- currencies ----

CCurrencyListCtrl::CCurrencyListCtrl(CCurrencyDlg *owner) : CTqListCtrl(owner), m_owner(owner) {
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InsertColumns({80, 120, 120},
                  {QStringLiteral("代码"), QStringLiteral("外币名称"), QStringLiteral("汇兑损益科目")});
    // After every write on the currencies, here or in another window, done or refused: the
    // currencies as stored, the one shown selected kept by code and name.
    auto *rereader = new CListRereader(*this, CurrencyRows(), {0, 1}, [this] { Reload(); });
    // A write names the currencies it acted on: those alone are read again, with the rates below them.
    rereader->SetRowsReader([this](const QStringList &codes) {
        platform::Database &db = *m_owner->m_pDb;
        CCurrencyArray loaded;
        for (const QString &code : DistinctKeys(codes)) {
            m_ratesRead.remove(code);
            if (CCurrencyRecord c{code, {}, {}}; LookupCurrency(code, c.NA, c.HO, db)) {
                loaded << c;
                m_ratesRead.insert(code, CurrencyRatesBelow(code, db));
            }
        }
        return std::optional(
            PutListedRecords(*this, m_currencies, codes, loaded, [](const CCurrencyRecord &c) {
                return ListRow{{c.WNO, c.NA, c.HO}};
            }));
    });
}

QString CCurrencyListCtrl::GetDatabasePath() {
    return m_owner->m_pDb->GetName();
}

void CCurrencyListCtrl::Reload() {
    clear();
    m_currencies.clear();
    LoadCurrencies(m_currencies, *m_owner->m_pDb);
    // The rates below each currency, read with the list: what its delete takes with it.
    m_ratesRead.clear();
    for (const CCurrencyRecord &c : m_currencies) {
        AppendItem({c.WNO, c.NA, c.HO});
        m_ratesRead.insert(c.WNO, CurrencyRatesBelow(c.WNO, *m_owner->m_pDb));
    }
}

void CCurrencyListCtrl::CustomizePopup(QMenu *popup) {
    RemoveItems(popup, {ListCmd::Cut});
}

bool CCurrencyListCtrl::IsCommandAllowed(int id) {
    return IsAllowedWithoutCut(id);
}

void CCurrencyListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([&] { CTqListCtrl::OnCommand(id); });
    m_owner->UpdateButtons();
}

void CCurrencyListCtrl::OnNewItem() {
    const bool wasEmpty = m_currencies.isEmpty();
    const int row = GetFirstSelectedItem();
    m_current = row >= 0 ? m_currencies.value(row) : wasEmpty ? CCurrencyRecord() : m_currencies.last();
    for (;;) {
        CCurrencyEditDlg dlg(m_owner->m_pDb, true, m_current, m_owner);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            break;
        // The list has read the currency added, told by its outcome.
        m_current = dlg.m_rec;
        listsupport::SelectRowOnly(this, FindCurrencyIndex(m_current.WNO, m_currencies));
        m_owner->FollowCurrency();
    }
    if (wasEmpty)
        m_owner->UpdateButtons();
}

void CCurrencyListCtrl::OnModifyItem() {
    const int row = GetFirstSelectedItem();
    if (row < 0)
        return;
    const CCurrencyRecord old = m_currencies.value(row);
    CCurrencyEditDlg dlg(m_owner->m_pDb, false, old, m_owner);
    if (platform::RunModalDialog(dlg) != platform::IDOK || dlg.m_rec == old)
        return;
    // The list has read the currency changed, told by its outcome.
    m_current = dlg.m_rec;
    listsupport::SelectRowOnly(this, FindCurrencyIndex(m_current.WNO, m_currencies));
    m_owner->FollowCurrency();
}

void CCurrencyListCtrl::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    // Each currency goes in a write of its own; one a subject uses, or another copy changed since
    // the list showed it, stays, and why is told once every write is done, with no lock held.
    QString note = QStringLiteral("删除外币科目：");
    QStringList deleted, refusals;
    for (int row : rows) {
        const CCurrencyRecord shown = m_currencies.value(row);
        QString refusal;
        if (DeleteCurrency({shown, m_ratesRead.value(shown.WNO)}, *m_owner->m_pDb, &refusal)) {
            deleted << shown.WNO + QLatin1Char(' ') + shown.NA;
            note += shown.WNO + QLatin1Char(' ');
        } else if (!refusal.isEmpty()) {
            refusals << refusal;
        }
    }
    Reload();
    if (GetItemCount() > 0)
        listsupport::SelectRowOnly(this, std::min(int(rows.size()), GetItemCount() - 1));
    m_owner->FollowCurrency();
    // The log names the currencies that went, not those that stayed.
    TellDeletes(this, note, QStringLiteral("外币 "), deleted, refusals);
}

void CCurrencyListCtrl::PasteItems() {
    QStringList codes;
    bool isCut = false;
    if (GetClipboardItems(codes, isCut) == 0)
        return;
    if (QFileInfo(m_strPasteSource).canonicalFilePath() == QFileInfo(GetDatabasePath()).canonicalFilePath()) {
        platform::ReportAction(QStringLiteral("未粘贴：外币 ") + codes.join(QStringLiteral("、")));
        platform::MessageBox(QStringLiteral("不能就地粘贴！"), QString(), platform::MB_OK, this);
        return;
    }
    platform::Database source;
    source.Open(m_strPasteSource, true);
    // Each currency goes in a write of its own; what went, and what did not or went without its
    // gain and loss subject, is told once every write is done, with no lock held.
    QString note = QStringLiteral("复制外币科目：");
    QStringList pasted, left, notes;
    for (const QString &code : codes) {
        const CCurrencyPaste paste = CopyCurrency(code, *m_owner->m_pDb, source);
        if (paste.pasted) {
            pasted << paste.rec.WNO + QLatin1Char(' ') + paste.rec.NA.trimmed() +
                          (paste.note.isEmpty() ? QString() : QStringLiteral("（未带汇兑损益科目）"));
            note += code + QLatin1Char(' ');
        } else {
            left << code;
        }
        if (!paste.note.isEmpty())
            notes << paste.note;
    }
    source.Close();
    Reload();
    if (!pasted.isEmpty()) {
        listsupport::SelectRowOnly(this, FindCurrencyIndex(codes.last(), m_currencies));
        m_owner->FollowCurrency();
        WriteAppLog(this, kLogCurrencies, note);
    }
    const QString notPasted = QStringLiteral("未粘贴：外币 ") + left.join(QStringLiteral("、"));
    platform::ReportAction(pasted.isEmpty()
                               ? notPasted
                               : QStringLiteral("已粘贴：外币 ") + pasted.join(QStringLiteral("、")) +
                                     (left.isEmpty() ? QString() : QStringLiteral("；") + notPasted));
    if (!notes.isEmpty())
        platform::MessageBox(notes.join(QLatin1Char('\n')), QString(),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
}

void CCurrencyListCtrl::SelectAll() {
    CTqListCtrl::SelectAll();
    m_owner->UpdateButtons();
}

// ---- rates ----

CRateListCtrl::CRateListCtrl(CCurrencyDlg *owner) : CTqListCtrl(owner), m_owner(owner) {
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InsertColumns({90, 90, 90},
                  {QStringLiteral("设置日期"), QStringLiteral("外币数"), QStringLiteral("本位币数")});
    // After every write on the rates: the rates of the currency shown as stored, by date.
    auto *rereader = new CListRereader(*this, RateRows(), {0}, [this] { Reload(m_currency); });
    // Rates are named by their currency: the rates of another currency leave this list as it is.
    rereader->SetRowsReader([this](const QStringList &codes) -> std::optional<QList<QTreeWidgetItem *>> {
        if (codes.contains(m_strCurrency))
            return std::nullopt;
        return QList<QTreeWidgetItem *>();
    });
}

QString CRateListCtrl::GetDatabasePath() {
    return m_owner->m_pDb->GetName();
}

void CRateListCtrl::Reload(const CCurrencyRecord &currency) {
    m_currency = currency;
    m_strCurrency = currency.WNO;
    clear();
    m_rates.clear();
    LoadRates(m_strCurrency, m_rates, *m_owner->m_pDb);
    // The rates shown are what the currency list read below the currency from now on.
    if (m_owner->m_currencyList && !m_strCurrency.isEmpty())
        m_owner->m_currencyList->m_ratesRead.insert(m_strCurrency, CurrencyRatesBelow(m_rates));
    for (const CRateRecord &r : m_rates)
        AppendItem({r.T, RateAmount(r.MY1.ToDouble()), RateAmount(r.MY2.ToDouble())});
}

void CRateListCtrl::CustomizePopup(QMenu *popup) {
    RemoveItems(popup, {ListCmd::Cut, ListCmd::Copy, ListCmd::Paste, ListCmd::SelectAll, ListCmd::Invert});
}

bool CRateListCtrl::IsCommandAllowed(int id) {
    QList<int> rows, currencies;
    GetSelectedIndices(rows);
    m_owner->m_currencyList->GetSelectedIndices(currencies);
    switch (id) {
    case ListCmd::New:
        return currencies.size() == 1;
    case ListCmd::Open:
    case ListCmd::Modify:
        return rows.size() == 1;
    case ListCmd::Delete:
        return !rows.isEmpty();
    case ListCmd::Cut:
    case ListCmd::Copy:
    case ListCmd::Paste:
        return false;
    default:
        return true;
    }
}

void CRateListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([&] { CTqListCtrl::OnCommand(id); });
    m_owner->UpdateButtons();
}

void CRateListCtrl::OnNewItem() {
    if (m_strCurrency.isEmpty())
        return;
    const int row = GetFirstSelectedItem();
    m_current = row >= 0 ? m_rates.value(row) : m_rates.isEmpty() ? CRateRecord() : m_rates.last();
    bool currencyChanged = false;
    for (;;) {
        CRateEditDlg dlg(m_owner->m_pDb, m_currency, true, m_current, m_owner->m_nYear, m_owner);
        if (platform::RunModalDialog(dlg) != platform::IDOK) {
            currencyChanged = dlg.m_bCurrencyChanged;
            break;
        }
        m_current = dlg.m_rec;
        Reload(m_currency);
        listsupport::SelectRowOnly(this, FindRateIndex(m_current.T, m_rates));
    }
    // A currency another copy changed is shown as stored now, for the next rate to go by.
    if (currencyChanged)
        m_owner->RefillCurrencies();
    m_owner->UpdateButtons();
}

void CRateListCtrl::OnModifyItem() {
    const int row = GetFirstSelectedItem();
    if (row < 0)
        return;
    const CRateRecord old = m_rates.value(row);
    CRateEditDlg dlg(m_owner->m_pDb, m_currency, false, old, m_owner->m_nYear, m_owner);
    if (platform::RunModalDialog(dlg) != platform::IDOK || dlg.m_rec == old)
        return;
    m_current = dlg.m_rec;
    Reload(m_currency);
    listsupport::SelectRowOnly(this, FindRateIndex(m_current.T, m_rates));
}

void CRateListCtrl::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    // Each rate goes in a write of its own, only while it is stored as the list showed it; why one
    // stayed is told once every write is done, with no lock held.
    QString note = QStringLiteral("删除科目“") + m_strCurrency + QStringLiteral("”下列时间的汇率：");
    QStringList deleted, refusals;
    for (int row : rows) {
        const CRateRecord shown = m_rates.value(row);
        QString refusal;
        if (DeleteRate(m_strCurrency, shown, *m_owner->m_pDb, refusal)) {
            deleted << RateName(m_strCurrency, shown.T);
            note += shown.T + QLatin1Char(' ');
        } else {
            refusals << refusal;
        }
    }
    Reload(m_currency);
    if (GetItemCount() > 0)
        listsupport::SelectRowOnly(this, GetItemCount() - 1);
    TellDeletes(this, note, QString(), deleted, refusals);
}

// ---- the dialog ----

CCurrencyDlg::CCurrencyDlg(platform::Database *pDb, int nYear, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(pDb), m_nYear(nYear) {
    m_bEnterMovesFocus = false;
    setWindowTitle(QStringLiteral("外币币种设置..."));
    auto *grid = new QGridLayout(this);
    m_currencyList = new CCurrencyListCtrl(this);
    m_rateList = new CRateListCtrl(this);
    m_indicator = new QLabel(this);
    m_indicator->setFixedSize(29, 16);
    grid->addWidget(new QLabel(QStringLiteral("币 种 目 录 资 料"), this), 0, 0);
    grid->addWidget(m_indicator, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("汇  率"), this), 0, 2);
    grid->addWidget(m_currencyList, 1, 0, 1, 2);
    grid->addWidget(m_rateList, 1, 2);
    auto *buttons = new QDialogButtonBox(this);
    m_add = buttons->addButton(QStringLiteral("&A.增加"), QDialogButtonBox::ActionRole);
    m_modify = buttons->addButton(QStringLiteral("&R.修改"), QDialogButtonBox::ActionRole);
    m_delete = buttons->addButton(QStringLiteral("&D.删除"), QDialogButtonBox::ActionRole);
    buttons->addButton(QStringLiteral("&X.关闭"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 2, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    const auto run = [this](int command) {
        CTqListCtrl *list = ActiveList();
        if (list->IsCommandEnabled(command))
            list->OnCommand(command);
        UpdateButtons();
    };
    connect(m_add, &QPushButton::clicked, this, [run] { run(ListCmd::New); });
    connect(m_modify, &QPushButton::clicked, this, [run] { run(ListCmd::Modify); });
    connect(m_delete, &QPushButton::clicked, this, [run] { run(ListCmd::Delete); });
    m_currencyList->installEventFilter(this);
    m_rateList->installEventFilter(this);
    connect(m_currencyList, &QTreeWidget::itemSelectionChanged, this, [this] {
        FollowCurrency();
        UpdateButtons();
    });
    connect(m_rateList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    resize(640, 360);
}

void CCurrencyDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    m_currencyList->InitList();
    m_rateList->InitList();
    platform::GuardDbErrors([this] {
        m_currencyList->Reload();
        if (m_currencyList->GetItemCount() > 0)
            listsupport::SelectRowOnly(m_currencyList, 0);
        FollowCurrency();
        if (m_rateList->GetItemCount() > 0)
            listsupport::SelectRowOnly(m_rateList, 0);
    });
    m_currencyList->setFocus();
    SetActiveList(true);
}

CTqListCtrl *CCurrencyDlg::ActiveList() const {
    return m_bCurrencyActive ? static_cast<CTqListCtrl *>(m_currencyList) : m_rateList;
}

void CCurrencyDlg::SetActiveList(bool bCurrencies) {
    m_bCurrencyActive = bCurrencies;
    m_indicator->setText(bCurrencies ? QStringLiteral("◀") : QStringLiteral("▶"));
    UpdateButtons();
}

void CCurrencyDlg::UpdateButtons() {
    CTqListCtrl *list = ActiveList();
    QList<int> rows, currencies;
    list->GetSelectedIndices(rows);
    m_currencyList->GetSelectedIndices(currencies);
    m_modify->setEnabled(list->GetItemCount() > 0 && rows.size() == 1);
    m_delete->setEnabled(list->GetItemCount() > 0);
    m_add->setEnabled(m_bCurrencyActive || currencies.size() == 1);
}

void CCurrencyDlg::FollowCurrency() {
    const int row = m_currencyList->GetFirstSelectedItem();
    const CCurrencyRecord shown = row >= 0 ? m_currencyList->m_currencies.value(row) : CCurrencyRecord();
    if (row >= 0 && shown == m_rateList->m_currency)
        return;
    platform::GuardDbErrors([&] { m_rateList->Reload(shown); });
}

void CCurrencyDlg::RefillCurrencies() {
    const QString code = m_rateList->m_strCurrency;
    platform::GuardDbErrors([this] { m_currencyList->Reload(); });
    const int row = FindCurrencyIndex(code, m_currencyList->m_currencies);
    if (row >= 0)
        listsupport::SelectRowOnly(m_currencyList, row);
    FollowCurrency();
}

void CCurrencyDlg::OnOK() {
    CTqListCtrl *list = ActiveList();
    if (list->IsCommandEnabled(ListCmd::Modify))
        list->OnCommand(ListCmd::Modify);
}

bool CCurrencyDlg::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_currencyList)
            SetActiveList(true);
        else if (watched == m_rateList)
            SetActiveList(false);
    }
    return CPlacementDlg::eventFilter(watched, event);
}
