// The report tree of the 报表 tab; see the header.
#include "reports/widgets/TqbbTree.h"

#include "frame/widgets/TqMainFrm.h"
#include "frame/widgets/TqTemplateBox.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "reports/TqbbData.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/BbExChangeDlg.h"
#include "reports/widgets/BbPasswordDlgs.h"
#include "reports/widgets/BbSaveTableDlg.h"
#include "reports/widgets/ReportGroupDlgs.h"
#include "reports/widgets/ReportWindows.h"
#include "reports/widgets/TqbbFileDialog.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/WidgetServices.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

using reporttree::CommandState;
using reporttree::SubTableKind;
namespace rt = reporttree;

namespace {

// Positions in m_firstImages, the icon list ShowTree hands to AddItems. The uses check the size of
// that list first, so a short list leaves an item without its icon instead of reading past the
// end.
enum TqbbTreeImage { RootImage = 0, ReportImage = 1, OpenReportImage = 2, SubTableImage = 3 };

const QString kRootText = QStringLiteral("我的报表");
// Holds a list of two strings, sNa then srptNo. ShownSelected reads them back by position, so the
// order here and there must change together.
constexpr int kShownRecordRole = Qt::UserRole + 1;
// What the item held when the tree listed it: what a delete of the item may remove.
constexpr int kListedContentsRole = Qt::UserRole + 2;

// Adds the nodes depth first and in list order, so the position of a child item equals the
// position of its node. ShowTree depends on this when it walks down by the positions that
// FindRememberedItem found in the same list.
void AddItems(QTreeWidgetItem *parent, const QList<CBbTreeNode> &nodes, const QList<QIcon> &images) {
    for (const CBbTreeNode &node : nodes) {
        auto *item = new QTreeWidgetItem(parent, {node.Text()});
        // The catalogue row as listed: what a delete of the item may remove, what an add below it goes under.
        item->setData(0, kShownRecordRole, QStringList{node.record.sNa, node.record.srptNo});
        // Contents that were not read leave the role unset, and ListedContents then returns a
        // record whose bRead was not set to true.
        if (node.contents.bRead) {
            // One flat list: the two sums of the digest, then three values per table, namely its
            // end and the two sums of its last row. Table 1 therefore sits at positions 5, 6 and
            // 7. ListedContents decodes by the same arithmetic and rejects any other length.
            QVariantList contents = {node.contents.digest.sum[0], node.contents.digest.sum[1]};
            for (int t = 0; t < CBbListedContents::kTables; ++t)
                contents << node.contents.ends[t] << node.contents.lastRows[t].sum[0]
                         << node.contents.lastRows[t].sum[1];
            item->setData(0, kListedContentsRole, contents);
        }
        // The record decides the icon, not the depth in the tree: a row without a sub-table number
        // is a report.
        const int image = node.record.sSubNo.isEmpty() ? ReportImage : SubTableImage;
        if (image < images.size())
            item->setIcon(0, images.at(image));
        AddItems(item, node.children, images);
    }
}

} // namespace

// Falls back to the application of this widget both when there is no module and when the module
// has no application, so the group and exchange commands work without a module too.
CFrameworkApp *CTqbbTree::ModuleApp() const {
    CFrameworkApp *app = m_pModule ? m_pModule->GetApplication() : nullptr;
    return app ? app : AppOf(this);
}

