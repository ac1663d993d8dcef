// The list-maintenance dialog base and its list; see the header.
#include "ui/widgets/ListMaintDlg.h"

#include "app/DbErrorText.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/ListServices.h"
#include "ui/widgets/ProgressDlg.h"
#include "ui/widgets/WaitBox.h"

#include <QAction>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <memory>

// --- The list ---

CListMaintListCtrl::CListMaintListCtrl(CListMaintDlg *owner) : CTqListCtrl(owner), m_owner(owner) {
    // A double-click opens only when the dialog lets it (the base list opens at once).
    disconnect(this, &QTreeWidget::itemDoubleClicked, nullptr, nullptr);
    // Guarded wraps the whole slot, so a DbError is shown by the dialog and does not travel up
    // into Qt's event handling.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (!item || item->parent())
            return;
        m_owner->Guarded([this] {
            if (m_owner->PreCommand(ListCmd::Open))
                OnOpenItem();
        });
    });
}

// Puts Back and Forward with a separator ahead of Cut. Without a Cut command, before stays null
// and insertActions adds them at the end. The dialog's own hook runs last and so finds these
// entries already in the menu.
void CListMaintListCtrl::CustomizePopup(QMenu *popup) {
    QAction *before = nullptr;
    for (QAction *action : popup->actions()) {
        if (!action->isSeparator() && action->data().toInt() == ListCmd::Cut) {
            before = action;
            break;
        }
    }
    auto *back = new QAction(QStringLiteral("后退(&X)\t←"), popup);
    back->setData(int(ListCmd::Up));
    auto *forward = new QAction(QStringLiteral("前进(&I)\t→"), popup);
    forward->setData(int(ListCmd::Down));
    auto *separator = new QAction(popup);
    separator->setSeparator(true);
    separator->setData(0);
    popup->insertActions(before, {back, forward, separator});
    m_owner->CustomizeListPopup(popup);
}

// The list first checks what the command needs from the selection or the level, then asks the
// dialog. IsListCommandAllowed can therefore only forbid more: it cannot enable Modify with two
// rows selected. GoDown and GoUp rely on these checks before they touch m_strCode.
bool CListMaintListCtrl::IsCommandAllowed(int id) {
    QList<int> rows;
    GetSelectedIndices(rows);
    switch (id) {
    case ListCmd::Open:
    case ListCmd::Delete:
        if (rows.isEmpty())
            return false;
        break;
    case ListCmd::Modify:
        if (rows.size() != 1)
            return false;
        break;
    case ListCmd::Up:
        if (m_owner->m_strCode.isEmpty())
            return false;
        break;
    case ListCmd::Down:
        if (rows.size() != 1 || !m_owner->CanGoDown(GetItemText(rows.first(), 0)))
            return false;
        break;
    default:
        break;
    }
    return m_owner->IsListCommandAllowed(id);
}

unsigned CListMaintListCtrl::GetClipboardFormat() {
    return m_owner->GetListClipboardFormat();
}

int CListMaintListCtrl::GetColumnFormat(int column) {
    return m_owner->GetListColumnFormat(column);
}

void CListMaintListCtrl::GetIconIds(QList<unsigned> &ids) {
    m_owner->GetListIconIds(ids);
}

QString CListMaintListCtrl::GetDatabasePath() {
    return m_pListDatabase ? m_pListDatabase->GetName() : QString();
}

void CListMaintListCtrl::CopyToClipboard(bool cut) {
    m_owner->CopyToClipboard(cut);
}

int CListMaintListCtrl::GetClipboardItems(QStringList &items, bool &isCut) {
    return m_owner->GetClipboardItems(items, isCut);
}

void CListMaintListCtrl::CutSelection() {
    if (m_owner->PreCommand(ListCmd::Cut))
        m_owner->CopyToClipboard(true);
}

void CListMaintListCtrl::CopySelection() {
    if (m_owner->PreCommand(ListCmd::Copy))
        BaseCopyToClipboard(false);
}

