// The field dialog; see the header.
#include "forms/widgets/HeadNoteDlg.h"

#include "forms/FormMessages.h"
#include "forms/TqDoc.h"
#include "forms/widgets/BuddySpin.h"
#include "forms/widgets/PropertyControls.h"
#include "ui/widgets/FilterEdit.h"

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

namespace {

// Cuts trailing ASCII spaces only; leading spaces and full-width ones stay. A text of nothing but
// spaces comes back empty, so CommitData refuses it just like one left blank.
QString TrimRight(QString text) {
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

// Builds and lays out the controls only; ranges and stored values wait for OnInitDialog. The
// object names are the control numbers that the header lists beside the members.
CHeadNoteDlg::CHeadNoteDlg(CFormDefinition *def, CTqDoc *doc, int index, bool newNote, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDef(def), m_pDoc(doc), m_nIndex(index), m_bNew(newNote) {
    setWindowTitle(QStringLiteral("表头表尾属性修改"));
    m_pNote = new CFilterEdit(this);
    m_pNote->setObjectName(QStringLiteral("1047"));
    m_pWords = new CFilterEdit(this);
    m_pWords->setObjectName(QStringLiteral("1048"));
    for (CFilterEdit *e : {m_pNote, m_pWords}) {
        e->SetPattern(QStringLiteral("STRING NOT |[]'"));
        e->setMaxLength(50);
    }
    m_pRow = Spin(1039, this);
    m_pPosition = Spin(1041, this);
    m_pLength = Spin(1045, this);
    m_pHead = Radio(QStringLiteral("表头"), 1037, this);
    m_pTail = Radio(QStringLiteral("表尾"), 1038, this);
    m_pUse = Radio(QStringLiteral("套打"), 1043, this);
    m_pNoUse = Radio(QStringLiteral("不套打"), 1044, this);
    // These two choices stand for a new field, because OnInitDialog returns before it reaches the
    // radio buttons when m_bNew is set.
    m_pHead->setChecked(true);
    m_pUse->setChecked(true);

    QGroupBox *sideBox = RadioBox(QString(), {m_pHead, m_pTail}, this);
    QGroupBox *useBox = RadioBox(QString(), {m_pUse, m_pNoUse}, this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("字域提示："), m_pNote);
    form->addRow(QStringLiteral("显示内容："), m_pWords);
    form->addRow(QStringLiteral("显  示  行  次（行）"), m_pRow);
    form->addRow(sideBox);
    form->addRow(QStringLiteral("栏位置在表宽的（%处）"), m_pPosition);
    form->addRow(useBox);
    form->addRow(QStringLiteral("编辑框的长度为（个字符）"), m_pLength);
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
}

// Each spin gets its range before its position. A new field takes fixed starting values and
// returns early, without reading m_nIndex; an existing one is copied out of m_pDef, and nothing
// goes back there before CommitData.
void CHeadNoteDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    m_pRow->SetRange(1, 15);
    // nColPecent keeps the position in its last two digits: 100 would read back as 0.
    m_pPosition->SetRange(0, 99);
    if (m_bNew) {
        m_pLength->SetRange(0, 10);
        m_pRow->SetPos(1);
        m_pPosition->SetPos(0);
        m_pLength->SetPos(0);
        // With the length held at 0, the nColPecent of a new field is simply its position, such as
        // 35 for 35%.
        m_pLength->setEnabled(false);
        return;
    }
    const CFormHeadNote note = m_pDef->m_headNotes.value(m_nIndex);
    if (note.bIsSystem) {
        // The form's own field of that name sets how long the edit may be.
        CFormDefinition defaults = *m_pDef;
        // The defaults are built into a copy of the definition, emptied first so that old fields
        // do not mix with them. The fields in m_pDef stay as they are.
        defaults.m_headNotes.clear();
        m_pDoc->BuildDefaultHeadNotes(defaults);
        int longest = 0;
        if (!defaults.m_headNotes.isEmpty()) {
            // Starting at the first default keeps match from ever being null; that default also
            // sets the limit when none has the note's prompt.
            const CFormHeadNote *match = &defaults.m_headNotes.first();
            for (const CFormHeadNote &d : defaults.m_headNotes)
                if (d.sNote == note.sNote) {
                    match = &d;
                    break;
                }
            // nColPecent holds length * 100 + position: 1235 is an edit of 12 characters at 35%,
            // and the division gives the 12.
            longest = match->nColPecent / 100;
        } else {
            // A field pasted from another form: it keeps the length it came with.
            longest = note.nColPecent / 100;
        }
        m_pNote->setEnabled(false);
        m_pWords->setEnabled(false);
        // A default of length 0 would otherwise turn the range into 1 to 0.
        m_pLength->SetRange(1, std::max(longest, 1));
    } else {
        // The length of such a field cannot be edited, but the stored one still passes through the
        // range check in CommitData and is written back from the spin.
        m_pLength->setEnabled(false);
        m_pLength->SetRange(0, 50);
    }
    m_pNote->setText(note.sNote);
    m_pWords->setText(note.sWords);
    (note.bIsTail == 1 ? m_pTail : m_pHead)->setChecked(true);
    m_pRow->SetPos(note.nRow + 1);
    m_pPosition->SetPos(note.nColPecent % 100);
    m_pLength->SetPos(note.nColPecent / 100);
    (note.bIsUse == 0 ? m_pNoUse : m_pUse)->setChecked(true);
}

// The result is always false, so that a check in CommitData can show its message, move the focus
// and leave in one statement.
bool CHeadNoteDlg::Refuse(const QString &text, QWidget *focus) {
    forms::Message(text, forms::kIconWarning);
    if (focus)
        focus->setFocus();
    return false;
}

// Runs every check before it touches m_pDef, so a refused input leaves the form's fields as they
// were.
bool CHeadNoteDlg::CommitData() {
    const QString note = TrimRight(m_pNote->text());
    const QString words = TrimRight(m_pWords->text());
    int row = 0, position = 0, length = 0;
    if (!m_pRow->InRange(row))
        return Refuse(QStringLiteral("显示行次超界！"), m_pRow->Edit());
    if (!m_pPosition->InRange(position))
        return Refuse(QStringLiteral("栏位置超界！"), m_pPosition->Edit());
    if (!m_pLength->InRange(length))
        return Refuse(QStringLiteral("编辑框长度不合适！"), m_pLength->Edit());
    if (note.isEmpty())
        return Refuse(QStringLiteral("字域提示不能为空，重输！"), m_pNote);
    if (words.isEmpty())
        return Refuse(QStringLiteral("显示内容不能为空，重输！"), m_pWords);
    const int tail = m_pTail->isChecked() ? 1 : 0;
    if (m_bNew) {
        // Only a new field is tested for a taken place. The place is side, line and percentage,
        // without the edit length: a field stored as 1235 clashes with a new one at 35 on the same
        // side and line.
        for (const CFormHeadNote &n : m_pDef->m_headNotes)
            if ((n.bIsTail != 0) == (tail != 0) && n.nRow == row - 1 && n.nColPecent % 100 == position)
                return Refuse(QStringLiteral("该字域的位置已存在!"), m_pPosition->Edit());
    }
    // Prompts must differ across head and foot together. An edited field skips its own index, or
    // keeping its prompt would count as a duplicate.
    for (int i = 0; i < m_pDef->m_headNotes.size(); ++i)
        if ((m_bNew || i != m_nIndex) && m_pDef->m_headNotes[i].sNote == note)
            return Refuse(QStringLiteral("该字域提示已存在!"), m_pNote);
    // The position is at most 99 and so cannot spill into the length: 12 and 35 give 1235, which
    // OnInitDialog splits again with / 100 and % 100.
    const int colPecent = length * 100 + position;
    const int use = m_pUse->isChecked() ? 1 : 0;
    if (m_bNew) {
        CFormHeadNote n;
        // The 0 stands where the edit branch passes bIsSystem, so a field added here is never a
        // system field.
        n.Set(tail, row - 1, colPecent, use, 0, note, words);
        m_pDef->m_headNotes.append(n);
    } else {
        // m_nIndex must be a valid index here: operator[] has no fallback, unlike the value() call
        // in OnInitDialog, which gives a default field for an index out of range.
        CFormHeadNote &n = m_pDef->m_headNotes[m_nIndex];
        n.Set(tail, row - 1, colPecent, use, n.bIsSystem, note, words);
    }
    return true;
}
