// The field dialog "表头表尾属性修改": a head or foot field's prompt, content, line, position,
// edit length and whether it prints onto pre-printed forms. A field the document fills itself
// keeps its prompt and content, and its edit length stays within the form's default field.
#pragma once

#include "forms/FormDefinition.h"
#include "ui/widgets/PlacementDlg.h"

class CTqDoc;
class CBuddySpin;
class CFilterEdit;
class QRadioButton;

class CHeadNoteDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 858 };
    CHeadNoteDlg(CFormDefinition *def, CTqDoc *doc, int index, bool newNote, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    CFilterEdit *m_pNote;            // 1047
    CFilterEdit *m_pWords;           // 1048
    CBuddySpin *m_pRow;              // 1039
    QRadioButton *m_pHead, *m_pTail; // 1037, 1038
    CBuddySpin *m_pPosition;         // 1041
    QRadioButton *m_pUse, *m_pNoUse; // 1043, 1044
    CBuddySpin *m_pLength;           // 1045

private:
    bool Refuse(const QString &text, QWidget *focus);
    CFormDefinition *m_pDef;
    CTqDoc *m_pDoc;
    int m_nIndex;
    bool m_bNew;
};
