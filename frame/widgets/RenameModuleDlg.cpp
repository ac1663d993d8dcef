/*
 * Edits a single name held in m_strName: OnInitDialog copies it into the edit, and
 * DoDataExchange(true) copies the edit's text back.
 */
#include "frame/widgets/RenameModuleDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CRenameModuleDlg::CRenameModuleDlg(QWidget *parent)
    : CTqDlg(IDD, parent, 128), m_editName(new QLineEdit(this)) {
    setWindowTitle(QStringLiteral("修改软件模块名称"));
    m_editName->setObjectName(QStringLiteral("name"));
    auto *ok = new QPushButton(QStringLiteral("&S.确认"), this);
    auto *cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    ok->setDefault(true);
    SetOkButton(ok); // connects the button: no second connection
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("软件模块名称："), this));
    row->addWidget(m_editName, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

void CRenameModuleDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // The edit is filled from m_strName here, so the name must be set before the dialog starts; a
    // later change to the member does not reach the edit by itself.
    DoDataExchange(false);
    m_editName->setFocus();
}

// The text is taken exactly as typed, an empty one included, and the result is always true.
bool CRenameModuleDlg::DoDataExchange(bool save) {
    if (save)
        m_strName = m_editName->text();
    else
        m_editName->setText(m_strName);
    return true;
}
