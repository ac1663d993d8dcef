// A status bar of numbered panes: pane 0 the message (stretching), further panes the
// indicators or separators given at creation. Indicator panes show their string-table text.
#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

namespace platform {

class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    // Pane ids in order; ID_SEPARATOR (0) for a plain pane. Pane 0 always stretches.
    void SetIndicators(const QList<int> &ids);
    int PaneCount() const { return int(m_panes.size()); }
    void SetPaneText(int index, const QString &text);
    QString PaneText(int index) const;
    // Width in characters of the average width of the bar's font.
    void SetPaneWidth(int index, int chars);
    int PaneWidth(int index) const;
    // The idle text ("就绪") in pane 0.
    void ShowIdleMessage();

private:
    QList<QLabel *> m_panes;
    QList<int> m_ids;
};

} // namespace platform
