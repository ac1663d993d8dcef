// The voucher list dialog and its list; see the header.
#include "accounting/widgets/VoucherListDlg.h"

#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"

#include "accounting/VoucherClasses.h"
#include "app/DbErrorText.h"
#include "app/LoginSession.h"
#include "frame/widgets/OperatorList.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/PageCache.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/InputBlock.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/ProgressDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The id rides in the action's data, where VoucherListDlgFindAction looks for it. The popup is the
// parent, so the action is deleted together with the menu.
QAction *MakeAction(QMenu *popup, int id, const QString &text) {
    auto *action = new QAction(text, popup);
    action->setData(id);
    return action;
}

// A separator carries 0 as its data, yet the search below passes over separators before it
// compares ids, so this 0 cannot be taken for a command.
QAction *MakeSeparator(QMenu *popup) {
    auto *separator = new QAction(popup);
    separator->setSeparator(true);
    separator->setData(0);
    return separator;
}

// Returns the first match, or nullptr when the menu lacks the command. CustomizePopup tests for
// nullptr and then leaves out the items that would have been placed there.
QAction *VoucherListDlgFindAction(QMenu *popup, int id) {
    for (QAction *action : popup->actions())
        if (!action->isSeparator() && action->data().toInt() == id)
            return action;
    return nullptr;
}

// A wait cursor for the lifetime of the object.
class VoucherListDlgWaitCursor {
public:
    // Qt stacks override cursors, so waits may nest as long as each set is paired with one
    // restore. A copy would restore twice, which is why copying is deleted.
    VoucherListDlgWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~VoucherListDlgWaitCursor() { QApplication::restoreOverrideCursor(); }
    VoucherListDlgWaitCursor(const VoucherListDlgWaitCursor &) = delete;
    VoucherListDlgWaitCursor &operator=(const VoucherListDlgWaitCursor &) = delete;
};

} // namespace

// --- The list ---

QString CVoucherListCtrl::GetDatabasePath() {
    // Without a database the path is an empty string, so callers need no null test of their own.
    return m_pDb ? m_pDb->GetName() : QString();
}

CVoucherListCtrl::CVoucherListCtrl(QWidget *parent)
    : CTqListCtrl(parent), m_outcomes(VoucherRows(), [this](const QStringList &keys) { HearOutcome(keys); }) {
}

// Hears that vouchers were changed: the keys given are read again, and an empty key list means
// that the whole list is. While the list delivers the outcomes of its own command it ignores them,
// because that command reads its rows again itself.
void CVoucherListCtrl::HearOutcome(const QStringList &keys) {
    if (m_bOwnOutcomes || !m_pDb)
        return;
    if (keys.isEmpty()) {
        // In the dialog the refresh hook is Refill, which renews the combo boxes as well; a list
        // used without the hook reads only its own rows.
        if (m_onRefresh)
            m_onRefresh();
        else
            Requery();
        return;
    }
    // The rows shown selected stay selected where they are read again.
    const QStringList selected = SelectedKeys();
    // ReplaceKeyRows, called from here, clears the selection. The selected keys therefore have to
    // be taken before this call and selected again after it.
    RereadRows(keys);
    SelectKeys(selected);
}

// Delivers what is pending while m_bOwnOutcomes makes HearOutcome return at once. The rollback
// object resets the flag even when a delivery throws; a flag left set would deaf the list to
// changes made elsewhere.
void CVoucherListCtrl::DeliverOwnOutcomes() {
    const QScopedValueRollback<bool> own(m_bOwnOutcomes, true);
    platform::DeliverPendingOutcomes();
}

CVoucherListCtrl::~CVoucherListCtrl() {
    m_reading.reset(); // before the connection it reads through
}

// Gives the connection the list reads through: a second one to the same file when it can be
// opened, otherwise the program's own. It needs m_pDb to be set. A reading in progress must be
// ended before the call, since a changed path drops the old second connection.
platform::Database &CVoucherListCtrl::ReadConnection() {
    const QString path = m_pDb->GetName();
    if (m_readDb && m_readDb->IsOpen() && m_readDb->GetName() == path)
        return *m_readDb;
    m_readDb.reset();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        auto own = std::make_unique<platform::Database>();
        try {
            own->Open(path, true);
            // It reads the list's tables once from end to end: their pages are not kept.
            platform::LimitPageCache(*own, 1024);
            // The connection becomes a member only after opening and the cache limit have both
            // succeeded. After a failure m_readDb stays empty, so the next call tries again.
            m_readDb = std::move(own);
            return *m_readDb;
        } catch (const platform::DbError &) {
            // read through the program's connection, lines with the rows
        }
    }
    return *m_pDb;
}

