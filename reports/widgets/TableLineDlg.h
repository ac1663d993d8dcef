// "表线设置": the styles and colours of the four outer edges and the inner lines of the selected
// rectangle, and its background. A target whose lines differ opens on "保持原状" and keeps
// them unless the operator chooses; the preview shows the choice.
#pragma once

#include "reports/TqbbDoc.h"
#include "ui/widgets/TqDlg.h"

class QAbstractButton;
class QPushButton;
class QRadioButton;
class QWidget;

class CTableLineDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 828 };
    // Targets in the dialog's order.
    enum { Top = 0, Bottom = 1, Left = 2, Right = 3, Grid = 4, Keep = 4 };

    explicit CTableLineDlg(const CBbLineSettings &lines, QWidget *parent = nullptr);
    void OnInitDialog() override;

    // The change to apply: styles and colours with the flags of what is to be set.
    CBbLineSettings GetResult() const;
    // Selects a target or a style as its button does.
    void SelectTarget(int target);
    void SelectStyle(int style);
    // The colour buttons: the picker anchored at the swatch; the target's (or background's)
    // colour and flag from its answer.
    void OnLineColour();
    void OnBackColour();

    int m_nTarget = Top;
    int m_nStyle[5] = {}; // 0 to 3, or 4 to keep
    qint32 m_color[5] = {};
    bool m_colorFlag[5] = {};
    qint32 m_back = 0xFFFFFF;
    bool m_backFlag = true;

    QPushButton *m_targets[5] = {}; // 1021 外框上边, 1022 下边, 1023 左边, 1024 右边, 1020 网格线
    QRadioButton *m_styles[5] = {}; // 1002 无线, 1003 细实线, 1004 粗实线, 1005 虚线, 1025 保持原状
    QPushButton *m_lineColour = nullptr; // 43003
    QPushButton *m_backColour = nullptr; // 1009
    QWidget *m_lineSwatch = nullptr;     // 1014
    QWidget *m_backSwatch = nullptr;     // 1015
    QWidget *m_preview = nullptr;        // 1026

private:
    void Pick(QWidget *swatch, qint32 &colour, bool &flag);
    void ShowTarget();
};
