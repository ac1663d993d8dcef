// The general page "综合设置" of the document properties sheet: the form's title, its kind and
// number, the header line count and the page-sum flag.
#pragma once

#include "forms/widgets/TqPublicSheet.h"

class CFilterEdit;
class CBuddySpin;
class QCheckBox;
class QLabel;
class QLineEdit;

class CTqPublicPage1 : public CTqPublicPage {
    Q_OBJECT
public:
    enum { IDD = 852 };
    explicit CTqPublicPage1(CTqPublicSheet *sheet);

    void OnInitDialog() override;
    void OnSetActive() override;
    bool DoDataExchange(bool save) override;

    CFilterEdit *m_pTitle; // 1004
    QLabel *m_pFlag;       // 1012
    QLineEdit *m_pNumber;  // 1011
    CBuddySpin *m_pTopNum; // 1005 with its arrows 1006
    QCheckBox *m_pPageSum; // 1031
};
