// The list view base; see the header.
#include "ui/widgets/TqListView.h"

#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListFindDlg.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/WidgetServices.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kImageRole = Qt::UserRole + 2;

Qt::Alignment AlignmentOf(int format) {
    return format == 1   ? Qt::AlignRight | Qt::AlignVCenter
           : format == 2 ? Qt::AlignHCenter | Qt::AlignVCenter
                         : Qt::AlignLeft | Qt::AlignVCenter;
}
} // namespace

CTqListView::CTqListView(QWidget *parent) : platform::View(parent), m_pList(new QTreeWidget(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pList);
    m_pList->setRootIsDecorated(false);
    m_pList->setItemsExpandable(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setAllColumnsShowFocus(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->setContextMenuPolicy(Qt::NoContextMenu);
    m_pList->header()->setStretchLastSection(false);
    m_pList->installEventFilter(this);
    m_pList->viewport()->installEventFilter(this);
    setFocusProxy(m_pList);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *) { OnOpenItem(); });
    RegisterCommands();
}

CTqListView::~CTqListView() = default;

void CTqListView::RegisterCommands() {
    const struct {
        int id;
        std::function<void()> run;
    } kCommands[] = {
        {ListCmd::Print,
         [this] {
             int key = 0;
             QString title;
             if (CanPrint() && GetPrintIdentity(key, title))
                 GetListServices().printList(m_pList, key, title, m_strDbPath);
         }},
        {ListCmd::PageSetup,
         [this] {
             int key = 0;
             QString title;
             if (GetListServices().pageSetup && !m_strDbPath.isEmpty() && GetPrintIdentity(key, title))
                 GetListServices().pageSetup(m_pList, key, title, m_strDbPath);
         }},
        {ListCmd::Find, [this] { Find(); }},
        {ListCmd::FindNext, [this] { FindNext(); }},
        {ListCmd::SelectAll, [this] { listsupport::SelectAllRows(m_pList); }},
        {ListCmd::Invert, [this] { InvertSelection(); }},
        {ListCmd::New, [this] { OnNewItem(); }},
        {ListCmd::Open, [this] { OnOpenItem(); }},
        {ListCmd::Modify, [this] { OnModifyItem(); }},
        {ListCmd::Delete, [this] { OnDeleteItems(); }},
    };
    for (const auto &command : kCommands) {
        const int id = command.id;
        OnCommand(id, command.run);
        OnUpdateCommand(id, [this, id](platform::CmdUI &ui) { ui.Enable(IsCommandEnabled(id)); });
    }
    OnCommandRange(ListCmd::ViewLargeIcon, ListCmd::ViewReport,
                   [this](int id) { SetViewType(id - ListCmd::ViewLargeIcon); });
}

void CTqListView::GetColumns(QList<int> &widths, QStringList &titles) {
    widths = {80, 150, 200};
    titles = {QStringLiteral("代码"), QStringLiteral("名称"), QStringLiteral("地址")};
}

void CTqListView::GetIconIds(QList<unsigned> &ids) {
    ids.clear();
}

int CTqListView::GetColumnFormat(int) {
    return 0;
}

unsigned CTqListView::GetClipboardFormat() {
    return kFirstPrivateClipFormat;
}

QString CTqListView::GetDatabasePath() {
    return QString();
}

bool CTqListView::IsCommandAllowed(int) {
    return true;
}

bool CTqListView::IsCommandEnabled(int id) {
    const int selected = int(listsupport::SelectedRows(m_pList).size());
    const int rows = m_pList->topLevelItemCount();
    bool rule = true;
    switch (id) {
    case ListCmd::Open:
    case ListCmd::Modify:
    case ListCmd::Delete:
    case ListCmd::Copy:
    case ListCmd::Cut:
        rule = selected > 0;
        break;
    case ListCmd::Down:
        rule = selected == 1;
        break;
    case ListCmd::Invert:
    case ListCmd::SelectAll:
        rule = rows > 0 && m_pList->selectionMode() != QAbstractItemView::SingleSelection;
        break;
    case ListCmd::PageSetup:
    case ListCmd::Print:
        rule = CanPrint();
        break;
    case ListCmd::Paste:
        rule = listsupport::ClipboardHasFormat(m_nClipFormat);
        break;
    case ListCmd::FindNext:
        rule = !m_strFindText.isEmpty() && rows > 0;
        break;
    case ListCmd::Find:
        rule = rows > 0;
        break;
    default:
        break;
    }
    return rule && IsCommandAllowed(id);
}

bool CTqListView::GetPrintIdentity(int &key, QString &title) {
    key = 0;
    title.clear();
    return false;
}

int CTqListView::GetSelectedKeys(QStringList &keys) {
    keys = listsupport::SelectedKeys(m_pList);
    return int(keys.size());
}

void CTqListView::CopyToClipboard(bool cut) {
    QStringList keys;
    if (GetSelectedKeys(keys) == 0)
        return;
    listsupport::PutRecord(cut, m_strDbPath, keys, m_nClipFormat);
}

int CTqListView::GetClipboardItems(QStringList &items, bool &isCut) {
    QString source;
    if (!listsupport::TakeRecord(m_nClipFormat, items, isCut, source))
        return 0;
    m_strPasteSource = source;
    return int(items.size());
}