CTqbbTree::CTqbbTree(QWidget *parent, CBbDataType *module) : CTqTreeCtrl(parent), m_pModule(module) {
    setObjectName(QStringLiteral("ReportTree"));
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setMouseTracking(true); // hot tracking
    InitTree();
    const auto setImage = [this](QTreeWidgetItem *item, int image) {
        // Only reports (children of the root) show whether they are open.
        if (item->parent() && !item->parent()->parent() && image < m_firstImages.size())
            item->setIcon(0, m_firstImages.at(image));
    };
    // The signal also comes when ShowTree expands the way to the remembered item, so a report
    // opened by the program gets the open icon just as one opened by a click does.
    connect(this, &QTreeWidget::itemExpanded, this,
            [setImage](QTreeWidgetItem *item) { setImage(item, OpenReportImage); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [setImage](QTreeWidgetItem *item) { setImage(item, ReportImage); });
}

CTqbbTree::~CTqbbTree() = default;

void CTqbbTree::SetOperator(OperatorNumber number, ModuleRight right) {
    m_operatorNumber = std::move(number);
    m_moduleRight = std::move(right);
}

// The commands that touch the year file go through here, so database errors meet one boundary.
// Whatever must happen together, such as a change and the reload that shows it, belongs in the
// same action.
void CTqbbTree::Guarded(const std::function<void()> &action) {
    platform::GuardDbErrors(action);
}

// A database that is not open counts as none, and the tree then shows just its root. The pointer
// is kept but not owned: the database must live until another Fill replaces it, because later
// commands and showEvent use it again.
void CTqbbTree::Fill(platform::Database *yearDb) {
    m_pDb = yearDb && yearDb->IsOpen() ? yearDb : nullptr;
    LoadTree();
}

// The root (path length 0) and a missing selection (-1) both give false, and then nNo and subNo
// stay as the caller set them. The cast is needed because GetItemPath is a non-const hook.
bool CTqbbTree::GetSelected(int &nNo, QString &subNo) const {
    QStringList path;
    if (const_cast<CTqbbTree *>(this)->GetItemPath(path) <= 0)
        return false;
    ParseItemPath(path, nNo, subNo);
    return true;
}

// Writes the path before loading, because the reload takes its selection from m_rememberedPath.
// Without a database the remembered path stays as it was.
void CTqbbTree::ShowReport(int nNo, const QString &subNo) {
    if (!m_pDb)
        return;
    BuildItemPath(m_rememberedPath, nNo, subNo);
    Guarded([this] { LoadTree(); });
}

QString CTqbbTree::GetDatabasePath() {
    return m_pDb ? m_pDb->GetName() : QString();
}

void CTqbbTree::GetIconIds(QList<unsigned> &first, QList<unsigned> &second) {
    // The ids stand in the order of TqbbTreeImage, which picks icons by position.
    first = {304, 600, 601, 625};
    second = first;
}

void CTqbbTree::LoadTree() {
    ShowTree(m_pDb ? rt::LoadReportTree(*m_pDb) : QList<CBbTreeNode>());
}

// Rebuilds all items from scratch, so no QTreeWidgetItem pointer may be kept across a call. The
// selection survives as a path of numbers in m_rememberedPath, which callers set beforehand.
void CTqbbTree::ShowTree(const QList<CBbTreeNode> &reports) {
    // Disabling a widget takes the keyboard focus from it, which is why the rebuild ends with
    // setFocus after the tree is enabled again. A reload therefore also moves the focus to the
    // tree.
    setEnabled(false);
    clear();
    m_strDbPath = GetDatabasePath();
    auto *root = new QTreeWidgetItem(this, {kRootText});
    if (!m_firstImages.isEmpty())
        root->setIcon(0, m_firstImages.first());
    AddItems(root, reports, m_firstImages);

    root->setExpanded(true);
    QTreeWidgetItem *selected = root;
    // Child positions level by level: {2, 0} leads to the first sub-table of the third report. An
    // empty result leaves the root selected.
    const QList<int> found = rt::FindRememberedItem(reports, m_rememberedPath);
    for (int i = 0; i < found.size(); ++i) {
        selected = selected->child(found.at(i));
        // Expands what lies above the target but not the target itself; for {2, 0} the third
        // report opens and its sub-table stays closed.
        if (i + 1 < found.size())
            selected->setExpanded(true);
    }
    setCurrentItem(selected);
    scrollToItem(selected);
    setEnabled(true);
    setFocus();
}

void CTqbbTree::showEvent(QShowEvent *event) {
    CTqTreeCtrl::showEvent(event);
    if (!m_pDb)
        return;
    // Must come before the reload, which deletes the items and with them the selection.
    RememberSelected();
    Guarded([this] { LoadTree(); });
}

void CTqbbTree::RememberSelected() {
    QStringList path;
    // The root counts as a selection and is remembered as an empty path. With nothing selected, or
    // an item without a number, the earlier path is kept.
    if (GetItemPath(path) >= 0)
        m_rememberedPath = path;
}

// Climbs from the item to the root and puts each number in front, so the path reads from the
// report downwards. A sub-table "(3)..." below the report "(12)..." gives {"12", "3"} and returns
// 2. Without an item argument the selected item is used.
int CTqbbTree::GetItemPath(QStringList &path, QTreeWidgetItem *item) {
    path.clear();
    if (!item)
        item = GetSelectedItem();
    if (!item)
        return -1;
    // Stops at the item without a parent, the root, whose text carries no number and would
    // otherwise spoil the path.
    for (; item && item->parent(); item = item->parent()) {
        const QString number = rt::ItemNumber(item->text(0));
        // One item without a number makes the whole path useless, so the part collected so far is
        // dropped too.
        if (number.isEmpty()) {
            path.clear();
            return -1;
        }
        path.prepend(number);
    }
    return int(path.size());
}

// Replaces whatever the menu held. An entry with a null text becomes a separator; the others carry
// their command id as the data of the action. The part after the tab is display text: no shortcut
// is bound here.
void CTqbbTree::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    popup->clear();
    static const struct {
        int id;
        const char *text;
    } items[] = {
        {rt::ID_NEW, "新增(&N)...\tCtrl+N"},
        {rt::ID_OPEN, "打开(&O)...\tCtrl+O"},
        {rt::ID_MODIFY, "修改(&S)...\tCtrl+M"},
        {rt::ID_DELETE, "删除(&R)\tDelete"},
        {0, nullptr},
        {rt::ID_MONTH_SUBTABLES, "产生当前报表的月子表"},
        {rt::ID_QUARTER_SUBTABLES, "产生当前报表的季子表"},
        {rt::ID_UNIT_SUBTABLES, "产生当前报表的单位子表"},
        {0, nullptr},
        {rt::ID_RENAME_MODULE, "修改模块标签标题 ..."},
        {0, nullptr},
        {rt::ID_OPEN_FILES, "用文件对话框打开 ..."},
        {0, nullptr},
        {rt::ID_OPEN_WITH_GROUP, "用报表(文件)组打开 ..."},
        {rt::ID_EDIT_GROUPS, "报表(文件)组 ..."},
        {rt::ID_EDIT_GROUP_FORMATS, "报表(文件)组格式 ..."},
        {0, nullptr},
        {rt::ID_TOGGLE_TEMPLATE_BOX, "关闭文档模板框(&X)"},
        {0, nullptr},
        {rt::ID_COPY, "复制(&C)\tCtrl+C"},
        {rt::ID_PASTE_STRUCTURE, "粘贴子表结构 ..."},
        {rt::ID_PASTE, "粘贴(&P)\tCtrl+V"},
        {0, nullptr},
        {rt::ID_REFRESH, "刷新"},
        {0, nullptr},
        {rt::ID_EXPORT, "导出报表 ..."},
        {rt::ID_LOAD, "载入报表 ..."},
        {0, nullptr},
        {rt::ID_HELP, "帮助(&H)\tF1"},
        {rt::ID_CALCULATOR, "计算器(&B)\tF12"},
    };
    for (const auto &item : items) {
        if (!item.text) {
            popup->addSeparator();
            continue;
        }
        QAction *action = popup->addAction(QString::fromUtf8(item.text));
        action->setData(item.id);
    }
}

