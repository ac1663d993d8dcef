// The report group dialogs; see the header.
#include "reports/widgets/ReportGroupDlgs.h"

#include "frame/widgets/TqMainFrm.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "reports/BbDataType.h"
#include "reports/TqbbDoc.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FolderDlg.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace reportgroups;

namespace {

// A path format names folders with this system's separator "/", typed or filled in by 浏览路径....
const QString kPathPattern = QStringLiteral("STRING NOT *?\"'|");

// The OK button is only registered with the dialog, while the cancel button is wired straight to
// OnCancel(). The box's own accepted and rejected signals are not connected here, so a button
// added later needs its own connection.
QDialogButtonBox *OkCancel(CTqDlg *dlg, const QString &ok, const QString &cancel) {
    auto *buttons = new QDialogButtonBox(dlg);
    QPushButton *okButton = buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    dlg->SetOkButton(okButton);
    QObject::connect(buttons->addButton(cancel, QDialogButtonBox::RejectRole), &QPushButton::clicked, dlg,
                     [dlg] { dlg->OnCancel(); });
    return buttons;
}

// Fills columns 0 and 1 of the row and leaves column 2 free, where the group edit dialog puts its
// browse button beside the path. The edit belongs to parent; the caller keeps only a pointer to
// it.
CFilterEdit *ReportGroupDlgsAddEdit(QGridLayout *grid, int row, const QString &label, const QString &pattern,
                                    int limit, QWidget *parent) {
    auto *edit = new CFilterEdit(parent);
    edit->SetPattern(pattern, limit);
    auto *text = new QLabel(label, parent);
    text->setBuddy(edit);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Used after a refused save: the whole text is selected, so typing replaces the refused entry. A
// widget that is not a QLineEdit gets the focus alone.
void ReportGroupDlgsRefocus(QWidget *edit) {
    edit->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        line->selectAll();
}

// Lists of this file edit their rows through the dialogs: no open, cut, copy or paste.
bool EditOnlyRule(int id, const CTqListCtrl &list) {
    switch (id) {
    case ListCmd::Open:
    case ListCmd::Cut:
    case ListCmd::Copy:
    case ListCmd::Paste:
        return false;
    // The modify handlers take the first selected row only, so the command is offered for exactly
    // one: with two rows selected it is refused rather than applied to the upper one.
    case ListCmd::Modify: {
        QList<int> rows;
        list.GetSelectedIndices(rows);
        return rows.size() == 1;
    }
    // New and Delete pass whatever the selection is, even an empty one, so the delete handlers
    // check for a row themselves.
    default:
        return true;
    }
}

} // namespace

// --- 打开 ---

CGroupKeyList::CGroupKeyList(const CGroupKey &key, QWidget *parent) : CTqListCtrl(parent), m_key(key) {
    setObjectName(QStringLiteral("GroupKey%1").arg(key.nNo));
    InitList();
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InsertColumns({120}, {key.sName});
    // Row i shows valueNames[i]. ChosenNames() turns row numbers back into names by that index, so
    // the rows must keep this order.
    for (const QString &name : key.valueNames)
        AppendItem({name});
    clearSelection();
    setCurrentItem(nullptr);
}

// The list serves only for choosing values: commands that would add, change, remove or transfer
// rows are refused, the rest pass.
bool CGroupKeyList::IsCommandAllowed(int id) {
    switch (id) {
    case ListCmd::New:
    case ListCmd::Open:
    case ListCmd::Modify:
    case ListCmd::Delete:
    case ListCmd::Cut:
    case ListCmd::Copy:
    case ListCmd::Paste:
        return false;
    default:
        return true;
    }
}

QStringList CGroupKeyList::ChosenNames() const {
    QList<int> rows;
    GetSelectedIndices(rows);
    QStringList names;
    // The names are taken from m_key by row number, not from the cell texts. value() gives an
    // empty string for an index outside the list instead of asserting.
    for (int row : rows)
        names << m_key.valueNames.value(row);
    return names;
}

CReportGroupOpenDlg::CReportGroupOpenDlg(platform::Database &db, QWidget *parent)
    : CTqDlg(IDD, parent), m_db(db) {
    setWindowTitle(QStringLiteral("打开"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("报表："), this);
    m_combo = new QComboBox(this);
    label->setBuddy(m_combo);
    top->addWidget(label);
    top->addWidget(m_combo, 1);
    layout->addLayout(top);
    m_listArea = new QHBoxLayout;
    m_listArea->setSpacing(12);
    layout->addLayout(m_listArea, 1);
    layout->addWidget(OkCancel(this, QStringLiteral("确定"), QStringLiteral("取消")));
    // A group chosen from the list takes effect when the list closes on it.
    connect(m_combo, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // activated also fires when the entry already shown is picked again. Going on then would
        // rebuild the key lists and lose the values chosen in them.
        if (index != m_nCurrent)
            SelectGroup(index);
    });
    resize(520, 360);
}

void CReportGroupOpenDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_groups = LoadGroups(m_db);
    // Without groups the dialog rejects itself before anything is selected. m_nCurrent then stays
    // -1, which CommitData() tests before it uses the index.
    if (m_groups.isEmpty()) {
        platform::ShowMessage(QStringLiteral("未定义格式化报表组！"));
        reject();
        return;
    }
    for (const CReportGroup &g : m_groups)
        m_combo->addItem(g.sName);
    m_combo->setCurrentIndex(0);
    // Called explicitly because activated is emitted for the user's choices only, not for
    // setCurrentIndex() above.
    SelectGroup(0);
}

