// Numbered status-bar panes on QStatusBar.
#include "platform/shell/StatusBar.h"

#include "platform/shell/CommandIds.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/WindowSystem.h"

#include <QApplication>
#include <QKeyEvent>

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace platform {

namespace {

// The message pane: as wide as the bar leaves it, never wider for a long line; a line too long is
// cut with "…" and shows whole as the pane's tip (and in the information box, where reports go).
class MessagePane : public QLabel {
public:
    explicit MessagePane(QWidget *parent) : QLabel(parent) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(0);
    }
    void SetWhole(const QString &text) {
        m_whole = text;
        Fit();
    }
    const QString &Whole() const { return m_whole; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QLabel::resizeEvent(event);
        Fit();
    }

private:
    void Fit() {
        QString line = m_whole;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString shown =
            fontMetrics().elidedText(line, Qt::ElideRight, std::max(contentsRect().width(), 0));
        setText(shown);
        setToolTip(shown == line ? QString() : m_whole);
    }

    QString m_whole;
};

// A lock key's pane: as wide as its text whether it shows it or not, so that the bar's other
// panes stay put as the lock goes on and off.
class LockPane : public QLabel {
public:
    LockPane(const QString &text, QWidget *parent)
        : QLabel(text, parent), m_width(QLabel::sizeHint().width()) {}
    QSize sizeHint() const override { return {m_width, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {m_width, QLabel::minimumSizeHint().height()}; }

private:
    int m_width;
};

} // namespace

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
        const bool lock = m_ids[i] == ID_INDICATOR_CAPS || m_ids[i] == ID_INDICATOR_NUM;
        QLabel *label = i == 0 ? new MessagePane(this)
                        : lock ? new LockPane(resources::LoadString(m_ids[i]), this)
                               : new QLabel(this);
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
    const bool locks = m_ids.contains(ID_INDICATOR_CAPS) || m_ids.contains(ID_INDICATOR_NUM);
    if (locks)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    ShowKeyLocks();
}

void StatusBar::ShowKeyLocks() {
    const std::optional<KeyLocks> locks = ReadKeyLocks();
    for (int i = 1; i < m_panes.size(); ++i) {
        if (m_ids[i] != ID_INDICATOR_CAPS && m_ids[i] != ID_INDICATOR_NUM)
            continue;
        const bool on = locks && (m_ids[i] == ID_INDICATOR_CAPS ? locks->caps : locks->num);
        m_panes[i]->setText(on ? resources::LoadString(m_ids[i]) : QString());
    }
}

bool StatusBar::eventFilter(QObject *watched, QEvent *event) {
    // A lock key pressed or let go anywhere in the program, or the program active again after
    // the keys may have changed in another one.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock)
            ShowKeyLocks();
        break;
    }
    case QEvent::ApplicationActivate:
        if (watched == qApp)
            ShowKeyLocks();
        break;
    default:
        break;
    }
    return QStatusBar::eventFilter(watched, event);
}

void StatusBar::showEvent(QShowEvent *event) {
    QStatusBar::showEvent(event);
    ShowKeyLocks();
}

void StatusBar::SetPaneText(int index, const QString &text) {
    if (index == 0 && !m_panes.isEmpty())
        static_cast<MessagePane *>(m_panes[0])->SetWhole(text);
    else if (index > 0 && index < m_panes.size())
        m_panes[index]->setText(text);
}

QString StatusBar::PaneText(int index) const {
    if (index == 0 && !m_panes.isEmpty())
        return static_cast<const MessagePane *>(m_panes[0])->Whole();
    return index > 0 && index < m_panes.size() ? m_panes[index]->text() : QString();
}

QString StatusBar::ShownPaneText(int index) const {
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
        SetPaneText(0, m_message);
        return;
    }
    const QString idle = resources::LoadString(AFX_IDS_IDLEMESSAGE);
    SetPaneText(0, idle.isEmpty() ? QStringLiteral("就绪") : idle);
}

void StatusBar::SetMessage(const QString &text) {
    m_message = text;
    ShowIdleMessage();
}

} // namespace platform
