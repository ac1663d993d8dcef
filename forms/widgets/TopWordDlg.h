// The block dialog "修改栏名、栏头单元块坐标": a column-header block's caption and its corners.
// OK checks that the corners lie within the displayed columns and header lines, form a
// rectangle and leave every other block alone, then adds or changes the block.
#pragma once

#include "forms/FormDefinition.h"
#include "ui/widgets/PlacementDlg.h"

class CBuddySpin;
class CFilterEdit;

class CTopWordDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 856 };
    CTopWordDlg(CFormDefinition *def, int index, bool newBlock, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    CFilterEdit *m_pCaption; // 1028
    CBuddySpin *m_pCol1;     // 1029
    CBuddySpin *m_pRow1;     // 1031
    CBuddySpin *m_pCol2;     // 1033
    CBuddySpin *m_pRow2;     // 1035

private:
    bool Refuse(const QString &text, QWidget *focus);
    CFormDefinition *m_pDef;
    int m_nIndex;
    bool m_bNew;
};