void CListMaintListCtrl::OnNewItem() {
    m_owner->NewItem();
}

void CListMaintListCtrl::OnOpenItem() {
    m_owner->OpenItem();
}

void CListMaintListCtrl::OnModifyItem() {
    m_owner->ModifyItem();
}

void CListMaintListCtrl::OnDeleteItems() {
    m_owner->DeleteItems();
}

void CListMaintListCtrl::PasteItems() {
    m_owner->PasteItems();
}

void CListMaintListCtrl::GoUp() {
    m_owner->GoUp();
}

void CListMaintListCtrl::GoDown() {
    m_owner->GoDown();
}

// OpenItem also comes through here for Down, inside the Guarded of OnOK or of a double-click. The
// inner Guarded then shows the error, and the outer one sees a normal return.
void CListMaintListCtrl::OnCommand(int id) {
    m_owner->Guarded([this, id] {
        if (m_owner->PreCommand(id))
            CTqListCtrl::OnCommand(id);
    });
}

void CListMaintListCtrl::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    // The keypad's Enter carries KeypadModifier, which is masked out so that it counts as Enter
    // too. With Ctrl, Shift or Alt held, the key goes to the base list.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(event->modifiers() & ~Qt::KeypadModifier)) {
        // Enter is the dialog's OK: it opens the selected row when PreCommand lets it.
        m_owner->OnOK();
        event->accept();
        return;
    }
    CTqListCtrl::keyPressEvent(event);
}

// --- The dialog ---

CListMaintDlg::CListMaintDlg(int templateId, int listId, platform::Database *db, int mode, QWidget *parent)
    : CTqDlg(templateId, parent, 128), m_nDialogId(unsigned(templateId)), m_nListId(listId), m_list(this),
      m_pOrgDatabase(db), m_pDatabase(db), m_nMode(mode) {
    // Enter runs OK, which opens the selected row.
    m_bEnterMovesFocus = false;
    m_list.setObjectName(QString::number(listId));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(&m_list);
}

// m_list is a member and also a child widget. Members are destroyed before the QWidget base
// deletes its children, so the list has already left its parent and is not deleted twice.
CListMaintDlg::~CListMaintDlg() = default;

bool CListMaintDlg::PreCommand(int) {
    return true;
}

bool CListMaintDlg::IsListCommandAllowed(int) {
    return true;
}

int CListMaintDlg::GetListColumnFormat(int) {
    return CTqListCtrl::LVCFMT_LEFT;
}

unsigned CListMaintDlg::GetListClipboardFormat() {
    return kFirstPrivateClipFormat;
}

void CListMaintDlg::CloseOK() {
    if (DoDataExchange(true))
        EndOK();
}

bool CListMaintDlg::CodeExists(const QString &) {
    return true;
}

// Together with IsLeafCode, also TRUE by default, this makes PasteItems refuse every level but the
// top one until a derived dialog overrides one of them.
bool CListMaintDlg::IsCodeReferenced(const QString &) {
    return true;
}

bool CListMaintDlg::IsLeafCode(const QString &) {
    return true;
}

bool CListMaintDlg::CanGoDown(const QString &) {
    return true;
}

QString CListMaintDlg::GetParentCode(const QString &code) {
    const int at = int(code.lastIndexOf(m_strLevelSep));
    return at < 0 ? QString() : code.left(at);
}

bool CListMaintDlg::EditItem(QString &, bool) {
    return false;
}

bool CListMaintDlg::CanDeleteItem(const QString &) {
    return false;
}

int CListMaintDlg::ProcessCodes(platform::Database *, QStringList &) {
    return 0;
}

bool CListMaintDlg::PasteItem(platform::Database *, const QString &, QString &, bool) {
    return false;
}

bool CListMaintDlg::CheckMoveTargets() {
    return true;
}

void CListMaintDlg::CopyToClipboard(bool cut) {
    m_list.BaseCopyToClipboard(cut);
}

int CListMaintDlg::GetClipboardItems(QStringList &items, bool &isCut) {
    return m_list.BaseGetClipboardItems(items, isCut);
}

