// Numbered status-bar panes on QStatusBar.
#include "platform/shell/StatusBar.h"

#include "platform/shell/CommandIds.h"
#include "platform/shell/ResourceRegistry.h"

#include <QFontMetrics>
#include <QLabel>

namespace platform {

StatusBar::StatusBar(QWidget *parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar"));
    // Menu prompts arrive as status tips; they show in pane 0 and the idle text returns after.
    connect(this, &QStatusBar::messageChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            ShowIdleMessage();
    });
}

void StatusBar::SetIndicators(const QList<int> &ids) {
    qDeleteAll(m_panes);
    m_panes.clear();
    m_ids = ids;
    if (m_ids.isEmpty())
        m_ids << ID_SEPARATOR;
    for (int i = 0; i < m_ids.size(); ++i) {
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("pane%1").arg(i));
        if (m_ids[i] != ID_SEPARATOR)
            label->setText(resources::LoadString(m_ids[i]));
        if (i == 0)
            addWidget(label, 1);
        else
            addPermanentWidget(label);
        m_panes << label;
    }
    ShowIdleMessage();
}

void StatusBar::SetPaneText(int index, const QString &text) {
    if (index >= 0 && index < m_panes.size())
        m_panes[index]->setText(text);
}

QString StatusBar::PaneText(int index) const {
    return index >= 0 && index < m_panes.size() ? m_panes[index]->text() : QString();
}

void StatusBar::SetPaneWidth(int index, int chars) {
    if (index <= 0 || index >= m_panes.size())
        return;
    m_panes[index]->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * chars);
}

int StatusBar::PaneWidth(int index) const {
    return index >= 0 && index < m_panes.size() ? m_panes[index]->minimumWidth() : 0;
}

void StatusBar::ShowIdleMessage() {
    if (m_panes.isEmpty())
        return;
    if (!m_message.isEmpty()) {
        m_panes[0]->setText(m_message);
        return;
    }
    const QString idle = resources::LoadString(AFX_IDS_IDLEMESSAGE);
    m_panes[0]->setText(idle.isEmpty() ? QStringLiteral("就绪") : idle);
}

void StatusBar::SetMessage(const QString &text) {
    m_message = text;
    ShowIdleMessage();
}

} // namespace platform
