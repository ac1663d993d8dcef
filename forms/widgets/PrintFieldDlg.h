// The field dialog of the special print settings: adds a user field to a form ("增加打印字域")
// or changes a field's number, position, font and print width ("修改打印字域属性"). A system
// field (below 1000) keeps its number and name. The row is stored on "&S.确认".
#pragma once

#include "forms/ListPrint.h"
#include "ui/widgets/PlacementDlg.h"

class CFilterEdit;
class QCheckBox;
class QComboBox;
class QPushButton;

namespace platform {
class Database;
}

class CPrintFieldDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 821 };

    // number: the field being changed; ignored when adding. item: the properties a new field
    // starts from.
    CPrintFieldDlg(platform::Database *db, int form, int number, bool adding,
                   const CPrintTextItem &item = CPrintTextItem(), QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    // The faces offered.
    static QStringList Faces();

    platform::Database *m_pDatabase;
    int m_nForm;
    int m_nNumber;
    bool m_bAdding;
    CPrintTextItem m_item;   // after OK: the stored field
    bool m_bMissing = false; // the field to change was not found: the dialog cancels itself

    CFilterEdit *m_pNumber;  // 1005
    CFilterEdit *m_pName;    // 1006
    CFilterEdit *m_pHeight;  // 1007
    CFilterEdit *m_pWeight;  // 1008
    CFilterEdit *m_pX;       // 1009
    CFilterEdit *m_pY;       // 1010
    QComboBox *m_pFace;      // 1011
    QCheckBox *m_pItalic;    // 1012
    QCheckBox *m_pUnderline; // 1013
    CFilterEdit *m_pWidth;   // 1014
    QPushButton *m_pOk;      // 1
    QPushButton *m_pCancel;  // 2
};
