// Find dialog of lists and its history; see the header.
#include "ui/widgets/ListFindDlg.h"

#include "platform/settings/Registry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

// Asks for a text to find in a list and remembers each new text in the registry, under a key named
// by the owner's window title. OnInitDialog fills the combo from LoadHistory and then puts
// m_strFind in its edit field. DoDataExchange(true) has to bring the typed text into m_strFind
// before CommitData runs, which refuses an empty text and calls SaveHistory for an unknown one.
CListFindDlg::CListFindDlg(QWidget *owner) : CTqDlg(IDD, owner), m_pOwner(owner) {
    setWindowTitle(QStringLiteral("在列表框中查找"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("查找目标"), this), 0, 0);
    m_pCombo = new QComboBox(this);
    m_pCombo->setObjectName(QStringLiteral("1000"));
    m_pCombo->setEditable(true);
    // The combo must not add typed text by itself: CommitData would then find it among the items
    // and not save it.
    m_pCombo->setInsertPolicy(QComboBox::NoInsert);
    m_pCombo->setMinimumWidth(220);
    layout->addWidget(m_pCombo, 0, 1, 1, 2);
    m_pNote = new QLabel(this);
    m_pNote->setObjectName(QStringLiteral("1003"));
    layout->addWidget(m_pNote, 1, 0, 1, 2);
    m_pOk = new QPushButton(QStringLiteral("确认(&S)"), this);
    m_pOk->setDefault(true);
    layout->addWidget(m_pOk, 1, 2);
    SetOkButton(m_pOk);
}

void CListFindDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_pNote->setText(QStringLiteral("注：在第 %1 栏中查找").arg(m_nColumn + 1));
    m_pCombo->clear();
    m_pCombo->addItems(LoadHistory());
    // Comes last, because filling the empty combo makes its first item current, and that text
    // would replace m_strFind in the edit field.
    DoDataExchange(false);
}

bool CListFindDlg::DoDataExchange(bool save) {
    if (save)
        m_strFind = m_pCombo->currentText();
    else
        m_pCombo->setEditText(m_strFind);
    return true;
}

bool CListFindDlg::CommitData() {
    if (m_strFind.isEmpty())
        return false;
    bool known = false;
    // "ABC" counts as known when "abc" is in the list.
    for (int i = 0; i < m_pCombo->count() && !known; ++i)
        known = m_pCombo->itemText(i).compare(m_strFind, Qt::CaseInsensitive) == 0;
    if (!known)
        SaveHistory();
    return true;
}

QString CListFindDlg::GetHistoryKeyName() const {
    QString title = m_pOwner ? m_pOwner->window()->windowTitle() : QString();
    if (title.isEmpty())
        title = QStringLiteral("Norvan列表框");
    // A slash or backslash in a title would open a sub-key of its own.
    title.replace(QLatin1Char('\\'), QLatin1Char('_'));
    // "A/B" and "A_B" therefore share one history.
    title.replace(QLatin1Char('/'), QLatin1Char('_'));
    return QString::fromLatin1(kListHistoryRoot) + title;
}

QStringList CListFindDlg::LoadHistory() const {
    QStringList texts;
    platform::RegistryKey key;
    if (key.Open(GetHistoryKeyName()) != platform::REG_OK)
        return texts;
    // The store lists numbered values in numeric order ("2" before "10"): the order written.
    for (const QString &name : key.ValueNames()) {
        QString text;
        if (key.QueryString(name, text) == platform::REG_OK)
            texts.append(text);
    }
    return texts;
}

void CListFindDlg::SaveHistory() {
    QStringList texts = LoadHistory();
    texts.append(m_strFind);
    platform::RegistryKey key;
    if (key.Open(GetHistoryKeyName(), true) != platform::REG_OK)
        return;
    // With 50 texts stored, the new one is the 51st and is not written; the earlier ones are kept.
    const int count = std::min<int>(texts.size(), kMaxHistory);
    for (int i = 0; i < count; ++i) {
        if (key.SetString(QString::number(i + 1), texts[i]) != platform::REG_OK)
            break;
    }
}
