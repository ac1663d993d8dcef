/*
 * Runs a window of two linked lists: entry templates on top and, below, the lines of the one
 * template selected there. Commands pass through the OnCommand of the list concerned, which tests
 * them, runs them with database errors caught and then refreshes the buttons. A change of the
 * template selection hands that record to the line list, which keeps it as the state a later add
 * or paste is checked against. Both lists hold their records in m_items in row order, so a row
 * index serves for the tree and the array alike, and a refill must rebuild the two together. The
 * lines read below each template are shared between the lists, because deleting a template is
 * checked against them.
 */
#include "accounting/widgets/EntryTemplateDlg.h"

#include "accounting/widgets/EntryLineEditDlg.h"
#include "accounting/widgets/EntryTemplateEditDlg.h"
#include "app/FrameworkApp.h"
#include "app/LogTask.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/db/Database.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListSupport.h"
#include "ui/widgets/ListedRecords.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The buttons send these ids, both IsCommandAllowed methods switch on them and CustomizePopup
// finds menu entries by them, so a changed value must be changed for all three.
enum {
    ID_NEW = 43004,
    ID_OPEN = 43005,
    ID_MODIFY = 43006,
    ID_DELETE = 43007,
    ID_COPY = 57634,
    ID_CUT = 57635,
    ID_PASTE = 57637,
};

int SelectedCount(const CTqListCtrl *list) {
    QList<int> rows;
    list->GetSelectedIndices(rows);
    return int(rows.size());
}

// Matches on the number kept in the action's data and looks at the top level of the menu alone.
// The result is null when the entry is absent, so callers test it before use.
QAction *FindAction(QMenu *menu, int id) {
    for (QAction *action : menu->actions())
        if (action->data().toInt() == id)
            return action;
    return nullptr;
}

} // namespace