// Fills the list in two stages: the rows now, the voucher lines later through FinishReading. The
// old reading goes first because it refers to the connection and to m_listed, both of which may
// change below.
void CVoucherListCtrl::Requery() {
    m_reading.reset();
    m_bLinesQueued = false;
    // The selection first: removing rows one by one from a large selection is slow.
    clearSelection();
    clear();
    m_listed.Clear();
    // The index holds bare pointers to the row items that clear() has just deleted, so it must be
    // emptied along with them.
    m_rowOfKey.clear();
    m_sharedHashes.clear();
    // Without a database the list simply stays empty.
    if (!m_pDb)
        return;
    platform::Database &db = ReadConnection();
    m_reading = std::make_unique<CVoucherListReading>(db, &m_listed);
    try {
        // One hash for each row, in the order the rows are added; IndexRows pairs them with the
        // rows by position alone.
        QList<size_t> hashes;
        AppendItems(
            [this, &hashes](const RowSink &add) {
                m_reading->ReadRows(m_filter, m_strOperatorNo, [&](const QStringList &texts) {
                    hashes.append(qHash(texts.at(0)));
                    add(texts);
                });
            },
            0);
        IndexRows(hashes);
        // Through the program's own connection nothing may wait on an open transaction; without a
        // write-ahead log an open reading would hold up every writer of the file.
        if (&db == m_pDb || m_pDb->JournalMode().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            FinishReading();
    } catch (...) {
        // Rows may already stand in the list when an error comes. Without m_listed no command can
        // act on them as read, and the error goes on to the caller.
        m_reading.reset();
        m_listed.Clear();
        throw;
    }
}

// Reads the voucher lines that Requery put off. With nothing pending it returns at once, so any
// code that needs complete vouchers can call it first, whether or not the paint timer has run.
void CVoucherListCtrl::FinishReading() {
    if (!m_reading)
        return;
    try {
        m_reading->ReadLines();
    } catch (...) {
        // Nothing is compared as read: every command on the list is refused until it is read again.
        m_reading.reset();
        m_listed.Clear();
        throw;
    }
    m_reading.reset();
}

// The base class paints first. The zero timer then fires when control is back in the event loop,
// so the rows are visible before the longer read begins.
bool CVoucherListCtrl::viewportEvent(QEvent *event) {
    const bool handled = CTqListCtrl::viewportEvent(event);
    // Once the rows are painted, the lines: the operator sees the list while they are read.
    if (event->type() == QEvent::Paint && m_reading && !m_bLinesQueued) {
        // Further paints before the timer fires must not queue it again. The mark is cleared by
        // the next Requery, so each fill queues the read at most once.
        m_bLinesQueued = true;
        // The timer has no caller to catch a database error, hence the guard here. With the list
        // as its context object it does not fire after the list is destroyed.
        QTimer::singleShot(0, this, [this] { platform::GuardDbErrors([this] { FinishReading(); }); });
    }
    return handled;
}

// Reads just the given vouchers again, under the current filter, and brings their rows up to date
// without refilling the list.
void CVoucherListCtrl::RereadRows(const QStringList &keys) {
    if (!m_pDb || keys.isEmpty())
        return;
    // A pending reading uses the same connection and fills the same m_listed, so it is completed
    // before a second one starts.
    FinishReading();
    QHash<QString, QStringList> rows;
    {
        // The inner block ends this reading before any row is touched. A key for which no row
        // comes back has no entry in the map, and ReplaceKeyRows then removes its row.
        CVoucherListReading reading(ReadConnection(), &m_listed);
        reading.ReadRowsOf(keys, m_filter, m_strOperatorNo,
                           [&rows](const QStringList &texts) { rows.insert(texts.value(0), texts); });
        reading.ReadLines();
    }
    ReplaceKeyRows(keys, rows);
}

// Indexes the last hashes.size() rows of the list. After a fill with 500 rows and 500 hashes the
// first row is 0; with 500 rows and 20 hashes it would be 480.
void CVoucherListCtrl::IndexRows(const QList<size_t> &hashes) {
    const int first = topLevelItemCount() - int(hashes.size());
    m_rowOfKey.reserve(m_rowOfKey.size() + hashes.size());
    for (qsizetype i = 0; i < hashes.size(); ++i) {
        const size_t hash = hashes.at(i);
        if (m_sharedHashes.contains(hash))
            continue;
        auto it = m_rowOfKey.find(hash);
        if (it == m_rowOfKey.end()) {
            m_rowOfKey.insert(hash, topLevelItem(first + int(i)));
        } else {
            // Two rows with one hash cannot be told apart by it, so the entry is withdrawn and the
            // hash is marked as shared. A third row with the same hash is skipped by the test
            // above.
            m_rowOfKey.erase(it);
            m_sharedHashes.insert(hash);
        }
    }
}

// Finds a row by its key without walking the list. The flag unsure is only ever set here and not
// cleared, so a caller sets it to false once and can test it after a whole loop of lookups.
QTreeWidgetItem *CVoucherListCtrl::RowOfKey(const QString &key, bool *unsure) const {
    const size_t hash = qHash(key);
    if (m_sharedHashes.contains(hash)) {
        *unsure = true;
        return nullptr;
    }
    QTreeWidgetItem *item = m_rowOfKey.value(hash);
    // A key that is not listed can have the hash of one that is, so the text of the row decides.
    return item && item->text(0) == key ? item : nullptr;
}

// Brings the rows of the given keys in line with what was read: a row read again is updated in
// place, one not read is removed, and a key read without a row is added. The selection is lost;
// callers restore it with SelectKeys.
void CVoucherListCtrl::ReplaceKeyRows(const QStringList &keys, const QHash<QString, QStringList> &rows) {
    clearSelection();
    QList<QTreeWidgetItem *> found;
    bool unsure = false;
    for (const QString &key : keys)
        if (QTreeWidgetItem *item = RowOfKey(key, &unsure))
            found << item;
    if (unsure) {
        // A key whose row the index cannot tell: the rows are walked as the list control does.
        ReplaceRows(QSet<QString>(keys.begin(), keys.end()), rows, 0);
        // Keys that were read but still have no row after the walk are vouchers new to the list.
        QSet<QString> shown;
        for (int row = 0; row < topLevelItemCount(); ++row)
            shown.insert(topLevelItem(row)->text(0));
        QList<QStringList> added;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            if (!it->isEmpty() && !shown.contains(it.key()))
                added << *it;
        if (!added.isEmpty())
            PutNewRows(added);
        // The walk may have deleted or added items, so the index is rebuilt from all rows instead
        // of being mended entry by entry.
        m_rowOfKey.clear();
        m_sharedHashes.clear();
        QList<size_t> hashes;
        hashes.reserve(topLevelItemCount());
        for (int row = 0; row < topLevelItemCount(); ++row)
            hashes << qHash(topLevelItem(row)->text(0));
        IndexRows(hashes);
        return;
    }
    // The new keys are gathered while the index still matches the rows, that is before the loop
    // below removes some of them.
    QList<QStringList> added;
    for (const QString &key : keys) {
        const auto it = rows.constFind(key);
        bool shared = false;
        if (it != rows.constEnd() && !it->isEmpty() && !RowOfKey(key, &shared) && !shared)
            added << *it;
    }
    for (QTreeWidgetItem *item : std::as_const(found)) {
        // The key is copied out of the item, as the item may be deleted further down.
        const QString key = item->text(0);
        const auto it = rows.constFind(key);
        if (it != rows.constEnd() && !it->isEmpty()) {
            // The row keeps its place and takes the texts read.
            for (int column = 1; column < it->size(); ++column)
                if (item->text(column) != it->at(column))
                    item->setText(column, it->at(column));
            continue;
        }
        // The index entry goes before the item does; otherwise a later lookup would follow a
        // pointer to a deleted row.
        m_rowOfKey.remove(qHash(key));
        // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
        delete takeTopLevelItem(indexOfTopLevelItem(item));
    }
    if (!added.isEmpty())
        PutNewRows(added);
}

void CVoucherListCtrl::PutNewRows(const QList<QStringList> &added) {
    // A voucher saved in another window goes where the list's order (month, then number) puts it.
    QList<ListRow> rows;
    for (const QStringList &texts : added)
        rows.append({texts, 0});
    // Month and number compare as text, which gives the numeric order only because of the leading
    // zeros: 0002 sorts before 0010, whereas 2 would sort after 10.
    const QList<QTreeWidgetItem *> put =
        CTqListCtrl::PutRows({}, rows, [](const QStringList &a, const QStringList &b) {
            QString ta, ca, tb, cb;
            SplitVoucherKey(a.value(0), ta, ca);
            SplitVoucherKey(b.value(0), tb, cb);
            return ta != tb ? ta < tb : ca < cb;
        });
    for (QTreeWidgetItem *item : put) {
        // The rows added are indexed under the same rule as in IndexRows: a hash met a second time
        // leaves the index and counts as shared.
        const size_t hash = qHash(item->text(0));
        if (m_sharedHashes.contains(hash))
            continue;
        if (m_rowOfKey.contains(hash)) {
            m_rowOfKey.remove(hash);
            m_sharedHashes.insert(hash);
        } else {
            m_rowOfKey.insert(hash, item);
        }
    }
}

// Selects the listed rows among the keys and returns their number; keys without a row are passed
// over. The selection is added to, not replaced, so callers clear it first where only these rows
// shall be selected.
int CVoucherListCtrl::SelectKeys(const QStringList &keys) {
    if (keys.isEmpty())
        return 0;
    // Many keys: one walk over the rows costs less than a search for each.
    if (keys.size() > 64 && keys.size() > topLevelItemCount() / 64)
        return CTqListCtrl::SelectKeys(keys);
    // Each row found by key still needs a search for its position. With 100 keys, a list of 3200
    // rows takes the walk above (100 is more than 50), while one of 10000 rows comes here (100 is
    // not more than 156).
    QList<int> found;
    bool unsure = false;
    // The set drops repeated keys, so a row is found and counted once.
    for (const QString &key : QSet<QString>(keys.begin(), keys.end()))
        if (QTreeWidgetItem *item = RowOfKey(key, &unsure))
            found << indexOfTopLevelItem(item);
    if (unsure)
        return CTqListCtrl::SelectKeys(keys);
    if (found.isEmpty())
        return 0;
    std::sort(found.begin(), found.end());
    // Runs of neighbouring rows become one range each.
    QItemSelection selection;
    // Rows 3, 4, 5 and 9 give two ranges, 3 to 5 and 9 to 9. This works only on sorted positions.
    for (qsizetype i = 0; i < found.size();) {
        qsizetype end = i;
        while (end + 1 < found.size() && found.at(end + 1) == found.at(end) + 1)
            ++end;
        selection.select(indexFromItem(topLevelItem(found.at(i))),
                         indexFromItem(topLevelItem(found.at(end))));
        i = end + 1;
    }
    QTreeWidgetItem *first = topLevelItem(found.first());
    selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current row to the topmost one found without disturbing the selection
    // just made.
    setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    scrollToItem(first);
    return int(found.size());
}

// The batch commands work on vouchers as they were read, lines included, so the pending lines are
// read first. That read can throw a database error, which RunBatch catches around this call.
QList<CListedVoucher> CVoucherListCtrl::SelectedListed() {
    FinishReading();
    QList<CListedVoucher> listed;
    for (const QString &key : SelectedKeys())
        listed << m_listed.Find(key);
    return listed;
}

QList<int> CVoucherListCtrl::SelectedRows() const {
    QList<int> rows;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange &range : selection)
        if (!range.parent().isValid())
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows << row;
    // Ranges may overlap and come in any order.
    std::sort(rows.begin(), rows.end());
    // Ranges 5 to 7 and 2 to 6 sort to 2 3 4 5 5 6 6 7, and dropping the repeats leaves 2 to 7.
    // Without this a voucher could be handed to a command twice.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// The keys come in the order of the rows, from top to bottom, whatever order they were selected
// in.
QStringList CVoucherListCtrl::SelectedKeys() const {
    const QList<int> rows = SelectedRows();
    QStringList keys;
    for (int row : rows)
        keys << GetItemText(row, 0);
    return keys;
}

// Joins the keys from the bottom row to the top without a separator: 04_0001 and 04_0002 give
// 04_000204_0001. SelectStored passes such a string to SplitVoucherSelection to get the keys back.
QString CVoucherListCtrl::CollectSelection() const {
    const QStringList keys = SelectedKeys();
    QString out;
    for (auto it = keys.crbegin(); it != keys.crend(); ++it)
        out += *it;
    return out;
}

// Adapts the menu of the base list. New items are placed before a known one, and where that item
// is missing they are not added.
void CVoucherListCtrl::CustomizePopup(QMenu *popup) {
    if (QAction *del = VoucherListDlgFindAction(popup, ListCmd::Delete))
        popup->insertAction(del, MakeAction(popup, ID_VOUCHER_BROWSE, QStringLiteral("逐张浏览")));
    if (QAction *cut = VoucherListDlgFindAction(popup, ListCmd::Cut)) {
        popup->insertActions(cut, {MakeAction(popup, ID_VOUCHER_REVIEW, QStringLiteral("复核登账")),
                                   MakeAction(popup, ID_VOUCHER_CANCEL_REVIEW, QStringLiteral("取消复核")),
                                   MakeSeparator(popup)});
        // The cut item marks the place for the review items, so it can be removed only after they
        // are in.
        popup->removeAction(cut);
    }
    if (QAction *all = VoucherListDlgFindAction(popup, ListCmd::SelectAll))
        popup->insertAction(all, MakeAction(popup, ID_VOUCHER_REFRESH, QStringLiteral("刷新")));
    for (int id : {int(ListCmd::New), int(ListCmd::Modify)})
        if (QAction *action = VoucherListDlgFindAction(popup, id))
            popup->removeAction(action);
}

// For a command that needs a selection the answer is settled here, without asking the base class;
// all others go to it.
bool CVoucherListCtrl::IsCommandEnabled(int id) {
    if (listsupport::NeedsSelection(id))
        return selectionModel()->hasSelection() && IsCommandAllowed(id);
    return CTqListCtrl::IsCommandEnabled(id);
}

bool CVoucherListCtrl::IsCommandAllowed(int id) {
    // None, one or (2) at least two rows selected, told from the selection's ranges.
    int selected = 0;
    // A range of several rows, or a second range that starts on another row, means at least two
    // and ends the loop. Two ranges that both cover only row 4, say in different columns, still
    // count as one row.
    int firstRow = -1;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        if (range.parent().isValid())
            continue;
        if (range.bottom() > range.top() || (firstRow >= 0 && range.top() != firstRow)) {
            selected = 2;
            break;
        }
        firstRow = range.top();
        selected = 1;
    }
    // Some commands depend on the mode as well as on a right: deleting and browsing need mode 0,
    // and opening asks for another right in mode 1 than elsewhere.
    switch (id) {
    case ListCmd::Open:
        return selected > 0 && (m_nMode == 1 ? HasRight(this, QStringLiteral("0115"))
                                             : HasRight(this, QStringLiteral("0114")) ||
                                                   HasRight(this, QStringLiteral("0116")));
    case ListCmd::Delete:
        return selected > 0 && m_nMode == 0 && HasRight(this, QStringLiteral("0116"));
    case ID_VOUCHER_REVIEW:
        return HasRight(this, QStringLiteral("0117"));
    case ID_VOUCHER_CANCEL_REVIEW:
        return HasRight(this, QStringLiteral("0118"));
    case ID_VOUCHER_BROWSE:
        // Browsing one voucher after another makes sense only from two rows on.
        return m_nMode == 0 && selected >= 2 && HasRight(this, QStringLiteral("0114"));
    case ListCmd::Paste:
        return HasRight(this, QStringLiteral("0116"));
    case ListCmd::New:
    case ListCmd::Modify:
    case ListCmd::Cut:
        return false;
    default:
        return true;
    }
}

void CVoucherListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([this, id] {
        // Only the commands named in this test are dropped when disabled; any other id goes on to
        // the switch.
        if (id != ID_VOUCHER_REFRESH && id != ListCmd::Calculator && !IsCommandEnabled(id) &&
            (id == ID_VOUCHER_REVIEW || id == ID_VOUCHER_CANCEL_REVIEW || id == ID_VOUCHER_BROWSE ||
             id == ListCmd::Delete || id == ListCmd::Paste || id == ListCmd::Open))
            return;
        switch (id) {
        case ID_VOUCHER_REVIEW:
        case ID_VOUCHER_CANCEL_REVIEW:
            ReviewSelected(id);
            break;
        case ID_VOUCHER_BROWSE:
            if (m_onBrowse)
                m_onBrowse();
            break;
        case ID_VOUCHER_REFRESH:
            if (m_onRefresh)
                m_onRefresh();
            else
                Requery();
            break;
        default:
            CTqListCtrl::OnCommand(id);
            break;
        }
    });
}

// This path does not pass through OnCommand, so it checks for itself that opening is enabled.
void CVoucherListCtrl::OnOpenItem() {
    if (IsCommandEnabled(ListCmd::Open) && m_onOpen)
        m_onOpen();
}

// Runs the work and hands it a step function to call before each voucher; false from it tells the
// work to stop. Three vouchers run without a progress box, four or more get one.
template <class Work> CVoucherListCtrl::Progress CVoucherListCtrl::WithProgress(int count, Work work) {
    VoucherListDlgWaitCursor wait;
    Progress done;
    std::unique_ptr<CProgressDlg> progress;
    // The box comes at the first voucher, after any question of the work.
    work(VoucherStep([&] {
        if (!progress && count > 3) {
            progress = std::make_unique<CProgressDlg>();
            progress->Create(count, window());
            progress->AllowCancel();
            progress->ShowStart();
        }
        if (progress) {
            progress->StepIt();
            if (progress->Cancelled()) {
                done.stopped = true;
                return false;
            }
        }
        // A cancelled step returns before this line, so the voucher it was called for is not
        // counted: a cancel noticed at the third call leaves stepped at 2.
        ++done.stepped;
        return true;
    }));
    if (progress)
        progress->Hide();
    return done;
}