void CReportGroupOpenDlg::SelectGroup(int index) {
    if (index < 0 || index >= m_groups.size())
        return;
    m_nCurrent = index;
    // The old lists are deleted at once rather than later, which also takes them out of m_listArea
    // before the new ones are added. The pointers left in m_keyLists dangle until the clear() that
    // follows, so nothing may use them in between.
    for (CGroupKeyList *list : m_keyLists)
        delete list;
    m_keyLists.clear();
    // Each list is as wide as its longest value name asks for, at least six characters.
    for (const CGroupKey &key : LoadKeys(m_groups.at(index).nFormat, m_db)) {
        int longest = 6;
        for (const QString &name : key.valueNames)
            longest = std::max(longest, int(name.size()));
        auto *list = new CGroupKeyList(key, this);
        // The second argument is a stretch factor, not a width in pixels. Names of up to six
        // characters give 6 * 7 + 40 = 82 and a longest name of 20 gives 180, so the second list
        // gets a little over twice the room of the first.
        m_listArea->addWidget(list, longest * 7 + 40);
        list->show();
        m_keyLists.append(list);
    }
    layout()->activate(); // the new lists take their places at once
}

bool CReportGroupOpenDlg::CommitData() {
    if (m_nCurrent < 0)
        return false;
    QList<QPair<int, QStringList>> chosen;
    // Every key of the format is passed on, also one without a choice. With two names chosen under
    // key 1 and none under key 2 the pairs are (1, two names) and (2, empty list).
    for (const CGroupKeyList *list : m_keyLists)
        chosen.append({list->m_key.nNo, list->ChosenNames()});
    // The paths stay in the member because OpenWithGroupCommand reads them after the dialog has
    // closed. An empty result counts as nothing chosen and the commit fails.
    m_resultPaths = ExpandPaths(m_groups.at(m_nCurrent).sPath, chosen);
    if (m_resultPaths.isEmpty()) {
        platform::ShowMessage(QStringLiteral("没有选择报表！"));
        return false;
    }
    return true;
}

// --- 报表组 ---

CReportGroupList::CReportGroupList(CReportGroupDlg *owner, platform::Database &db, CLogWriter &log)
    : CTqListCtrl(owner), m_owner(owner), m_db(db), m_log(log) {
    setObjectName(QStringLiteral("GroupList"));
    InitList();
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InsertColumns({50, 200, 80, 300}, {QStringLiteral("序号"), QStringLiteral("表名"),
                                       QStringLiteral("组格式"), QStringLiteral("路径格式")});
    // After every delete, done or refused, the groups as stored now, the one shown selected kept
    // selected by number and name.
    auto *rereader = new CListRereader(*this, reportgroups::GroupRows(), {0, 1}, [this] { Fill(); });
    // The groups named are read again by number.
    rereader->SetRowsReader(CListRereader::EachRecordReader<CReportGroup>(
        *this, m_groups,
        [this](const QString &number) -> std::optional<CReportGroup> {
            // A text that is not a number gives no record, without asking the database.
            bool ok = false;
            const int nNo = number.toInt(&ok);
            return ok ? LoadGroupWithFormat(m_db, nNo) : std::nullopt;
        },
        [](const CReportGroup &g) {
            // Same four cells in the same order as in Fill() and in the column titles; a column
            // added to one has to be added to all three.
            return ListRow{{QString::number(g.nNo), g.sName, g.sFormatName, g.sPath}};
        },
        &CListRereader::ByNumber));
}

