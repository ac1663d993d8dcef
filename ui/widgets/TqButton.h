// A flat icon button that rises while the mouse is over it (the caption buttons of the
// docking bars). Only one button of the program is drawn raised at a time.
#pragma once
#include <QAbstractButton>
#include <QIcon>

class CTqButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CTqButton(QWidget *parent = nullptr);
    ~CTqButton() override;

    virtual void SetIcon(const QIcon &icon, int cx, int cy);
    int IconWidth() const { return m_nIconCx; }
    int IconHeight() const { return m_nIconCy; }

    bool IsRaised() const { return s_raised == this; }
    static bool SomeButtonRaised() { return s_raised != nullptr; }

    QSize sizeHint() const override;

    bool m_bPressed = false;
    bool m_bFlat = true;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect IconRect() const;
    void Lower();

    int m_nIconCx = 13;
    int m_nIconCy = 13;
    static CTqButton *s_raised;
};