namespace {

// The keys of a batch, every one named: the status bar cuts a line too long for it, the
// information box shows it whole.
QString NameKeys(const QStringList &keys) {
    return keys.join(QLatin1Char(' '));
}

// "已复核 2 张凭证：04_0001 04_0002；1 张未能复核：04_0003" — what a batch did and which it left;
// a batch the operator stopped names the keys it did not come to ("；已取消，3 张未复核：…"), one a
// database error ended says so ("；因错误中止，3 张未复核：…").
QString BatchReport(const QString &verb, const QStringList &keys, const QStringList &done, int tried = -1,
                    bool failed = false) {
    const QSet<QString> doneSet(done.cbegin(), done.cend());
    // Without tried, every key not done counts as refused. Otherwise the position decides: of five
    // keys with tried 3 and the first and third done, the second was refused and the last two were
    // left. The keys must therefore be in the order they were worked on.
    QStringList refused, left;
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (!doneSet.contains(keys.at(i)))
            (tried < 0 || i < tried ? refused : left) << keys.at(i);
    QString text =
        done.isEmpty()
            ? QStringLiteral("没有凭证被%1").arg(verb)
            : QStringLiteral("已%1 %2 张凭证：%3").arg(verb, QString::number(done.size()), NameKeys(done));
    if (!refused.isEmpty())
        text +=
            QStringLiteral("；%1 张未能%2：%3").arg(QString::number(refused.size()), verb, NameKeys(refused));
    if (!left.isEmpty())
        text += (failed ? QStringLiteral("；因错误中止，%1 张未%2：%3")
                        : QStringLiteral("；已取消，%1 张未%2：%3"))
                    .arg(QString::number(left.size()), verb, NameKeys(left));
    return text;
}

} // namespace