// Rows and m_groups are rebuilt together so that row i is m_groups[i]; the modify and delete
// handlers index m_groups by row. No row is selected here, so callers follow with SelectGroup()
// where they need one.
void CReportGroupList::Fill() {
    clear();
    m_groups = LoadGroupsWithFormats(m_db);
    for (const CReportGroup &g : m_groups)
        AppendItem({QString::number(g.nNo), g.sName, g.sFormatName, g.sPath});
    setFocus();
}

bool CReportGroupList::IsCommandAllowed(int id) {
    return EditOnlyRule(id, *this);
}

void CReportGroupList::SelectGroup(int nNo, int index) {
    clearSelection();
    int row = -1;
    for (int i = 0; i < m_groups.size() && row < 0; ++i)
        if (m_groups.at(i).nNo == nNo)
            row = i;
    // The index counts only when no group has the number, and it is cut to the last row: index 5
    // in a list of three gives row 2. The default -1 stays -1 and selects nothing, as does an
    // empty list.
    if (row < 0)
        row = std::min(index, GetItemCount() - 1);
    if (row >= 0) {
        QTreeWidgetItem *item = topLevelItem(row);
        item->setSelected(true);
        setCurrentItem(item);
        scrollToItem(item);
    }
}

void CReportGroupList::OnNewItem() {
    platform::GuardDbErrors([this] {
        // Each new group is proposed from the last one listed when the command began.
        const int row = GetItemCount() - 1;
        // The loop offers one new group after another until a dialog ends without OK. row stays
        // fixed while Fill() renews m_groups: name, format and path keep coming from the same row,
        // but the number comes from the group then listed last. If that is group 3 the first
        // dialog proposes 4; once 4 is saved and listed last, the next proposes 5.
        while (true) {
            // Each opens where the one before was closed, else in the main window's corner.
            CReportGroupEditDlg dlg(true, row, m_groups, m_db, m_log, m_owner);
            dlg.PlaceSelf(m_owner->m_editRect);
            const int answer = platform::RunModalDialog(dlg);
            // Taken before the answer is tested, so a cancelled dialog also leaves its place for
            // the next one.
            m_owner->m_editRect = dlg.RememberedPlace();
            if (answer != platform::IDOK)
                break;
            // Fill() has to run first: SelectGroup() looks the saved number up in m_groups, which
            // lacks the new group until then.
            Fill();
            SelectGroup(dlg.m_nSavedNo);
        }
    });
}

void CReportGroupList::OnModifyItem() {
    platform::GuardDbErrors([this] {
        const int row = GetFirstSelectedItem();
        if (row < 0)
            return;
        CReportGroupEditDlg dlg(false, row, m_groups, m_db, m_log, m_owner);
        dlg.PlaceSelf(m_owner->m_editRect);
        const int answer = platform::RunModalDialog(dlg);
        m_owner->m_editRect = dlg.RememberedPlace();
        if (answer != platform::IDOK)
            return;
        // The list is read again and the row found by the saved number, since a change of number
        // can move the group to another row.
        Fill();
        SelectGroup(dlg.m_nSavedNo);
    });
}

void CReportGroupList::OnDeleteItems() {
    platform::GuardDbErrors([this] {
        // The delete reports its outcome and the list reads the groups again (CListRereader);
        // once done, the row at the same position is selected (the last row after the last).
        const int row = GetFirstSelectedItem();
        if (row >= 0 && DeleteGroup(m_groups.at(row), m_db, m_log))
            CListRereader::SelectAfterDelete(*this, row);
    });
}

