/*
 * Shows the pay formats beside the items of the one selected, and creates, modifies, deletes and
 * pastes both, writing as each command runs. A selection change in the format list runs
 * FollowFormat, which hands the format's record to the item list, and that list loads its items by
 * the format's code. Both lists keep their loaded records in row order, so a row number finds its
 * record. After a new, changed, deleted or pasted row the list is reloaded and a selection set
 * again. Enter reaches the list with the focus through CommitData.
 */
#include "payroll/widgets/GzFmtColDlg.h"

#include "app/LogWriter.h"
#include "payroll/GzSetupActions.h"
#include "payroll/GzShownDelete.h"
#include "payroll/widgets/GzDialogParts.h"
#include "payroll/widgets/GzFmtEditDlg.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListPopupCommands.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>

namespace {

// Keeps the selection near a deleted row: for row 5 in a list that now has 4 rows, row 3, the
// last, is selected. An empty list is left without a selection.
void SelectRowOrLast(CTqListCtrl *list, int row) {
    if (list->GetItemCount() > 0)
        listsupport::SelectRowOnly(list, std::min(row, list->GetItemCount() - 1));
}

// The log is optional; without one the note is dropped.
void Log(CLogWriter *log, const QString &note) {
    if (log)
        log->Write(kGzModule, kGzLogFormatsItems, note);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Formats

CGzFmtListCtrl::CGzFmtListCtrl(CGzFmtColDlg *owner) : CTqListCtrl(owner), m_owner(owner) {
    setObjectName(QStringLiteral("1000"));
    // After every write on the formats, here or in another window, done or refused: the formats
    // as stored, the one shown selected kept by code and name.
    auto *rereader = new CListRereader(*this, GzFormatRows(), {0, 1}, [this] { Reload(); });
    // The reader is given m_formats as well as the row texts, because the commands look records up
    // by row number and the two have to stay in step.
    rereader->SetRowsReader(CListRereader::EachRecordReader<CGzFmtRecord>(
        *this, m_formats,
        [this](const QString &code) -> std::optional<CGzFmtRecord> {
            CGzFmtRecord f;
            if (!f.Load(code, m_owner->m_pDatabase))
                return std::nullopt;
            return f;
        },
        [](const CGzFmtRecord &f) {
            return ListRow{{f.m_strCode, f.m_strName}, 0};
        }));
}

unsigned CGzFmtListCtrl::GetClipboardFormat() {
    return kGzFormatClipFormat;
}

QString CGzFmtListCtrl::GetDatabasePath() {
    return m_owner->m_pDatabase->GetName();
}

// Rows and m_formats are emptied and refilled together, in the same order. Records taken from
// m_formats must therefore be copied before a reload, as OnModifyItem does.
void CGzFmtListCtrl::Reload() {
    clear();
    m_formats.clear();
    CGzFmtRecord::LoadAll(m_formats, m_owner->m_pDatabase);
    QList<QStringList> rows;
    for (const CGzFmtRecord &f : m_formats)
        rows << QStringList{f.m_strCode, f.m_strName};
    AppendItems(rows, 0);
}

void CGzFmtListCtrl::CustomizePopup(QMenu *popup) {
    listsupport::RemoveCommands(popup, {ListCmd::Cut});
}

// Cut is refused here as well as taken out of the popup, so that it cannot be reached by another
// way than the menu.
bool CGzFmtListCtrl::IsCommandAllowed(int id) {
    return IsAllowedWithoutCut(id);
}

// The commands run inside the database error boundary here, so the handlers below need no guard of
// their own when called this way.
void CGzFmtListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([&] { CTqListCtrl::OnCommand(id); });
}

// The dialog starts from the selected format, else from the last one, else from a blank record. It
// writes the entered values back into record, so the next round starts from the format just added.
void CGzFmtListCtrl::OnNewItem() {
    const int row = GetFirstSelectedItem();
    CGzFmtRecord record = row >= 0              ? m_formats.value(row)
                          : m_formats.isEmpty() ? CGzFmtRecord()
                                                : m_formats.last();
    QStringList added;
    // A new format after another until the dialog is cancelled.
    for (;;) {
        CGzFmtEditDlg dlg(m_owner->m_pDatabase, m_owner->m_pLogin, record, true, m_owner);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            break;
        added << record.m_strCode;
        Reload();
        GzSelectKeysOnly(this, {record.m_strCode});
    }
    // One log entry covers the whole run: adding 3 and then 4 logs both codes, separated by a
    // space. Cancelling at once logs nothing.
    if (!added.isEmpty())
        Log(m_owner->m_pLog, QStringLiteral("新增工资表格式：") + added.join(u' ') + u' ');
}

void CGzFmtListCtrl::OnModifyItem() {
    const int row = GetFirstSelectedItem();
    if (row < 0)
        return;
    // A copy, not a reference: Reload refills m_formats, and the log still needs the old code and
    // name afterwards.
    const CGzFmtRecord old = m_formats.value(row);
    CGzFmtRecord record = old;
    CGzFmtEditDlg dlg(m_owner->m_pDatabase, m_owner->m_pLogin, record, false, m_owner);
    // OK without a change neither reloads the list nor logs.
    if (platform::RunModalDialog(dlg) != platform::IDOK || !(record != old))
        return;
    Reload();
    GzSelectKeysOnly(this, {record.m_strCode});
    Log(m_owner->m_pLog, QStringLiteral("修改工资表格式：%1 %2 为 %3 %4")
                             .arg(old.m_strCode, old.m_strName, record.m_strCode, record.m_strName));
}

void CGzFmtListCtrl::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    // The formats as the list shows them: one another copy changed meanwhile is left.
    QList<CGzFmtRecord> formats;
    for (int row : rows)
        formats << m_formats.value(row);
    GzDeleteFormats(formats, *m_owner->m_pDatabase, m_owner->m_pLogin, m_owner->m_pLog);
    Reload();
    // The first of the deleted rows gives the place to select: after deleting rows 2 and 4 of six,
    // row 2 of the remaining four is selected.
    SelectRowOrLast(this, rows.first());
    // Called directly so that the items are right even when the last format is gone: nothing gets
    // selected then, and the item list has to become empty.
    m_owner->FollowFormat();
}