// Collects the facts afresh on each call and leaves the decision to reporttree::IsCommandAllowed.
// Before SetOperator is called the operator number is empty.
bool CTqbbTree::IsCommandAllowed(int id) {
    CommandState state;
    QStringList path;
    state.nPathCount = GetItemPath(path);
    state.strOperatorNo = m_operatorNumber ? m_operatorNumber() : QString();
    state.hasRight = m_moduleRight;
    state.bHasUnitTable = m_pDb && m_pDb->HasTable(QStringLiteral("PM"));
    // The clipboard is looked at for this one command; for other ids false means "not asked", not
    // "nothing there".
    state.bClipboardHasTree = id == rt::ID_PASTE_STRUCTURE && listsupport::ClipboardHasFormat(m_nClipFormat);
    return reporttree::IsCommandAllowed(id, state);
}

void CTqbbTree::contextMenuEvent(QContextMenuEvent *event) {
    event->accept();
    QPoint globalPos = event->globalPos();
    // A right click first makes the item under the pointer current, because the enabling rules and
    // the command work on the selection. A click beside the items keeps the current one. Opened by
    // key, the menu appears over the current item instead.
    if (event->reason() == QContextMenuEvent::Mouse) {
        if (QTreeWidgetItem *item = itemAt(event->pos()))
            setCurrentItem(item);
    } else if (QTreeWidgetItem *item = currentItem()) {
        globalPos = viewport()->mapToGlobal(visualItemRect(item).center());
    }
    QMenu *popup = GetPopupMenu();
    if (!popup)
        return;
    UpdatePopup();
    const int id = uiw::RunPopupMenu(popup, globalPos);
    // 0 means that nothing was chosen, so no command may have the id 0.
    if (id != 0)
        RunCommand(id);
}

