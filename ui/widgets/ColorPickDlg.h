// The small popup with sixteen colour cells that opens below a colour swatch. A click on a
// cell picks its colour; "保持原状" closes with OK and nothing picked; "取消选择" cancels.
#pragma once
#include <QColor>
#include <QDialog>
#include <QRect>

class QFrame;
class QPushButton;

class CColorPickDlg : public QDialog {
    Q_OBJECT
public:
    enum { IDD = 827 };
    static constexpr int kCells = 16;

    // current may be invalid (matches no cell); the popup opens at (x, y), or above the anchor
    // of the given height when it would not fit below.
    CColorPickDlg(const QColor &current, int x, int y, int anchorHeight, QWidget *parent = nullptr);

    static QColor CellColour(int cell);
    static QString CellLabel(int cell);
    QRect CellRect(int cell) const { return m_rcCells[cell]; }

    int m_nCur = -1;
    bool m_bPicked = false;
    QColor m_crChosen;
    QPushButton *m_pKeep = nullptr;   // 1008
    QPushButton *m_pCancel = nullptr; // 2

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void LayoutCells();
    int CellAt(const QPoint &pos) const;

    int m_nX, m_nY, m_nAnchorHeight;
    QFrame *m_pFrame = nullptr; // 1002
    QRect m_rcCells[kCells];
};
