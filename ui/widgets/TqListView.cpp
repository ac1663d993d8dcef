// The list view base; see the header.
#include "ui/widgets/TqListView.h"

#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/WidgetServices.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

// Shows a QTreeWidget as a view whose commands end in virtual operations for derived lists to
// override. The constructor only wires up events and commands; OnInitialUpdate does the rest,
// calling InitView for the clipboard format, database path, popup menu and icons before it adds
// the columns and calls FillRows. Mouse and key events reach eventFilter first, and a command
// chosen in the popup runs by the same route as one from the frame. IsCommandEnabled decides the
// enabled state both for the frame and for the popup.
CTqListView::CTqListView(QWidget *parent) : platform::View(parent), m_pList(new QTreeWidget(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pList);
    listsupport::SetupReportList(m_pList);
    // With this policy the tree opens no menu itself; eventFilter still sees the context menu
    // event first and shows the popup.
    m_pList->setContextMenuPolicy(Qt::NoContextMenu);
    m_pList->installEventFilter(this);
    // Mouse events of a scrolling widget arrive at its viewport and key events at the widget
    // itself, so both need the filter.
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
             if (GetListServices().printList && ResolvePrintIdentity(key, title))
                 GetListServices().printList(m_pList, key, title, m_strDbPath);
         }},
        {ListCmd::PageSetup,
         [this] {
             int key = 0;
             QString title;
             if (GetListServices().pageSetup && ResolvePrintIdentity(key, title))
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
        // The update handler runs long after kCommands is gone, so it captures this copy of the id
        // and not the loop variable.
        const int id = command.id;
        OnCommand(id, command.run);
        OnUpdateCommand(id, [this, id](platform::CmdUI &ui) { ui.Enable(IsCommandEnabled(id)); });
    }
    // The offset from the first id is the view type: with 43008 as the first, 43011 gives 3, the
    // report view.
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
    // The built-in rule comes first, so an override of IsCommandAllowed can only forbid more,
    // never enable what the rule refuses.
    return listsupport::ListCommandRule(id, m_pList, m_nClipFormat, m_strFindText,
                                        [this] { return CanPrint(); }) &&
           IsCommandAllowed(id);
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
    // With nothing selected the clipboard keeps its earlier content.
    if (GetSelectedKeys(keys) == 0)
        return;
    listsupport::PutRecord(cut, m_strDbPath, keys, m_nClipFormat);
}

int CTqListView::GetClipboardItems(QStringList &items, bool &isCut) {
    return listsupport::TakeRecord(m_nClipFormat, items, isCut, m_strPasteSource) ? int(items.size()) : 0;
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

// Double-click, Enter and the open command all land here, so a list that overrides only
// OnModifyItem handles them too.
void CTqListView::OnOpenItem() {
    OnModifyItem();
}

void CTqListView::OnInitialUpdate() {
    platform::View::OnInitialUpdate();
    // Must precede SetViewType, which hands the loaded icons to the list, and FillRows, which may
    // need the database path.
    InitView();
    SetViewType(3);
    QList<int> widths;
    QStringList titles;
    GetColumns(widths, titles);
    m_nColumnCount =
        listsupport::InsertColumns(m_pList, widths, titles, [this](int i) { return GetColumnFormat(i); });
    FillRows();
}

void CTqListView::InitView() {
    // The virtual getters are asked here because a call from the constructor would not reach a
    // derived override. Their answers are kept, so a later change shows only after another
    // InitView.
    m_nClipFormat = GetClipboardFormat();
    m_strDbPath = GetDatabasePath();
    m_popupMenu.reset(listsupport::CreateListPopup(nullptr));
    // The view drops find next, help, the calculator and printing (positions 11 to 17).
    const QList<QAction *> actions = m_popupMenu->actions();
    // The loop indexes a copy of the action list, so removing position 11 does not shift 12 to 17;
    // the size test covers a shorter menu.
    for (int i = 11; i < 18 && i < actions.size(); ++i)
        m_popupMenu->removeAction(actions[i]);
    // Runs after the removal, so overrides must count positions in the shortened menu.
    CustomizePopup(m_popupMenu.get());
    QList<unsigned> ids;
    GetIconIds(ids);
    m_nIconCount = listsupport::LoadIconLists(ids, ids, m_largeImages, m_smallImages);
}

void CTqListView::AppendItem(const QStringList &texts, int image) {
    // Only view type 0 takes the large icons; types 1 to 3 take the small ones.
    listsupport::AppendRow(m_pList, texts, image, m_nViewType == 0 ? m_largeImages : m_smallImages,
                           [this](int i) { return GetColumnFormat(i); });
}

void CTqListView::Find() {
    // After a right-click the column under the pointer becomes the one searched; otherwise the
    // previous find column stays.
    if (m_bMenuByMouse)
        m_nFindColumn = listsupport::ColumnAtPoint(m_pList, m_ptMenu, m_nColumnCount);
    // A negative result, meaning no selected row, becomes row 0.
    m_nLastFound = std::max(listsupport::FirstSelectedRow(m_pList), 0);
    if (listsupport::AskFindText(m_pList, m_nFindColumn, m_strFindText))
        FindNext();
}

void CTqListView::FindNext() {
    // Plain texts: the view has no type-ahead by pinyin initials.
    listsupport::FindNextRow(m_pList, m_nLastFound, m_nFindColumn, m_strFindText, {}, this);
}

bool CTqListView::CanPrint() {
    int key = 0;
    QString title;
    return GetListServices().printList && ResolvePrintIdentity(key, title);
}

bool CTqListView::ResolvePrintIdentity(int &key, QString &title) {
    // An empty path refuses printing before the derived list is asked, leaving key and title
    // untouched, so callers initialise them.
    return !m_strDbPath.isEmpty() && GetPrintIdentity(key, title);
}

void CTqListView::SetViewType(int type) {
    m_nViewType = type;
    listsupport::ApplyViewType(m_pList, type, m_largeImages, m_smallImages);
}

void CTqListView::UpdatePopup() {
    if (m_popupMenu)
        listsupport::EnablePopup(m_popupMenu.get(), [this](int id) { return IsCommandEnabled(id); });
}

void CTqListView::ShowContextMenu(const QPoint &globalPos) {
    // Stored before the menu runs, since a Find chosen from it reads the point and the flag.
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
        // A key press ends the effect of the last right-click, so a Find that follows keeps its
        // column.
        m_bMenuByMouse = false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            OnOpenItem();
            // Consuming the key keeps the tree from acting on Enter as well.
            return true;
        }
    } else if (event->type() == QEvent::ContextMenu &&
               (watched == m_pList || watched == m_pList->viewport())) {
        ShowContextMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return platform::View::eventFilter(watched, event);
}
