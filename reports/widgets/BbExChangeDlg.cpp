// The report data exchange dialog; see the header.
#include "reports/widgets/BbExChangeDlg.h"

#include "app/FrameworkApp.h"
#include "app/SysCsRecord.h"
#include "app/SystemTables.h"
#include "app/TextChecks.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/FileChooser.h"
#include "platform/shell/ModalDialog.h"
#include "reports/widgets/BbPasswordDlgs.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListServices.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace rt = reporttree;

namespace {

// Key of the system database rows that remember this dialog's last values. The second key is the
// dialog mode for the data file path (0 export, 1 load) and 2 for the unit name, so a further mode
// must not take the value 2.
constexpr int kExchangeCs = 9010;
constexpr int kUnitNameCsN = 2;
enum Image { Loadable = 0, NotLoadable = 1 };

QAction *FindAction(QMenu *menu, int id) {
    for (QAction *a : menu->actions())
        if (a->data().toInt() == id)
            return a;
    return nullptr;
}

// The number text of a tree item: report number and sub-table levels joined by "\".
QString NumberText(const QStringList &path) {
    // The levels "5" and "2" give 5\2, the form that SelectNumber splits again and that the list
    // columns are compared with.
    return path.join(QLatin1Char('\\'));
}

} // namespace

// --- the list ---

CBbExChangeList::CBbExChangeList(CBbExChangeDlg *owner) : CTqListCtrl(owner), m_owner(owner) {
    setObjectName(QStringLiteral("ExchangeList"));
    InitList();
    SetSingleSelection(true);
    AddExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    InsertColumns({100, 100, 160},
                  {QStringLiteral("上报表号"), QStringLiteral("原表号"), QStringLiteral("原表名")});
    // Qt emits itemChanged for changes made by code as well as for typing. m_bEditing marks the
    // former, so that only an edit of column 0 by the operator reaches SetUploadNumber.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (m_bEditing || column != 0)
            return;
        const int row = indexOfTopLevelItem(item);
        platform::GuardDbErrors([this, row, item] { SetUploadNumber(row, item->text(0)); });
    });
}

// The list items themselves are the store of the rows. The upload number is read from the UserRole
// data and not from the shown text, so typed text counts only once SetUploadNumber has accepted
// it.
QList<CBbExChangeRow> CBbExChangeList::Rows() const {
    QList<CBbExChangeRow> rows;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = topLevelItem(i);
        rows.append({item->data(0, Qt::UserRole).toString(), item->text(1), item->text(2)});
    }
    return rows;
}

