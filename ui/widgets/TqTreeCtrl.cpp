// The tree control base; see the header.
#include "ui/widgets/TqTreeCtrl.h"

#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/WidgetServices.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

CTqTreeCtrl::CTqTreeCtrl(QWidget *parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

CTqTreeCtrl::~CTqTreeCtrl() = default;

void CTqTreeCtrl::OnCalculator() {
    if (uiw::HasCalculator())
        uiw::RunCalculator(this, false, QString(), nullptr);
}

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
    m_nIconCount = int(first.size());
    if (m_nIconCount < 1)
        return;
    m_firstImages.clear();
    m_secondImages.clear();
    for (int i = 0; i < m_nIconCount; ++i) {
        m_firstImages.append(GetListServices().loadIcon(first[i]));
        // A missing second icon leaves an empty image, so indices stay paired.
        m_secondImages.append(i < second.size() ? GetListServices().loadIcon(second[i]) : QIcon());
    }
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

bool CTqTreeCtrl::IsCommandEnabled(int id) {
    bool rule = true;
    switch (id) {
    case ListCmd::Open:
    case ListCmd::Modify:
    case ListCmd::Delete:
    case ListCmd::Copy:
    case ListCmd::Cut:
        rule = GetSelectedItem() != nullptr;
        break;
    case ListCmd::Paste:
        rule = listsupport::ClipboardHasFormat(m_nClipFormat);
        break;
    default:
        break;
    }
    return rule && IsCommandAllowed(id);
}

bool CTqTreeCtrl::IsCommandAllowed(int) {
    return true;
}

int CTqTreeCtrl::GetItemPath(QStringList &path, QTreeWidgetItem *item) {
    path.clear();
    if (!item)
        item = GetSelectedItem();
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
    if (GetItemPath(path) == 0)
        return;
    listsupport::PutRecord(cut, m_strDbPath, path, m_nClipFormat);
}

bool CTqTreeCtrl::GetClipboardItems(QStringList &items, bool &isCut) {
    QString source;
    if (!listsupport::TakeRecord(m_nClipFormat, items, isCut, source))
        return false;
    m_strPasteSource = source;
    return true;
}

void CTqTreeCtrl::CopySelection() {
    CopyToClipboard(false);
}

void CTqTreeCtrl::CutSelection() {
    CopyToClipboard(true);
}

QTreeWidgetItem *CTqTreeCtrl::GetSelectedItem() const {
    const QList<QTreeWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void CTqTreeCtrl::OnCommand(int id) {
    switch (id) {
    case ListCmd::New:
        OnNewItem();
        break;
    case ListCmd::Open:
        OnOpenItem();
        break;
    case ListCmd::Modify:
        OnModifyItem();
        break;
    case ListCmd::Delete:
        OnDeleteItem();
        break;
    case ListCmd::Cut:
        CutSelection();
        break;
    case ListCmd::Copy:
        CopySelection();
        break;
    case ListCmd::Paste:
        PasteItems();
        break;
    case ListCmd::Calculator:
        OnCalculator();
        break;
    case ListCmd::Help:
        if (GetListServices().help)
            GetListServices().help(this);
        break;
    default:
        break;
    }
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
        globalPos = viewport()->mapToGlobal(visualItemRect(item).center());
    }
    if (!m_popupMenu)
        return;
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
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_F12:
        return ListCmd::Calculator;
    case Qt::Key_Delete:
        return shift ? ListCmd::Cut : ListCmd::Delete;
    case Qt::Key_Home:
        return shift ? int(ListCmd::Paste) : ctrl ? int(ListCmd::Copy) : 0;
    default:
        break;
    }
    if (!ctrl)
        return 0;
    // Only the letter keys carry the Ctrl shortcuts.
    switch (event->key()) {
    case Qt::Key_C:
        return ListCmd::Copy;
    case Qt::Key_M:
        return ListCmd::Modify;
    case Qt::Key_N:
        return ListCmd::New;
    case Qt::Key_O:
        return ListCmd::Open;
    case Qt::Key_V:
        return ListCmd::Paste;
    case Qt::Key_X:
        return ListCmd::Cut;
    default:
        return 0;
    }
}

bool CTqTreeCtrl::event(QEvent *event) {
    // The focused tree takes its own keys before window shortcuts claim them.
    if (event->type() == QEvent::ShortcutOverride && KeyCommand(static_cast<QKeyEvent *>(event)) != 0) {
        event->accept();
        return true;
    }
    return QTreeWidget::event(event);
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
    if (command != 0 && key >= Qt::Key_A && key <= Qt::Key_Z) {
        // The base view would copy the item text over the record.
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