bool CListMaintDlg::DoDataExchange(bool) {
    return true;
}

void CListMaintDlg::ShowError(const platform::DbError &e) {
    // The same words as every other database error of the program.
    const QString text = IsDbBusy(e) ? DbBusyText() : DbErrorText(e);
    platform::MessageBox(text, QString(), platform::MB_OK | platform::MB_ICONERROR, this);
}

void CListMaintDlg::SelectFirstRow() {
    if (m_list.GetItemCount() > 0) {
        m_list.clearSelection();
        m_list.SelectItemByText(m_list.GetItemText(0, 0), false);
    }
}

void CListMaintDlg::OnInitDialog() {
    CWaitBox wait;
    CTqDlg::OnInitDialog();
    Guarded([this] {
        BeforeInitList();
        m_list.InitList();
        m_list.AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
        SetupColumns();
        QString preselect;
        // m_strCode changes its meaning here from the code to select to the level to show.
        // "1002-1" in mode 0 becomes preselect "1002-1" and level "1002"; an unknown code falls
        // back to the top level. A group such as "1002" in mode 1 stays as the level itself.
        if (!m_strCode.isEmpty() && CodeExists(m_strCode)) {
            if (m_nMode == 1 && !IsLeafCode(m_strCode)) {
                // Picking a leaf: a preset group opens on its children.
            } else {
                preselect = m_strCode;
                m_strCode = GetParentCode(m_strCode);
            }
        } else {
            m_strCode.clear();
        }
        FillList();
        if (preselect.isEmpty() || m_list.SelectItemByText(preselect, false) < 0)
            SelectFirstRow();
        AfterInit();
        m_list.setFocus();
        DoDataExchange(false);
    });
}

void CListMaintDlg::OnOK() {
    Guarded([this] {
        if (PreCommand(ListCmd::Open))
            m_list.OnOpenItem();
    });
}

void CListMaintDlg::OpenItem() {
    QList<int> rows;
    m_list.GetSelectedIndices(rows);
    if (rows.size() != 1)
        return;
    const QString code = m_list.GetItemText(rows.first(), 0);
    // Mode 0 does not pick and only steps down. Mode 1 picks a leaf and steps into a group; mode 2
    // and above picks whatever row is selected, groups included.
    if (m_nMode >= 2 || (m_nMode == 1 && IsLeafCode(code))) {
        m_strCode = code;
        CloseOK();
        return;
    }
    if (CanGoDown(code))
        m_list.OnCommand(ListCmd::Down);
}

void CListMaintDlg::GoDown() {
    if (!m_list.IsCommandAllowed(ListCmd::Down))
        return;
    // IsCommandAllowed has made sure that exactly one row is selected, so the index is valid.
    // FillList reads the new level and has to follow.
    m_strCode = m_list.GetItemText(m_list.GetFirstSelectedItem(), 0);
    FillList();
    SelectFirstRow();
}

void CListMaintDlg::GoUp() {
    if (!m_list.IsCommandAllowed(ListCmd::Up))
        return;
    const QString parent = GetParentCode(m_strCode);
    // A derived GetParentCode may return the code itself; the level and the selection then stay as
    // they are.
    if (parent == m_strCode)
        return;
    // Kept so that the user lands on the row just left: going up from level "1002-1" shows the
    // rows of "1002" with "1002-1" selected.
    const QString left = m_strCode;
    m_strCode = parent;
    FillList();
    m_list.SelectItemByText(left, false);
}

void CListMaintDlg::NewItem() {
    const int first = m_list.GetFirstSelectedItem();
    // The first selected row's code is the editor's starting value, empty without a selection.
    // Each save leaves the saved code in it, and the next round starts from that.
    QString code = first >= 0 ? m_list.GetItemText(first, 0) : QString();
    // One code after another until the editor is cancelled. The save's outcome, heard as the
    // editor ends, has put the row in the list: it is only selected here.
    while (EditItem(code, true))
        SelectSaved(code);
}