void CBbExChangeList::SetRows(const QList<CBbExChangeRow> &rows) {
    // Filling sets data and flags on items already in the list, which would otherwise run the
    // itemChanged handler for rows still being built.
    m_bEditing = true;
    clear();
    for (const CBbExChangeRow &r : rows) {
        int srcNo = -1, tgtNo = -1;
        QString srcSub, tgtSub;
        // Export rows are always shown as loadable. In load mode CheckLoadTarget decides from the
        // source and upload numbers; the four values it fills in are not used here, only its
        // verdict.
        const bool loadable =
            m_owner->m_nMode == CBbExChangeDlg::ExportMode ||
            m_owner->m_exchange->CheckLoadTarget(r.sSource, r.sRptNo, srcNo, srcSub, tgtNo, tgtSub);
        AppendItem({r.sRptNo, r.sSource, r.sName}, loadable ? Loadable : NotLoadable);
        QTreeWidgetItem *item = topLevelItem(topLevelItemCount() - 1);
        item->setData(0, Qt::UserRole, r.sRptNo);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_bEditing = false;
}

// Rows out of range are ignored, including the -1 that OnDeleteItems passes once the list is
// empty.
void CBbExChangeList::MarkRow(int row) {
    if (row < 0 || row >= topLevelItemCount())
        return;
    clearSelection();
    QTreeWidgetItem *item = topLevelItem(row);
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
}

void CBbExChangeList::AddReport(int nNo, const QString &subNo) {
    QList<CBbExChangeRow> rows = Rows();
    CBbExChangeRow row;
    // The present rows are passed along so that the new one can be judged against them; on refusal
    // the list stays untouched.
    if (!m_owner->m_exchange->MakeExportRow(nNo, subNo, rows, row))
        return;
    rows.append(row);
    // The whole list is rebuilt, which loses the selection, so the new row is marked afterwards by
    // its index: with two rows before, it is row 2.
    SetRows(rows);
    MarkRow(int(rows.size()) - 1);
    setFocus();
}

// Column 0 holds what was typed and UserRole the last accepted number. A refused entry is undone
// by copying the stored number back into the column. The result is true only when the number
// really changed.
bool CBbExChangeList::SetUploadNumber(int row, const QString &text) {
    if (row < 0 || row >= topLevelItemCount())
        return false;
    QTreeWidgetItem *item = topLevelItem(row);
    const QString blanks = QStringLiteral(" \n\t\r");
    const QString old = TrimCharSet(item->data(0, Qt::UserRole).toString(), blanks);
    const QString typed = TrimCharSet(text, blanks);
    const auto restore = [this, item, &old] {
        m_bEditing = true;
        item->setText(0, old);
        m_bEditing = false;
    };
    // Typing 5 with blanks around it over 5 is no change, yet the text must still be reset to drop
    // the blanks.
    if (typed == old) {
        restore();
        return false;
    }
    if (!IsValidLevelCode(typed, -1, '\\')) {
        restore();
        platform::ReportError(QStringLiteral("上报表号中有非法字符！"));
        return false;
    }
    // Text and stored number must change together, or Rows() would go on handing out the old
    // number to the load plan and the export.
    m_bEditing = true;
    item->setText(0, typed);
    item->setData(0, Qt::UserRole, typed);
    m_bEditing = false;
    if (m_owner->m_nMode == CBbExChangeDlg::LoadMode) {
        int srcNo = -1, tgtNo = -1;
        QString srcSub, tgtSub;
        // A new upload number means another local target, so the row's verdict and icon are worked
        // out again.
        const bool loadable =
            m_owner->m_exchange->CheckLoadTarget(item->text(1), typed, srcNo, srcSub, tgtNo, tgtSub);
        const int image = loadable ? Loadable : NotLoadable;
        m_bEditing = true;
        if (image < m_smallImages.size())
            item->setIcon(0, m_smallImages.at(image));
        m_bEditing = false;
        // The tree must be rebuilt first: it is drawn from Rows(), and before that it has no item
        // placed by the new number for SelectNumber to find.
        m_owner->m_tree->LoadTree();
        if (loadable)
            m_owner->m_tree->SelectNumber(typed);
    }
    return true;
}

void CBbExChangeList::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    for (int id : {int(ListCmd::Cut), int(ListCmd::Copy), int(ListCmd::Paste), int(ListCmd::SelectAll),
                   int(ListCmd::New), int(ListCmd::Open)})
        if (QAction *a = FindAction(popup, id))
            popup->removeAction(a);
    if (QAction *modify = FindAction(popup, ListCmd::Modify))
        modify->setText(QStringLiteral("编辑上报表号(&M)\tCtrl+M"));
}

// Rows come only from the tree or from a data file, so they can be neither created nor pasted
// here; changing the upload number and deleting remain.
bool CBbExChangeList::IsCommandAllowed(int id) {
    switch (id) {
    case ListCmd::New:
    case ListCmd::Cut:
    case ListCmd::Copy:
    case ListCmd::Paste:
    case ListCmd::SelectAll:
        return false;
    default:
        return true;
    }
}

// Only starts the in-place edit of the upload number. The finished text arrives through the
// itemChanged handler of the constructor.
void CBbExChangeList::OnModifyItem() {
    const int row = GetFirstSelectedItem();
    if (row >= 0)
        editItem(topLevelItem(row), 0);
}

