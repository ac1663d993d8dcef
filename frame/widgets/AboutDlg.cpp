/*
 * Builds a small dialog wholly in its constructor: an information icon beside a title and an
 * edition line, above an OK and a cancel button. The caller's two texts are kept as strings and
 * also copied into the labels, so a later change to the strings does not reach the labels.
 */
#include "frame/widgets/AboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(const QString &title, const QString &edition, QWidget *parent)
    : CTqDlg(IDD, parent, 128), m_strTitle(title), m_strEdition(edition),
      m_labelTitle(new QLabel(title, this)), m_labelEdition(new QLabel(edition, this)) {
    setWindowTitle(QStringLiteral("关于") + title);
    m_labelTitle->setObjectName(QStringLiteral("title"));
    m_labelEdition->setObjectName(QStringLiteral("edition"));
    // Works on a copy of the label's font, so the size grows relative to the default, e.g. from 9
    // to 13 points.
    QFont big = m_labelTitle->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_labelTitle->setFont(big);

    auto *ok = new QPushButton(QStringLiteral("&S.确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("&X.取消"), this);
    ok->setDefault(true);
    SetOkButton(ok); // connects the button: no second connection
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    auto *texts = new QVBoxLayout;
    texts->addWidget(m_labelTitle);
    texts->addWidget(m_labelEdition);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Passing this installs the layout on the dialog, which then owns the nested layouts too.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
}
