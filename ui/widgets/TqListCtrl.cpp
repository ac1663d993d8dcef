// The list control; see the header.
#include "ui/widgets/TqListCtrl.h"

#include "app/Pinyin.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "platform/text/GbkText.h"
#include "ui/widgets/ListFindDlg.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/WidgetServices.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

namespace {
constexpr int kStateImageRole = Qt::UserRole + 1; // 1 unchecked, 2 checked
constexpr int kImageRole = Qt::UserRole + 2;      // index into the image lists, -1 none

Qt::Alignment AlignmentOf(int format) {
    switch (format) {
    case CTqListCtrl::LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case CTqListCtrl::LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
} // namespace

CTqListCtrl::CTqListCtrl(QWidget *parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnCount(0);
    // Columns keep the widths the list gives them, as report lists do; the rest stays empty.
    header()->setStretchLastSection(false);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (item && !item->parent())
            OnOpenItem();
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // A click on a check box changes the check state; keep the state image in step.
        if (column == 0 && (m_nExtendedStyle & LVS_EX_CHECKBOXES))
            item->setData(0, kStateImageRole, item->checkState(0) == Qt::Checked ? 2 : 1);
    });
}

CTqListCtrl::~CTqListCtrl() = default;

int CTqListCtrl::GetSelectedKeys(QStringList &keys) {
    keys = listsupport::SelectedKeys(this);
    return int(keys.size());
}

void CTqListCtrl::CopyToClipboard(bool cut) {
    QStringList keys;
    if (GetSelectedKeys(keys) == 0)
        return;
    listsupport::PutRecord(cut, m_strDbPath, keys, m_nClipFormat);
}

int CTqListCtrl::GetClipboardItems(QStringList &items, bool &isCut) {
    QString source;
    if (!listsupport::TakeRecord(m_nClipFormat, items, isCut, source))
        return 0;
    m_strPasteSource = source;
    return int(items.size());
}

void CTqListCtrl::CustomizePopup(QMenu *) {}

bool CTqListCtrl::IsCommandAllowed(int) {
    return true;
}