// Checks the enabling rules itself, since a command can also be run without the menu having been
// shown. Ids without a case of their own go on to OnCommand of the base tree.
void CTqbbTree::RunCommand(int id) {
    if (!IsCommandEnabled(id))
        return;
    switch (id) {
    case rt::ID_MONTH_SUBTABLES:
        GenerateSubTables(rt::MonthSubTables);
        break;
    case rt::ID_QUARTER_SUBTABLES:
        GenerateSubTables(rt::QuarterSubTables);
        break;
    case rt::ID_UNIT_SUBTABLES:
        GenerateSubTables(rt::UnitSubTables);
        break;
    case rt::ID_RENAME_MODULE:
        if (CTqMainFrm *frame = GetTqMainFrm(); frame && frame->TemplateBox())
            Guarded([frame] { frame->TemplateBox()->OnRenameModule(); });
        break;
    case rt::ID_TOGGLE_TEMPLATE_BOX:
        ShowTemplateBox(!IsTemplateBoxVisible());
        break;
    case rt::ID_OPEN_FILES:
        Guarded([this] {
            if (m_pModule)
                OpenReportFilesCommand(*m_pModule, m_pDb, window());
        });
        break;
    case rt::ID_OPEN_WITH_GROUP:
        Guarded([this] {
            if (m_pModule)
                OpenWithGroupCommand(*m_pModule, m_pDb);
        });
        break;
    case rt::ID_EDIT_GROUPS:
        Guarded([this] { EditGroupsCommand(m_pDb, ModuleApp()); });
        break;
    case rt::ID_EDIT_GROUP_FORMATS:
        Guarded([this] { EditGroupFormatsCommand(m_pDb, ModuleApp()); });
        break;
    case rt::ID_EXPORT:
        Guarded([this] { RunExchangeCommand(CBbExChangeDlg::ExportMode, m_pDb, ModuleApp()); });
        break;
    case rt::ID_LOAD:
        Guarded([this] { RunExchangeCommand(CBbExChangeDlg::LoadMode, m_pDb, ModuleApp()); });
        // The selection is remembered by number and the reload is a guarded action of its own, so
        // it does not depend on the exchange running to its end.
        RememberSelected();
        Guarded([this] { LoadTree(); });
        break;
    case rt::ID_PASTE_STRUCTURE:
        PasteStructure();
        break;
    case rt::ID_REFRESH:
        RememberSelected();
        Guarded([this] { LoadTree(); });
        break;
    default:
        OnCommand(id);
        break;
    }
}

