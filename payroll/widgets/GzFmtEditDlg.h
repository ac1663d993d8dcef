// The edit dialogs of one pay format (906, "新增工资表格式" / "修改工资表格式") and of one pay
// item (907, "新增工资表项目" / "修改工资表项目"). OK writes the record at once through its
// record class and ends the dialog only when the write succeeded; the record handed in then
// holds what was written. A refusal keeps the dialog open with what was typed.
//
// The item dialog in modify mode shows the item as stored when it opens (the list that opened it
// may show an older copy) and keeps it as loaded: its OK replaces the item only while it is still
// stored so, and is refused when another window or copy changed or deleted it since.
#pragma once

#include "payroll/GzSetupRecords.h"
#include "ui/widgets/PlacementDlg.h"

#include <optional>

class CFilterEdit;
class CLoginSession;
class QCheckBox;
class QLabel;
class QRadioButton;

namespace platform {
class Database;
}

class CGzFmtEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 906 };
    CGzFmtEditDlg(platform::Database *db, const CLoginSession *login, CGzFmtRecord &record, bool bNew,
                  QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    platform::Database *m_pDatabase;
    const CLoginSession *m_pLogin; // whose right the write needs
    CGzFmtRecord &m_record;
    CGzFmtRecord m_old;
    bool m_bNew;
    QString m_strCode, m_strName;
    CFilterEdit *m_editCode; // 1004
    CFilterEdit *m_editName; // 1005
};

class CGzColEditDlg : public CPlacementDlg {
    Q_OBJECT
public:
    enum { IDD = 907 };
    // format: the item's format as the window that opens the dialog shows it (code and name); a new
    // item is stored only while that format is stored so.
    CGzColEditDlg(platform::Database *db, const CLoginSession *login, CGzColRecord &record,
                  const CGzFmtRecord &format, bool bNew, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool CommitData() override;

    platform::Database *m_pDatabase;
    const CLoginSession *m_pLogin; // whose right the write needs
    CGzColRecord &m_record;
    CGzFmtRecord m_format; // as the list showed it
    CGzColRecord m_old;    // in modify mode the item as stored when the dialog opened
    bool m_bNew;
    std::optional<CLoadedGzItem> m_loaded; // modify mode: what OK may replace
    CGzColRecord m_edit;                   // the fields as typed
    CFilterEdit *m_editCode;               // 1007
    CFilterEdit *m_editName;               // 1008
    CFilterEdit *m_editFormula;            // 1009
    QCheckBox *m_checkCopy;                // 1010
    QRadioButton *m_radioNumber;           // 1031
    QRadioButton *m_radioText;             // 1032
    QLabel *m_labelFormat;                 // 1006
};
