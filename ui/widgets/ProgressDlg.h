// A modeless progress box for long operations that work item by item (pasting list rows,
// backups, printing): construct, Create, ShowStart, StepIt per item, Hide.
//
// From ShowStart to Hide the work's input is its own: the user's input reaches this box and the
// boxes the work shows only (platform::ScopedInputBlock), whether the box is up or a message has
// hidden it; the next StepIt shows it again after such a message.
//
// With AllowCancel (after Create, before ShowStart) it has a 取消 button (and Esc), and Cancelled
// tells the work to stop before its next item.
//
// StepIt paints the bar at once and lets pending events through, so the windows behind stay
// drawn while the work runs on the user-interface thread.
#pragma once
#include <QColor>
#include <QDialog>

#include <memory>

namespace platform {
class ScopedInputBlock;
}

class QLabel;
class QPainter;

class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget *parent = nullptr);
    ~CProgressDlg() override;

    bool Create(int range, QWidget *parent = nullptr);
    virtual void StepIt();
    virtual void PaintBar(QPainter &painter);
    virtual void ShowStart();
    virtual void Hide();
    void AllowCancel();
    bool Cancelled() const { return m_bCancelled; }
    void reject() override;

    // The text the bar shows now: "%d％" of the position last painted.
    QString GetText() const;
    // The area of the bar (inside the white frame).
    QRect BarRect() const;

    int m_nRange = 100;
    int m_nPos = 1;
    QColor m_crBar = QColor(0, 0, 128);

private:
    class Bar;
    Bar *m_bar = nullptr;
    int m_nShownPos = 0; // position of the last painting; 0 before the first step
    bool m_bCancellable = false;
    bool m_bCancelled = false;
    std::unique_ptr<platform::ScopedInputBlock> m_block; // from ShowStart to Hide
};