// The password belongs to the report, so for a sub-table the caller passes the number of its
// report and the same password is asked. A report without one passes with no dialog.
bool CTqbbTree::CheckModifyPassword(int nNo) {
    CTqbbData header;
    if (!m_pDb || !header.ReadInfo(nNo, *m_pDb) || header.sWritePsd.isEmpty())
        return true;
    CPasswordCheckDlg dlg(header.sNa, header.sWritePsd, window());
    return platform::RunModalDialog(dlg) == platform::IDOK;
}

// The length of the path decides: below 0 nothing happens, 0 (the root) opens a new report, and
// from 1 on a sub-table is created below the selected item. The tree is not reloaded here, since
// the catalogue has no new row yet.
void CTqbbTree::OnNewItem() {
    Guarded([this] {
        QStringList path;
        const int count = GetItemPath(path);
        if (count < 0 || !m_pModule)
            return;
        if (count == 0) {
            m_pModule->OpenReportDocument(m_pDb, QString(), CTqbbDoc::StorageDatabase, -1, QString(), false);
            return;
        }
        if (!m_pDb)
            return;
        int nNo = -1;
        QString subNo;
        ParseItemPath(path, nNo, subNo);
        CBbSaveTableDlg dlg(CBbSaveTable::NewSubTable, nNo, subNo, *m_pDb, window());
        if (platform::RunModalDialog(dlg) != platform::IDOK) {
            setFocus();
            return;
        }
        const CBbCatalogRecord sub = dlg.SubRecord();
        // The first save writes the catalogue row with the name and upload number given here.
        if (CTqbbDoc *doc = m_pModule->OpenReportDocument(m_pDb, QString(), CTqbbDoc::StorageDatabase,
                                                          sub.nNo, sub.sSubNo, false)) {
            doc->m_data.sTitle = sub.sNa;
            doc->m_data.srptNo = sub.srptNo;
            doc->m_bNewSubTable = true;
        }
    });
}

void CTqbbTree::OnOpenItem() {
    Guarded([this] {
        int nNo = -1;
        QString subNo;
        if (m_pModule && GetSelected(nNo, subNo))
            m_pModule->OpenReportDocument(m_pDb, QString(), CTqbbDoc::StorageDatabase, nNo, subNo, false);
    });
}

void CTqbbTree::OnModifyItem() {
    Guarded([this] {
        int nNo = -1;
        QString subNo;
        if (!m_pDb || !GetSelected(nNo, subNo) || !CheckModifyPassword(nNo))
            return;
        // An empty sub-table number means the report itself is selected; the mode also decides
        // which of the two dialog records is taken below.
        const int mode = subNo.isEmpty() ? CBbSaveTable::ModifyReport : CBbSaveTable::ModifySubTable;
        CBbSaveTableDlg dlg(mode, nNo, subNo, *m_pDb, window());
        if (platform::RunModalDialog(dlg) != platform::IDOK) {
            setFocus();
            return;
        }
        const CBbCatalogRecord &changed =
            mode == CBbSaveTable::ModifyReport ? dlg.MainRecord() : dlg.SubRecord();
        // The windows open on the report keep what is stored now as what they loaded.
        if (!(changed == dlg.LoadedRecord()))
            TheReportWindows().TakeCatalogChange(dlg.LoadedRecord(), changed);
        // Built from the changed record, so an item that was given another number is found and
        // selected again after the reload.
        BuildItemPath(m_rememberedPath, changed.nNo,
                      mode == CBbSaveTable::ModifyReport ? QString() : changed.sSubNo);
        LoadTree();
    });
}