// Trims each key, drops what is not an entry number and writes the rest back through an integer,
// so " 12 " becomes "12" and matches the text in the list. Order and duplicates are kept; the
// result may be empty, which callers must allow for.
QStringList ValidEntryNumbers(const QStringList &keys) {
    QStringList out;
    for (const QString &key : keys)
        if (IsEntryNumber(key.trimmed()))
            out << QString::number(key.trimmed().toInt());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Template list

CEntryTemplateListCtrl::CEntryTemplateListCtrl(CEntryTemplateDlg *dlg, QWidget *parent)
    : CTqListCtrl(parent), m_dlg(dlg) {
    // After every write on the templates, here or in another window, done or refused: the
    // templates as stored, the one shown selected kept by number and name.
    auto *rereader = new CListRereader(*this, EntryTemplateRows(), {0, 1}, [this] { Fill(); });
    // A write names the templates it acted on: those alone are read again, with the lines below them,
    // and put in the order of their numbers.
    rereader->SetRowsReader([this](const QStringList &numbers) {
        // The remembered lines of a number are dropped before the template is read again, so a
        // template that is gone leaves no stale entry in m_linesRead. One that still loads gets
        // its lines read afresh.
        CEntryTemplateArray loaded;
        for (const QString &n : DistinctKeys(numbers)) {
            m_linesRead.remove(n);
            if (CEntryTemplateRecord rec;
                !GetEntryTemplate(rec, n, m_dlg->m_db).isNull() && !rec.N.isEmpty()) {
                loaded << rec;
                m_linesRead.insert(rec.N, EntryLinesBelow(rec.N, m_dlg->m_db));
            }
        }
        return std::optional(PutListedRecords(
            *this, m_items, numbers, loaded,
            [](const CEntryTemplateRecord &rec) {
                // These cells must stay the same as those Fill appends, or a row read alone would
                // differ from its neighbours.
                return ListRow{{rec.N, rec.NA, QString::number(rec.bz)}};
            },
            [](const QStringList &a, const QStringList &b) {
                // Numbers are compared as integers: as text, "10" would come before "9".
                return a.value(0).toInt() < b.value(0).toInt();
            }));
    });
}

void CEntryTemplateListCtrl::OnCommand(int id) {
    // Every way a command arrives (menu, key, button) passes the same rights and selection test.
    if (!IsCommandEnabled(id))
        return;
    // The base class dispatches to the handlers below. A database error ends in the guard, so the
    // buttons are brought up to date after a failed command too.
    platform::GuardDbErrors([this, id] { CTqListCtrl::OnCommand(id); });
    m_dlg->UpdateButtons();
}

QString CEntryTemplateListCtrl::GetDatabasePath() {
    return m_dlg->m_db.GetName();
}

// Rebuilds rows, m_items and m_linesRead from the database in one pass. The selection is lost, so
// callers select a row again afterwards.
void CEntryTemplateListCtrl::Fill() {
    clear();
    m_items.clear();
    LoadEntryTemplates(m_items, m_dlg->m_db);
    // The lines below each template, read with the list: what its delete takes with it.
    m_linesRead.clear();
    for (const CEntryTemplateRecord &rec : m_items) {
        AppendItem({rec.N, rec.NA, QString::number(rec.bz)});
        m_linesRead.insert(rec.N, EntryLinesBelow(rec.N, m_dlg->m_db));
    }
}

void CEntryTemplateListCtrl::CustomizePopup(QMenu *popup) {
    if (QAction *cut = FindAction(popup, ID_CUT))
        popup->removeAction(cut);
    // The open entry is reworded because OnOpenItem then chooses the template instead of changing
    // it.
    if (m_dlg->m_nChoosing)
        if (QAction *open = FindAction(popup, ID_OPEN))
            open->setText(QStringLiteral("利用模板生成凭证(&O)"));
}

// Decides from the right and the number of selected rows; ids not listed here are allowed. Cut is
// refused here as well as removed from the menu, so a key cannot reach it either.
bool CEntryTemplateListCtrl::IsCommandAllowed(int id) {
    const bool right = m_dlg->m_bRight;
    const int selected = SelectedCount(this);
    switch (id) {
    case ID_NEW:
        return right;
    case ID_OPEN:
        // Without the right, opening is allowed only while choosing, since otherwise it leads to
        // OnModifyItem.
        return selected == 1 && (right || m_dlg->m_nChoosing);
    case ID_MODIFY:
        return right && selected == 1;
    case ID_DELETE:
        return right && selected >= 1;
    case ID_CUT:
        return false;
    // Copying needs no right, as it changes nothing in this database.
    case ID_COPY:
        return selected >= 1;
    case ID_PASTE:
        return right;
    default:
        return true;
    }
}

// The edit dialog starts from the selected template, else the last one, else an empty record.
// After each OK it opens again with the record just stored, until it is cancelled: three OKs and a
// cancel add three templates.
void CEntryTemplateListCtrl::OnNewItem() {
    const int row = GetFirstSelectedItem();
    if (row >= 0 && row < m_items.size())
        m_current = m_items.at(row);
    else if (!m_items.isEmpty())
        m_current = m_items.last();
    else
        m_current.Clear();
    const bool wasEmpty = m_items.isEmpty();
    for (;;) {
        CEntryTemplateEditDlg edit(m_dlg->m_db, true, m_current, this);
        if (platform::RunModalDialog(edit) != platform::IDOK)
            break;
        m_current = edit.m_rec;
        // The list is filled before the selection, because the row of the new template must exist
        // to be found by its number.
        Fill();
        SelectItemByText(m_current.N, false);
    }
    if (wasEmpty)
        m_dlg->UpdateButtons();
}

void CEntryTemplateListCtrl::OnModifyItem() {
    const int row = GetFirstSelectedItem();
    if (SelectedCount(this) != 1 || row < 0 || row >= m_items.size())
        return;
    m_current = m_items.at(row);
    CEntryTemplateEditDlg edit(m_dlg->m_db, false, m_current, this);
    // A cancel, or an OK that returns the record unchanged, leaves list and selection as they are.
    if (platform::RunModalDialog(edit) != platform::IDOK || edit.m_rec == m_current)
        return;
    // The list has read the template changed, told by its outcome.
    m_current = edit.m_rec;
    SelectItemByText(m_current.N, false);
    // Called directly because selecting a row that is already selected need not signal a change.
    // The line list must take over the changed record, or its next add would go by the old one.
    m_dlg->OnTemplateSelectionChanged();
}

// While choosing, opening a template is the same as pressing OK; otherwise it changes the
// template.
void CEntryTemplateListCtrl::OnOpenItem() {
    if (m_dlg->m_nChoosing)
        m_dlg->OnOK();
    else
        OnModifyItem();
}

void CEntryTemplateListCtrl::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    // Each template goes in a write of its own, only while it is stored as listed; why one stayed
    // is told once every write is done, with no lock held.
    QString note = QStringLiteral("删除分录模板：");
    QStringList deleted, refusals;
    for (int row : rows) {
        const CEntryTemplateRecord shown = m_items.at(row);
        QString refusal;
        // The record and the lines read below it go along together, so the store can compare both
        // with what is there now.
        if (DeleteEntryTemplate({shown, m_linesRead.value(shown.N)}, m_dlg->m_db, refusal)) {
            note += shown.NA + u' ';
            deleted << shown.N + u' ' + shown.NA;
        } else if (!refusal.isEmpty()) {
            refusals << refusal;
        }
    }
    // Filled even when nothing was deleted, so that a refused template is shown as it is stored
    // now.
    Fill();
    if (!deleted.isEmpty()) {
        WriteAppLog(this, 1, 3, note);
        platform::ReportAction(QStringLiteral("已删除：凭证分录模板 ") + deleted.join(QStringLiteral("、")));
    }
    if (!refusals.isEmpty())
        platform::Warn(refusals.join(u'\n'));
    // Deleting the last template closes the dialog. The return also protects the lookup below,
    // where the size less one would be -1.
    if (m_items.isEmpty()) {
        m_dlg->reject();
        return;
    }
    clearSelection();
    const int row = std::min(int(rows.size()), int(m_items.size()) - 1);
    SelectItemByText(m_items.at(row).N, false);
    m_dlg->OnTemplateSelectionChanged();
}