void CGzFmtListCtrl::PasteItems() {
    QStringList codes;
    bool isCut = false;
    if (GetClipboardItems(codes, isCut) == 0)
        return;
    // Returns the codes really pasted, which may be fewer than those on the clipboard; the report
    // is given both lists. When none was pasted, the list and its selection stay untouched.
    const QStringList pasted =
        GzPasteFormats(codes, m_strPasteSource, *m_owner->m_pDatabase, m_owner->m_pLogin, m_owner->m_pLog);
    GzReportPaste(QStringLiteral("工资表格式"), QString(), codes, pasted);
    if (pasted.isEmpty())
        return;
    Reload();
    GzSelectKeysOnly(this, pasted);
    // The items shown are those of the first format of the list.
    m_owner->m_colList.ShowFormat(m_formats.isEmpty() ? CGzFmtRecord() : m_formats.first());
}

// ---------------------------------------------------------------------------------------------
// Items

CGzColListCtrl::CGzColListCtrl(CGzFmtColDlg *owner) : CTqListCtrl(owner), m_owner(owner) {
    setObjectName(QStringLiteral("1001"));
    // After every write on the items: the items of the format shown as stored.
    auto *rereader = new CListRereader(*this, GzItemRows(), {0, 1}, [this] { Reload(); });
    // An item is found by format and code together. m_strFormat is read when the reader runs, so
    // it follows the format shown at that moment; with no format shown there is no row.
    rereader->SetRowsReader(CListRereader::EachRecordReader<CGzColRecord>(
        *this, m_items,
        [this](const QString &code) -> std::optional<CGzColRecord> {
            CGzColRecord item;
            if (m_strFormat.isEmpty() || !item.Load(m_strFormat, code, m_owner->m_pDatabase))
                return std::nullopt;
            return item;
        },
        &CGzColListCtrl::RowOf));
}