void CVoucherListCtrl::ReviewSelected(int command) {
    RunBatch(command);
}

void CVoucherListCtrl::DeleteSelected() {
    RunBatch(ListCmd::Delete);
}

// Reviews, cancels reviews or deletes the selected vouchers: it takes them as the list read them,
// works through them with retries, reports once for all tries and then reads the rows again.
void CVoucherListCtrl::RunBatch(int command) {
    if (!m_pDb || !IsCommandEnabled(command))
        return;
    // Until the command ends, the user's input goes to its boxes and its progress box only: a key
    // pressed between two boxes reaches neither this list nor its dialog.
    const platform::ScopedInputBlock block;
    QList<CListedVoucher> listed;
    if (!platform::GuardDbErrors([&] { listed = SelectedListed(); }) || listed.isEmpty())
        return;
    // The keys keep the order of the vouchers, so the count of settled ones tells below which keys
    // were reached.
    QStringList keys;
    for (const CListedVoucher &voucher : listed)
        keys << voucher.key;
    const bool isDelete = command == ListCmd::Delete;
    // The commands are enabled by the rights of the application's operator: it is there.
    CFrameworkApp &app = *AppOf(this);
    // A database error ends a try; after a busy file 重试 goes on from the voucher it stopped and
    // 取消 leaves the rest, any other error ends the run there.
    CVoucherRun run;
    bool failed = false; // the last try ended on an error other than a busy file
    const bool ran = platform::GuardDbErrors([&] {
        // The guard may run this body again after a busy file, and an error of an earlier try must
        // not colour the report. The run object lives outside the body so that settled vouchers
        // stay settled.
        failed = false;
        try {
            // The progress box counts what is still to do: with ten vouchers and four settled, a
            // retry shows six.
            WithProgress(int(keys.size()) - run.Settled(), [&](const VoucherStep &step) {
                run.SetStep(step);
                if (isDelete)
                    DeleteVouchers(listed, *m_pDb, m_strOperatorNo, m_strOperatorName, app.GetLoginSession(),
                                   app.GetLog(), app.GetDataTypes(), &run);
                else
                    ReviewVouchers(listed, command == ID_VOUCHER_CANCEL_REVIEW, *m_pDb, m_strOperatorNo,
                                   app.GetLoginSession(), app.GetLog(), app.GetDataTypes(), &run);
            });
        } catch (const platform::DbError &e) {
            // The kind of error is noted for the report, and the error is thrown on because the
            // guard has to see it to offer the retry.
            failed = !IsDbBusy(e);
            throw;
        }
    });
    // The step function refers to local variables of WithProgress, which has returned, so the run
    // must not keep it.
    run.SetStep({});
    if (isDelete && !run.Confirmed())
        return; // not confirmed
    // What was done in every try, the vouchers refused and those a stop or an error left are named;
    // the rows worked on, refused ones included, are read again, so that the list shows what is
    // stored and the next command acts on the vouchers as stored now.
    const int tried = run.Settled() < keys.size() ? run.Settled() : -1;
    const QString verb = isDelete                              ? QStringLiteral("删除")
                         : command == ID_VOUCHER_CANCEL_REVIEW ? QStringLiteral("取消复核")
                                                               : QStringLiteral("复核");
    platform::ReportAction(isDelete && run.Done().size() == keys.size()
                               ? QStringLiteral("已删除凭证：") + NameKeys(run.Done())
                               : BatchReport(verb, keys, run.Done(), tried, !ran && failed));
    // The list's own outcomes are delivered here with HearOutcome silenced, so that the same rows
    // are not read twice.
    DeliverOwnOutcomes();
    platform::GuardDbErrors([&] {
        RereadRows(keys.mid(0, run.Settled()));
        // All keys of the batch are selected again; those of deleted vouchers have no row any more
        // and are passed over.
        SelectKeys(keys);
    });
}

