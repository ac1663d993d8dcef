// The comparison's conditions dialog; see the header.
#include "generator/widgets/BookComparisonDlg.h"

#include "platform/db/Database.h"
#include "platform/message/MessageService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The id that CustomizePopup keeps and IsCommandAllowed tests; both must use the same value, or
// the popup would offer an entry that is refused.
constexpr int kListOpen = 43005;
constexpr unsigned kCategoryIcon = 623;
} // namespace

// Reads m_nSource, so the dialog sets that first. A source out of range leaves the list empty, and
// CommitData then finds no category and refuses.
void CRelationCategoryPickList::Fill(const CPzMakerSettings &settings) {
    clear();
    if (m_nSource < 0 || m_nSource >= settings.m_dataSources.size())
        return;
    for (const CRelationCategory &category : settings.m_dataSources.at(m_nSource).categories)
        AppendItem({category.name}, 0);
    if (QTreeWidgetItem *first = topLevelItem(0)) {
        setCurrentItem(first);
        first->setSelected(true);
        scrollToItem(first);
    }
}

void CRelationCategoryPickList::OnOpenItem() {
    // The list reaches its dialog only through window(); where that is no CTqDlg the cast gives
    // null and opening does nothing.
    if (auto *dlg = qobject_cast<CTqDlg *>(window()))
        dlg->OnOK();
}

bool CRelationCategoryPickList::IsCommandAllowed(int id) {
    return id == kListOpen && m_pRelated && m_pRelated->IsOpen();
}

// actions() returns a list of its own, so removing from the popup does not disturb the loop. An
// action without data reads as id 0 and goes too.
void CRelationCategoryPickList::CustomizePopup(QMenu *popup) {
    // Only 打开 stays.
    for (QAction *action : popup->actions())
        if (action->data().toInt() != kListOpen)
            popup->removeAction(action);
}

void CRelationCategoryPickList::GetIconIds(QList<unsigned> &ids) {
    ids = {kCategoryIcon};
}

// Both references are kept, not copied, so the settings and the database must outlive the dialog.
// The month is stored as given; OnInitDialog brings it into range.
CBookComparisonDlg::CBookComparisonDlg(CPzMakerSettings &settings, platform::Database &related, int month,
                                       QWidget *parent)
    : CTqDlg(946, parent), m_list(new CRelationCategoryPickList(this)), m_sourceBox(new QComboBox(this)),
      m_monthBox(new QComboBox(this)), m_nMonth(month), m_settings(settings), m_related(related) {
    setWindowTitle(QStringLiteral("设置凭证生成器的数据关联"));
    m_list->m_pRelated = &m_related;
    auto *sourceLabel = new QLabel(QStringLiteral("&Z.账套："), this);
    sourceLabel->setBuddy(m_sourceBox);
    auto *untilLabel = new QLabel(QStringLiteral("&T.截止"), this);
    untilLabel->setBuddy(m_monthBox);
    auto *ok = new QPushButton(QStringLiteral("&O.打开"), this);
    auto *close = new QPushButton(QStringLiteral("&X.关闭"), this);
    SetOkButton(ok);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // activated comes only from the user's choice, not from setCurrentIndex, which is why
    // OnInitDialog calls OnSourceCloseUp itself.
    connect(m_sourceBox, &QComboBox::activated, this, [this] { OnSourceCloseUp(); });

    auto *top = new QHBoxLayout;
    top->addWidget(sourceLabel);
    top->addWidget(m_sourceBox, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(untilLabel);
    bottom->addWidget(m_monthBox);
    bottom->addWidget(new QLabel(QStringLiteral("月底"), this));
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);
    resize(420, 380);
}

void CBookComparisonDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    if (!HasSources())
        return; // the caller said so and does not show the dialog
    for (const CDataSourceDef &source : m_settings.m_dataSources)
        m_sourceBox->addItem(source.name + QStringLiteral("  ") + source.path);
    // The early return above guarantees at least one source, so the upper bound is never below 0.
    // A remembered source 5 among three becomes index 2.
    m_sourceBox->setCurrentIndex(std::clamp(m_nSource, 0, int(m_settings.m_dataSources.size()) - 1));
    for (int m = 1; m <= 12; ++m)
        m_monthBox->addItem(QString::number(m));
    // Months count from 1 and box rows from 0: month 13 is held to 12 and selects row 11, month 0
    // becomes 1 and selects row 0.
    m_monthBox->setCurrentIndex(std::clamp(m_nMonth, 1, 12) - 1);
    m_list->InitList();
    m_list->SetViewType(CTqListCtrl::Report);
    m_list->SetSingleSelection(true);
    m_list->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_list->InsertColumns({300}, {QStringLiteral("数据关联类别")});
    // An opening that fails forgets the source's file pattern; 打开 tries again with it.
    m_patterns.clear();
    for (const CDataSourceDef &source : m_settings.m_dataSources)
        m_patterns << source.path;
    // Must follow the filling of m_patterns, which OpenRelatedFile copies back into the settings.
    // The list's m_nSource starts at -1, so this first call gets past the test for an unchanged
    // source.
    OnSourceCloseUp();
    // Fill has just selected the first row. The remembered category replaces it only if that row
    // exists; otherwise topLevelItem gives null and the first row stays.
    if (QTreeWidgetItem *item = m_list->topLevelItem(m_nCategory)) {
        m_list->clearSelection();
        m_list->setCurrentItem(item);
        item->setSelected(true);
        m_list->scrollToItem(item);
    }
    m_list->setFocus();
}

void CBookComparisonDlg::OnSourceCloseUp() {
    const int source = m_sourceBox->currentIndex();
    // Choosing the same source again neither reopens the file nor loses the category selected.
    if (source == m_list->m_nSource)
        return;
    m_list->m_nSource = source;
    OpenRelatedFile(source);
    m_list->Fill(m_settings);
}

void CBookComparisonDlg::OpenRelatedFile(int source) {
    if (source < 0 || source >= m_settings.m_dataSources.size())
        return;
    if (source < m_patterns.size())
        m_settings.m_dataSources[source].path = m_patterns.at(source);
    // A file that cannot be opened leaves the related balances unread; the comparison says so.
    if (!m_settings.OpenRelatedDataFile(source, m_related) && !m_settings.RelatedFileFault().isEmpty())
        platform::ReportError(m_settings.RelatedFileFault());
}

// The three results are written together, after all of them are known to be present, so a refused
// confirmation leaves the previous choice intact. A reopening that fails does not refuse it: the
// error is reported and the method still returns true.
bool CBookComparisonDlg::CommitData() {
    const int source = m_sourceBox->currentIndex();
    const int category = m_list->GetFirstSelectedItem();
    const int month = m_monthBox->currentIndex() + 1;
    // An empty month box has index -1, which becomes month 0 and is refused here.
    if (source < 0 || category < 0 || month < 1)
        return false;
    // A file that was busy or missing when the source was chosen may be free now: 打开 tries it
    // again rather than show the comparison without it.
    if (!m_related.IsOpen())
        OpenRelatedFile(source);
    m_nSource = source;
    m_nCategory = category;
    m_nMonth = month;
    return true;
}