unsigned CGzColListCtrl::GetClipboardFormat() {
    return kGzItemClipFormat;
}

QString CGzColListCtrl::GetDatabasePath() {
    return m_owner->m_pDatabase->GetName();
}

// The whole record is kept because the item dialogs and the paste need more than the code. Both
// fields have to be set before Reload, which loads by m_strFormat.
void CGzColListCtrl::ShowFormat(const CGzFmtRecord &format) {
    m_format = format;
    m_strFormat = format.m_strCode;
    Reload();
}

void CGzColListCtrl::Reload() {
    clear();
    m_items.clear();
    // Without a format the list stays empty, the rows of the previous one having been cleared
    // above.
    if (m_strFormat.isEmpty())
        return;
    CGzColRecord::LoadForFormat(m_strFormat, m_items, m_owner->m_pDatabase);
    QList<QStringList> rows;
    for (const CGzColRecord &item : m_items)
        rows << RowOf(item).texts;
    AppendItems(rows, 0);
}

// Builds the row for both Reload and the rereader, so the two cannot differ. The order of the
// texts has to match the columns inserted in OnInitDialog. Any nonzero m_nText shows as text, and
// only the copy mark "1" shows as copied; an empty mark shows as not copied.
CTqListCtrl::ListRow CGzColListCtrl::RowOf(const CGzColRecord &item) {
    return {{item.m_strCode, item.m_strName, item.m_strFormula,
             item.m_nText ? QStringLiteral("文字") : QStringLiteral("数值"),
             item.m_strCopy == u"1" ? QStringLiteral("复制") : QStringLiteral("不复制")},
            0};
}

void CGzColListCtrl::CustomizePopup(QMenu *popup) {
    listsupport::InsertOwnCommands(popup, {{ID_GZ_CLEAR_VALUES, QStringLiteral("清空所选项目的全年数据")}},
                                   ListCmd::Copy, {ListCmd::Cut});
}

// New needs exactly one selected format as well as a format shown, paste only a format shown to
// paste into. Clearing values needs at least one selected item; the other commands follow the
// shared rule without cut.
bool CGzColListCtrl::IsCommandAllowed(int id) {
    QList<int> rows, formats;
    GetSelectedIndices(rows);
    m_owner->m_fmtList.GetSelectedIndices(formats);
    switch (id) {
    case ListCmd::New:
        return formats.size() == 1 && !m_strFormat.isEmpty();
    case ListCmd::Paste:
        return !m_strFormat.isEmpty();
    case ID_GZ_CLEAR_VALUES:
        return !rows.isEmpty();
    default:
        return IsAllowedWithoutCut(id);
    }
}

// Only the command for clearing values is handled here; the others go on to the base class, inside
// the same error boundary.
void CGzColListCtrl::OnCommand(int id) {
    platform::GuardDbErrors([&] {
        if (id == ID_GZ_CLEAR_VALUES)
            ClearValues();
        else
            CTqListCtrl::OnCommand(id);
    });
}

void CGzColListCtrl::OnNewItem() {
    if (m_strFormat.isEmpty())
        return;
    const int row = GetFirstSelectedItem();
    CGzColRecord record = row >= 0 ? m_items.value(row) : m_items.isEmpty() ? CGzColRecord() : m_items.last();
    // The format is set over whatever the starting record holds; a blank record, used when the
    // format has no items yet, would otherwise belong to none.
    record.m_strFormat = m_strFormat;
    QStringList added;
    // Each added item becomes the starting point of the next dialog, until one is cancelled; the
    // log then gets a single entry with all the codes.
    for (;;) {
        CGzColEditDlg dlg(m_owner->m_pDatabase, m_owner->m_pLogin, record, m_format, true, m_owner);
        if (platform::RunModalDialog(dlg) != platform::IDOK)
            break;
        added << record.m_strCode;
        Reload();
        GzSelectKeysOnly(this, {record.m_strCode});
    }
    if (!added.isEmpty())
        Log(m_owner->m_pLog, QStringLiteral("新增工资表项目：") + added.join(u' ') + u' ');
}