void CListMaintDlg::SelectSaved(const QString &code) {
    // Inside Guarded the lists would read their rows again only when the command ends. The
    // outcomes are delivered now because the saved row must be in the list before it can be
    // selected.
    platform::DeliverPendingOutcomes();
    m_list.clearSelection();
    m_list.SelectItemByText(code, false);
}

void CListMaintDlg::ModifyItem() {
    QList<int> rows;
    m_list.GetSelectedIndices(rows);
    if (rows.size() != 1)
        return;
    QString code = m_list.GetItemText(rows.first(), 0);
    if (EditItem(code, false))
        SelectSaved(code);
}

// Deletes the selected rows after one question and then chooses what to select: the rows
// CanDeleteItem refused, which are all that remains in codes, else the row now at the first
// selected place, else the row of the emptied level in its parent.
void CListMaintDlg::DeleteItems() {
    QStringList codes;
    if (m_list.GetSelectedKeys(codes) == 0)
        return;
    const int firstIndex = m_list.GetFirstSelectedItem();
    // The question names what goes: the code and name of one row, the codes of several.
    QString what;
    if (codes.size() == 1) {
        const QString name = m_list.GetItemText(firstIndex, 1).trimmed();
        what = QStringLiteral("“") + codes.first() + (name.isEmpty() ? QString() : QLatin1Char(' ') + name) +
               QStringLiteral("”");
    } else {
        // The arguments go to one arg call, which fills the places in a single pass, so a "%1"
        // inside a code stays as it is. At most ten codes are named; more end in "…".
        what = QStringLiteral("这 %1 项（%2）")
                   .arg(QString::number(codes.size()),
                        codes.size() <= 10 ? codes.join(QLatin1Char(' '))
                                           : codes.mid(0, 10).join(QLatin1Char(' ')) + QStringLiteral(" …"));
    }
    if (platform::MessageBox(QStringLiteral("真的要删除") + what + QStringLiteral("吗？"), QString(),
                             platform::MB_ICONQUESTION | platform::MB_YESNO, this) != platform::IDYES)
        return;
    // Names are collected beforehand because a deleted row may be gone from the list when the
    // report needs its name.
    QHash<QString, QString> names;
    for (int row = 0; row < m_list.GetItemCount(); ++row)
        names.insert(m_list.GetItemText(row, 0), m_list.GetItemText(row, 1).trimmed());
    QStringList gone; // "code name" of each row deleted
    // Runs backwards so that removeAt does not shift the codes still to be visited; prepend puts
    // the report back in the order of codes.
    for (int i = int(codes.size()) - 1; i >= 0; --i) {
        if (!CanDeleteItem(codes.at(i)))
            continue;
        const QString name = names.value(codes.at(i));
        if (DeleteItem(codes.at(i)))
            gone.prepend(name.isEmpty() ? codes.at(i) : codes.at(i) + QLatin1Char(' ') + name);
        codes.removeAt(i);
    }
    if (gone.isEmpty())
        return;
    ReportItems(QStringLiteral("删除"), gone);
    ShowWrittenRows();
    if (!codes.isEmpty()) {
        m_list.SelectItems(codes);
        return;
    }
    const int rows = m_list.GetItemCount();
    if (rows > 0) {
        // Counting from 0 in a list of five, deleting row 1 selects the new row 1, the one that
        // followed. Deleting rows 3 and 4 leaves three rows, and row 2, the last, is selected.
        const int row = firstIndex < rows ? firstIndex : rows - 1;
        m_list.SelectItemByText(m_list.GetItemText(row, 0), false);
        return;
    }
    if (!m_strCode.isEmpty()) {
        // The level has become empty: back to the parent, on the row just left.
        const QString left = m_strCode;
        m_strCode = GetParentCode(m_strCode);
        FillList();
        m_list.SelectItemByText(left, false);
    }
}

