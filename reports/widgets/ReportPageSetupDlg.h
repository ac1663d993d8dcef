// "Norvan财务管理--页面设置": a report's paper, margins, fixed reference rows and columns, print zoom,
// manual page breaks, orientation and print order. It shows the paper's own sides (a landscape
// sheet keeps its portrait width and length) in millimetres or centimetres and checks the
// whole layout on OK before anything is stored.
#pragma once

#include "reports/TqbbData.h"
#include "ui/widgets/TqDlg.h"

#include <QHash>
#include <QList>
#include <QPair>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QWidget;

class CReportPageSetupDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 831 };
    // Copies the layout, sizes and counts of the report.
    explicit CReportPageSetupDlg(const CTqbbData &data, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;
    // Writes the confirmed layout into the report: flags, breaks, margins, fixed counts, the
    // page as oriented and the print zoom.
    void StoreInto(CTqbbData &data) const;

    // The up-down buttons beside a length or count edit: one step up (+1) or down (-1); a step
    // that is refused beeps and changes nothing.
    void Step(QLineEdit *edit, int delta);
    QAbstractButton *StepButton(QLineEdit *edit, bool up) const;
    // Millimetres (false) or centimetres (true) for the six lengths.
    void SetCentimetres(bool centimetres);
    // The two totals as shown ("表宽+左右边距=…(厘米)", "表长+上下边距=…(厘米)").
    QString WidthTotalText() const;
    QString LengthTotalText() const;

    // Results in 0.1 mm (paper's own sides), counts and indexes.
    int m_nPaperWidth = 2100, m_nPaperLength = 2970;
    CBbRect m_margins; // left, top, right, bottom
    CBbRect m_fixed;   // left columns, top rows, right columns, bottom rows
    int m_nZoom = 100;
    bool m_bLandscape = false;
    bool m_bColumnsFirst = false; // 先栏后行
    QList<qint32> m_rowBreaks, m_columnBreaks;

    QLineEdit *m_editWidth = nullptr;            // 1005
    QLineEdit *m_editLength = nullptr;           // 1007
    QLineEdit *m_editTop = nullptr;              // 1008
    QLineEdit *m_editBottom = nullptr;           // 1009
    QLineEdit *m_editLeft = nullptr;             // 1010
    QLineEdit *m_editRight = nullptr;            // 1011
    QLineEdit *m_editTopRows = nullptr;          // 1017
    QLineEdit *m_editBottomRows = nullptr;       // 1018
    QLineEdit *m_editLeftCols = nullptr;         // 1019
    QLineEdit *m_editRightCols = nullptr;        // 1020
    QRadioButton *m_radioMm = nullptr;           // 1036
    QRadioButton *m_radioCm = nullptr;           // 1035
    QRadioButton *m_radioPortrait = nullptr;     // 1037
    QRadioButton *m_radioLandscape = nullptr;    // 1038
    QRadioButton *m_radioRowsFirst = nullptr;    // 1025 先行后栏
    QRadioButton *m_radioColumnsFirst = nullptr; // 1026 先栏后行
    QComboBox *m_comboZoom = nullptr;            // 1190
    QListWidget *m_listRows = nullptr;           // 1032
    QListWidget *m_listColumns = nullptr;        // 1033
    QLabel *m_labelWidthTotal = nullptr;         // 1048
    QLabel *m_labelLengthTotal = nullptr;        // 1049
    QWidget *m_preview = nullptr;                // 1043

protected:
    // Ctrl with an arrow key toggles the selection of the caret entry of a break list.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A length edit's value in 0.1 mm, truncated as written; a count edit's integer.
    int Tenths(const QLineEdit *edit) const;
    void SetTenths(QLineEdit *edit, double tenths);
    void ShowTotals();
    bool Refuse(const QString &message, QWidget *focus);
    void LeaveLength(QLineEdit *edit);
    bool IsLength(const QLineEdit *edit) const;

    bool m_bCentimetres = false;
    int m_nRowCount = 0, m_nColumnCount = 0;
    QList<qint32> m_heights, m_widths;
    qint64 m_nHeightSum = 0, m_nWidthSum = 0;
    QHash<QLineEdit *, QPair<QAbstractButton *, QAbstractButton *>> m_stepButtons; // up, down
};