bool CTqListCtrl::IsCommandEnabled(int id) {
    const int selected = int(listsupport::SelectedRows(this).size());
    const int rows = topLevelItemCount();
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
        rule = rows > 0 && AllowsMultipleSelection();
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

unsigned CTqListCtrl::GetClipboardFormat() {
    return kFirstPrivateClipFormat;
}

QString CTqListCtrl::GetDatabasePath() {
    return QString();
}

int CTqListCtrl::GetColumnFormat(int) {
    return LVCFMT_LEFT;
}

void CTqListCtrl::GetIconIds(QList<unsigned> &ids) {
    ids.clear();
}

bool CTqListCtrl::GetPrintIdentity(int &key, QString &title) {
    key = 0;
    title.clear();
    return false;
}

void CTqListCtrl::CutSelection() {
    CopyToClipboard(true);
}

void CTqListCtrl::CopySelection() {
    CopyToClipboard(false);
}

void CTqListCtrl::SelectAll() {
    listsupport::SelectAllRows(this);
    if (topLevelItemCount() > 0 && !currentItem())
        setCurrentItem(topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
}

void CTqListCtrl::InvertSelection() {
    listsupport::InvertSelection(this);
}

void CTqListCtrl::PrintList() {
    int key = 0;
    QString title;
    if (GetListServices().printList && ResolvePrintIdentity(key, title))
        GetListServices().printList(this, key, title, m_strDbPath);
}

void CTqListCtrl::PageSetup() {
    int key = 0;
    QString title;
    if (GetListServices().pageSetup && ResolvePrintIdentity(key, title))
        GetListServices().pageSetup(this, key, title, m_strDbPath);
}

void CTqListCtrl::PrintSetup() {
    if (GetListServices().printSetup)
        GetListServices().printSetup(this);
}

void CTqListCtrl::InitList() {
    m_nClipFormat = GetClipboardFormat();
    m_strDbPath = GetDatabasePath();
    m_popupMenu.reset(listsupport::CreateListPopup(nullptr));
    CustomizePopup(m_popupMenu.get());
    LoadIcons();
}

void CTqListCtrl::LoadIcons() {
    QList<unsigned> ids;
    GetIconIds(ids);
    m_nIconCount = int(ids.size());
    if (m_nIconCount < 1)
        return;
    m_largeImages.clear();
    m_smallImages.clear();
    for (unsigned id : ids) {
        const QIcon icon = GetListServices().loadIcon(id);
        m_largeImages.append(icon);
        m_smallImages.append(icon);
    }
}

void CTqListCtrl::InsertColumns(const QList<int> &widths, const QStringList &titles) {
    m_nColumnCount = int(widths.size());
    setColumnCount(m_nColumnCount);
    QStringList labels;
    for (int i = 0; i < m_nColumnCount; ++i)
        labels.append(i < titles.size() ? titles[i] : QString());
    setHeaderLabels(labels);
    for (int i = 0; i < m_nColumnCount; ++i) {
        headerItem()->setTextAlignment(i, AlignmentOf(GetColumnFormat(i)));
        setColumnWidth(i, widths[i]);
    }
}

void CTqListCtrl::AppendItem(const QStringList &texts, int image) {
    if (texts.isEmpty())
        return;
    auto *item = new QTreeWidgetItem(this, texts);
    item->setData(0, kStateImageRole, 1);
    item->setData(0, kImageRole, image);
    if (m_nExtendedStyle & LVS_EX_CHECKBOXES)
        item->setCheckState(0, Qt::Unchecked);
    if (image >= 0) {
        const auto &images = m_viewType == LargeIcon ? m_largeImages : m_smallImages;
        if (image < images.size())
            item->setIcon(0, images[image]);
    }
    for (int i = 0; i < texts.size(); ++i)
        item->setTextAlignment(i, AlignmentOf(GetColumnFormat(i)));
}

void CTqListCtrl::SetCheck(int row, bool checked) {
    QTreeWidgetItem *item = topLevelItem(row);
    if (!item)
        return;
    item->setData(0, kStateImageRole, checked ? 2 : 1);
    if (m_nExtendedStyle & LVS_EX_CHECKBOXES)
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool CTqListCtrl::GetCheck(int row) const {
    const QTreeWidgetItem *item = topLevelItem(row);
    return item && (item->data(0, kStateImageRole).toInt() & 2) != 0;
}

void CTqListCtrl::AddExtendedStyle(unsigned bits) {
    const bool addsChecks = (bits & LVS_EX_CHECKBOXES) && !(m_nExtendedStyle & LVS_EX_CHECKBOXES);
    m_nExtendedStyle |= bits;
    if (bits & LVS_EX_GRIDLINES)
        setAlternatingRowColors(true);
    if (addsChecks) {
        for (int row = 0; row < topLevelItemCount(); ++row)
            topLevelItem(row)->setCheckState(0, GetCheck(row) ? Qt::Checked : Qt::Unchecked);
    }
}

void CTqListCtrl::SetSingleSelection(bool single) {
    setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
}

bool CTqListCtrl::AllowsMultipleSelection() const {
    return selectionMode() != QAbstractItemView::SingleSelection &&
           selectionMode() != QAbstractItemView::NoSelection;
}

int CTqListCtrl::SelectItemByText(const QString &text, bool sorted) {
    const int rows = topLevelItemCount();
    if (rows == 0)
        return -1;
    int found = -1;
    const QByteArray wanted = platform::ToGbk(text);
    for (int row = 0; row < rows && found < 0; ++row) {
        const QString key = topLevelItem(row)->text(0);
        if (sorted ? platform::ToGbk(key) >= wanted : key == text)
            found = row;
    }
    if (found < 0 && sorted)
        found = rows - 1;
    if (found < 0)
        return -1;
    QTreeWidgetItem *item = topLevelItem(found);
    scrollToItem(item);
    item->setSelected(true);
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    return found;
}

int CTqListCtrl::SelectItems(const QStringList &keys) {
    QStringList remaining = keys;
    int matched = 0;
    for (int row = 0; row < topLevelItemCount() && !remaining.isEmpty(); ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        const int at = int(remaining.indexOf(item->text(0)));
        if (at < 0)
            continue;
        remaining.removeAt(at);
        ++matched;
        item->setSelected(true);
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        scrollToItem(item);
    }
    return matched;
}

void CTqListCtrl::GetSelectedIndices(QList<int> &indices) const {
    indices = listsupport::SelectedRows(this);
}

int CTqListCtrl::GetFirstSelectedItem() const {
    const QList<int> rows = listsupport::SelectedRows(this);
    return rows.isEmpty() ? -1 : rows.first();
}

QString CTqListCtrl::GetItemText(int row, int column) const {
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

void CTqListCtrl::FindNext() {
    if (topLevelItemCount() == 0)
        return;
    std::function<QString(const QString &)> transform;
    if (m_bInitialsSearch)
        transform = &GetPinyinInitials;
    const int row = listsupport::FindRow(this, m_nLastFound, m_nFindColumn, m_strFindText, transform);
    if (row < 0) {
        platform::MessageBox(listsupport::NotFoundText(m_strFindText), QString(), platform::MB_OK, this);
        return;
    }
    m_nLastFound = row;
    listsupport::SelectRowOnly(this, row);
}

void CTqListCtrl::Find() {
    m_bInitialsSearch = false;
    m_strFindText.clear();
    if (m_bMenuByMouse)
        m_nFindColumn = listsupport::ColumnAtPoint(this, m_ptMenu, m_nColumnCount);
    m_nLastFound = std::max(GetFirstSelectedItem(), 0);
    CListFindDlg dlg(this);
    dlg.m_nColumn = m_nFindColumn;
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    m_strFindText = dlg.m_strFind;
    FindNext();
}

void CTqListCtrl::OnCommand(int id) {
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
        OnDeleteItems();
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
    case ListCmd::SelectAll:
        SelectAll();
        break;
    case ListCmd::Invert:
        InvertSelection();
        break;
    case ListCmd::Up:
        GoUp();
        break;
    case ListCmd::Down:
        GoDown();
        break;
    case ListCmd::Print:
        PrintList();
        break;
    case ListCmd::PageSetup:
        PageSetup();
        break;
    case ListCmd::PrintSetup:
        PrintSetup();
        break;
    case ListCmd::ViewLargeIcon:
        SetViewType(LargeIcon);
        break;
    case ListCmd::ViewSmallIcon:
        SetViewType(SmallIcon);
        break;
    case ListCmd::ViewList:
        SetViewType(ListView);
        break;
    case ListCmd::ViewReport:
        SetViewType(Report);
        break;
    case ListCmd::Find:
        Find();
        break;
    case ListCmd::FindNext:
        FindNext();
        break;
    case ListCmd::Help:
        if (GetListServices().help)
            GetListServices().help(this);
        break;
    case ListCmd::Calculator:
        if (uiw::HasCalculator())
            uiw::RunCalculator(this, false, QString(), nullptr);
        break;
    default:
        break;
    }
}

bool CTqListCtrl::CanPrint() {
    int key = 0;
    QString title;
    return GetListServices().printList && ResolvePrintIdentity(key, title);
}

bool CTqListCtrl::ResolvePrintIdentity(int &key, QString &title) {
    if (m_strDbPath.isEmpty())
        return false;
    if (GetPrintIdentity(key, title))
        return true;
    // Lists often sit in a layout widget inside their dialog: the dialog is the window.
    if (auto *dlg = qobject_cast<CTqDlg *>(window())) {
        key = dlg->m_nTemplateId;
        title = dlg->windowTitle();
        return true;
    }
    return false;
}

void CTqListCtrl::SetViewType(ViewType type) {
    m_viewType = type;
    const bool report = type == Report;
    header()->setVisible(report);
    for (int column = 1; column < columnCount(); ++column)
        setColumnHidden(column, !report);
    setIconSize(type == LargeIcon ? QSize(32, 32) : QSize(16, 16));
    const auto &images = type == LargeIcon ? m_largeImages : m_smallImages;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = topLevelItem(row);
        const int image = item->data(0, kImageRole).toInt();
        if (image >= 0 && image < images.size())
            item->setIcon(0, images[image]);
    }
}

void CTqListCtrl::UpdatePopup() {
    if (m_popupMenu)
        listsupport::EnablePopup(m_popupMenu.get(), [this](int id) { return IsCommandEnabled(id); });
}

void CTqListCtrl::contextMenuEvent(QContextMenuEvent *event) {
    m_ptMenu = event->globalPos();
    m_bMenuByMouse = true;
    event->accept();
    if (!m_popupMenu)
        return;
    UpdatePopup();
    const int id = uiw::RunPopupMenu(m_popupMenu.get(), m_ptMenu);
    if (id != 0)
        OnCommand(id);
}

void CTqListCtrl::keyboardSearch(const QString &) {
    // Typed letters search the find column by pinyin initials (TypeAhead), not by key prefix.
}

bool CTqListCtrl::TypeAhead(const QString &text) {
    const QChar ch = text.isEmpty() ? QChar() : text.front();
    const bool letter = text.size() == 1 && ch.unicode() < 128 && ch.isLetter();
    if (!letter) {
        m_strFindText.clear();
        return false;
    }
    if (!m_bInitialsSearch)
        m_strFindText.clear();
    m_bInitialsSearch = true;
    m_strFindText += ch;
    m_strFindText = m_strFindText.toUpper();
    FindNext();
    return true;
}

int CTqListCtrl::KeyCommand(const QKeyEvent *event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_F12:
        return ListCmd::Calculator;
    case Qt::Key_F3:
        return ListCmd::FindNext;
    case Qt::Key_Left:
        return ctrl ? 0 : int(ListCmd::Up);
    case Qt::Key_Right:
        return ctrl ? 0 : int(ListCmd::Down);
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
    static const struct {
        int key;
        int command;
    } kLetters[] = {
        {Qt::Key_A, ListCmd::SelectAll}, {Qt::Key_C, ListCmd::Copy},   {Qt::Key_F, ListCmd::Find},
        {Qt::Key_M, ListCmd::Modify},    {Qt::Key_N, ListCmd::New},    {Qt::Key_O, ListCmd::Open},
        {Qt::Key_P, ListCmd::Print},     {Qt::Key_R, ListCmd::Invert}, {Qt::Key_V, ListCmd::Paste},
        {Qt::Key_X, ListCmd::Cut},
    };
    for (const auto &entry : kLetters) {
        if (entry.key == event->key())
            return entry.command;
    }
    return 0;
}

bool CTqListCtrl::event(QEvent *event) {
    // The focused list takes its own keys before window shortcuts claim them.
    if (event->type() == QEvent::ShortcutOverride && KeyCommand(static_cast<QKeyEvent *>(event)) != 0) {
        event->accept();
        return true;
    }
    return QTreeWidget::event(event);
}

void CTqListCtrl::keyPressEvent(QKeyEvent *event) {
    m_bMenuByMouse = false;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    const int command = KeyCommand(event);
    // The typed character first, so that a find started by Ctrl+F keeps the text it finds.
    if (ctrl && !event->text().isEmpty())
        m_strFindText.clear(); // a control character, whatever text the platform reports
    else if (!event->text().isEmpty() && key != Qt::Key_Delete)
        TypeAhead(event->text());
    if (command == ListCmd::Calculator || (command != 0 && IsCommandEnabled(command)))
        OnCommand(command);

    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The list's own notification: Enter opens, and does not reach the dialog's buttons.
        OnOpenItem();
        event->accept();
        return;
    }
    // Ctrl+letters must not be treated again by the base view (it would copy the item text
    // over the record); F12 must not reach the dialog, which would open a second calculator.
    if ((ctrl && command != 0 && key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_F12) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