// The dialog has only a close button: each add, change or delete is stored by its own command, so
// nothing is left to confirm here. m_editRect lives in this dialog, and the list reads and writes
// it through its owner pointer.
CReportGroupDlg::CReportGroupDlg(platform::Database &db, CLogWriter &log, QWidget *parent)
    : CTqDlg(IDD, parent) {
    setWindowTitle(QStringLiteral("报表组"));
    auto *layout = new QVBoxLayout(this);
    m_list = new CReportGroupList(this, db, log);
    layout->addWidget(m_list, 1);
    auto *buttons = new QDialogButtonBox(this);
    connect(buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole), &QPushButton::clicked,
            this, [this] { OnCancel(); });
    layout->addWidget(buttons);
    resize(680, 360);
}

void CReportGroupDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_list->Fill();
    // The number -1 stands for no group, so the lookup falls through to index 0 and the first row
    // is selected.
    if (m_list->GetItemCount() > 0)
        m_list->SelectGroup(-1, 0);
}

// The groups are copied into the dialog, so row and m_groups stay matched for its whole life even
// if the list behind it is read again.
CReportGroupEditDlg::CReportGroupEditDlg(bool add, int row, const QList<CReportGroup> &groups,
                                         platform::Database &db, CLogWriter &log, QWidget *parent)
    : CTqDlg(IDD, parent), m_bAdd(add), m_nRow(row), m_groups(groups), m_db(db), m_log(log) {
    setWindowTitle(add ? QStringLiteral("增加格式组报表") : QStringLiteral("修改格式组报表"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_editNumber = ReportGroupDlgsAddEdit(grid, 0, QStringLiteral("报表序号："),
                                          QStringLiteral("STRING DIGIT"), 3, this);
    m_editName =
        ReportGroupDlgsAddEdit(grid, 1, QStringLiteral("表名："), QStringLiteral("MDBSTRING"), 250, this);
    grid->addWidget(new QLabel(QStringLiteral("组格式："), this), 2, 0);
    m_combo = new QComboBox(this);
    grid->addWidget(m_combo, 2, 1);
    m_editPath = ReportGroupDlgsAddEdit(grid, 3, QStringLiteral("路径格式："), kPathPattern, 250, this);
    auto *browse = new QPushButton(QStringLiteral("浏览路径..."), this);
    grid->addWidget(browse, 3, 2);
    connect(browse, &QPushButton::clicked, this, [this] {
        CFolderDlg folder(QString(), this);
        if (platform::RunModalDialog(folder) == platform::IDOK) {
            // The folder with its separator: the file's part of the format is typed after it.
            QString path = folder.GetFolder();
            // The separator is added only where it is missing: "/data" becomes "/data/", while the
            // root "/" stays as it is. The result replaces the whole path format, including a file
            // part typed before.
            if (!path.endsWith(QLatin1Char('/')))
                path += QLatin1Char('/');
            m_editPath->setText(path);
            m_editPath->setFocus();
            m_editPath->end(false);
        }
    });
    layout->addLayout(grid);
    layout->addWidget(OkCancel(this, QStringLiteral("确定"), QStringLiteral("取消")));
}

void CReportGroupEditDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_formats = LoadFormatRows(0, -1, -1, m_db);
    // A group has to name a format, so without any format the dialog rejects itself before the
    // fields are filled.
    if (m_formats.isEmpty()) {
        platform::ShowMessage(QStringLiteral("未定义报表格式组！"));
        reject();
        return;
    }
    for (const CGroupFormatRow &f : m_formats)
        m_combo->addItem(f.sName);
    // No row to start from, as when the first group is added to an empty list: the fields stay
    // blank and the first format is preselected.
    if (m_nRow < 0 || m_nRow >= m_groups.size()) {
        m_combo->setCurrentIndex(0);
        return;
    }
    const CReportGroup &g = m_groups.at(m_nRow);
    m_editPath->setText(g.sPath);
    m_editName->setText(g.sName);
    // A new group gets the number after the last listed group, whichever row the other fields come
    // from; a modified one shows its own.
    m_editNumber->setText(QString::number(m_bAdd ? m_groups.last().nNo + 1 : g.nNo));
    int index = -1;
    for (int i = 0; i < m_formats.size(); ++i)
        if (m_formats.at(i).nNo == g.nFormat)
            index = i;
    // If the group's format is not among those loaded, index is still -1 and the combo shows no
    // choice. CommitData() then passes format -1 and an empty format name unless the user picks
    // one.
    m_combo->setCurrentIndex(index);
}

bool CReportGroupEditDlg::CommitData() {
    GroupEdit edit;
    edit.bAdd = m_bAdd;
    // The condition reads as (m_bAdd || m_nRow < 0). For a change this is the number the group was
    // listed under, which may differ from the one now in the field.
    edit.nOldNo = m_bAdd || m_nRow < 0 ? -1 : m_groups.at(m_nRow).nNo;
    edit.strNumber = m_editNumber->text();
    const int index = m_combo->currentIndex();
    edit.nFormat = index >= 0 && index < m_formats.size() ? m_formats.at(index).nNo : -1;
    edit.strFormatName = index >= 0 && index < m_formats.size() ? m_formats.at(index).sName : QString();
    edit.strName = m_editName->text();
    edit.strPath = m_editPath->text();
    // On a change the group goes along as it was when listed, beside the values typed; on an add,
    // loaded keeps its default.
    if (!m_bAdd && m_nRow >= 0 && m_nRow < m_groups.size())
        edit.loaded = m_groups.at(m_nRow);
    int focus = 0;
    // Starts false so that a database error which leaves the lambda before the assignment still
    // counts as not saved.
    bool saved = false;
    platform::GuardDbErrors([&] { saved = SaveGroup(edit, m_db, m_log, m_nSavedNo, focus); });
    // A focus of 0 means that no field was named, and the focus stays where it is. A code other
    // than number or name leads to the path.
    if (!saved && focus)
        ReportGroupDlgsRefocus(focus == NumberField ? m_editNumber
                               : focus == NameField ? m_editName
                                                    : m_editPath);
    return saved;
}

// --- 报表组格式 ---

CGroupFormatList::CGroupFormatList(CGroupFormatDlg *owner, int level)
    : CTqListCtrl(owner), m_nLevel(level), m_owner(owner) {
    setObjectName(QStringLiteral("FormatList%1").arg(level));
    InitList();
    // One row at a time, because the lists below show the contents of a single format or key.
    SetSingleSelection(true);
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InsertColumns({50, level == 2 ? 280 : 140}, {QStringLiteral("序号"), QStringLiteral("名称")});
    // Only formats and keys have a list below them; level 2, the values, needs no connection.
    if (level < 2)
        connect(this, &QTreeWidget::itemSelectionChanged, this,
                [this] { platform::GuardDbErrors([this] { m_owner->RefillBelow(m_nLevel); }); });
}

// -1 also serves as "none" further on: Fill() passes it to LoadFormatRows() as the format or key
// when the list above has no selection.
int CGroupFormatList::CurrentNumber() const {
    const int row = GetFirstSelectedItem();
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).nNo : -1;
}

