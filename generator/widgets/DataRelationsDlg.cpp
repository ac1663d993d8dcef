// The data relation dialogs; see the header.
#include "generator/widgets/DataRelationsDlg.h"

#include "accounting/widgets/ZwSubtDlg.h"
#include "app/LogWriter.h"
#include "generator/DataRelationEdit.h"
#include "generator/PzMakerSettings.h"
#include "inventory/widgets/CashAccountDlg.h"
#include "inventory/widgets/CustomerDlg.h"
#include "inventory/widgets/GoodsDlg.h"
#include "inventory/widgets/WarehouseDlg.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/ListRereader.h"
#include "ui/widgets/ListServices.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr unsigned kDataRelationsDlgCategoryIcon = 666;
constexpr unsigned kRelationIcon = 665;

// Qt stacks override cursors, so each one set needs its own restore. The destructor does that on
// every way out of the scope; the object must be a named local to last that long.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Makes the row both current and the only one selected. A row that does not exist leaves the
// selection as it was. Changing the selection can emit itemSelectionChanged, so callers must
// expect the connected slots to run.
void MakeCurrent(CTqListCtrl &list, int row) {
    QTreeWidgetItem *item = list.topLevelItem(row);
    if (!item)
        return;
    list.clearSelection();
    list.setCurrentItem(item);
    item->setSelected(true);
    list.scrollToItem(item);
}

// An unknown source gives an empty definition and an unknown category gives 0, so callers may pass
// -1 without testing first. The subject is not counted: a category with two key labels returns 2,
// though its relations show three columns.
int KeyCountOf(const CPzMakerSettings &settings, int source, int category) {
    const QList<CRelationCategory> categories = settings.m_dataSources.value(source).categories;
    return category >= 0 && category < categories.size() ? int(categories.at(category).keyLabels.size()) : 0;
}

} // namespace

// ---- the category list ------------------------------------------------------------------------

CRelationCategoryList::CRelationCategoryList(CDataRelationsDlg &dlg, QWidget *parent)
    : CTqListCtrl(parent), m_dlg(dlg) {}

void CRelationCategoryList::Fill() {
    clear();
    if (m_dlg.m_nSource < 0 || m_dlg.m_nSource >= m_dlg.m_settings.m_dataSources.size())
        return;
    {
        // The relation list follows the selection once the rows are in.
        const QSignalBlocker quiet(this);
        for (const CRelationCategory &category :
             m_dlg.m_settings.m_dataSources.at(m_dlg.m_nSource).categories)
            AppendItem({category.name}, 0);
    }
    // No row has the number -2, so OnCategoryChanged sees a difference even when the new source
    // selects the same row as the old one. Without it, going from row 0 of one source to row 0 of
    // another would keep the old relations on screen.
    m_dlg.m_relations->m_nCategory = -2;
    MakeCurrent(*this, 0);
    // MakeCurrent does nothing when the source has no categories, and then no signal arrives; this
    // call still brings the relation list up to date. If the signal did arrive, the numbers
    // already agree and the call changes nothing.
    m_dlg.OnCategoryChanged();
}

// Opening a category runs the completeness check on it. The conditions of IsCommandAllowed are
// tested here again, so the check never starts without an open related database and a selected
// row.
void CRelationCategoryList::OnOpenItem() {
    const int category = GetFirstSelectedItem();
    if (category < 0 || !m_dlg.IsRelatedOpen())
        return;
    WaitCursor wait;
    m_dlg.m_settings.CheckRelationCompleteness(m_dlg.m_nSource, category, m_dlg.m_related);
}

bool CRelationCategoryList::IsCommandAllowed(int id) {
    return id == ListCmd::Open && m_dlg.IsRelatedOpen() && GetFirstSelectedItem() >= 0;
}

void CRelationCategoryList::CustomizePopup(QMenu *popup) {
    for (QAction *action : popup->actions()) {
        // Only the text changes; the action keeps the Open id that IsCommandAllowed tests.
        if (action->data().toInt() == ListCmd::Open)
            action->setText(QStringLiteral("完备性检测"));
        else
            popup->removeAction(action);
    }
}

