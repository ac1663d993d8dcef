// The wait box of a file in use: shown on the first failed try, painted at once on every try,
// since the work keeps the event loop busy between them.
#include "ui/widgets/BusyWaitBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CBusyWaitBox::CBusyWaitBox() : QDialog(QApplication::activeWindow()) {
    setObjectName(QStringLiteral("CBusyWaitBox"));
    setWindowTitle(QStringLiteral("等待文件"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setMinimumWidth(360);
    m_text->setWordWrap(true);
    layout->addWidget(m_text);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &CBusyWaitBox::reject);
}

void CBusyWaitBox::reject() {
    // 取消, Esc and the window's close button all come here: each one stops the wait, rather than
    // hiding the box while the wait goes on unseen.
    m_bCancelled = true;
    QDialog::reject();
}

bool CBusyWaitBox::Waiting(const QString &file, int elapsedMs, int limitMs) {
    if (m_bCancelled)
        return false; // the box stays closed while the work gives up
    m_text->setText(QStringLiteral("文件“%1”正被其他程序使用，正在等待（%2 / %3 秒）……")
                        .arg(QFileInfo(file).filePath(), QString::number((elapsedMs + 999) / 1000),
                             QString::number((limitMs + 999) / 1000)));
    m_bar->setRange(0, limitMs);
    m_bar->setValue(elapsedMs);
    if (!isVisible())
        show();
    QApplication::processEvents();
    return !m_bCancelled;
}

void CBusyWaitBox::Install(CWindowServices &services) {
    services.SetHook<BusyWaitViewFactory>([] { return std::make_unique<CBusyWaitBox>(); });
}