void CEntryTemplateListCtrl::PasteItems() {
    QStringList keys;
    bool cut = false;
    if (GetClipboardItems(keys, cut) == 0)
        return;
    keys = ValidEntryNumbers(keys);
    // Templates are pasted only from another database. The names are compared without regard to
    // case, so two spellings of one path count as the same. The line list, by contrast, accepts
    // lines from its own database.
    if (m_strPasteSource.compare(m_dlg->m_db.GetName(), Qt::CaseInsensitive) == 0) {
        platform::MessageBox(QStringLiteral("不能就地粘贴！"), QString(),
                             platform::MB_OK | platform::MB_ICONWARNING, this);
        return;
    }
    platform::Database source;
    source.Open(m_strPasteSource, true);
    for (const QString &n : keys)
        CopyEntryTemplate(n, m_dlg->m_db, source);
    source.Close();
    Fill();
    if (m_items.isEmpty())
        return;
    clearSelection();
    // The keys can be empty after filtering, hence the test before last().
    if (!keys.isEmpty())
        SelectItemByText(keys.last(), false);
    m_dlg->OnTemplateSelectionChanged();
    WriteAppLog(this, 1, 3, QStringLiteral("从") + m_strPasteSource + QStringLiteral("粘贴凭证分录模板"));
}

// ---------------------------------------------------------------------------------------------
// Line list

CEntryLineListCtrl::CEntryLineListCtrl(CEntryTemplateDlg *dlg, QWidget *parent)
    : CTqListCtrl(parent), m_dlg(dlg) {
    // After every write on the template lines: the lines of the template shown as stored.
    auto *rereader = new CListRereader(*this, EntryLineRows(), {0, 1, 2}, [this] { Fill(m_template); });
    // Lines are named by their template: the lines of another template leave this list as it is.
    rereader->SetRowsReader([this](const QStringList &numbers) -> std::optional<QList<QTreeWidgetItem *>> {
        if (numbers.contains(m_strTemplate))
            return std::nullopt;
        return QList<QTreeWidgetItem *>();
    });
}