void CRelationCategoryList::GetIconIds(QList<unsigned> &ids) {
    ids = {kDataRelationsDlgCategoryIcon};
}

// ---- the relation list ------------------------------------------------------------------------

CRelationList::CRelationList(CDataRelationsDlg &dlg, QWidget *parent) : CTqListCtrl(parent), m_dlg(dlg) {
    // After every write on the relations, here or in another window, done or refused: the
    // relations of the category shown as stored, those shown selected kept by subject and keys.
    auto *rereader = new CListRereader(*this, kDataRelationRows, {0, 1, 2, 3, 4}, [this] { Reload(); });
    // A write names the category it acted on, not the relations: the category shown is read whole,
    // another category leaves this list as it is.
    rereader->SetRowsReader([this](const QStringList &categories) -> std::optional<QList<QTreeWidgetItem *>> {
        // nullopt asks for the whole reread, an empty list for no change of rows. With category 3
        // shown, a write naming "3" leads to Reload and one naming "1" does not; a negative
        // category never matches.
        if (m_nCategory >= 0 && categories.contains(QString::number(m_nCategory)))
            return std::nullopt;
        return QList<QTreeWidgetItem *>();
    });
}

// Rebuilds the columns as well as the rows, because the key titles differ from category to
// category. The old columns are dropped first, so a negative category leaves the list bare and
// disabled.
void CRelationList::ShowCategory(int category) {
    m_nCategory = category;
    clear();
    m_relations.clear();
    setColumnCount(0);
    // The enabled state carries the condition that the related file is open: New, Modify and
    // Delete test isEnabled() and not the database. It is set only here, so the file has to be
    // opened or closed before the category is shown.
    setEnabled(category >= 0 && m_dlg.IsRelatedOpen());
    if (category < 0)
        return;
    QStringList titles{QStringLiteral("会计科目")};
    titles += m_dlg.m_settings.m_dataSources.value(m_dlg.m_nSource).categories.value(category).keyLabels;
    // One column for the subject and one for each key: two key labels give three columns of width
    // 90.
    InsertColumns(QList<int>(titles.size(), 90), titles);
    Reload();
}

// Rows and m_relations are filled together and in the same order, so a row number is also an index
// into m_relations. The editing methods depend on this; sorting or filtering the rows alone would
// make them act on the wrong relation.
void CRelationList::Reload() {
    clear();
    m_relations.clear();
    if (m_nCategory < 0)
        return;
    m_dlg.m_settings.LoadDataRelations(m_dlg.m_nSource, m_nCategory, m_relations);
    // Field 0 is the subject and the keys follow, so with two keys the row shows fields 0 to 2.
    // Later fields stay in m_relations without being shown.
    const int keys = KeyCountOf(m_dlg.m_settings, m_dlg.m_nSource, m_nCategory);
    for (const CDataRelation &r : m_relations)
        AppendItem(r.mid(0, keys + 1), 0);
}

// Finds a relation by its content, since its row may have moved after a reread. Subject and keys
// are compared without surrounding blanks, and a missing field counts as empty. The first match is
// selected; with no match the selection stays as it is.
void CRelationList::SelectRelation(const CDataRelation &relation) {
    const int keys = KeyCountOf(m_dlg.m_settings, m_dlg.m_nSource, m_nCategory);
    for (int row = 0; row < m_relations.size(); ++row) {
        bool same = true;
        for (int i = 0; i <= keys && same; ++i)
            same = m_relations.at(row).value(i).trimmed() == relation.value(i).trimmed();
        if (same) {
            SelectRow(row);
            return;
        }
    }
}

// Takes any number, including the -1 that callers compute for an emptied list, and ignores those
// without a row.
void CRelationList::SelectRow(int row) {
    if (row >= 0 && row < topLevelItemCount())
        MakeCurrent(*this, row);
}

