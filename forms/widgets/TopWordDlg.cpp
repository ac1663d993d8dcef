// The block dialog; see the header.
#include "forms/widgets/TopWordDlg.h"

#include "forms/FormDefinitionEdits.h"
#include "forms/FormMessages.h"
#include "forms/widgets/BuddySpin.h"
#include "ui/widgets/FilterEdit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Edits the caption and the corner coordinates of one header block, either an entry of m_topWords
// or a new one. The constructor only builds the controls; OnInitDialog sets their ranges and
// values from the definition, and CommitData checks the input and writes it back. The dialog works
// on the caller's definition through a pointer, so that object must outlive it, and it stays
// unchanged until every check has passed.
CTopWordDlg::CTopWordDlg(CFormDefinition *def, int index, bool newBlock, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDef(def), m_nIndex(index), m_bNew(newBlock) {
    setWindowTitle(QStringLiteral("修改栏名、栏头单元块坐标"));
    m_pCaption = new CFilterEdit(this);
    m_pCaption->setObjectName(QStringLiteral("1028"));
    m_pCaption->SetPattern(QStringLiteral("STRING NOT |[]'\""));
    m_pCaption->setMaxLength(50);
    // The two arrays run in parallel: m_pCol1 gets 1029, m_pRow1 gets 1031, and so on. Reordering
    // one without the other would swap the object names.
    CBuddySpin **spins[] = {&m_pCol1, &m_pRow1, &m_pCol2, &m_pRow2};
    const int ids[] = {1029, 1031, 1033, 1035};
    for (int i = 0; i < 4; ++i) {
        *spins[i] = new CBuddySpin(this);
        (*spins[i])->setObjectName(QString::number(ids[i]));
    }
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("栏名称："), this), 0, 0);
    grid->addWidget(m_pCaption, 0, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("左上角："), this), 1, 0);
    grid->addWidget(m_pCol1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("栏"), this), 1, 2);
    grid->addWidget(m_pRow1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("行"), this), 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("右下角："), this), 2, 0);
    grid->addWidget(m_pCol2, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("栏"), this), 2, 2);
    grid->addWidget(m_pRow2, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("行"), this), 2, 4);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("1"));
    cancel->setObjectName(QStringLiteral("2"));
    // Only the cancel button is connected here; the OK button is handed to the base class.
    SetOkButton(ok);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void CTopWordDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    const int columns = formedit::DisplayedColumnCount(*m_pDef);
    const int lines = m_pDef->nTopNum;
    CFormTopWord block;
    if (m_bNew) {
        int column = 1, row = 1;
        // Column and row are passed by reference and come back changed. A new block starts as a
        // single cell: column 3, row 2 gives both corners 3, 2.
        formedit::FindFreeHeaderCell(*m_pDef, column, row);
        block.Set(column, row, column, row, QString());
    } else {
        block = m_pDef->m_topWords.value(m_nIndex);
    }
    m_pCaption->setText(block.sWords);
    m_pCol1->SetRange(1, columns);
    m_pCol2->SetRange(1, columns);
    m_pRow1->SetRange(1, lines);
    m_pRow2->SetRange(1, lines);
    m_pCol1->SetPos(block.nCol1);
    m_pRow1->SetPos(block.nRow1);
    m_pCol2->SetPos(block.nCol2);
    m_pRow2->SetPos(block.nRow2);
    // With a single header line both rows can only be 1, so there is nothing to choose.
    if (lines == 1) {
        m_pRow1->setEnabled(false);
        m_pRow2->setEnabled(false);
    }
}

// The result is always false, which lets a failed check in CommitData report and leave in one
// statement. A null focus leaves the focus where it is.
bool CTopWordDlg::Refuse(const QString &text, QWidget *focus) {
    forms::Message(text, forms::kIconWarning);
    if (focus)
        focus->setFocus();
    return false;
}

bool CTopWordDlg::CommitData() {
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!m_pCol1->InRange(c1))
        return Refuse(QStringLiteral("左上角栏坐标超界！"), m_pCol1->Edit());
    if (!m_pRow1->InRange(r1))
        return Refuse(QStringLiteral("左上角行坐标超界！"), m_pRow1->Edit());
    if (!m_pCol2->InRange(c2))
        return Refuse(QStringLiteral("右下角栏坐标超界！"), m_pCol2->Edit());
    if (!m_pRow2->InRange(r2))
        return Refuse(QStringLiteral("右下角行坐标超界！"), m_pRow2->Edit());
    QString caption = m_pCaption->text();
    // Trimming comes before the comparison and the empty check, so added trailing spaces are no
    // change and a caption of spaces alone is refused. Leading spaces stay.
    while (caption.endsWith(QLatin1Char(' ')))
        caption.chop(1);
    CFormTopWord block;
    block.Set(c1, r1, c2, r2, caption);
    // Leaving here lets an existing block be confirmed untouched even if it would fail the checks
    // below.
    if (!m_bNew && block == m_pDef->m_topWords.value(m_nIndex))
        return true; // unchanged: nothing to check
    // Equal corners are allowed, as a block may be one cell; left column 3 with right column 2 is
    // refused.
    if (c2 < c1 || r2 < r1)
        return Refuse(QStringLiteral("单元块定义不合适！"), nullptr);
    if (caption.isEmpty())
        return Refuse(QStringLiteral("栏名不能为空！"), nullptr);
    // An edited block passes its own index so that it is not held against itself; a new one has
    // none and passes -1.
    if (formedit::BlockOverlaps(*m_pDef, block, m_bNew ? -1 : m_nIndex))
        return Refuse(QStringLiteral("当前定义的单元块与已定义的重叠！"), nullptr);
    if (m_bNew)
        m_pDef->m_topWords.append(block);
    else
        m_pDef->m_topWords[m_nIndex] = block;
    return true;
}
