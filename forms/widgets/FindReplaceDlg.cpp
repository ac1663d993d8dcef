// The find and replace dialog; see the header.
#include "forms/widgets/FindReplaceDlg.h"

#include "ui/widgets/WindowPosStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CFindReplaceDlg::CFindReplaceDlg(IFindReplaceTarget *target, bool findOnly, QWidget *parent)
    : CTqDlg(IDD, parent), m_pTarget(target), m_bFindOnly(findOnly) {
    setWindowTitle(findOnly ? QStringLiteral("查找") : QStringLiteral("替换"));
    // The target's seed text fills both fields in replace mode, so the operator can turn the found
    // text into its replacement by editing it. Without a target both start empty.
    m_strFind = target ? target->GetSeedText() : QString();
    if (!findOnly)
        m_strReplace = m_strFind;

    m_pFind = new QComboBox(this);
    m_pFind->setObjectName("1000");
    m_pReplace = new QComboBox(this);
    m_pReplace->setObjectName("1001");
    for (QComboBox *combo : {m_pFind, m_pReplace}) {
        combo->setEditable(true);
        // Typed texts are not added to the drop-down by the combo itself; its entries come from
        // the histories that FillCombo loads.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->lineEdit()->setMaxLength(kMaxText);
        combo->setMinimumContentsLength(24);
    }
    m_pReplaceLabel = new QLabel(QStringLiteral("替 换 成"), this);
    m_pReplaceLabel->setObjectName("1005");
    m_pReplaceLabel->setBuddy(m_pReplace);
    m_pWholeCell = new QCheckBox(QStringLiteral("全部匹配"), this);
    m_pWholeCell->setObjectName("1004");
    m_pOk = new QPushButton(QStringLiteral("确认(&S)"), this);
    m_pOk->setObjectName("1");
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    m_pCancel->setObjectName("2");
    SetOkButton(m_pOk);
    connect(m_pCancel, &QPushButton::clicked, this, &CFindReplaceDlg::reject);
    // Enter in a text confirms.
    m_bEnterMovesFocus = false;

    auto *findLabel = new QLabel(QStringLiteral("查找目标"), this);
    findLabel->setBuddy(m_pFind);
    auto *grid = new QGridLayout(this);
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_pFind, 0, 1);
    grid->addWidget(m_pReplaceLabel, 1, 0);
    grid->addWidget(m_pReplace, 1, 1);
    grid->addWidget(m_pWholeCell, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    // The replacement row is hidden in find mode rather than left out, because CommitData reads
    // m_pReplace in both modes.
    m_pReplace->setVisible(!findOnly);
    m_pReplaceLabel->setVisible(!findOnly);
}

// Loads the history cs into the combo and then decides the shown text: a given text wins, and an
// empty one falls back to the first history entry. The text is set after the items, since filling
// an empty combo can itself select the first item and would overwrite it.
void CFindReplaceDlg::FillCombo(QComboBox *combo, int cs, const QString &text) {
    combo->clear();
    platform::Database *db = m_pTarget ? m_pTarget->GetHistoryDatabase() : nullptr;
    if (db)
        combo->addItems(CFindHistory::Load(db, cs));
    if (text.isEmpty() && combo->count() > 0)
        combo->setCurrentIndex(0);
    else
        combo->setEditText(text);
}

void CFindReplaceDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    platform::Database *db = m_pTarget ? m_pTarget->GetHistoryDatabase() : nullptr;
    if (m_bFindOnly) {
        FillCombo(m_pFind, CFindHistory::kCsFind, m_strFind);
    } else {
        // Replace mode keeps its find texts in a history apart from that of the find dialog.
        FillCombo(m_pFind, CFindHistory::kCsReplaceFind, m_strFind);
        FillCombo(m_pReplace, CFindHistory::kCsReplacement, m_strReplace);
    }
    // Without a history database the option starts unchecked.
    m_pWholeCell->setChecked(db && CFindHistory::LoadWholeCell(db));
    if (CWindowPosStore *store = CWindowPosStore::Instance())
        store->Restore(IDD, this);
    m_pFind->setFocus();
    // With the whole text selected, the first key typed replaces the seed.
    m_pFind->lineEdit()->selectAll();
}

// Turns the fields into one request and hands it over. An empty find text returns false before the
// history, m_request or the target is touched, so a refused OK leaves the previous request
// standing.
bool CFindReplaceDlg::CommitData() {
    m_strFind = m_pFind->currentText();
    m_strReplace = m_pReplace->currentText();
    if (m_strFind.isEmpty())
        return false;
    CFindRequest request;
    request.bReplace = !m_bFindOnly;
    request.strFind = m_strFind;
    // In find mode the request carries no replacement, whatever the hidden field holds.
    request.strReplace = m_bFindOnly ? QString() : m_strReplace;
    request.bWholeCell = m_pWholeCell->isChecked();
    if (platform::Database *db = m_pTarget ? m_pTarget->GetHistoryDatabase() : nullptr)
        CFindHistory::Store(db, request);
    // The request is kept before the target and the signal's receivers are called, so code that
    // looks at the dialog from there already sees the current one.
    m_request = request;
    if (m_pTarget)
        m_pTarget->TakeFindRequest(request);
    emit findRequested(request);
    if (CWindowPosStore *store = CWindowPosStore::Instance())
        store->Remember(IDD, this);
    return true;
}