QString CGroupFormatList::CurrentName() const {
    const int row = GetFirstSelectedItem();
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).sName : QString();
}

void CGroupFormatList::Fill() {
    // Without the blocker, clear() could emit itemSelectionChanged and start RefillBelow() while
    // m_rows still holds the old rows. In return a caller has to bring the lists below up to date
    // itself.
    const QSignalBlocker quiet(this);
    clear();
    // The rows depend on what is selected above, so the lists must be filled from level 0 down,
    // each with its selection set before the next is filled. Level 0 loads with (-1, -1), level 1
    // with (format, -1) and level 2 with both numbers.
    const int format = m_nLevel >= 1 ? m_owner->m_lists[0]->CurrentNumber() : -1;
    const int key = m_nLevel == 2 ? m_owner->m_lists[1]->CurrentNumber() : -1;
    m_rows = LoadFormatRows(m_nLevel, format, key, m_owner->m_db);
    // The keys and values below the current format, read as the key list shows them, the values of
    // the key shown as the value list shows them: what a delete of the format or a key takes.
    if (m_nLevel == 1) {
        // Filling the keys replaces the whole record of the format, so values noted by an earlier
        // fill of level 2 are dropped with it.
        m_owner->m_formatRead = FormatBranch(format, m_owner->m_db);
    } else if (m_nLevel == 2 && key >= 0) {
        // Only the part of the shown key is exchanged; other keys keep their entries. Value 5 of
        // key 3 has the code "3/5", and the slash in the prefix "3/" keeps the entries of key 30,
        // such as "30/5", from being removed as well.
        const QString prefix = QString::number(key) + u'/';
        QList<CRowName> &read = m_owner->m_formatRead;
        read.removeIf([&prefix](const CRowName &name) { return name.code.startsWith(prefix); });
        for (const CGroupFormatRow &r : m_rows)
            read.append(CRowName(prefix + QString::number(r.nNo), r.sName));
    }
    for (const CGroupFormatRow &r : m_rows)
        AppendItem({QString::number(r.nNo), r.sName});
}