void CTqListView::InvertSelection() {
    listsupport::InvertSelection(m_pList);
}

void CTqListView::CutSelection() {
    CopyToClipboard(true);
}

void CTqListView::CopySelection() {
    CopyToClipboard(false);
}

void CTqListView::OnOpenItem() {
    OnModifyItem();
}

void CTqListView::OnInitialUpdate() {
    platform::View::OnInitialUpdate();
    InitView();
    SetViewType(3);
    QList<int> widths;
    QStringList titles;
    GetColumns(widths, titles);
    m_nColumnCount = int(widths.size());
    m_pList->setColumnCount(m_nColumnCount);
    QStringList labels;
    for (int i = 0; i < m_nColumnCount; ++i)
        labels.append(i < titles.size() ? titles[i] : QString());
    m_pList->setHeaderLabels(labels);
    for (int i = 0; i < m_nColumnCount; ++i) {
        m_pList->headerItem()->setTextAlignment(i, AlignmentOf(GetColumnFormat(i)));
        m_pList->setColumnWidth(i, widths[i]);
    }
    FillRows();
}

void CTqListView::InitView() {
    m_nClipFormat = GetClipboardFormat();
    m_strDbPath = GetDatabasePath();
    m_popupMenu.reset(listsupport::CreateListPopup(nullptr));
    // The view drops find next, help, the calculator and printing (positions 11 to 17).
    const QList<QAction *> actions = m_popupMenu->actions();
    for (int i = 11; i < 18 && i < actions.size(); ++i)
        m_popupMenu->removeAction(actions[i]);
    CustomizePopup(m_popupMenu.get());
    QList<unsigned> ids;
    GetIconIds(ids);
    m_nIconCount = int(ids.size());
    if (m_nIconCount > 0) {
        m_largeImages.clear();
        m_smallImages.clear();
        for (unsigned id : ids) {
            const QIcon icon = GetListServices().loadIcon(id);
            m_largeImages.append(icon);
            m_smallImages.append(icon);
        }
    }
}

void CTqListView::AppendItem(const QStringList &texts, int image) {
    if (texts.isEmpty())
        return;
    auto *item = new QTreeWidgetItem(m_pList, texts);
    item->setData(0, kImageRole, image);
    if (image >= 0) {
        const auto &images = m_nViewType == 0 ? m_largeImages : m_smallImages;
        if (image < images.size())
            item->setIcon(0, images[image]);
    }
    for (int i = 0; i < texts.size(); ++i)
        item->setTextAlignment(i, AlignmentOf(GetColumnFormat(i)));
}

void CTqListView::Find() {
    if (m_bMenuByMouse)
        m_nFindColumn = listsupport::ColumnAtPoint(m_pList, m_ptMenu, m_nColumnCount);
    const QList<int> selected = listsupport::SelectedRows(m_pList);
    m_nLastFound = selected.isEmpty() ? 0 : selected.first();
    CListFindDlg dlg(m_pList);
    dlg.m_nColumn = m_nFindColumn;
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    m_strFindText = dlg.m_strFind;
    FindNext();
}

void CTqListView::FindNext() {
    if (m_pList->topLevelItemCount() == 0)
        return;
    const int row = listsupport::FindRow(m_pList, m_nLastFound, m_nFindColumn, m_strFindText, {});
    if (row < 0) {
        platform::MessageBox(listsupport::NotFoundText(m_strFindText), QString(), platform::MB_OK, this);
        return;
    }
    m_nLastFound = row;
    listsupport::SelectRowOnly(m_pList, row);
}

bool CTqListView::CanPrint() {
    int key = 0;
    QString title;
    return GetListServices().printList && !m_strDbPath.isEmpty() && GetPrintIdentity(key, title);
}

void CTqListView::SetViewType(int type) {
    m_nViewType = type;
    const bool report = type == 3;
    m_pList->header()->setVisible(report);
    for (int column = 1; column < m_pList->columnCount(); ++column)
        m_pList->setColumnHidden(column, !report);
    m_pList->setIconSize(type == 0 ? QSize(32, 32) : QSize(16, 16));
    const auto &images = type == 0 ? m_largeImages : m_smallImages;
    for (int row = 0; row < m_pList->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = m_pList->topLevelItem(row);
        const int image = item->data(0, kImageRole).toInt();
        if (image >= 0 && image < images.size())
            item->setIcon(0, images[image]);
    }
}

void CTqListView::UpdatePopup() {
    if (m_popupMenu)
        listsupport::EnablePopup(m_popupMenu.get(), [this](int id) { return IsCommandEnabled(id); });
}

void CTqListView::ShowContextMenu(const QPoint &globalPos) {
    m_ptMenu = globalPos;
    m_bMenuByMouse = true;
    if (!m_popupMenu)
        return;
    UpdatePopup();
    const int id = uiw::RunPopupMenu(m_popupMenu.get(), globalPos);
    // The chosen command takes the route the frame's menus take.
    if (id != 0)
        ExecuteCommand(id);
}

bool CTqListView::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && watched == m_pList) {
        m_bMenuByMouse = false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OnOpenItem();
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu &&
               (watched == m_pList || watched == m_pList->viewport())) {
        ShowContextMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return platform::View::eventFilter(watched, event);
}