void CBbExChangeList::OnDeleteItems() {
    platform::GuardDbErrors([this] {
        const int row = GetFirstSelectedItem();
        if (row < 0)
            return;
        // takeTopLevelItem detaches the item and passes its ownership to the caller, hence the
        // delete. In load mode the tree is then redrawn, since its plan is built from the
        // remaining rows.
        delete takeTopLevelItem(row);
        if (m_owner->m_nMode == CBbExChangeDlg::LoadMode)
            m_owner->m_tree->LoadTree();
        // The selection stays at the same place or moves to the new last row: deleting row 2 of
        // three gives min(2, 1) = 1.
        MarkRow(std::min(row, topLevelItemCount() - 1));
    });
}

// --- the tree ---

CBbExChangeTree::CBbExChangeTree(CBbExChangeDlg *owner, CBbDataType *module)
    : CTqbbTree(owner, module), m_owner(owner) {
    setObjectName(QStringLiteral("ExchangeTree"));
    InitTree(); // the menu of this tree, not the report tree's
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { m_owner->OnTreeSelection(); });
}

void CBbExChangeTree::CustomizePopup(QMenu *popup) {
    if (!popup)
        return;
    popup->clear();
    if (m_owner->m_nMode == CBbExChangeDlg::ExportMode) {
        popup->addAction(QStringLiteral("此表导出(&o)\tCtrl+O"))->setData(int(rt::ID_OPEN));
        popup->addSeparator();
    }
    popup->addAction(QStringLiteral("刷新"))->setData(int(rt::ID_REFRESH));
    popup->addSeparator();
    popup->addAction(QStringLiteral("帮助(&H)\tF1"))->setData(int(rt::ID_HELP));
    popup->addAction(QStringLiteral("计算器(&B)\tF12"))->setData(int(rt::ID_CALCULATOR));
}

// The order of the tests matters: calculator, refresh and help are open to everyone, and an
// administrator is then refused all the rest. Open and modify are one action here, adding the
// selected report to the export list, so they need export mode and an item that has a number path.
bool CBbExChangeTree::IsCommandAllowed(int id) {
    if (id == rt::ID_CALCULATOR || id == rt::ID_REFRESH || id == rt::ID_HELP)
        return true;
    if (IsAdministrator())
        return false;
    switch (id) {
    case rt::ID_NEW:
    case rt::ID_DELETE:
    case rt::ID_CUT:
    case rt::ID_COPY:
    case rt::ID_PASTE:
        return false;
    case rt::ID_OPEN:
    case rt::ID_MODIFY: {
        QStringList path;
        return m_owner->m_nMode == CBbExChangeDlg::ExportMode && GetItemPath(path) > 0;
    }
    default:
        return true;
    }
}

// Export mode shows the base class's report tree. Load mode shows a plan instead: where the listed
// rows would go under their upload numbers and the unit name. Hence whatever changes the rows or
// the unit name must call this again.
void CBbExChangeTree::LoadTree() {
    if (m_owner->m_nMode == CBbExChangeDlg::ExportMode) {
        CTqbbTree::LoadTree();
        return;
    }
    CBbCatalogRecordArray sources, targets, records;
    if (m_owner->m_exchange && YearDb())
        m_owner->m_exchange->BuildLoadPlan(
            m_owner->m_list ? m_owner->m_list->Rows() : QList<CBbExChangeRow>(),
            m_owner->m_editUnit ? m_owner->m_editUnit->text() : QString(), sources, targets, records);
    ShowTree(rt::BuildReportTree(records));
    expandAll();
}

void CBbExChangeTree::RunCommand(int id) {
    if (!IsCommandEnabled(id))
        return;
    if (id == rt::ID_REFRESH) {
        // Must come before LoadTree, while the selected item is still there to be noted.
        RememberSelected();
        platform::GuardDbErrors([this] { LoadTree(); });
    } else if (id == rt::ID_OPEN) {
        OnOpenItem();
    } else {
        OnCommand(id);
    }
}