bool CGroupFormatList::IsCommandAllowed(int id) {
    return EditOnlyRule(id, *this);
}

void CGroupFormatList::SelectNumber(int nNo, int index) {
    int row = -1;
    for (int i = 0; i < m_rows.size() && row < 0; ++i)
        if (m_rows.at(i).nNo == nNo)
            row = i;
    if (row < 0)
        row = std::min(index, GetItemCount() - 1);
    clearSelection();
    if (row >= 0) {
        QTreeWidgetItem *item = topLevelItem(row);
        setCurrentItem(item);
        item->setSelected(true);
        scrollToItem(item);
    }
    // Called directly rather than left to the selection signal: clearing a selection that is
    // already empty emits nothing, yet the lists below must still be emptied or reloaded. For
    // level 2 the call does nothing.
    m_owner->RefillBelow(m_nLevel);
    setFocus();
}

void CGroupFormatList::OnNewItem() {
    platform::GuardDbErrors([this] {
        const int row = GetItemCount() - 1;
        while (true) {
            // The dialog places itself from m_editRect in its constructor, so the place stored
            // after one pass is where the next one opens. Unlike the group list, each of the three
            // lists remembers its own place.
            CGroupFormatEditDlg dlg(true, row, *this, *m_owner);
            const int answer = platform::RunModalDialog(dlg);
            m_editRect = dlg.RememberedPlace();
            if (answer != platform::IDOK)
                break;
            // Fill() runs with signals blocked and leaves the lists below untouched;
            // SelectNumber() then selects the saved row and refills them.
            Fill();
            SelectNumber(dlg.m_nSavedNo);
        }
    });
}

void CGroupFormatList::OnModifyItem() {
    platform::GuardDbErrors([this] {
        const int row = GetFirstSelectedItem();
        if (row < 0)
            return;
        CGroupFormatEditDlg dlg(false, row, *this, *m_owner);
        const int answer = platform::RunModalDialog(dlg);
        m_editRect = dlg.RememberedPlace();
        if (answer != platform::IDOK)
            return;
        // Same order as after an add: the rows must be fresh before the saved number, possibly a
        // changed one, is looked up.
        Fill();
        SelectNumber(dlg.m_nSavedNo);
    });
}

void CGroupFormatList::OnDeleteItems() {
    platform::GuardDbErrors([this] {
        const int row = GetFirstSelectedItem();
        if (row < 0)
            return;
        // The format and key that own the row come from the selections in the lists above. They
        // are read before the delete, because rereading the lists afterwards sets those selections
        // anew.
        const int format = m_nLevel >= 1 ? m_owner->m_lists[0]->CurrentNumber() : -1;
        const int key = m_nLevel == 2 ? m_owner->m_lists[1]->CurrentNumber() : -1;
        // The delete reports its outcome and the lists read their rows again (ReadAgain); once
        // done, the row at the same position is selected (the last row after the last), and the
        // lists below show its rows.
        if (DeleteFormatRow(m_nLevel, format, key, m_rows.at(row), m_owner->m_formatRead, m_owner->m_db,
                            m_owner->m_log)) {
            CListRereader::SelectAfterDelete(*this, row);
            setFocus();
        }
    });
}

