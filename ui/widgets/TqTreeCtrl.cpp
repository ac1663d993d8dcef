// The tree control base; see the header.
#include "ui/widgets/TqTreeCtrl.h"

#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/WidgetServices.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

// A one-column, single-selection tree whose context menu and shortcut keys both end in OnCommand,
// while a double click on a leaf calls OnOpenItem directly. InitTree has to run once the object is
// fully built; until then there is no popup menu and m_nClipFormat is 0. Whether a command may run
// is worked out on demand by IsCommandEnabled from the selection, the clipboard and the derived
// tree's IsCommandAllowed. Copying puts the selected item's path into a clipboard record under the
// cached format.
CTqTreeCtrl::CTqTreeCtrl(QWidget *parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

CTqTreeCtrl::~CTqTreeCtrl() = default;

void CTqTreeCtrl::OnCalculator() {
    uiw::RunCalculator(this, false, QString(), nullptr);
}

// Calls overridable methods, which would not reach a derived tree from the base constructor.
// CustomizePopup follows the reset because it edits the finished menu. A second call destroys the
// former menu, so a pointer kept from GetPopupMenu would dangle.
void CTqTreeCtrl::InitTree() {
    m_nClipFormat = GetClipboardFormat();
    m_strDbPath = GetDatabasePath();
    m_popupMenu.reset(listsupport::CreateTreePopup(nullptr));
    CustomizePopup(m_popupMenu.get());
    LoadIcons();
}

void CTqTreeCtrl::LoadIcons() {
    QList<unsigned> first, second;
    GetIconIds(first, second);
    m_nIconCount = listsupport::LoadIconLists(first, second, m_firstImages, m_secondImages);
}

unsigned CTqTreeCtrl::GetClipboardFormat() {
    return kFirstPrivateClipFormat;
}

QString CTqTreeCtrl::GetDatabasePath() {
    return QString();
}

void CTqTreeCtrl::GetIconIds(QList<unsigned> &first, QList<unsigned> &second) {
    first.clear();
    second.clear();
}

void CTqTreeCtrl::CustomizePopup(QMenu *) {}

// IsCommandAllowed can only narrow the result: a Paste it permits stays disabled while the
// clipboard lacks this tree's format.
bool CTqTreeCtrl::IsCommandEnabled(int id) {
    bool rule = true;
    if (listsupport::NeedsSelection(id))
        rule = GetSelectedItem() != nullptr;
    else if (id == ListCmd::Paste)
        rule = listsupport::ClipboardHasFormat(m_nClipFormat);
    return rule && IsCommandAllowed(id);
}

bool CTqTreeCtrl::IsCommandAllowed(int) {
    return true;
}

int CTqTreeCtrl::GetItemPath(QStringList &path, QTreeWidgetItem *item) {
    path.clear();
    if (!item)
        item = GetSelectedItem();
    // Climbing from the item and prepending gives root-first order: for C under B under A the list
    // grows C, then B C, then A B C, and 3 is returned.
    for (; item; item = item->parent())
        path.prepend(item->text(0));
    return int(path.size());
}

bool CTqTreeCtrl::GetSelectedText(QString &text) {
    QTreeWidgetItem *item = GetSelectedItem();
    text = item ? item->text(0) : QString();
    return item != nullptr;
}

void CTqTreeCtrl::CopyToClipboard(bool cut) {
    QStringList path;
    // Without a selection the clipboard keeps what it had.
    if (GetItemPath(path) == 0)
        return;
    listsupport::PutRecord(cut, m_strDbPath, path, m_nClipFormat);
}

bool CTqTreeCtrl::GetClipboardItems(QStringList &items, bool &isCut) {
    return listsupport::TakeRecord(m_nClipFormat, items, isCut, m_strPasteSource);
}

void CTqTreeCtrl::CopySelection() {
    CopyToClipboard(false);
}

void CTqTreeCtrl::CutSelection() {
    CopyToClipboard(true);
}

// Reads the selection, not Qt's current item, which can exist without being selected.
QTreeWidgetItem *CTqTreeCtrl::GetSelectedItem() const {
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Makes no enabled check of its own, so callers must have made it, as keyPressEvent does.
// OnDeleteItem is virtual, so a call through the pointer still reaches a derived override.
void CTqTreeCtrl::OnCommand(int id) {
    if (id == ListCmd::Calculator)
        OnCalculator();
    else
        listsupport::RunEditCommand(*this, id, &CTqTreeCtrl::OnDeleteItem);
}

void CTqTreeCtrl::UpdatePopup() {
    if (m_popupMenu)
        listsupport::EnablePopup(m_popupMenu.get(), [this](int id) { return IsCommandEnabled(id); });
}

void CTqTreeCtrl::contextMenuEvent(QContextMenuEvent *event) {
    event->accept();
    QPoint globalPos = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        // The item under a right click becomes the selected item before the menu shows.
        if (QTreeWidgetItem *item = itemAt(event->pos()))
            setCurrentItem(item);
    } else if (QTreeWidgetItem *item = currentItem()) {
        // visualItemRect is in viewport coordinates, so the viewport does the mapping. A menu
        // opened by keyboard thus appears on the current item.
        globalPos = viewport()->mapToGlobal(visualItemRect(item).center());
    }
    if (!m_popupMenu)
        return;
    // Selection and clipboard may have changed since the last showing, so the entries are
    // refreshed each time.
    UpdatePopup();
    const int id = uiw::RunPopupMenu(m_popupMenu.get(), globalPos);
    if (id != 0)
        OnCommand(id);
}

void CTqTreeCtrl::mouseDoubleClickEvent(QMouseEvent *event) {
    // Expanding or collapsing comes first; only a leaf is opened.
    QTreeWidget::mouseDoubleClickEvent(event);
    QTreeWidgetItem *item = GetSelectedItem();
    if (item && item->childCount() == 0 && IsCommandEnabled(ListCmd::Open))
        OnOpenItem();
}

int CTqTreeCtrl::KeyCommand(const QKeyEvent *event) {
    return listsupport::EditKeyCommand(event);
}

bool CTqTreeCtrl::event(QEvent *event) {
    // The focused tree takes its own keys before window shortcuts claim them.
    return listsupport::ClaimOwnKey(event, &KeyCommand) || QTreeWidget::event(event);
}

void CTqTreeCtrl::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    const int command = KeyCommand(event);
    if (command == ListCmd::Calculator) {
        OnCalculator();
        // Not passed on: the dialog around the tree would open a second calculator.
        event->accept();
        return;
    }
    if (command != 0 && IsCommandEnabled(command))
        OnCommand(command);
    // A letter that maps to a command stops here even when that command is disabled. Other command
    // keys still go on to the base view after the command has run.
    if (command != 0 && key >= Qt::Key_A && key <= Qt::Key_Z) {
        // The base view would copy the item text over the record.
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