// Tests the command itself because it can be entered without RunCommand, for instance from
// OnModifyItem.
void CBbExChangeTree::OnOpenItem() {
    if (!IsCommandEnabled(rt::ID_OPEN))
        return;
    int nNo = -1;
    QString subNo;
    if (GetSelected(nNo, subNo))
        platform::GuardDbErrors([&] { m_owner->m_list->AddReport(nNo, subNo); });
}

// Walks down from the first top-level item, one level per part: for 5\2 it looks for child 5 and
// then for child 2 below it. If a level is missing, the present selection is left alone.
void CBbExChangeTree::SelectNumber(const QString &number) {
    QTreeWidgetItem *item = topLevelItem(0);
    for (const QString &level : number.split(QLatin1Char('\\'))) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; item && i < item->childCount() && !next; ++i)
            if (rt::ItemNumber(item->child(i)->text(0)) == level)
                next = item->child(i);
        if (!next)
            return;
        item = next;
    }
    if (item && item != currentItem())
        setCurrentItem(item);
}

// --- the dialog ---

CBbExChangeDlg::CBbExChangeDlg(int mode, platform::Database &yearDb, platform::Database *systemDb,
                               const CBbExChangeLogin &login, CBbExChange::TableMaker makeTables,
                               QWidget *parent)
    : CTqDlg(IDD, parent), m_nMode(mode),
      m_exchange(std::make_unique<CBbExChange>(yearDb, std::move(makeTables))),
      m_pSystemDb(systemDb && systemDb->IsOpen() ? systemDb : nullptr), m_login(login) {
    const bool exporting = mode == ExportMode;
    setWindowTitle(exporting ? QStringLiteral("导出报表") : QStringLiteral("载入报表"));
    auto *layout = new QVBoxLayout(this);
    auto *panes = new QHBoxLayout;
    m_tree = new CBbExChangeTree(this, nullptr);
    m_list = new CBbExChangeList(this);
    panes->addWidget(m_tree, 1);
    panes->addWidget(m_list, 2);
    layout->addLayout(panes, 1);
    auto *grid = new QGridLayout;
    m_editPath = new QLineEdit(this);
    auto *pathLabel = new QLabel(QStringLiteral("&K.备份件："), this);
    pathLabel->setBuddy(m_editPath);
    auto *browse = m_browse = new QPushButton(QStringLiteral("&B"), this);
    grid->addWidget(pathLabel, 0, 0);
    grid->addWidget(m_editPath, 0, 1);
    grid->addWidget(browse, 0, 2);
    m_editUnit = new CFilterEdit(this);
    m_editUnit->SetPattern(QStringLiteral("MDBSTRING"), 40);
    auto *unitLabel = new QLabel(QStringLiteral("&R.上报单位："), this);
    unitLabel->setBuddy(m_editUnit);
    grid->addWidget(unitLabel, 1, 0);
    grid->addWidget(m_editUnit, 1, 1);
    layout->addLayout(grid);
    auto *buttons = new QDialogButtonBox(this);
    SetOkButton(buttons->addButton(exporting ? QStringLiteral("&S.导出") : QStringLiteral("&S.载入"),
                                   QDialogButtonBox::AcceptRole));
    connect(buttons->addButton(QStringLiteral("&X.关闭"), QDialogButtonBox::RejectRole),
            &QPushButton::clicked, this, [this] { OnCancel(); });
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, [this] { platform::GuardDbErrors([this] { OnBrowse(); }); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { OnListSelection(); });
    // In load mode the unit name is an input of the load plan, so each change of the text redraws
    // the tree. The export tree does not depend on it.
    if (!exporting)
        connect(m_editUnit, &QLineEdit::textChanged, this,
                [this] { platform::GuardDbErrors([this] { m_tree->LoadTree(); }); });
    // The operator and rights are looked up at each call and not captured here, since
    // RunExchangeCommand attaches the application to the dialog only after this constructor has
    // returned.
    m_tree->SetOperator(
        [this] {
            CFrameworkApp *app = AppOf(this);
            return app ? app->GetLoginSession().GetOperatorNo() : QString();
        },
        [this](const QString &right) { return HasModuleRight(this, rt::kReportModule, right); });
    m_tree->Fill(&yearDb);
    resize(720, 440);
}