void CGzColListCtrl::OnModifyItem() {
    const int row = GetFirstSelectedItem();
    if (row < 0)
        return;
    const CGzColRecord old = m_items.value(row);
    CGzColRecord record = old;
    CGzColEditDlg dlg(m_owner->m_pDatabase, m_owner->m_pLogin, record, m_format, false, m_owner);
    // The record is compared with the row of the list here and with dlg.m_old below. If another
    // window renamed the item and the user presses OK without a change, record differs from the
    // row, so the list is reloaded, but equals dlg.m_old, so nothing is logged.
    if (platform::RunModalDialog(dlg) != platform::IDOK || record == old)
        return;
    Reload();
    GzSelectKeysOnly(this, {record.m_strCode});
    // The dialog showed the item as stored, which may be newer than the row of the list: an item
    // it wrote is logged, one it only showed is not.
    const CGzColRecord &shown = dlg.m_old;
    if (record != shown)
        Log(m_owner->m_pLog, QStringLiteral("修改工资表项目：%1 %2 为 %3 %4")
                                 .arg(shown.m_strCode, shown.m_strName, record.m_strCode, record.m_strName));
}

void CGzColListCtrl::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    QList<CGzColRecord> items;
    for (int row : rows)
        items << m_items.value(row);
    GzDeleteItems(items, *m_owner->m_pDatabase, m_owner->m_pLogin, m_owner->m_pLog);
    Reload();
    // The format shown has not changed, so reloading the items is enough and FollowFormat is not
    // needed.
    SelectRowOrLast(this, rows.first());
}

// For items 03 and 05 of format 2 the record is "2", "03", "05"; PasteItems depends on this order.
void CGzColListCtrl::CopySelection() {
    QStringList keys;
    GetSelectedKeys(keys);
    if (keys.isEmpty() || m_strFormat.isEmpty())
        return;
    // The record names the format the items come from before their numbers.
    keys.prepend(m_strFormat);
    listsupport::PutRecord(false, GetDatabasePath(), keys, kGzItemClipFormat);
}

void CGzColListCtrl::PasteItems() {
    QStringList items;
    bool isCut = false;
    // A record needs the format and at least one item, so fewer than two entries hold nothing to
    // paste.
    if (GetClipboardItems(items, isCut) < 2)
        return;
    // Taking the format off leaves only item codes, which the paste and the report both expect.
    const QString sourceFmt = items.takeFirst();
    // Into the format as the list of formats shows it, code and name.
    const QStringList pasted = GzPasteItems(m_strPasteSource, sourceFmt, items, m_format,
                                            *m_owner->m_pDatabase, m_owner->m_pLogin, m_owner->m_pLog);
    GzReportPaste(QStringLiteral("工资项目"), QStringLiteral(" 到工资表格式 ") + m_strFormat, items, pasted);
    // The list is reloaded even when nothing was pasted, but rows are selected only when something
    // was.
    Reload();
    if (!pasted.isEmpty())
        GzSelectKeysOnly(this, pasted);
}

// Acts only after the user has confirmed, with the number of selected items in the question.
void CGzColListCtrl::ClearValues() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    const QString question =
        QStringLiteral("数据被清空后，不能恢复！\n\n真的要清空这 %1 项的全年数据吗？").arg(rows.size());
    if (!platform::AskYesNo(question))
        return;
    // The items as the list shows them: one another copy replaced meanwhile keeps its values.
    QList<CGzColRecord> items;
    for (int row : rows)
        items << m_items.value(row);
    // No reload follows: the rows show number, name, formula, type and copy mark, none of the
    // amounts cleared.
    GzClearItemValues(items, *m_owner->m_pDatabase, m_owner->m_pLogin, m_owner->m_pLog);
}