// Pastes the vouchers whose keys are on the clipboard, reports the result and fills the list anew
// with the pasted ones selected.
void CVoucherListCtrl::Paste() {
    if (!m_pDb || !IsCommandEnabled(ListCmd::Paste))
        return;
    const platform::ScopedInputBlock block;
    QStringList keys;
    bool isCut = false;
    if (GetClipboardItems(keys, isCut) <= 0 || keys.isEmpty())
        return;
    CFrameworkApp &app = *AppOf(this);
    QStringList pasted;
    const Progress progress = WithProgress(int(keys.size()), [&](const VoucherStep &step) {
        pasted = PasteVouchers(keys, m_strPasteSource, *m_pDb, m_strOperatorNo, app.GetLoginSession(),
                               app.GetLog(), step);
    });
    // The paste goes from the last key to the first.
    QStringList reversed(keys.crbegin(), keys.crend()), pastedReversed(pasted.crbegin(), pasted.crend());
    // The step count runs in the order of the work, hence the reversed lists. It is passed only
    // after a cancel, so that the keys not reached are named apart from those refused.
    platform::ReportAction(BatchReport(QStringLiteral("粘贴"), reversed, pastedReversed,
                                       progress.stopped ? progress.stepped : -1));
    DeliverOwnOutcomes();
    // The whole list is read again instead of single rows. This clears the selection, so the
    // pasted keys are selected afterwards.
    Requery();
    clearSelection();
    SelectKeys(pasted);
}

// --- The dialog ---