void CEntryLineListCtrl::OnCommand(int id) {
    // Every way a command arrives (menu, key, button) passes the same rights and selection test.
    if (!IsCommandEnabled(id))
        return;
    platform::GuardDbErrors([this, id] { CTqListCtrl::OnCommand(id); });
    m_dlg->UpdateButtons();
}

QString CEntryLineListCtrl::GetDatabasePath() {
    return m_dlg->m_db.GetName();
}

// Takes over the record first and then loads its lines. An empty number leaves list and
// m_strTemplate empty, and that is what turns off delete and paste and makes the other handlers
// return early.
void CEntryLineListCtrl::Fill(const CEntryTemplateRecord &shown) {
    clear();
    m_items.clear();
    // The argument may be m_template itself, as in Fill(m_template), so m_template must not be
    // cleared before this copy.
    m_template = shown;
    m_strTemplate = shown.N;
    if (m_strTemplate.isEmpty())
        return;
    LoadEntryLines(m_strTemplate, m_items, m_dlg->m_db);
    // The lines shown are what the template list read below the template from now on.
    if (m_dlg->m_templates)
        m_dlg->m_templates->m_linesRead.insert(m_strTemplate, EntryLinesBelow(m_items));
    // A direction of -1 is shown as credit; any other value, 0 included, is shown as debit.
    for (const CEntryLineRecord &line : m_items)
        AppendItem({line.RN, line.MRY, line.KNO,
                    line.nDirection == -1 ? QStringLiteral("贷") : QStringLiteral("借"), line.FML,
                    line.FMLNU});
}

void CEntryLineListCtrl::CustomizePopup(QMenu *popup) {
    if (QAction *cut = FindAction(popup, ID_CUT))
        popup->removeAction(cut);
}

// Adding and changing need exactly one selected template, while delete and paste go by the
// template whose lines are shown. Delete is allowed here with no line selected; OnDeleteItems then
// returns without doing anything.
bool CEntryLineListCtrl::IsCommandAllowed(int id) {
    const bool right = m_dlg->m_bRight;
    const bool oneTemplate = m_dlg->SelectedTemplateCount() == 1;
    switch (id) {
    case ID_NEW:
        return right && oneTemplate;
    case ID_OPEN:
    case ID_MODIFY:
        return right && oneTemplate && SelectedCount(this) == 1;
    case ID_DELETE:
    case ID_PASTE:
        return right && !m_strTemplate.isEmpty();
    case ID_CUT:
        return false;
    default:
        return true;
    }
}

void CEntryLineListCtrl::CopyToClipboard(bool cut) {
    QStringList keys;
    if (m_strTemplate.isEmpty() || GetSelectedKeys(keys) == 0)
        return;
    keys.prepend(m_strTemplate);
    listsupport::PutRecord(cut, m_dlg->m_db.GetName(), keys, GetClipboardFormat());
}

void CEntryLineListCtrl::OnNewItem() {
    if (m_strTemplate.isEmpty())
        return;
    const int row = GetFirstSelectedItem();
    if (row >= 0 && row < m_items.size())
        m_current = m_items.at(row);
    else if (!m_items.isEmpty())
        m_current = m_items.last();
    else
        m_current.Clear();
    bool refused = false;
    // Works like the add in the template list: each OK stores a line and opens the dialog again
    // with that line as the start. The dialog that is cancelled tells whether the store had
    // refused its add.
    for (;;) {
        CEntryLineEditDlg edit(m_dlg->m_db, m_template, true, m_current, this);
        if (platform::RunModalDialog(edit) != platform::IDOK) {
            refused = edit.m_bStoreRefused;
            break;
        }
        m_current = edit.m_rec;
        Fill(m_template);
        clearSelection();
        SelectItemByText(m_current.RN, false);
    }
    // A template another copy changed is shown as stored now, for the next add to go by.
    if (refused)
        m_dlg->RefillTemplates();
    m_dlg->UpdateButtons();
}