// ---------------------------------------------------------------------------------------------
// The dialog

CGzFmtColDlg::CGzFmtColDlg(platform::Database *db, const CLoginSession *login, CLogWriter *log,
                           QWidget *parent)
    : CTqDlg(IDD, parent), m_pDatabase(db), m_pLogin(login), m_pLog(log), m_fmtList(this), m_colList(this) {
    setWindowTitle(QStringLiteral("工资表格式和工资项目"));
    m_bEnterMovesFocus = false;
    auto *grid = new QGridLayout(this);
    auto *fmtLabel = new QLabel(QStringLiteral("&F.工资表格式"), this);
    fmtLabel->setBuddy(&m_fmtList);
    auto *colLabel = new QLabel(QStringLiteral("&C.工资项目"), this);
    colLabel->setBuddy(&m_colList);
    grid->addWidget(fmtLabel, 0, 0);
    grid->addWidget(colLabel, 0, 1);
    grid->addWidget(&m_fmtList, 1, 0);
    grid->addWidget(&m_colList, 1, 1);
    // Spare width is shared one to three, as the item list has five columns against two.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    // The signal comes from selections made in code as well as from the user's, so reloads and
    // pastes can run FollowFormat too.
    connect(&m_fmtList, &QTreeWidget::itemSelectionChanged, this, [this] { FollowFormat(); });
    resize(720, 400);
}

// The lists are members and are destroyed one after the other. A selection change during that time
// would run FollowFormat, which uses both lists, one of them perhaps already gone; blocking the
// signals prevents it.
CGzFmtColDlg::~CGzFmtColDlg() {
    m_fmtList.blockSignals(true);
    m_colList.blockSignals(true);
}

void CGzFmtColDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_fmtList.InitList();
    m_fmtList.AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_fmtList.InsertColumns({35, 120}, {QStringLiteral("序"), QStringLiteral("格式名")});
    m_colList.InitList();
    m_colList.AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_colList.InsertColumns({45, 90, 180, 50, 130},
                            {QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("公式"),
                             QStringLiteral("值类型"), QStringLiteral("向下月复制工资数吗")});
    // The formats come first, since the items depend on the selected one. FollowFormat is called
    // even without any format, when no selection change would trigger it, and before the first
    // item can be selected.
    platform::GuardDbErrors([this] {
        m_fmtList.Reload();
        if (m_fmtList.GetItemCount() > 0)
            listsupport::SelectRowOnly(&m_fmtList, 0);
        FollowFormat();
        if (m_colList.GetItemCount() > 0)
            listsupport::SelectRowOnly(&m_colList, 0);
    });
    // With the focus on the formats, Enter modifies a format first.
    m_fmtList.setFocus();
}

void CGzFmtColDlg::FollowFormat() {
    QList<int> rows;
    m_fmtList.GetSelectedIndices(rows);
    // Only a single selected format has its items shown. With none or several selected a blank
    // record is passed on, and the item list becomes empty.
    const CGzFmtRecord format = rows.size() == 1 ? m_fmtList.m_formats.value(rows.first()) : CGzFmtRecord();
    // Guarded here as well, because a selection change can arrive outside the boundary of
    // OnCommand.
    platform::GuardDbErrors([this, &format] { m_colList.ShowFormat(format); });
}

// Passes Enter on as the modify command, if the list with the focus has it enabled; with the focus
// elsewhere nothing happens. It returns false in every case, so the data is never accepted as a
// finished dialog and the window stays open.
bool CGzFmtColDlg::CommitData() {
    CTqListCtrl *list = m_colList.hasFocus()   ? static_cast<CTqListCtrl *>(&m_colList)
                        : m_fmtList.hasFocus() ? static_cast<CTqListCtrl *>(&m_fmtList)
                                               : nullptr;
    if (list && list->IsCommandEnabled(ListCmd::Modify))
        list->OnCommand(ListCmd::Modify);
    return false;
}