void CListMaintDlg::PasteItems() {
    if (!PreCommand(ListCmd::Paste))
        return;
    QStringList codes;
    bool isCut = false;
    if (GetClipboardItems(codes, isCut) <= 0 || codes.isEmpty())
        return;
    // Remembered because isCut is cleared below for another file, while the clipboard must still
    // be emptied after a cut.
    const bool wasCut = isCut;
    // Rows of another file are copied, never moved.
    if (m_list.m_strPasteSource != m_list.m_strDbPath)
        isCut = false;
    const QString prefix = GetParentCode(codes.first());
    // The length to take off each code: its parent and the separator. "1002-3" has the prefix
    // "1002" and 5 dropped characters, so pasted into "1003" it becomes "1003-3". A top-level
    // "1002" drops nothing and becomes "1003-1002". It is measured on the first code alone, so all
    // the codes must come from one level.
    const int dropped = int(prefix.size()) + (prefix.isEmpty() ? 0 : int(m_strLevelSep.size()));
    // A leaf already in use may not get children. At the top level there is no such item to check.
    if (!m_strCode.isEmpty() && IsLeafCode(m_strCode) && IsCodeReferenced(m_strCode)) {
        platform::MessageBox(QStringLiteral("该项为最低级且已被引用，不能在此粘贴！"), QString(),
                             platform::MB_OK, this);
        return;
    }
    platform::Database *source = m_list.m_pListDatabase;
    std::unique_ptr<platform::Database> opened;
    if (m_list.m_strPasteSource != m_list.m_strDbPath) {
        opened = std::make_unique<platform::Database>();
        try {
            opened->Open(m_list.m_strPasteSource, true);
        } catch (const platform::DbError &e) {
            platform::MessageBox(DbFailureText(QStringLiteral("打开源数据库：") + m_list.m_strPasteSource +
                                                   QStringLiteral(" 失败！"),
                                               e),
                                 QString(), platform::MB_OK, this);
            return;
        }
        source = opened.get();
    }
    CProgressDlg progress;
    progress.Create(int(codes.size()), this);
    progress.ShowStart();
    QStringList pasted;
    for (const QString &code : codes) {
        progress.StepIt();
        QString newCode = m_strCode + (m_strCode.isEmpty() ? QString() : m_strLevelSep) + code.mid(dropped);
        // A row may not be moved onto itself, into itself or below itself. The separator in the
        // last test keeps "1002" from matching level "10021", which is another item. Copies are
        // not held to this.
        if (isCut && CheckMoveTargets() &&
            (newCode == code || m_strCode == code || m_strCode.startsWith(code + m_strLevelSep))) {
            platform::MessageBox(QStringLiteral("不能剪切：") + code, QString(), platform::MB_OK, this);
            continue;
        }
        if (PasteItem(source, code, newCode, isCut))
            pasted << newCode;
    }
    progress.Hide();
    if (opened)
        opened->Close();
    if (wasCut)
        platform::EmptyClipboard(); // a cut record is pasted once
    if (!pasted.isEmpty()) {
        // Goes by isCut and not wasCut: rows cut in another file were only copied, so the report
        // says pasted.
        ReportItems(isCut ? QStringLiteral("移动") : QStringLiteral("粘贴"), pasted);
        ShowWrittenRows();
        m_list.SelectItems(pasted);
    } else {
        // Every code refused: the list shows what is stored now (a parent another copy changed,
        // say), and the next paste goes by that.
        ShowStoredRows();
    }
}

// The count is the full number even when only the first ten items are listed.
void CListMaintDlg::ReportItems(const QString &verb, const QStringList &items) {
    const QString listed = items.size() <= 10
                               ? items.join(QStringLiteral("，"))
                               : items.mid(0, 10).join(QStringLiteral("，")) + QStringLiteral(" …");
    platform::ReportAction(items.size() == 1
                               ? QStringLiteral("已%1%2：%3").arg(verb, m_strItemNoun, listed)
                               : QStringLiteral("已%1 %2 个%3：%4")
                                     .arg(verb, QString::number(items.size()), m_strItemNoun, listed));
}
