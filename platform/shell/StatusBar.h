// A status bar of numbered panes: pane 0 the message (stretching), further panes the
// indicators or separators given at creation. Indicator panes show their string-table text; the
// lock keys' panes ("大写", "数字") show it while the key's lock is on and nothing while it is off
// or cannot be read, following the keys as they are pressed and whenever the program becomes
// active again.
// The message never widens the bar nor its window: a line longer than the pane is cut with "…"
// (the whole line is the pane's tip).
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
    // The text set (the whole line for pane 0), and the text the pane shows (pane 0 cut to fit).
    QString PaneText(int index) const;
    QString ShownPaneText(int index) const;
    // Width in characters of the average width of the bar's font.
    void SetPaneWidth(int index, int chars);
    int PaneWidth(int index) const;
    // The resting text of pane 0: the last message set with SetMessage, else the idle text
    // ("就绪"). Menu prompts come and go over it.
    void ShowIdleMessage();
    // What the last command did: shown in pane 0 and kept there when a menu prompt ends.
    void SetMessage(const QString &text);
    // Reads the lock keys again and shows their panes accordingly.
    void ShowKeyLocks();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<QLabel *> m_panes;
    QList<int> m_ids;
    QString m_message;
};

} // namespace platform