CVoucherListDlg::CVoucherListDlg(QStringList &openParameters, int mode, platform::Database *db,
                                 const QString &operatorNo, const QString &operatorName, QWidget *parent)
    : CTqDlg(IDD, parent, 128), m_params(openParameters) {
    setWindowTitle(QStringLiteral("记账凭证"));
    auto *grid = new QGridLayout(this);
    m_list = new CVoucherListCtrl(this);
    // The object names of the controls are their numeric ids written as text.
    m_list->setObjectName(QStringLiteral("1000"));
    m_list->m_pDb = db;
    m_list->m_nMode = mode;
    m_list->m_strOperatorNo = operatorNo;
    m_list->m_strOperatorName = operatorName;
    m_list->m_filter.Load(openParameters);
    grid->addWidget(m_list, 0, 0, 1, 4);

    const auto box = [this](int id, const QString &text) {
        auto *b = new QCheckBox(text, this);
        b->setObjectName(QString::number(id));
        return b;
    };
    m_chkCanReview = box(1003, QStringLiteral("&H.可复核"));
    m_chkCanCancel = box(1004, QStringLiteral("&Q.可取消复核"));
    m_chkUnreviewed = box(1008, QStringLiteral("&W.未复核凭证"));
    m_chkReviewed = box(1007, QStringLiteral("&Y.已复核凭证"));
    grid->addWidget(m_chkCanReview, 1, 0);
    grid->addWidget(m_chkCanCancel, 1, 1);
    grid->addWidget(m_chkUnreviewed, 1, 2);
    grid->addWidget(m_chkReviewed, 1, 3);

    const auto combo = [this, grid](int id, const QString &label, int row, int column) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::number(id));
        auto *l = new QLabel(label, this);
        // The buddy link lets the shortcut letter in the label move the focus to its combo box.
        l->setBuddy(c);
        auto *pair = new QHBoxLayout;
        pair->addWidget(l);
        pair->addWidget(c, 1);
        grid->addLayout(pair, row, column);
        return c;
    };
    m_cmbClass = combo(1002, QStringLiteral("&L.类别:"), 2, 0);
    m_cmbMonth = combo(1001, QStringLiteral("&M.月份:"), 2, 1);
    m_cmbMaker = combo(1005, QStringLiteral("&C.制作员:"), 2, 2);
    m_cmbReviewer = combo(1006, QStringLiteral("&F.复核员:"), 2, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnOpen = new QPushButton(QStringLiteral("打开(&S)"), this);
    m_btnOpen->setObjectName(QStringLiteral("1"));
    m_btnOpen->setDefault(true);
    m_btnClose = new QPushButton(QStringLiteral("关闭(&X)"), this);
    m_btnClose->setObjectName(QStringLiteral("2"));
    // A Qt button with auto-default set takes the Enter key while it has the focus; switching that
    // off leaves Enter with the open button.
    m_btnClose->setAutoDefault(false);
    buttons->addWidget(m_btnOpen);
    buttons->addWidget(m_btnClose);
    grid->addLayout(buttons, 3, 0, 1, 4);
    SetOkButton(m_btnOpen);
    connect(m_btnClose, &QPushButton::clicked, this, [this] { reject(); });

    const QList<std::pair<QCheckBox *, CVoucherListFilter::Box>> boxes = {
        {m_chkCanReview, CVoucherListFilter::CanReview},
        {m_chkCanCancel, CVoucherListFilter::CanCancel},
        {m_chkUnreviewed, CVoucherListFilter::Unreviewed},
        {m_chkReviewed, CVoucherListFilter::Reviewed}};
    for (const auto &[check, which] : boxes) {
        // Before C++20 a lambda cannot portably capture a structured binding, so the value is
        // copied into a plain variable first.
        const CVoucherListFilter::Box b = which;
        // The clicked signal comes from the user and not from setChecked, so ShowBoxes can set the
        // boxes without starting another query.
        connect(check, &QCheckBox::clicked, this, [this, b](bool checked) { OnBoxClicked(b, checked); });
    }
    // For the same reason activated is used here: Refill sets the current entries by code, and
    // that must not count as a choice.
    for (QComboBox *c : {m_cmbClass, m_cmbMonth, m_cmbMaker, m_cmbReviewer})
        connect(c, &QComboBox::activated, this, [this, c] { OnComboChosen(c); });

    m_list->m_onOpen = [this] { accept(); };
    m_list->m_onBrowse = [this] {
        // The flag has to be set before accept so that it stands once the dialog closes. If the
        // dialog stays open it is taken back, or a later plain open would pass for browsing.
        m_bBrowse = true;
        accept();
        if (isVisible()) // nothing was selected after all
            m_bBrowse = false;
    };
    m_list->m_onRefresh = [this] { Refill(); };
    resize(640, 420);
}

// Months and columns are set up before Refill, which picks a month entry and puts rows under the
// columns.
void CVoucherListDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_cmbMonth->addItem(QString());
    // Adding 100 and dropping the first digit pads the month: 4 gives 104 and then 04, 12 gives
    // 112 and then 12. With the blank entry at 0, the index of an entry equals its month.
    for (int m = 1; m <= 12; ++m)
        m_cmbMonth->addItem(QString::number(m + 100).mid(1));
    m_list->InitList();
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    // Column 0 must remain the voucher key: the selection, the index and the update of rows all
    // read it there.
    m_list->InsertColumns({90, 100, 65, 65, 50, 70},
                          {QStringLiteral("凭证号"), QStringLiteral("制作日期"), QStringLiteral("制作员"),
                           QStringLiteral("复核员"), QStringLiteral("附件"), QStringLiteral("取数标志")});
    ShowBoxes();
    platform::GuardDbErrors([this] { Refill(); });
    m_list->clearSelection();
    SelectStored();
    m_list->setFocus();
}