// Runs the item dialog on a copy of the relation. The caller's relation is replaced only on
// confirmation; after a cancel it still holds what was passed in. The dialog's fields must be set
// before it runs, because its OnInitDialog builds the edits from them.
bool CRelationList::EditRelation(bool add, CDataRelation &relation) {
    CDataRelationItemDlg dlg(KeyCountOf(m_dlg.m_settings, m_dlg.m_nSource, m_nCategory), m_dlg.m_settings,
                             m_dlg.m_related, m_dlg.m_log, m_dlg.m_op, window());
    dlg.m_nSource = m_dlg.m_nSource;
    dlg.m_nCategory = m_nCategory;
    dlg.m_bAdd = add;
    dlg.m_relation = relation;
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    relation = dlg.m_relation;
    return true;
}

void CRelationList::OnNewItem() {
    if (!isEnabled() || m_nCategory < 0)
        return;
    // One relation after another: the first starts from the one selected (or the last), each
    // following one from the relation just confirmed.
    const int selected = GetFirstSelectedItem();
    // In an empty list the start is a relation of six empty fields, the size the item dialog also
    // pads to.
    CDataRelation relation = selected >= 0            ? m_relations.value(selected)
                             : !m_relations.isEmpty() ? m_relations.last()
                                                      : CDataRelation(6);
    for (;;) {
        // Cancelled too, a save the dialog had refused (changed elsewhere) has had the list read
        // again by its outcome, so that what is opened next is what is stored.
        const bool confirmed = EditRelation(true, relation);
        // Comes before the test for cancel, so the list ends on the relation last confirmed, or on
        // the one the series started from. Cancelling is the only way out of the loop.
        SelectRelation(relation);
        if (!confirmed)
            return;
    }
}

// Needs a selected row, whereas OnModifyItem alone would fall back to the last relation.
void CRelationList::OnOpenItem() {
    if (GetFirstSelectedItem() >= 0)
        OnModifyItem();
}

void CRelationList::OnModifyItem() {
    if (!isEnabled() || m_relations.isEmpty())
        return;
    const int selected = GetFirstSelectedItem();
    // With nothing selected the last relation is edited: row 3 of four.
    const int row = selected >= 0 ? selected : int(m_relations.size()) - 1;
    CDataRelation relation = m_relations.value(row);
    EditRelation(false, relation);
    // Confirmed or cancelled, the list shows what is stored now, read by the save's outcome: after a
    // change the dialog refused because the relation was changed elsewhere, opening it again starts
    // from the stored one.
    clearSelection();
    // The selection was cleared just before, so a selected row afterwards means the relation was
    // found. If it was not, the old position is used, held to the end: row 4 in a list that now
    // has three rows becomes row 2.
    SelectRelation(relation);
    if (GetFirstSelectedItem() < 0)
        SelectRow(std::min(row, topLevelItemCount() - 1));
}

void CRelationList::OnDeleteItems() {
    const int row = GetFirstSelectedItem();
    if (!isEnabled() || row < 0 || row >= m_relations.size())
        return;
    if (!platform::AskYesNo(QStringLiteral("真的要删除吗？")))
        return;
    // The whole relation as it was read is passed, not its row, so the stored one can be compared
    // with it. On refusal nothing is logged or reported as deleted.
    if (!m_dlg.m_settings.DeleteDataRelation(m_dlg.m_nSource, m_nCategory, m_relations.at(row))) {
        // Changed or deleted elsewhere since the list was read: the list shows what is stored now.
        Reload();
        return;
    }
    // Log and report follow only a deletion that was done. The report describes
    // m_relations.at(row), so it has to come before the Reload below, after which that index
    // belongs to another relation or to none.
    m_dlg.m_log.Write(CDataRelationEdit::kModule, CDataRelationEdit::kRelationsOp, QString());
    platform::ReportAction(
        QStringLiteral("已删除：数据关联 ") +
        CDataRelationEdit(m_dlg.m_settings, m_dlg.m_related, m_dlg.m_log, m_dlg.m_nSource, m_nCategory)
            .Describe(m_relations.at(row)));
    Reload();
    // The next relation moves up into the deleted row. Deleting row 4 of five leaves four, so row
    // 3 is selected; deleting the only one gives -1, which SelectRow ignores.
    SelectRow(std::min(row, topLevelItemCount() - 1));
}

