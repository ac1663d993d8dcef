// The column dialog; see the header.
#include "forms/widgets/ColumnPropDlg.h"

#include "forms/FormDefinitionEdits.h"
#include "forms/FormMessages.h"
#include "forms/TqDoc.h"
#include "forms/widgets/BuddySpin.h"
#include "forms/widgets/PropertyControls.h"
#include "forms/widgets/TqPublicPage2.h"
#include "ui/widgets/FilterEdit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using propctl::Radio;
using propctl::RadioBox;
using propctl::Spin;

// Only builds and connects the controls; OnInitDialog fills them from the column, and CommitData
// writes them back. The definition, document and list are kept as plain pointers, so they must
// outlive the dialog.
CColumnPropDlg::CColumnPropDlg(CFormDefinition *def, CTqDoc *doc, CColumnList *list, int position,
                               bool newColumn, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDef(def), m_pDoc(doc), m_pList(list), m_nPosition(position),
      m_bNew(newColumn) {
    setWindowTitle(QStringLiteral("栏属性修改"));
    m_pPosition = Spin(1010, this);
    m_pKind = new QComboBox(this);
    m_pKind->setObjectName(QStringLiteral("1019"));
    m_pCaption = new CFilterEdit(this);
    m_pCaption->setObjectName(QStringLiteral("1014"));
    m_pCaption->SetPattern(QStringLiteral("MDBSTRING"));
    m_pCaption->setMaxLength(50);
    m_pFormula = new CFilterEdit(this);
    m_pFormula->setObjectName(QStringLiteral("1018"));
    m_pFormula->SetPattern(QStringLiteral("MDBSTRING"));
    // Limits the formula field alone; CommitData checks the length of the whole descriptor once
    // the other values are packed in.
    m_pFormula->setMaxLength(180);
    m_pNumeric = Radio(QStringLiteral("数值"), 1012, this);
    m_pText = Radio(QStringLiteral("文字"), 1013, this);
    m_pLeft = Radio(QStringLiteral("居左"), 1015, this);
    m_pMid = Radio(QStringLiteral("居中"), 1016, this);
    m_pRight = Radio(QStringLiteral("居右"), 1017, this);
    m_pScale = new QComboBox(this);
    m_pScale->setObjectName(QStringLiteral("1028"));
    m_pTotals = new QComboBox(this);
    m_pTotals->setObjectName(QStringLiteral("1030"));
    m_pDisplay = Spin(1020, this);
    m_pEdit = Spin(1022, this);
    m_pLeast = Spin(1024, this);
    m_pMost = Spin(1026, this);

    QGroupBox *typeBox = RadioBox(QStringLiteral("栏值类型"), {m_pNumeric, m_pText}, this);
    QGroupBox *alignBox = RadioBox(QStringLiteral("对齐方式"), {m_pLeft, m_pMid, m_pRight}, this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("栏  序："), m_pPosition);
    form->addRow(QStringLiteral("栏类型："), m_pKind);
    form->addRow(QStringLiteral("栏名称："), m_pCaption);
    form->addRow(QStringLiteral("栏公式："), m_pFormula);
    form->addRow(typeBox);
    form->addRow(alignBox);
    form->addRow(QStringLiteral("数值放缩因子："), m_pScale);
    form->addRow(QStringLiteral("栏合计:"), m_pTotals);
    form->addRow(QStringLiteral("显示宽度（个字符）"), m_pDisplay);
    form->addRow(QStringLiteral("编辑框宽度（个字符）"), m_pEdit);
    form->addRow(QStringLiteral("至少保留（位小数）"), m_pLeast);
    form->addRow(QStringLiteral("最多保留（位小数）"), m_pMost);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    ok->setObjectName(QStringLiteral("1"));
    cancel->setObjectName(QStringLiteral("2"));
    SetOkButton(ok);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // clicked fires on the operator's action only, so the setChecked calls in OnInitDialog do not
    // run OnValueType, which could reset the totals just loaded.
    connect(m_pNumeric, &QRadioButton::clicked, this, [this] { OnValueType(true); });
    connect(m_pText, &QRadioButton::clicked, this, [this] { OnValueType(false); });
    connect(m_pLeast, &CBuddySpin::Left, this, [this] { OnLeastLeft(); });
    connect(m_pMost, &CBuddySpin::Left, this, [this] { OnMostLeft(); });
}

void CColumnPropDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    const int count = int(m_pDef->m_columns.size());
    // A position past the end falls back to the last column: 5 among three columns becomes 2. With
    // no columns it is 0, and value() below then returns an empty column instead of failing.
    m_nPosition = std::clamp(m_nPosition, 0, std::max(count - 1, 0));
    // A new column may also go after the last one, so with three columns the range is 1 to 4.
    m_pPosition->SetRange(1, count + (m_bNew ? 1 : 0));
    m_pPosition->SetPos(m_pList && m_nPosition < m_pList->GetItemCount()
                            ? m_pList->GetItemText(m_nPosition, 0).toInt()
                            : m_nPosition + 1);

    // The column the dialog starts from: the edited one, or for a new column the selected one
    // (an empty column when the form has none yet).
    const CFormColumn column = m_pDef->m_columns.value(m_nPosition);
    QString caption, type, alignment, formula;
    int kind = 0, scale = 0, totals = 0;
    column.ParseDescriptor(caption, type, alignment, kind, formula, scale, totals);

    // A data column cannot be wider than the form's own column at its place.
    m_pDisplay->SetRange(1, 60);
    m_pEdit->SetRange(1, 60);
    // The last two digits of nType are the data code, and a column with none (100, as CommitData
    // gives a new one) keeps the wide range of 1 to 60.
    if (!m_bNew && column.nType % 100 != 0) {
        // The default columns are built in a copy so that the working copy keeps its own.
        CFormDefinition defaults = *m_pDef;
        defaults.m_columns.clear();
        m_pDoc->BuildDefaultColumns(defaults);
        if (m_nPosition < defaults.m_columns.size()) {
            // nFact packs both widths as display * 100 + edit: 1210 means 12 characters shown and
            // 10 edited. The max below keeps each range from being empty when a width is 0.
            const int fact = defaults.m_columns[m_nPosition].nFact;
            m_pDisplay->SetRange(1, std::max(fact / 100, 1));
            m_pEdit->SetRange(1, std::max(fact % 100, 1));
        }
    }
    m_pLeast->SetRange(0, 4);
    m_pMost->SetRange(0, 4);

    // A new column takes over the caption, formula, scale and totals of the selected one, but
    // starts as a right-aligned number of kind 1.
    if (m_bNew) {
        type = QStringLiteral("NUMBER");
        alignment = QStringLiteral("RIGHT");
        kind = 1;
    }
    m_pCaption->setText(caption);
    m_pFormula->setText(formula);
    if (m_bNew || kind == 1 || kind == 2) {
        m_pKind->addItems({QStringLiteral("公式栏"), QStringLiteral("运算栏")});
        // Kinds 1 and 2 are entries 0 and 1 of the box; CommitData adds the one back.
        m_pKind->setCurrentIndex(kind - 1);
    } else {
        m_pKind->addItem(QStringLiteral("固定栏"));
        m_pKind->setCurrentIndex(0);
        for (QWidget *w : std::initializer_list<QWidget *>{m_pFormula, m_pKind, m_pNumeric, m_pText})
            w->setEnabled(false);
    }
    m_pScale->addItems(formedit::ScaleLabels());
    // Scales -6 to 6 are entries 0 to 12, so -2 selects entry 4. A stored scale outside that
    // leaves nothing selected, and CommitData refuses until one is chosen.
    m_pScale->setCurrentIndex(scale >= -6 && scale <= 6 ? scale + 6 : -1);
    m_pTotals->addItems(formedit::TotalsLabels());
    m_pTotals->setCurrentIndex(totals >= 0 && totals <= 2 ? totals : -1);
    // Every type that does not start with NUMBER is shown as text.
    const bool numeric = type.startsWith(QLatin1String("NUMBER"));
    (numeric ? m_pNumeric : m_pText)->setChecked(true);
    (alignment == QLatin1String("RIGHT") ? m_pRight
     : alignment == QLatin1String("MID") ? m_pMid
                                         : m_pLeft)
        ->setChecked(true);
    if (m_bNew) {
        m_pDisplay->SetPos(10);
        m_pEdit->SetPos(10);
        m_pLeast->SetPos(2);
        m_pMost->SetPos(2);
    } else {
        m_pDisplay->SetPos(column.nFact / 100);
        m_pEdit->SetPos(column.nFact % 100);
        m_pLeast->SetPos(column.nLess);
        m_pMost->SetPos(column.nMore);
    }
    // Called directly because setting the radio buttons above emits no clicked signal.
    EnableNumberFields();
}