CBbExChangeDlg::~CBbExChangeDlg() = default;

// Only export mode presets the unit name: the login's name is the fallback, and a name remembered
// from the last export replaces it. In load mode the field is left for OpenDataFile to fill.
void CBbExChangeDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    if (m_nMode != ExportMode)
        return;
    QString unit = m_login.strUnitName;
    CSysCsRecord sysCs(m_pSystemDb), found;
    if (m_pSystemDb && sysCs.Find(kExchangeCs, kUnitNameCsN, found) > 0)
        unit = found.CsVal;
    m_editUnit->setText(unit);
}

// The file dialog starts from the first of three paths that is not empty: the one in the field,
// the one remembered for this mode, or a default name in the home directory that begins with the
// unit name. Cancelling leaves both the field and the remembered path as they were.
void CBbExChangeDlg::OnBrowse() {
    QString path = m_editPath->text().trimmed();
    CSysCsRecord sysCs(m_pSystemDb);
    if (path.isEmpty() && m_pSystemDb) {
        CSysCsRecord found;
        if (sysCs.Find(kExchangeCs, m_nMode, found) > 0)
            path = found.CsVal;
    }
    if (path.isEmpty())
        path = QDir::home().filePath(
            QStringLiteral("%1报表数据.%2").arg(m_editUnit->text().trimmed(), CBbExChange::Extension()));
    platform::FileChoice choice;
    choice.title = windowTitle();
    choice.filter = QStringLiteral("报表数据文件 (*.%1)").arg(CBbExChange::Extension());
    choice.defaultExtension = CBbExChange::Extension();
    choice.initialPath = path;
    const QString chosen = m_nMode == LoadMode ? platform::GetOpenFileName(choice, this)
                                               : platform::GetSaveFileName(choice, this);
    if (chosen.isEmpty())
        return;
    m_editPath->setText(chosen);
    if (m_nMode == LoadMode)
        OpenDataFile(chosen);
    if (m_pSystemDb) {
        // Deleting before inserting keeps a single row per mode; export and load remember their
        // paths separately.
        sysCs.Delete(kExchangeCs, m_nMode);
        CSysCsRecord row;
        row.Set(kExchangeCs, m_nMode, QStringLiteral("报表数据文件"), chosen);
        sysCs.Insert(row);
    }
}

bool CBbExChangeDlg::OpenDataFile(const QString &path) {
    QList<CBbExChangeRow> rows;
    // Passed in with the field's present text, so that the name survives when the archive supplies
    // none.
    QString unit = m_editUnit->text();
    bool opened = false;
    platform::GuardDbErrors([&] { opened = m_exchange->OpenDataFile(path, rows, unit); });
    {
        // Without the blocker, setText would emit textChanged and redraw the tree from the rows of
        // the previous file, which are still in the list. The redraw has to wait until SetRows has
        // put in the new ones.
        const QSignalBlocker quiet(m_editUnit);
        m_editUnit->setText(unit);
    }
    m_list->SetRows(rows);
    platform::GuardDbErrors([this] { m_tree->LoadTree(); });
    return opened;
}