// The listener calls ReadAgain() on writes to the format rows. It is the last member declared and
// so the first destroyed, which ends it while the members its callback uses still exist.
CGroupFormatDlg::CGroupFormatDlg(platform::Database &db, CLogWriter &log, QWidget *parent)
    : CTqDlg(IDD, parent), m_db(db), m_log(log),
      m_formatsListener(reportgroups::FormatRows(), [this](const QStringList &) { ReadAgain(); }) {
    setWindowTitle(QStringLiteral("报表组格式"));
    auto *layout = new QVBoxLayout(this);
    auto *lists = new QHBoxLayout;
    const char *titles[] = {"格式：", "关键字：", "值："};
    for (int level = 0; level < 3; ++level) {
        auto *column = new QVBoxLayout;
        column->addWidget(new QLabel(QString::fromUtf8(titles[level]), this));
        // The array index is the level: Fill() and CommitData() expect formats in m_lists[0] and
        // keys in m_lists[1].
        m_lists[level] = new CGroupFormatList(this, level);
        column->addWidget(m_lists[level], 1);
        // The columns share the width 1 : 1 : 2, the values taking half.
        lists->addLayout(column, level == 2 ? 2 : 1);
    }
    layout->addLayout(lists, 1);
    auto *buttons = new QDialogButtonBox(this);
    connect(buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole), &QPushButton::clicked,
            this, [this] { OnCancel(); });
    layout->addWidget(buttons);
    resize(720, 380);
}

void CGroupFormatDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_lists[0]->Fill();
    // No row has the number -1, so the first format is selected; the call also fills keys and
    // values through RefillBelow(), which is why only level 0 is filled here.
    m_lists[0]->SelectNumber(-1, 0);
}

void CGroupFormatDlg::ReadAgain() {
    // What names the row each list shows selected, read before any list is filled again: the
    // lists below follow the list above as it is read.
    QString shown[3];
    // Number and name are joined by the control character U+001F, so different rows cannot run
    // together: number 1 with name "2x" and number 12 with name "x" would otherwise both read
    // "12x".
    for (int level = 0; level < 3; ++level) {
        const int row = m_lists[level]->GetFirstSelectedItem();
        if (row >= 0)
            shown[level] =
                m_lists[level]->GetItemText(row, 0) + u'\x1f' + m_lists[level]->GetItemText(row, 1);
    }
    // Runs from the format down because each Fill() reads the selection just restored in the lists
    // above it.
    for (int level = 0; level < 3; ++level) {
        CGroupFormatList *list = m_lists[level];
        // Keeps the restored selection from triggering RefillBelow(), which would select the first
        // row of each lower list instead of the one remembered for it.
        const QSignalBlocker quiet(list);
        platform::GuardDbErrors([list] { list->Fill(); });
        list->clearSelection();
        // An empty entry means the list had no selection, and the loop is skipped. If the row is
        // no longer found, the list stays unselected and the next level loads with -1.
        for (int row = 0; row < list->GetItemCount() && !shown[level].isEmpty(); ++row)
            if (list->GetItemText(row, 0) + u'\x1f' + list->GetItemText(row, 1) == shown[level]) {
                QTreeWidgetItem *item = list->topLevelItem(row);
                list->setCurrentItem(item);
                item->setSelected(true);
                list->scrollToItem(item);
                break;
            }
    }
}

// Works downwards and selects the first row of each list before filling the next: after a new
// format is chosen, its first key is selected and the values shown are those of that key. An empty
// key list yields key -1 for the values.
void CGroupFormatDlg::RefillBelow(int level) {
    for (int below = level + 1; below < 3; ++below) {
        m_lists[below]->Fill();
        if (m_lists[below]->GetItemCount() > 0) {
            // The blocker inside Fill() has ended by now. Without this one, selecting the first
            // key would emit its signal and fill the values from within this loop, which is about
            // to fill them anyway.
            const QSignalBlocker quiet(m_lists[below]);
            QTreeWidgetItem *item = m_lists[below]->topLevelItem(0);
            m_lists[below]->setCurrentItem(item);
            item->setSelected(true);
        }
    }
}

