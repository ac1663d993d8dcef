// The font dialog for printing and report cells: face, size, colour and the four attributes
// bold, italic, underline and strikeout, with a live preview.
//
// It works on a selection that may mix values. The caller passes "keep codes" naming the
// attributes that differ within the selection (shown as 保持原状); GetResult returns, beside the
// new font and colour, the codes of exactly the attributes that now have a definite value, so
// the caller changes only those. A code is ESC (0x1B) followed by an upper-case letter.
#pragma once
#include "ui/widgets/TqDlg.h"

#include <QColor>

class QComboBox;
class QPushButton;
class QRadioButton;
class QTabBar;

// The font as callers keep it (the fields of the platform's logical font that matter here).
struct LogFont {
    int lfHeight = 0;   // written to and read from the size list as it stands
    int lfWeight = 400; // 700 bold
    bool lfItalic = false;
    bool lfUnderline = false;
    bool lfStrikeOut = false;
    QString lfFaceName;
    bool operator==(const LogFont &) const = default;
};

namespace fontcode {
constexpr char kEsc = 0x1B;
// "\x1B" + letter.
QString Code(char letter);
bool Has(const QString &codes, char letter);
} // namespace fontcode

class CFontSetDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 830 };
    enum Attribute { Bold, Italic, Underline, StrikeOut, AttributeCount };

    CFontSetDlg(const LogFont &font, const QColor &colour, const QString &keepCodes,
                QWidget *parent = nullptr);

    // After OK: updates the caller's font and colour in the attributes with a definite value and
    // returns their codes.
    void GetResult(LogFont &font, QColor &colour, QString &codes) const;
    bool CommitData() override; // ReadCombos

    void OnInitDialog() override;
    // Selects a face or size in its list as the user would (tests and callers).
    void ChooseFace(const QString &face);
    void ChooseSize(int size);
    void SetTab(int tab);
    void OnColourButton();
    // The font and colour the preview shows.
    LogFont BuildPreviewFont(QColor *colour = nullptr) const;

    LogFont m_lf;
    QString m_strSize;
    QString m_strFace;
    QString m_strKeepCodes;
    int m_nTab = 0;
    QColor m_crColor;
    QColor m_crOrgColor;
    bool m_bColorChanged = false;
    bool m_bFaceChosen = false;
    bool m_bSizeChosen = false;
    bool m_bColorSet = true;
    int m_nNeed[AttributeCount] = {};
    int m_nNotNeed[AttributeCount] = {};
    int m_nKeep[AttributeCount] = {};

    QComboBox *m_pFace = nullptr;         // 1000
    QComboBox *m_pSize = nullptr;         // 1001
    QTabBar *m_pTab = nullptr;            // 1010
    QRadioButton *m_pNeed = nullptr;      // 1007
    QRadioButton *m_pNotNeed = nullptr;   // 1008
    QRadioButton *m_pKeepRadio = nullptr; // 1009
    QWidget *m_pSwatch = nullptr;         // 1033
    QPushButton *m_pColour = nullptr;     // 1032
    QWidget *m_pPreview = nullptr;        // 1016
    QPushButton *m_pOk = nullptr;
    QPushButton *m_pCancel = nullptr;

private:
    void OnRadio(int which);
    void ShowTabFlags();
    void Redraw();
};