bool CBbExChangeDlg::CommitData() {
    const QString path = m_editPath->text().trimmed();
    const QString unit = m_editUnit->text().trimmed();
    platform::GuardDbErrors([&] {
        if (m_nMode == ExportMode) {
            m_exchange->Export(m_list->Rows(), unit, path, m_login);
            if (m_pSystemDb) {
                CSysCsRecord sysCs(m_pSystemDb), row;
                // Keeps the name for OnInitDialog of the next export, again replacing the old row.
                sysCs.Delete(kExchangeCs, kUnitNameCsN);
                row.Set(kExchangeCs, kUnitNameCsN, QStringLiteral("上报表单位名称"), unit);
                sysCs.Insert(row);
            }
            return;
        }
        if (path.isEmpty()) {
            platform::ReportError(QStringLiteral("未指定备份件！"));
            return;
        }
        // Load is given no path, so the archive must already have been opened in m_exchange by
        // OpenDataFile. When a password is needed, Load calls back with a name and password, and
        // anything but OK in the check dialog counts as a refusal.
        const bool loaded =
            m_exchange->Load(m_list->Rows(), unit, [this](const QString &name, const QString &psd) {
                CPasswordCheckDlg dlg(name, psd, this);
                return platform::RunModalDialog(dlg) == platform::IDOK;
            });
        // The year file has changed, so the plan is worked out anew.
        if (loaded)
            m_tree->LoadTree();
    });
    return false;
}

void CBbExChangeDlg::OnListSelection() {
    if (m_bSyncing)
        return;
    const int row = m_list->GetFirstSelectedItem();
    if (row < 0)
        return;
    // Selecting in the tree emits currentItemChanged, which runs OnTreeSelection. The flag stops
    // that handler from changing the list selection in turn.
    m_bSyncing = true;
    // The export tree shows the source reports and the load tree the targets. For a row with
    // upload number 7 and source number 5, export therefore selects 5 and load selects 7.
    m_tree->SelectNumber(m_list->GetItemText(row, m_nMode == ExportMode ? 1 : 0));
    m_bSyncing = false;
}

void CBbExChangeDlg::OnTreeSelection() {
    // The tree sends its first selection signals possibly before the list exists, hence the null
    // test.
    if (m_bSyncing || !m_list)
        return;
    QStringList path;
    if (m_tree->GetItemPath(path) <= 0)
        return;
    const QString number = NumberText(path);
    const int column = m_nMode == ExportMode ? 1 : 0;
    // The first row with this number wins, compared in the same column that OnListSelection uses.
    // A report that is not in the list leaves the list selection unchanged.
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (m_list->GetItemText(row, column) != number)
            continue;
        if (m_list->GetFirstSelectedItem() != row) {
            m_bSyncing = true;
            m_list->clearSelection();
            m_list->topLevelItem(row)->setSelected(true);
            m_list->scrollToItem(m_list->topLevelItem(row));
            m_bSyncing = false;
        }
        return;
    }
}

void RunExchangeCommand(int mode, platform::Database *yearDb, CFrameworkApp *app) {
    if (!yearDb)
        return;
    // Without an application the login stays blank and systemDb null, so the dialog remembers no
    // paths or unit name, and the tables of an archive are created by the fallback below.
    CBbExChangeLogin login;
    platform::Database *systemDb = nullptr;
    CBbExChange::TableMaker makeTables;
    if (app) {
        CLoginSession &session = app->GetLoginSession();
        login.nYear = session.GetYear();
        login.strUnitName = session.GetUnitName();
        // Gives the operator's name followed by the number in brackets, such as Name(01).
        login.strOperator =
            session.GetOperatorName() + QLatin1Char('(') + session.GetOperatorNo() + QLatin1Char(')');
        systemDb = &app->GetSystemDb();
        makeTables = [app](platform::Database &db) { app->CreateSystemTables(db); };
    } else {
        makeTables = [](platform::Database &db) {
            CreateSystemTableSet(db);
            CBbDataType::CreateReportTables(db);
        };
    }
    CBbExChangeDlg dlg(mode, *yearDb, systemDb, login, makeTables, QApplication::activeWindow());
    // Has to precede the modal run, because the operator and rights lookups of the tree find the
    // application through the dialog.
    SetWindowApp(&dlg, app);
    platform::RunModalDialog(dlg);
}
