// The field dialog of the special print settings; see the header.
#include "forms/widgets/PrintFieldDlg.h"

#include "app/GeneralTools.h"
#include "forms/SpecialPrint.h"
#include "platform/message/MessageService.h"
#include "ui/widgets/FilterEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The id becomes the object name, and limit goes to both the filter and maxLength, so the two
// bounds can't drift apart.
CFilterEdit *Edit(QWidget *parent, int id, const QString &pattern, int limit) {
    auto *edit = new CFilterEdit(parent);
    edit->setObjectName(QString::number(id));
    // Whole numbers: no decimals after the digits.
    edit->SetPattern(pattern, limit, pattern.startsWith(QLatin1String("NUMBER")) ? 0 : -1);
    edit->setMaxLength(limit);
    return edit;
}

} // namespace

// The order is the combo box's order, and OnInitDialog looks a stored face up in this same list by
// its text.
QStringList CPrintFieldDlg::Faces() {
    return {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("楷体_GB2312"),
            QStringLiteral("仿宋_GB2312")};
}

// Builds the controls empty. OnInitDialog fills them, since the field's values may first have to
// come from the database.
CPrintFieldDlg::CPrintFieldDlg(platform::Database *db, int form, int number, bool adding,
                               const CPrintTextItem &item, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDatabase(db), m_nForm(form), m_nNumber(number), m_bAdding(adding),
      m_item(item) {
    m_pNumber = Edit(this, 1005, QStringLiteral("NUMBER 1"), 4);
    m_pName = Edit(this, 1006, QStringLiteral("MDBSTRING"), 50);
    m_pX = Edit(this, 1009, QStringLiteral("NUMBER 1"), 5);
    m_pY = Edit(this, 1010, QStringLiteral("NUMBER 1"), 5);
    m_pHeight = Edit(this, 1007, QStringLiteral("NUMBER 1"), 4);
    m_pWeight = Edit(this, 1008, QStringLiteral("NUMBER 100 900"), 3);
    m_pWidth = Edit(this, 1014, QStringLiteral("NUMBER 0"), 3);
    m_pFace = new QComboBox(this);
    m_pFace->setObjectName(QStringLiteral("1011"));
    m_pItalic = new QCheckBox(QStringLiteral("斜体"), this);
    m_pItalic->setObjectName(QStringLiteral("1012"));
    m_pUnderline = new QCheckBox(QStringLiteral("下划线"), this);
    m_pUnderline->setObjectName(QStringLiteral("1013"));
    m_pOk = new QPushButton(QStringLiteral("&S.确认"), this);
    m_pOk->setObjectName(QStringLiteral("1"));
    m_pCancel = new QPushButton(QStringLiteral("&X.取消"), this);
    m_pCancel->setObjectName(QStringLiteral("2"));
    SetOkButton(m_pOk);
    connect(m_pCancel, &QPushButton::clicked, this, &CPrintFieldDlg::reject);

    auto *layout = new QGridLayout(this);
    // Places a label and its field on one grid row. The default span of 3 takes the remaining
    // columns; rows 3 and 5 pass 1, and on row 3 the weight's label and edit fill columns 2 and 3.
    auto row = [&](int r, const char *text, QWidget *field, int span = 3) {
        auto *label = new QLabel(QString::fromUtf8(text), this);
        label->setBuddy(field);
        layout->addWidget(label, r, 0);
        layout->addWidget(field, r, 1, 1, span);
    };
    row(0, "序  号：", m_pNumber);
    row(1, "字域名：", m_pName);
    auto *position = new QLabel(QStringLiteral("打印位置坐标：水平"), this);
    position->setBuddy(m_pX);
    layout->addWidget(position, 2, 0);
    layout->addWidget(m_pX, 2, 1);
    layout->addWidget(new QLabel(QStringLiteral("垂直"), this), 2, 2);
    layout->addWidget(m_pY, 2, 3);
    row(3, "字  高：", m_pHeight, 1);
    auto *weight = new QLabel(QStringLiteral("字粗："), this);
    weight->setBuddy(m_pWeight);
    layout->addWidget(weight, 3, 2);
    layout->addWidget(m_pWeight, 3, 3);
    row(4, "字样名：", m_pFace);
    row(5, "打印宽度(字符数)：", m_pWidth, 1);
    layout->addWidget(m_pItalic, 6, 1);
    layout->addWidget(m_pUnderline, 6, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    layout->addLayout(buttons, 7, 0, 1, 4);
}

void CPrintFieldDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    if (m_bAdding) {
        setWindowTitle(QStringLiteral("增加打印字域"));
        // The proposed number and the item's own number are set together. The user may still type
        // another, which CommitData checks.
        m_nNumber = specialprint::NextUserFieldNumber(m_pDatabase, m_nForm);
        m_item.m_nField = m_nNumber;
    } else {
        setWindowTitle(QStringLiteral("修改打印字域属性"));
        // A result other than 1 counts as a missing field. The flag is set before the message so
        // that CommitData refuses from then on, even before the queued reject runs.
        if (specialprint::LoadPrintField(m_pDatabase, m_nForm, m_nNumber, m_item) != 1) {
            m_bMissing = true;
            platform::ShowMessage(QStringLiteral("该字域不存在！"));
            // Cancelled as soon as it would show.
            QMetaObject::invokeMethod(this, &CPrintFieldDlg::reject, Qt::QueuedConnection);
            return;
        }
    }
    m_pFace->clear();
    m_pFace->addItems(Faces());
    // indexOf gives -1 for a face that isn't in the list, which leaves the combo box without a
    // selection; CommitData then stores the default face of CPrintTextItem.
    m_pFace->setCurrentIndex(int(Faces().indexOf(m_item.m_strFace)));
    m_pNumber->setText(QString::number(m_nNumber));
    m_pX->setText(QString::number(m_item.m_nX));
    m_pY->setText(QString::number(m_item.m_nY));
    m_pHeight->setText(QString::number(m_item.m_nHeight));
    m_pWeight->setText(QString::number(m_item.m_nWeight));
    m_pName->setText(m_item.m_strName);
    m_pWidth->setText(QString::number(m_item.m_nWidth));
    m_pItalic->setChecked(m_item.m_bItalic != 0);
    m_pUnderline->setChecked(m_item.m_nUnderline != 0);
    if (m_nNumber < 1000) {
        // The module's own field keeps its number and name.
        m_pNumber->setReadOnly(true);
        m_pName->setReadOnly(true);
        m_pX->setFocus();
    }
}

bool CPrintFieldDlg::CommitData() {
    if (m_bMissing)
        return false;
    // The number is checked before the other texts are read. m_nNumber is the number the dialog
    // opened with, so an unchanged number can be told from one that was typed anew.
    const int number = TextToInt(m_pNumber->text());
    const QString refusal =
        specialprint::CheckFieldNumber(m_pDatabase, m_nForm, m_bAdding, m_nNumber, number);
    if (!refusal.isEmpty()) {
        platform::ShowMessage(refusal);
        m_pNumber->setFocus();
        return false;
    }
    // Starting from m_item keeps the members that have no control here. The edits go into a copy
    // because StorePrintField needs the old and the new field side by side.
    CPrintTextItem item = m_item;
    item.m_nField = number;
    item.m_nX = TextToInt(m_pX->text());
    item.m_nY = TextToInt(m_pY->text());
    item.m_nHeight = TextToInt(m_pHeight->text());
    item.m_nWeight = TextToInt(m_pWeight->text());
    item.m_strName = m_pName->text();
    item.m_nWidth = TextToInt(m_pWidth->text());
    item.m_strFace = m_pFace->currentIndex() >= 0 ? m_pFace->currentText() : CPrintTextItem().m_strFace;
    // Flags are written as 0 or 1, so another non-zero value that was loaded is normalised on OK.
    item.m_bItalic = m_pItalic->isChecked() ? 1 : 0;
    item.m_nUnderline = m_pUnderline->isChecked() ? 1 : 0;
    // A failed store returns the focus to the number and leaves m_item as it was, so a second
    // attempt still passes the field as loaded for the old one.
    if (!specialprint::StorePrintField(m_pDatabase, m_nForm, m_bAdding, m_item, item)) {
        m_pNumber->setFocus();
        return false;
    }
    m_item = item;
    return true;
}