void CEntryLineListCtrl::OnModifyItem() {
    const int row = GetFirstSelectedItem();
    if (SelectedCount(this) != 1 || row < 0 || row >= m_items.size())
        return;
    m_current = m_items.at(row);
    CEntryLineEditDlg edit(m_dlg->m_db, m_template, false, m_current, this);
    // Nothing was changed when the record comes back equal, so the lines need no new read.
    if (platform::RunModalDialog(edit) != platform::IDOK || edit.m_rec == m_current)
        return;
    m_current = edit.m_rec;
    Fill(m_template);
    clearSelection();
    SelectItemByText(m_current.RN, false);
}

void CEntryLineListCtrl::OnDeleteItems() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.isEmpty())
        return;
    // Each line goes in a write of its own, only while it is stored as listed; why one stayed is
    // told once every write is done, with no lock held.
    QStringList deleted, refusals;
    for (int row : rows) {
        QString refusal;
        if (DeleteEntryLine(m_strTemplate, m_items.at(row), m_dlg->m_db, refusal))
            deleted << m_items.at(row).RN;
        else if (!refusal.isEmpty())
            refusals << refusal;
    }
    // Read again whatever the outcome, so that refused lines appear as they are stored now.
    Fill(m_template);
    if (!m_items.isEmpty())
        SelectItemByText(m_items.last().RN, false);
    if (!deleted.isEmpty()) {
        WriteAppLog(this, 1, 3, QStringLiteral("删除凭证分录模板记录"));
        platform::ReportAction(QStringLiteral("已删除：凭证分录模板%1的第%2号分录")
                                   .arg(m_strTemplate, deleted.join(QStringLiteral("、"))));
    }
    if (!refusals.isEmpty())
        platform::Warn(refusals.join(u'\n'));
    m_dlg->UpdateButtons();
}

void CEntryLineListCtrl::PasteItems() {
    QStringList keys;
    bool cut = false;
    // A usable record has at least two keys, the template and one line.
    if (m_strTemplate.isEmpty() || GetClipboardItems(keys, cut) < 2)
        return;
    // The first key names the source template, the others its lines; anything that is not a
    // number never reaches the store.
    const QString sourceTemplate = keys.takeFirst().trimmed();
    if (!IsEntryNumber(sourceTemplate))
        return;
    keys = ValidEntryNumbers(keys);
    const bool sameFile = m_strPasteSource.compare(m_dlg->m_db.GetName(), Qt::CaseInsensitive) == 0;
    platform::Database other;
    // Lines of this same database are read through the connection already open; a second one is
    // opened only for another database.
    if (!sameFile)
        other.Open(m_strPasteSource, true);
    platform::Database &source = sameFile ? m_dlg->m_db : other;
    QStringList refusals;
    // Equal reasons are kept once: ten lines refused for the same changed template give a single
    // line of warning.
    for (const QString &rn : keys)
        if (const QString refusal = CopyEntryLine(m_template, m_dlg->m_db, sourceTemplate, rn, source);
            !refusal.isEmpty() && !refusals.contains(refusal))
            refusals << refusal;
    // Closed before the warning is shown, so the source is not held open while the message waits
    // for an answer.
    if (!sameFile)
        other.Close();
    if (!refusals.isEmpty())
        platform::Warn(refusals.join(u'\n'));
    // Fill(m_template) keeps the template record it has. After a refusal that record may be out of
    // date, and the next add would be refused again, so the templates themselves are read anew.
    if (refusals.isEmpty())
        Fill(m_template);
    else
        m_dlg->RefillTemplates(); // a template no longer as shown is shown as stored now
    if (m_items.isEmpty())
        return;
    clearSelection();
    if (!keys.isEmpty())
        SelectItemByText(keys.last(), false);
    WriteAppLog(this, 1, 3, QStringLiteral("从") + m_strPasteSource + QStringLiteral("粘贴凭证分录模板记录"));
    m_dlg->UpdateButtons();
}

// ---------------------------------------------------------------------------------------------
// Dialog