// Holds references to the list and its dialog, not copies, so both must outlive it; the list's
// commands create it on the stack and run it modally. Rows and parent selections are read from
// them when the dialog opens and again on commit.
CGroupFormatEditDlg::CGroupFormatEditDlg(bool add, int row, CGroupFormatList &list, CGroupFormatDlg &owner)
    : CTqDlg(IDD, &owner), m_bAdd(add), m_nRow(row), m_list(list), m_owner(owner) {
    setWindowTitle(add ? QStringLiteral("增加") : QStringLiteral("修改"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_editNumber =
        ReportGroupDlgsAddEdit(grid, 0, QStringLiteral("序号："), QStringLiteral("STRING DIGIT"), 3, this);
    m_editName =
        ReportGroupDlgsAddEdit(grid, 1, QStringLiteral("名称："), QStringLiteral("MDBSTRING"), 100, this);
    layout->addLayout(grid);
    layout->addWidget(OkCancel(this, QStringLiteral("确定"), QStringLiteral("取消")));
    // Where the list's dialog was last closed, else the main window's bottom-right corner.
    PlaceSelf(list.m_editRect);
}

void CGroupFormatEditDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // Adding to an empty list comes here with row -1 and leaves both fields blank.
    if (m_nRow < 0 || m_nRow >= m_list.m_rows.size())
        return;
    m_editName->setText(m_list.m_rows.at(m_nRow).sName);
    // An add proposes the number after the last row, so a list ending with 7 gives 8; a change
    // shows the row's own number.
    m_editNumber->setText(
        QString::number(m_bAdd ? m_list.m_rows.last().nNo + 1 : m_list.m_rows.at(m_nRow).nNo));
}

bool CGroupFormatEditDlg::CommitData() {
    FormatEdit edit;
    edit.nLevel = m_list.m_nLevel;
    edit.bAdd = m_bAdd;
    // Format and key are read at every level, also where the edited row is itself a format or a
    // key; nLevel tells SaveFormatRow() which kind of row is meant.
    edit.nFormat = m_owner.m_lists[0]->CurrentNumber();
    edit.nKey = m_owner.m_lists[1]->CurrentNumber();
    edit.strFormatName = m_owner.m_lists[0]->CurrentName();
    edit.strKeyName = m_owner.m_lists[1]->CurrentName();
    // Only a change has an old number. It is kept apart from strNumber because the number itself
    // can be edited.
    edit.nOldNo = m_bAdd || m_nRow < 0 ? -1 : m_list.m_rows.at(m_nRow).nNo;
    edit.strNumber = m_editNumber->text();
    edit.strName = m_editName->text();
    if (!m_bAdd && m_nRow >= 0 && m_nRow < m_list.m_rows.size())
        edit.loaded = m_list.m_rows.at(m_nRow);
    int focus = 0;
    bool saved = false;
    platform::GuardDbErrors(
        [&] { saved = SaveFormatRow(edit, m_owner.m_db, m_owner.m_log, m_nSavedNo, focus); });
    // There are just two fields, so any code other than the number leads to the name.
    if (!saved && focus)
        ReportGroupDlgsRefocus(focus == NumberField ? m_editNumber : m_editName);
    return saved;
}

// --- the tree's commands ---

void OpenWithGroupCommand(CBbDataType &module, platform::Database *db) {
    // Without a database the command ends silently, before a dialog is built that needs a
    // reference to one.
    if (!db)
        return;
    CReportGroupOpenDlg dlg(*db, QApplication::activeWindow());
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    // The dialog object is still alive after closing, so its paths can be read here. They are
    // opened one by one in the order ExpandPaths() gave them.
    for (const QString &path : dlg.m_resultPaths)
        module.OpenReportDocument(db, path, CTqbbDoc::StorageFile, -1, QString(), false);
}

void EditGroupsCommand(platform::Database *db, CFrameworkApp *app) {
    if (!db)
        return;
    CReportGroupDlg dlg(*db, LogOf(app), QApplication::activeWindow());
    // The answer is ignored: the list's commands have stored their changes already, and closing
    // the window takes nothing back.
    platform::RunModalDialog(dlg);
}

void EditGroupFormatsCommand(platform::Database *db, CFrameworkApp *app) {
    if (!db)
        return;
    // As with the groups, the dialog gets references to the database and the log, which have to
    // stay valid until the modal run returns.
    CGroupFormatDlg dlg(*db, LogOf(app), QApplication::activeWindow());
    platform::RunModalDialog(dlg);
}
