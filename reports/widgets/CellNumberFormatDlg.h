// "单 元 数 据 格 式": the least and most decimals of the selected cells, or the text type that
// shows a cell as typed even when it looks like a number, with a preview of sample numbers.
#pragma once

#include "ui/widgets/TqDlg.h"

#include <QStringList>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

class CCellNumberFormatDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 833 };
    static constexpr int kMaxDecimals = 6;
    // least below 0 opens the text type; same: every selected cell has this pair.
    CCellNumberFormatDlg(int least, int most, bool same, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    // The preview's lines for a pair, or the text type's sample.
    static QStringList PreviewLines(int least, int most, bool textType);
    // The sample number cut to its first `length` characters, "-->" and its value formatted.
    static QString FormatSample(int length, int least, int most);

    // Results after OK: (-1, 0) for the text type.
    int m_nLeast = 2, m_nMost = 2;
    bool m_bSame = true;
    bool m_bKeep = false;
    bool m_bText = false;

    QLineEdit *m_editLeast = nullptr; // 1045
    QLineEdit *m_editMost = nullptr;  // 1050
    QToolButton *m_upLeast = nullptr; // 1049
    QToolButton *m_downLeast = nullptr;
    QToolButton *m_upMost = nullptr; // 1051
    QToolButton *m_downMost = nullptr;
    QCheckBox *m_checkKeep = nullptr;      // 1025
    QRadioButton *m_radioNumber = nullptr; // 1092
    QRadioButton *m_radioText = nullptr;   // 1093
    QWidget *m_preview = nullptr;          // 1026

    // The up-down buttons: which value and which way; a refused step beeps.
    void StepLeast(int delta);
    void StepMost(int delta);

private:
    void ShowValues();
    void EnableSteps();
};
