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

void CTqTreeCtrl::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const int key = event->key();
    int command = 0;
    bool ownShortcut = false;
    switch (key) {
    case Qt::Key_F12:
        OnCalculator();
        break;
    case Qt::Key_Delete:
        command = shift ? ListCmd::Cut : ListCmd::Delete;
        break;
    case Qt::Key_Home:
        if (shift)
            command = ListCmd::Paste;
        else if (ctrl)
            command = ListCmd::Copy;
        break;
    default:
        if (ctrl) {
            switch (key) {
            case Qt::Key_C:
                command = ListCmd::Copy;
                break;
            case Qt::Key_M:
                command = ListCmd::Modify;
                break;
            case Qt::Key_N:
                command = ListCmd::New;
                break;
            case Qt::Key_O:
                command = ListCmd::Open;
                break;
            case Qt::Key_V:
                command = ListCmd::Paste;
                break;
            case Qt::Key_X:
                command = ListCmd::Cut;
                break;
            default:
                break;
            }
            ownShortcut = command != 0;
        }
        break;
    }
    if (command != 0 && IsCommandEnabled(command))
        OnCommand(command);
    if (ownShortcut) {
        // The base view would copy the item text over the record.
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