// New needs only a category on an enabled list, since it can start from an empty relation; the
// commands on an existing relation also need a selection. Ids not named here are allowed.
bool CRelationList::IsCommandAllowed(int id) {
    switch (id) {
    case ListCmd::New:
        return isEnabled() && m_nCategory >= 0;
    case ListCmd::Open:
    case ListCmd::Modify:
    case ListCmd::Delete:
        return isEnabled() && GetFirstSelectedItem() >= 0;
    case ListCmd::Cut:
    case ListCmd::Copy:
    case ListCmd::Paste:
    case ListCmd::SelectAll:
        return false;
    default:
        return true;
    }
}

// Open leaves the popup because it does the same as Modify on a selected row; IsCommandAllowed
// still permits it.
void CRelationList::CustomizePopup(QMenu *popup) {
    for (QAction *action : popup->actions()) {
        const int id = action->data().toInt();
        if (id == ListCmd::Open || id == ListCmd::Cut || id == ListCmd::Copy || id == ListCmd::Paste ||
            id == ListCmd::SelectAll)
            popup->removeAction(action);
    }
}

void CRelationList::GetIconIds(QList<unsigned> &ids) {
    ids = {kRelationIcon};
}

// ---- dialog 943 -------------------------------------------------------------------------------

CDataRelationsDlg::CDataRelationsDlg(platform::Database &yearDb, CLogWriter &log, const CInvOperator &op,
                                     QWidget *parent)
    : CTqDlg(943, parent), m_db(yearDb), m_log(log), m_op(op), m_sourceBox(new QComboBox(this)),
      m_categories(new CRelationCategoryList(*this, this)), m_relations(new CRelationList(*this, this)) {
    setWindowTitle(QStringLiteral("设置凭证生成器的数据关联"));
    // Loaded in the constructor because the sources decide whether the dialog is shown at all,
    // which must be known before OnInitDialog.
    m_settings.Load(m_db);
    m_settings.SetOperatorRights(op.rights);
    auto *sourceLabel = new QLabel(QStringLiteral("&Z.账套："), this);
    sourceLabel->setBuddy(m_sourceBox);
    auto *categoryLabel = new QLabel(QStringLiteral("&L.类型："), this);
    categoryLabel->setBuddy(m_categories);
    auto *relationLabel = new QLabel(QStringLiteral("&G.关联："), this);
    relationLabel->setBuddy(m_relations);
    auto *top = new QHBoxLayout;
    top->addWidget(sourceLabel);
    top->addWidget(m_sourceBox, 1);
    auto *left = new QVBoxLayout;
    left->addWidget(categoryLabel);
    left->addWidget(m_categories, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(relationLabel);
    right->addWidget(m_relations, 1);
    auto *lists = new QHBoxLayout;
    lists->addLayout(left, 2);
    lists->addLayout(right, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    resize(620, 420);
    connect(m_sourceBox, &QComboBox::activated, this, [this] { OnSourceCloseUp(); });
    // Unlike activated on the box, this signal also follows changes made by the program, which is
    // why the category list blocks its signals while it adds rows.
    connect(m_categories, &QTreeWidget::itemSelectionChanged, this, [this] { OnCategoryChanged(); });
}

CDataRelationsDlg::~CDataRelationsDlg() {
    // The lists outlive this part of the dialog while its base deletes them: they must not tell
    // it of their selection then.
    m_categories->blockSignals(true);
    m_relations->blockSignals(true);
}

void CDataRelationsDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    if (!HasSources())
        return; // the command said so and does not show the dialog
    for (const CDataSourceDef &source : m_settings.m_dataSources)
        m_sourceBox->addItem(source.name + QStringLiteral("  ") + source.path);
    // Does not emit activated; the source is taken up by the call to OnSourceCloseUp below.
    m_sourceBox->setCurrentIndex(0);
    for (CTqListCtrl *list :
         {static_cast<CTqListCtrl *>(m_categories), static_cast<CTqListCtrl *>(m_relations)}) {
        list->InitList();
        list->SetViewType(CTqListCtrl::Report);
        list->SetSingleSelection(true);
        list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    }
    // Only the category list gets its column here. The relation list gets its columns in
    // ShowCategory, as they depend on the category.
    m_categories->InsertColumns({180}, {QStringLiteral("数据关联类别")});
    // Comes after both lists are set up, because it fills the categories and, through their
    // selection, the relations.
    OnSourceCloseUp();
    m_categories->setFocus();
}

void CDataRelationsDlg::OnSourceCloseUp() {
    const int source = m_sourceBox->currentIndex();
    if (source == m_nSource)
        return;
    // Set before the lists are filled: both read the source from the dialog, not from the box.
    m_nSource = source;
    // A file that cannot be opened leaves the relation list disabled and the check greyed.
    if (source >= 0) {
        if (!m_settings.OpenRelatedDataFile(source, m_related) && !m_settings.RelatedFileFault().isEmpty())
            platform::ReportError(m_settings.RelatedFileFault());
    } else if (m_related.IsOpen())
        m_related.Close();
    // Must come after the file is opened or closed. Fill leads through OnCategoryChanged to
    // ShowCategory, which enables the relation list by whether the related database is open at
    // that moment.
    m_categories->Fill();
}

void CDataRelationsDlg::OnCategoryChanged() {
    const int category = m_categories->GetFirstSelectedItem();
    // Replacing a selection can signal more than once, so the relations are read only when the
    // category number differs. Fill sets that number to -2 to force the reading.
    if (category != m_relations->m_nCategory)
        m_relations->ShowCategory(category);
}

// ---- dialog 945 -------------------------------------------------------------------------------

CDataRelationItemDlg::CDataRelationItemDlg(int keyCount, CPzMakerSettings &settings,
                                           platform::Database &related, CLogWriter &log,
                                           const CInvOperator &op, QWidget *parent)
    : CPlacementDlg(945, parent), m_nKeys(std::clamp(keyCount, 0, 5)), m_settings(settings),
      m_related(related), m_log(log), m_op(op) {
    m_nPlaceMode = 10;
}

void CDataRelationItemDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    setWindowTitle(m_bAdd ? QStringLiteral("增加凭证生成器数据关联项")
                          : QStringLiteral("修改凭证生成器数据关联项"));
    // Six fields are the subject and up to five keys. The padding lets CommitData assign each
    // field by index even if the relation came in shorter.
    while (m_relation.size() < 6)
        m_relation << QString();
    // The relation as it was opened, taken after the padding so that it has the same number of
    // fields as the edited one. CommitData hands both to Store.
    m_unchanged = m_relation;
    const QStringList labels =
        m_settings.m_dataSources.value(m_nSource).categories.value(m_nCategory).keyLabels;
    auto *grid = new QGridLayout(this);
    // The constructor holds m_nKeys to 0 to 5, so this makes one to six rows. The index of an edit
    // is the index of its field: 0 is the subject, i is key i, whose title is label i - 1.
    for (int i = 0; i <= m_nKeys; ++i) {
        auto *label = new QLabel(
            i == 0 ? QStringLiteral("&K.会计科目：") : labels.value(i - 1) + QStringLiteral("："), this);
        auto *edit = new CFilterEdit(this);
        edit->SetPattern(QStringLiteral("MDBSTRING"), 25);
        edit->setText(m_relation.value(i));
        edit->setMinimumWidth(200);
        label->setBuddy(edit);
        auto *browse = new QPushButton(i == 0 ? QStringLiteral("&B.浏览") : QStringLiteral("浏览"), this);
        // Push buttons in a QDialog are auto-default and could take Enter away from the confirm
        // button.
        browse->setAutoDefault(false);
        grid->addWidget(label, i, 0);
        grid->addWidget(edit, i, 1);
        grid->addWidget(browse, i, 2);
        m_labels << label;
        m_edits << edit;
        m_browse << browse;
        if (i == 0)
            connect(browse, &QPushButton::clicked, this, [this] { OnBrowseSubject(); });
        else
            connect(browse, &QPushButton::clicked, this, [this, i] { OnBrowseKey(i); });
    }
    auto *ok = new QPushButton(QStringLiteral("&S.确认"), this);
    auto *cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    SetOkButton(ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The row after the last field: with two keys the fields fill rows 0 to 2 and the buttons
    // stand in row 3.
    grid->addWidget(ok, m_nKeys + 1, 1, Qt::AlignRight);
    grid->addWidget(cancel, m_nKeys + 1, 2);
    m_edits.first()->setFocus();
}

// Store answers with a negative number when the relation was saved, otherwise with the index of
// the field at fault. After a refusal m_relation holds the typed texts while m_unchanged stays as
// opened, so the next try is still made against the same original.
bool CDataRelationItemDlg::CommitData() {
    for (int i = 0; i < m_edits.size(); ++i)
        m_relation[i] = m_edits.at(i)->text();
    CDataRelationEdit edit(m_settings, m_related, m_log, m_nSource, m_nCategory);
    const int wrong = edit.Store(m_bAdd, m_unchanged, m_relation);
    if (wrong < 0)
        return true;
    // An index without an edit puts the focus on the subject.
    m_edits.value(wrong, m_edits.first())->setFocus();
    return false;
}

// The text typed so far is handed to the subject dialog as its starting code. Cancelling leaves
// the edit untouched.
void CDataRelationItemDlg::OnBrowseSubject() {
    CFilterEdit *edit = m_edits.first();
    m_relation[0] = edit->text();
    CZwSubtDlg dlg(1, m_settings.YearDb(), 2, m_relation.at(0), false, false, false, true, false, false,
                   this);
    if (platform::RunModalDialog(dlg) == platform::IDOK)
        edit->setText(dlg.m_strCode.trimmed());
}

// Chooses the dialog by key and category, starts it from the typed text and copies the picked code
// back only on confirmation. Only source 0 with its related database open has such dialogs;
// elsewhere the button does nothing and the key is typed by hand.
void CDataRelationItemDlg::OnBrowseKey(int key) {
    CFilterEdit *edit = m_edits.value(key);
    if (!edit || m_nSource != 0 || !m_related.IsOpen())
        return;
    m_relation[key] = edit->text();
    const QString code = m_relation.at(key);
    QString picked;
    bool ok = false;
    // Shared by two cases: key 2 of category 0, and key 1 of categories 1, 2, 4 and 5. It captures
    // by reference and sets ok and picked, which the end of the method reads.
    const auto pickGoods = [&] {
        CGoodsDlg dlg(m_related, m_op, 2, code, QString(), CGoodsDlgView::Plain, this);
        ok = platform::RunModalDialog(dlg) == platform::IDOK;
        picked = dlg.m_strCode;
    };
    if (key == 2) {
        // Category 0 pairs a warehouse in key 1 with goods in key 2; no other category offers a
        // choice for key 2.
        if (m_nCategory != 0)
            return;
        pickGoods();
    } else if (key == 1) {
        switch (m_nCategory) {
        case 0: {
            CWarehouseDlg dlg(m_related, m_op, code, 1, this);
            ok = platform::RunModalDialog(dlg) == platform::IDOK;
            picked = dlg.m_strCode;
            break;
        }
        case 1:
        case 2:
        case 4:
        case 5:
            pickGoods();
            break;
        case 8: {
            CCashAccountDlg dlg(m_related, m_op, code, true, this);
            ok = platform::RunModalDialog(dlg) == platform::IDOK;
            picked = dlg.m_strCode;
            break;
        }
        default: {
            // Units, suppliers, customers and retail points are customers of their kind.
            const int kind = m_nCategory == 3 ? 3 : m_nCategory == 6 ? 0 : m_nCategory == 7 ? 1 : 2;
            // Category 3 opens kind 3, category 6 kind 0 and category 7 kind 1; whatever else
            // reaches this default opens kind 2.
            CCustomerDlg dlg(m_related, m_op, kind, code, 2, this);
            ok = platform::RunModalDialog(dlg) == platform::IDOK;
            picked = dlg.m_strCode;
            break;
        }
        }
    } else {
        // Keys 3 to 5 have no dialog to choose from.
        return;
    }
    // ok stays false after a cancel, so the typed text is kept.
    if (ok)
        edit->setText(picked.trimmed());
}