// All four boxes are set from the filter, since a click on one may change what the filter holds
// for the others.
void CVoucherListDlg::ShowBoxes() {
    const CVoucherListFilter &f = m_list->m_filter;
    m_chkCanReview->setChecked(f.m_bCanReview);
    m_chkCanCancel->setChecked(f.m_bCanCancel);
    m_chkUnreviewed->setChecked(f.m_bUnreviewed);
    m_chkReviewed->setChecked(f.m_bReviewed);
}

// A parameter list too short to hold a selection gives an empty string here, not an access out of
// range.
void CVoucherListDlg::SelectStored() {
    m_list->SelectKeys(SplitVoucherSelection(m_params.value(VoucherListParam::Selection)));
}

void CVoucherListDlg::Refill() {
    CVoucherListFilter &f = m_list->m_filter;
    // Requery empties the selection, so the keys are noted before it and selected again after it;
    // rows that the new reading no longer brings are passed over.
    const QStringList kept = m_list->SelectedKeys();
    m_list->Requery();
    m_list->SelectKeys(kept);
    // An empty or non-numeric month converts to 0 and shows the blank entry.
    const int month = f.m_strMonth.toInt();
    m_cmbMonth->setCurrentIndex(month >= 1 && month <= 12 ? month : 0);

    COperatorArray operators;
    if (m_list->m_pDb)
        COperatorRecord::LoadAll(operators, *m_list->m_pDb, false);
    for (const auto &[combo, stored] : {std::pair<QComboBox *, QString>{m_cmbMaker, f.m_strMaker},
                                        std::pair<QComboBox *, QString>{m_cmbReviewer, f.m_strReviewer}}) {
        combo->clear();
        combo->addItem(QString());
        // 0 is the blank entry and also means that no match was found yet, so the first operator
        // whose text starts with the stored value is kept.
        int current = 0;
        for (const COperatorRecord &op : operators) {
            combo->addItem(op.m_strNo + QLatin1Char('_') + op.m_strName);
            if (current == 0 && !stored.isEmpty() && combo->itemText(combo->count() - 1).startsWith(stored))
                current = combo->count() - 1;
        }
        combo->setCurrentIndex(current);
    }

    CVoucherClassArray classes;
    if (m_list->m_pDb)
        LoadVoucherClasses(classes, *m_list->m_pDb);
    m_cmbClass->clear();
    m_cmbClass->addItem(QString());
    for (const CVoucherClassRecord &c : classes)
        m_cmbClass->addItem(c.CNO);
    // findText returns -1 for a class that is not in the list, which the next line turns into the
    // blank entry.
    const int cls = f.m_strClass.isEmpty() ? 0 : m_cmbClass->findText(f.m_strClass);
    m_cmbClass->setCurrentIndex(cls < 0 ? 0 : cls);
}

// The filter decides what the click means, and the boxes are then redrawn from it before the list
// is read again. The combo boxes do not depend on these boxes, so Requery is enough.
void CVoucherListDlg::OnBoxClicked(CVoucherListFilter::Box box, bool checked) {
    m_list->m_filter.Check(box, checked);
    ShowBoxes();
    platform::GuardDbErrors([this] { m_list->Requery(); });
}

void CVoucherListDlg::OnComboChosen(QComboBox *combo) {
    CVoucherListFilter &f = m_list->m_filter;
    const QString text = combo->currentText();
    QString *target = nullptr;
    QString value = text;
    if (combo == m_cmbMonth) {
        target = &f.m_strMonth;
    } else if (combo == m_cmbClass) {
        target = &f.m_strClass;
    } else {
        target = combo == m_cmbMaker ? &f.m_strMaker : &f.m_strReviewer;
        // The entries read as number, underscore and name, and the filter keeps the first three
        // characters: 001_ABC is stored as 001. The blank entry stays empty.
        value = text.left(3);
    }
    // Choosing the entry already in force does not read the list again.
    if (*target == value)
        return;
    *target = value;
    platform::GuardDbErrors([this] { m_list->Requery(); });
}

void CVoucherListDlg::StoreParameters() {
    m_list->m_filter.Store(m_params);
}

// Writes the selection and the filter into the parameters. With nothing selected it returns false,
// having stored the empty selection but not the filter.
bool CVoucherListDlg::CommitData() {
    const QString selection = m_list->CollectSelection();
    // The list may come in shorter than the fixed positions written to below, so it is filled up
    // with empty strings first.
    while (m_params.size() < VoucherListParam::kCount)
        m_params.append(QString());
    m_params[VoucherListParam::Selection] = selection;
    if (selection.isEmpty())
        return false;
    StoreParameters();
    return true;
}

// Closing without opening a voucher keeps the selection and the filter too. They are stored before
// the base class handles the cancel.
void CVoucherListDlg::OnCancel() {
    while (m_params.size() < VoucherListParam::kCount)
        m_params.append(QString());
    m_params[VoucherListParam::Selection] = m_list->CollectSelection();
    StoreParameters();
    CTqDlg::OnCancel();
}
