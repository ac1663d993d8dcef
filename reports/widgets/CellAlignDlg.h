// "对齐格式": the horizontal and vertical alignment of the selected cells, with the codes that
// join the selected columns or rows into one area. A direction the selection mixes opens with
// no choice and is left alone unless one is made.
#pragma once

#include "ui/widgets/TqDlg.h"

class QRadioButton;

class CCellAlignDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 826 };
    // Codes with their uniform flags; several: the selection has several areas (no spanning).
    CCellAlignDlg(int horizontal, int vertical, bool sameHorizontal, bool sameVertical, bool several,
                  QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    // Results after OK.
    int m_nHorizontal = -1, m_nVertical = -1;
    bool m_bApplyHorizontal = false, m_bApplyVertical = false;

    QRadioButton *m_horizontal[8] = {}; // 1041 to 1048, codes 0 to 7
    QRadioButton *m_vertical[4] = {};   // 1049 to 1052, codes 0, 1, 2 and 4

private:
    bool m_bSameHorizontal, m_bSameVertical, m_bSeveral;
};