// Decimals, scale and totals apply to numbers only. A disabled field keeps its value, and
// CommitData still checks and reads it.
void CColumnPropDlg::EnableNumberFields() {
    const bool numeric = m_pNumeric->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{m_pLeast, m_pMost, m_pScale, m_pTotals})
        w->setEnabled(numeric);
}

void CColumnPropDlg::OnValueType(bool numeric) {
    // The totals box being disabled is the sign that the column was text until now, so this test
    // must come before EnableNumberFields. Clicking the number button on a column that is already
    // numeric leaves its totals alone.
    if (numeric && m_pTotals->isEnabled() == false)
        m_pTotals->setCurrentIndex(0); // from text to number: no totals until chosen
    EnableNumberFields();
}

void CColumnPropDlg::OnLeastLeft() {
    int least = 0;
    if (!m_pLeast->Value(least))
        return;
    // The least count becomes the lower limit of the most count, and a smaller most count is
    // raised to it: with 3 typed here and 2 there, the other field becomes 3.
    m_pMost->SetRange(least, 4);
    int most = 0;
    if (m_pMost->Value(most) && most < least)
        m_pMost->SetPos(least);
}

// Only moves the upper limit of the least count and leaves its value as it is. With a least of 2
// and a most of 1 the range becomes 0 to 1, and CommitData refuses the 2.
void CColumnPropDlg::OnMostLeft() {
    int most = 0;
    if (m_pMost->Value(most))
        m_pLeast->SetRange(0, most);
}