CEntryTemplateDlg::CEntryTemplateDlg(platform::Database &db, int nChoosing, QWidget *parent)
    : CTqDlg(IDD, parent), m_db(db), m_nChoosing(nChoosing) {
    m_bEnterMovesFocus = false;
    setWindowTitle(QStringLiteral("模板及分录取数公式定义..."));
    auto *layout = new QVBoxLayout(this);
    m_indicator = new QLabel(this);
    layout->addWidget(m_indicator);
    m_templates = new CEntryTemplateListCtrl(this, this);
    layout->addWidget(m_templates);
    m_caption = new QLabel(this);
    layout->addWidget(m_caption);
    m_lines = new CEntryLineListCtrl(this, this);
    layout->addWidget(m_lines);
    auto *buttons = new QHBoxLayout;
    m_new = new QPushButton(QStringLiteral("&A.新增"), this);
    m_modify = new QPushButton(QStringLiteral("&M.修改"), this);
    m_delete = new QPushButton(QStringLiteral("&D.删除"), this);
    m_open = new QPushButton(QStringLiteral("&O.打开"), this);
    m_close = new QPushButton(QStringLiteral("&X.关闭"), this);
    for (QPushButton *b : {m_new, m_modify, m_delete, m_open, m_close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // The open button acts as the OK of the dialog, so what it does is decided in CommitData.
    SetOkButton(m_open);
    m_open->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, [this] { reject(); });
    // Focus moving to a button leaves m_nActive alone, so the command still goes to the list that
    // was last in use. The cast gives both branches of the conditional one common pointer type.
    const auto activeCommand = [this](int id) {
        platform::GuardDbErrors([this, id] {
            CTqListCtrl *list = m_nActive ? static_cast<CTqListCtrl *>(m_templates) : m_lines;
            if (list->IsCommandEnabled(id))
                list->OnCommand(id);
        });
        UpdateButtons();
    };
    connect(m_new, &QPushButton::clicked, this, [activeCommand] { activeCommand(ID_NEW); });
    connect(m_modify, &QPushButton::clicked, this, [activeCommand] { activeCommand(ID_MODIFY); });
    connect(m_delete, &QPushButton::clicked, this, [activeCommand] { activeCommand(ID_DELETE); });
    // The lines are filled before the buttons are updated, as the button states depend on what the
    // line list then holds and has selected.
    connect(m_templates, &QTreeWidget::itemSelectionChanged, this, [this] {
        OnTemplateSelectionChanged();
        UpdateButtons();
    });
    connect(m_lines, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // The filters report focus entering either list, which is how eventFilter learns which one is
    // active.
    m_templates->installEventFilter(this);
    m_lines->installEventFilter(this);
    resize(640, 480);
}

void CEntryTemplateDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    CFrameworkApp *app = AppOf(this);
    // With no application object the right stays off, and the lists can be viewed but not changed.
    m_bRight = app && app->HasRight(QStringLiteral("0122"));
    m_templates->InitList();
    m_lines->InitList();
    m_templates->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_lines->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_templates->InsertColumns(
        {80, 280, 140}, {QStringLiteral("模板序号"), QStringLiteral("模板名称"), QStringLiteral("取数标志")});
    m_lines->InsertColumns({50, 150, 150, 50, 110, 120},
                           {QStringLiteral("序号"), QStringLiteral("摘   要"), QStringLiteral("会计科目"),
                            QStringLiteral("借/贷"), QStringLiteral("金额取数公式"),
                            QStringLiteral("取数量外币数公式")});
    // A database error is caught here, so the dialog still opens; the count below is tested
    // because the list may be empty.
    platform::GuardDbErrors([this] { m_templates->Fill(); });
    if (m_templates->GetItemCount() > 0) {
        m_templates->setCurrentItem(m_templates->topLevelItem(0));
        m_templates->topLevelItem(0)->setSelected(true);
        m_templates->setFocus();
    }
    // Set directly, since an empty list is given no focus and the focus event may come only once
    // the window is shown.
    SetActiveList(1);
    // Needed for an empty list, where no selection signal comes. If the selection above has
    // already filled the lines, the call returns early on the equal record.
    OnTemplateSelectionChanged();
    UpdateButtons();
}

int CEntryTemplateDlg::SelectedTemplateCount() const {
    return SelectedCount(m_templates);
}

void CEntryTemplateDlg::OnTemplateSelectionChanged() {
    QList<int> rows;
    m_templates->GetSelectedIndices(rows);
    // With no template or several selected there is no single set of lines to show; the empty
    // record clears the line list and its template number.
    if (rows.size() != 1) {
        m_lines->Fill(CEntryTemplateRecord());
        m_caption->clear();
        return;
    }
    // value() gives an empty record for a row outside the array. The result is a copy, so it stays
    // valid even if m_items is rebuilt while the lines load.
    const CEntryTemplateRecord &rec = m_templates->m_items.value(rows.at(0));
    // A template this window renamed is shown again under its new name: the lines added to it go
    // into the template as the list shows it now.
    if (rec == m_lines->m_template && !rec.N.isEmpty())
        return;
    platform::GuardDbErrors([this, &rec] { m_lines->Fill(rec); });
    m_caption->setText(QStringLiteral("(%1)%2的分录：").arg(rec.N, rec.NA));
}

void CEntryTemplateDlg::RefillTemplates() {
    // Taken before the refill, because losing the selection sends an empty record to the line list
    // and wipes its m_template.
    const QString shown = m_lines->m_template.N;
    m_templates->Fill();
    m_templates->clearSelection();
    for (int row = 0; row < m_templates->m_items.size(); ++row) {
        if (!shown.isEmpty() && m_templates->m_items.at(row).N == shown) {
            m_templates->setCurrentItem(m_templates->topLevelItem(row));
            m_templates->topLevelItem(row)->setSelected(true);
        }
    }
    // If the number is no longer stored, no row was selected in the loop, and this call empties
    // the line list and the caption.
    OnTemplateSelectionChanged();
}

// Switches the target that the buttons, UpdateButtons and CommitData read. It does not refresh the
// button states, so callers do that afterwards.
void CEntryTemplateDlg::SetActiveList(int nActive) {
    m_nActive = nActive;
    // The marker shows which list the buttons act on.
    m_indicator->setText(nActive ? QStringLiteral("▲ 模板") : QStringLiteral("▼ 分录"));
}

// Without the right the three editing buttons are off, while the open button is left untouched so
// that a template can still be chosen. With it, the states follow the active list.
void CEntryTemplateDlg::UpdateButtons() {
    if (!m_bRight) {
        m_new->setEnabled(false);
        m_modify->setEnabled(false);
        m_delete->setEnabled(false);
        return;
    }
    CTqListCtrl *list = m_nActive ? static_cast<CTqListCtrl *>(m_templates) : m_lines;
    const int selected = SelectedCount(list);
    m_modify->setEnabled(list->GetItemCount() > 0 && selected == 1);
    m_delete->setEnabled(selected >= 1);
    // A new template can be added at any time, a new line only below exactly one selected
    // template.
    m_new->setEnabled(m_nActive == 1 || SelectedTemplateCount() == 1);
}

// True comes back only when a template has been chosen. In the other cases the selected row is
// opened for change and false keeps the dialog open.
bool CEntryTemplateDlg::CommitData() {
    CTqListCtrl *list = m_nActive ? static_cast<CTqListCtrl *>(m_templates) : m_lines;
    if (SelectedCount(list) != 1)
        return false;
    // While choosing, only the template list yields a choice; with the line list active, the code
    // below goes on to change the line.
    if (m_nChoosing && m_nActive == 1) {
        // With no valid row, value() gives an empty number, and the choice is refused.
        m_strChosen = m_templates->m_items.value(m_templates->GetFirstSelectedItem()).N;
        return !m_strChosen.isEmpty();
    }
    if (list->IsCommandEnabled(ID_MODIFY))
        list->OnCommand(ID_MODIFY);
    UpdateButtons();
    return false;
}

bool CEntryTemplateDlg::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_templates)
            SetActiveList(1);
        else if (watched == m_lines)
            SetActiveList(0);
        UpdateButtons();
    }
    // The event is only observed: it goes on to the base class, so the list still handles its
    // focus as usual.
    return CTqDlg::eventFilter(watched, event);
}
