// The general page of the document properties sheet; see the header.
#include "forms/widgets/TqPublicPage1.h"

#include "forms/FormDefinitionEdits.h"
#include "forms/FormMessages.h"
#include "forms/TqDoc.h"
#include "forms/widgets/BuddySpin.h"
#include "ui/widgets/FilterEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

// Only the controls are built here; the definition's values come later through OnInitDialog, which
// the sheet runs once.
CTqPublicPage1::CTqPublicPage1(CTqPublicSheet *sheet)
    : CTqPublicPage(sheet, IDD), m_pTitle(new CFilterEdit(this)), m_pFlag(new QLabel(this)),
      m_pNumber(new QLineEdit(this)), m_pTopNum(new CBuddySpin(this)),
      m_pPageSum(new QCheckBox(QStringLiteral("打印输出时单页求和"), this)) {
    m_pTitle->setObjectName(QStringLiteral("1004"));
    m_pFlag->setObjectName(QStringLiteral("1012"));
    m_pNumber->setObjectName(QStringLiteral("1011"));
    m_pTopNum->setObjectName(QStringLiteral("1005"));
    m_pPageSum->setObjectName(QStringLiteral("1031"));
    // Characters the form tables and the template list reserve.
    m_pTitle->SetPattern(QStringLiteral("STRING NOT |[]'/\\\""));
    m_pTitle->setMaxLength(200);
    // The pattern must match the whole text, so at most six digits can be typed and toInt cannot
    // overflow. An empty field also passes, which is why DoDataExchange still has to test the
    // conversion.
    m_pNumber->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), m_pNumber));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("标题名称："), m_pTitle);
    form->addRow(QStringLiteral("模 板 号："), m_pFlag);
    form->addRow(QStringLiteral("序    号："), m_pNumber);
    form->addRow(QStringLiteral("栏头行数："), m_pTopNum);
    form->addRow(QString(), m_pPageSum);
}

// The range 1 to 10 is only a starting one: on a page change the sheet calls OnSetActive straight
// after this, and that raises the lower bound.
void CTqPublicPage1::OnInitDialog() {
    m_pTopNum->SetRange(1, 10);
    m_pTopNum->SetPos(m_pDef->nTopNum);
    // Only the operator's own forms can take another number.
    m_pNumber->setEnabled(m_pDoc->m_formItem.bUserForm != 0);
    DoDataExchange(false);
}

// Runs at each showing, because blocks may have been added or removed on the header-block page
// meanwhile. The range is set before the position so that nTopNum is placed within the new bounds.
void CTqPublicPage1::OnSetActive() {
    // The header lines cannot go below a line a block already uses.
    m_pTopNum->SetRange(formedit::HighestBlockRow(*m_pDef), 10);
    m_pTopNum->SetPos(m_pDef->nTopNum);
}

// With save false the definition fills the controls, except the line count, which OnInitDialog and
// OnSetActive place.
bool CTqPublicPage1::DoDataExchange(bool save) {
    if (!save) {
        m_pTitle->setText(m_pDef->sFna);
        m_pFlag->setText(QString::number(m_pDef->nFlag));
        m_pNumber->setText(QString::number(m_pDef->nForm));
        m_pPageSum->setChecked(m_pDef->bPageTotals != 0);
        return true;
    }
    bool ok = true;
    // An empty number field makes ok false. The test comes before the first write, so a refusal
    // leaves the whole definition as it was.
    const int number = m_pNumber->text().trimmed().toInt(&ok);
    if (!ok) {
        forms::Message(QStringLiteral("请输入一个整数。"), forms::kIconWarning);
        m_pSheet->SetActivePage(0);
        m_pNumber->setFocus();
        return false;
    }
    m_pDef->sFna = m_pTitle->text();
    m_pDef->nForm = number;
    m_pDef->bPageTotals = m_pPageSum->isChecked() ? 1 : 0;
    int lines = 0;
    // A line count outside the range is skipped silently and the old nTopNum stays, yet the result
    // is still true; OnOK tests the range again and gives the message.
    if (m_pTopNum->InRange(lines))
        m_pDef->nTopNum = lines;
    return true;
}