// Works from the row and contents stored when the item was listed, not from a fresh read, so
// DeleteShownItem can compare what the operator saw with what the year file holds now. Reloading
// first would lose that basis.
void CTqbbTree::OnDeleteItem() {
    Guarded([this] {
        CBbCatalogRecord shown;
        if (!m_pDb || !ShownSelected(shown))
            return;
        // Handed over as a callback, so the dialog appears when DeleteShownItem calls for it and
        // the deletion code needs no window.
        const auto checkPassword = [this](const QString &name, const QString &expected) {
            CPasswordCheckDlg dlg(name, expected, window());
            return platform::RunModalDialog(dlg) == platform::IDOK;
        };
        switch (rt::DeleteShownItem(shown, ListedContents(), *m_pDb, checkPassword)) {
        case rt::DeleteResult::Declined:
            setFocus();
            return;
        case rt::DeleteResult::Refused:
            // The tree shows the catalogue as it is now.
            RememberSelected();
            LoadTree();
            return;
        case rt::DeleteResult::Deleted:
            // The path still names the deleted item; FindRememberedItem settles what is selected
            // in its place, with the root as the last resort.
            BuildItemPath(m_rememberedPath, shown.nNo, shown.sSubNo);
            LoadTree();
            return;
        }
    });
}

void CTqbbTree::PasteItems() {
    Guarded([this] {
        QStringList keys;
        bool isCut = false;
        if (!m_pDb || !GetClipboardItems(keys, isCut))
            return;
        // Filled by PasteReport and used once it succeeds, to select the new report. Otherwise the
        // tree is left as it stands.
        int newNo = -1;
        if (!reporttree::PasteReport(keys, m_strPasteSource, *m_pDb, newNo))
            return;
        BuildItemPath(m_rememberedPath, newNo, QString());
        LoadTree();
    });
}

void CTqbbTree::PasteStructure() {
    Guarded([this] {
        QStringList keys;
        bool isCut = false;
        CBbCatalogRecord target;
        // The target is taken as listed, and the root cannot be one, because ShownSelected fails
        // for it.
        if (!m_pDb || !ShownSelected(target) || !GetClipboardItems(keys, isCut) || keys.isEmpty())
            return;
        // Refused, the tree shows the catalogue as it is now.
        RememberSelected();
        reporttree::PasteStructure(keys, m_strPasteSource, target, *m_pDb);
        LoadTree();
    });
}

void CTqbbTree::GenerateSubTables(SubTableKind kind) {
    Guarded([this, kind] {
        CBbCatalogRecord parent;
        if (!m_pDb || !ShownSelected(parent))
            return;
        reporttree::GenerateSubTables(kind, parent, *m_pDb);
        // The old items still exist at this point, so the parent can be remembered after the
        // generation; the new sub-tables appear with the reload.
        RememberSelected();
        LoadTree();
    });
}

CBbListedContents CTqbbTree::ListedContents() const {
    CBbListedContents contents;
    const QVariantList listed =
        currentItem() ? currentItem()->data(0, kListedContentsRole).toList() : QVariantList();
    // The exact length tells stored contents from an unset role, which reads as an empty list.
    // Change the layout in AddItems and the length and positions here must follow.
    if (listed.size() == 2 + 3 * CBbListedContents::kTables) {
        contents.bRead = true;
        contents.digest.sum = {listed.at(0).toULongLong(), listed.at(1).toULongLong()};
        for (int t = 0; t < CBbListedContents::kTables; ++t) {
            contents.ends[t] = listed.at(2 + 3 * t).toLongLong();
            contents.lastRows[t].sum = {listed.at(3 + 3 * t).toULongLong(),
                                        listed.at(4 + 3 * t).toULongLong()};
        }
    }
    return contents;
}

// Takes the numbers from the item texts and the name and upload number from the stored role. Other
// fields of shown keep what the caller's record held, so it is not a full catalogue row.
bool CTqbbTree::ShownSelected(CBbCatalogRecord &shown) const {
    if (!GetSelected(shown.nNo, shown.sSubNo) || !currentItem())
        return false;
    const QStringList listed = currentItem()->data(0, kShownRecordRole).toStringList();
    if (listed.size() == 2) {
        shown.sNa = listed.at(0);
        shown.srptNo = listed.at(1);
    }
    return true;
}
