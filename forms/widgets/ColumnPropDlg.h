// The column dialog "栏属性修改" of the column page: a column's place, kind, caption, formula,
// value type, alignment, widths, decimals, scale factor and totals. OK checks every value,
// writes the column into the working copy (a new one displayed, before the selected one) and
// moves it to the place chosen.
#pragma once

#include "forms/FormDefinition.h"
#include "ui/widgets/PlacementDlg.h"

class CTqDoc;
class CColumnList;
class CBuddySpin;
class CFilterEdit;
class QComboBox;
class QRadioButton;

class CColumnPropDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 854 };
    CColumnPropDlg(CFormDefinition *def, CTqDoc *doc, CColumnList *list, int position, bool newColumn,
                   QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    // The column's place after OK, from 1.
    int m_nNewPosition = 0;

    CBuddySpin *m_pPosition;                   // 1010
    QComboBox *m_pKind;                        // 1019
    CFilterEdit *m_pCaption;                   // 1014
    CFilterEdit *m_pFormula;                   // 1018
    QRadioButton *m_pNumeric, *m_pText;        // 1012, 1013
    QRadioButton *m_pLeft, *m_pMid, *m_pRight; // 1015, 1016, 1017
    QComboBox *m_pScale;                       // 1028
    QComboBox *m_pTotals;                      // 1030
    CBuddySpin *m_pDisplay, *m_pEdit;          // 1020, 1022
    CBuddySpin *m_pLeast, *m_pMost;            // 1024, 1026

private:
    void OnValueType(bool numeric);
    void OnLeastLeft();
    void OnMostLeft();
    void EnableNumberFields();
    bool Refuse(const QString &text, QWidget *focus);

    CFormDefinition *m_pDef;
    CTqDoc *m_pDoc;
    CColumnList *m_pList;
    int m_nPosition;
    bool m_bNew;
};
