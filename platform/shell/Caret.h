// A text caret as the system gives one to a window: created with a size, placed in the
// window's logical coordinates, shown and hidden (hides nest: each Hide needs its Show), and
// blinking while shown. It never paints by itself: its owner draws it over the window's
// contents at the end of every paint (DrawOverlay) and repaints the area the caret reports as
// changed, so the caret is never drawn outside a paint.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QPainter;
class QTimer;

namespace platform {

class Caret : public QObject {
    Q_OBJECT
public:
    explicit Caret(QObject *parent = nullptr);
    ~Caret() override;

    // A new caret of the size (logical units), hidden until Show; replaces the old one.
    void Create(int width, int height);
    void Destroy();
    bool Exists() const { return m_exists; }
    QSize Size() const { return m_size; }

    // Top-left corner in the owner's logical coordinates.
    void SetPos(const QPoint &pos);
    void SetPos(int x, int y) { SetPos(QPoint(x, y)); }
    QPoint Pos() const { return m_pos; }
    QRect Rect() const { return QRect(m_pos, m_size); }

    // Show undoes one Hide; the caret is visible once every Hide is undone.
    void Show();
    void Hide();
    bool IsVisible() const { return m_exists && m_hideCount == 0; }
    // Whether the blink is in its "on" phase now (what a paint would draw).
    bool IsBlinkOn() const { return IsVisible() && m_on; }

    // Blink half-period in ms; 0 keeps the caret on. Defaults to the platform's flash time.
    void SetBlinkTime(int ms);
    int BlinkTime() const { return m_blinkMs; }

    // Inverts the caret's rectangle when it is on (the painter in the owner's logical units).
    void DrawOverlay(QPainter &painter) const;

signals:
    // The area (logical units) whose look changed: the owner repaints it.
    void changed(const QRect &area);

private:
    void Restart();
    void Toggle();

    bool m_exists = false;
    QSize m_size;
    QPoint m_pos;
    int m_hideCount = 1;
    bool m_on = true;
    int m_blinkMs;
    QTimer *m_timer;
};

} // namespace platform