// Moves no data in either direction; the definition is written in CommitData alone.
bool CColumnPropDlg::DoDataExchange(bool) {
    EnableNumberFields();
    return true;
}

// Returns false so that a failed check in CommitData can report, set the focus and leave in one
// statement.
bool CColumnPropDlg::Refuse(const QString &text, QWidget *focus) {
    forms::Message(text, forms::kIconWarning);
    if (focus)
        focus->setFocus();
    return false;
}

// All checks come before the first write to m_pDef, so a refusal leaves the working copy as it was
// and Cancel has nothing to undo.
bool CColumnPropDlg::CommitData() {
    QString caption = m_pCaption->text();
    // Only trailing spaces are cut; a caption made of nothing but spaces ends up empty and is
    // refused below.
    while (caption.endsWith(QLatin1Char(' ')))
        caption.chop(1);
    if (caption.isEmpty())
        return Refuse(QStringLiteral("栏名不能为空，重输！"), m_pCaption);
    int position = 0, display = 0, edit = 0, least = 0, most = 0;
    if (!m_pPosition->InRange(position))
        return Refuse(QStringLiteral("栏顺序号超界！"), m_pPosition->Edit());
    if (!m_pDisplay->InRange(display))
        return Refuse(QStringLiteral("显示宽度超界！"), m_pDisplay->Edit());
    if (!m_pEdit->InRange(edit))
        return Refuse(QStringLiteral("编辑宽度超界！"), m_pEdit->Edit());
    if (!m_pLeast->InRange(least))
        return Refuse(QStringLiteral("至少保留小数位数不合适！"), m_pLeast->Edit());
    // The explicit comparison is needed because the ranges follow each other only when a field
    // emits Left.
    if (!m_pMost->InRange(most) || most < least)
        return Refuse(QStringLiteral("最多保留小数位数不合适！"), m_pMost->Edit());
    if (m_pKind->currentIndex() < 0)
        return Refuse(QStringLiteral("未选择栏类型！"), m_pKind);
    if (m_pScale->currentIndex() < 0)
        return Refuse(QStringLiteral("未选择放缩因子！"), m_pScale);

    formedit::CColumnEdit values;
    values.caption = caption;
    values.formula = m_pFormula->text();
    values.numeric = m_pNumeric->isChecked();
    values.alignment = m_pRight->isChecked() ? QStringLiteral("RIGHT")
                       : m_pMid->isChecked() ? QStringLiteral("MID")
                                             : QStringLiteral("LEFT");
    values.kind = m_pKind->currentIndex() + 1;
    values.totals = m_pTotals->currentIndex();
    // Undoes the shift made in OnInitDialog: entry 4 is scale -2 again.
    values.scale = m_pScale->currentIndex() - 6;
    values.displayWidth = display;
    values.editWidth = edit;
    values.least = least;
    values.most = most;
    // The edit is applied to a copy, starting from the selected column even for a new one. The
    // length can only be tested on the result, and a descriptor that is too long must not reach
    // the working copy.
    CFormColumn column = m_pDef->m_columns.value(m_nPosition);
    formedit::ApplyColumnEdit(column, values, m_bNew);
    if (column.sFormula.size() > formedit::kMaxDescriptorLength)
        return Refuse(QStringLiteral("公式长度超界！"), m_pFormula);

    if (m_bNew) {
        column.nType = 100; // an added column is displayed and has no data code
        // Inserts before the selected column; the min covers a form that has no columns yet.
        m_pDef->m_columns.insert(std::min<qsizetype>(m_nPosition, m_pDef->m_columns.size()), column);
    } else {
        m_pDef->m_columns[m_nPosition] = column;
    }
    // The dialog counts places from 1 and MoveColumn from 0. Adding to three columns with the
    // second selected and place 4 chosen inserts at index 1, then moves the column to index 3, the
    // last of four.
    formedit::MoveColumn(*m_pDef, m_nPosition, position - 1);
    m_nNewPosition = position;
    return true;
}
