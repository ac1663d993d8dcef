// The program's dockable box: a dock widget that docks on any side of the main frame or
// floats, and remembers one size per way of standing: its height when docked at the top or
// bottom, its width when docked left or right, and its whole size when floating.
//
// Qt's own dock title bar gives the box its caption buttons: the close button hides the box
// (the hide button) and the float button docks or floats it (the docking button); double-
// clicking the caption floats a docked box and docks a floating one. Dragging the splitter
// between the box and the MDI area resizes it, never below the minimum size.
#pragma once

#include <QDockWidget>
#include <QSize>

class QMainWindow;

class CTqBar : public QDockWidget {
    Q_OBJECT
public:
    enum { ID_BAR_HIDE = 43020, ID_BAR_DOCKING = 43021 };
    static constexpr int kMinSize = 32;

    CTqBar(QWidget *parent = nullptr);

    // Sets the title, the control id and all three remembered sizes to (cx, cy).
    bool Create(QMainWindow *pFrame, int nId, const QString &title, int cx, int cy);
    int ControlId() const { return m_nId; }

    // The dock bar that holds the box: 59419 top, 59420 left, 59421 right, 59422 bottom, 59423
    // floating.
    int GetDockSide() const;
    bool IsFloating() const;
    bool IsHorizontal() const;
    bool IsVertical() const;

    // The remembered sizes.
    QSize m_szHorz{200, 200};
    QSize m_szVert{200, 200};
    QSize m_szFloat{200, 200};
    void SetAllSizes(const QSize &size);
    // Gives the box the size remembered for where it stands now.
    void ApplyRememberedSize();

    // Command 43020: hides the box. Command 43021: docks a floating box (where its alignment
    // puts it: the dock area it last had) or floats a docked one.
    void OnHide();
    void OnToggleDocking();

signals:
    void dockSideChanged(int nDockBar);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Sizes changed by the box's own placement, or by the layout before the box first got its
    // remembered size, must not be taken for the user's.
    bool m_bApplying = false;
    bool m_bTrackSizes = false;

private:
    void OnPlaced();
    QMainWindow *Frame() const;

    int m_nId = 0;
    int m_nDockSide = 59420;
    Qt::DockWidgetArea m_lastArea = Qt::LeftDockWidgetArea;
};
