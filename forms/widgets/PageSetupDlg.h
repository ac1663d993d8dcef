// The page setup of a grid form ("Norvan财务管理－页面设置"): paper width and length, row spacing
// and the four margins in millimetres with spins, the orientation, a font and colour for each
// of the four print regions (title, head lines, table, foot lines) and the colours of the table
// lines and the outer frame.
//
// It works on the caller's settings record: region fonts and colours and the two line colours
// are written into it as soon as their dialogs close with OK, the lengths and the orientation
// on OK. Callers therefore pass a copy and drop it on cancel (EditFormPageSetup does). The
// dialog itself writes nothing to the database.
#pragma once

#include "forms/PageSetupRules.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

class CFormPageSettings;
class CLogWriter;
class CPageSetupDlg;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace platform {
class Database;
}

// The region list: four rows (标题, 页头, 正文, 页脚) with the font and colour of each.
class CPageFontList : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CPageFontList(CPageSetupDlg *dialog, QWidget *parent = nullptr);

    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void GetIconIds(QList<unsigned> &ids) override;
    void OnModifyItem() override;
    void OnOpenItem() override { OnModifyItem(); }
    // Modify is possible: exactly one row selected.
    bool CanModify() const;

private:
    CPageSetupDlg *m_pDialog;
};

class CPageSetupDlg : public CTqDlg {
    Q_OBJECT
public:
    enum { IDD = 850 };
    static constexpr int kRegions = 4;

    CPageSetupDlg(CFormPageSettings &settings, int nFlag, QWidget *parent = nullptr);

    void OnInitDialog() override;
    bool CommitData() override;

    // A spin's notification: delta < 0 steps up by 0.1, otherwise down (or beeps).
    void OnSpin(pagesetup::Field field, int delta);
    // The font dialog for one region (0 title, 1 head, 2 body, 3 foot).
    void EditRegionFont(int region);
    void OnFrameColour(); // 框线...
    void OnLineColour();  // 表线...
    void OnDefaults();    // 取默认值
    // Shows the settings: lengths in portrait form, orientation, swatches, region list.
    void ShowSettings();
    void FillRegionList();

    // The list texts of one region row.
    QStringList RegionRow(int region) const;
    int RegionColour(int region) const;

    CFormPageSettings &m_settings;
    int m_nFlag;
    pagesetup::Values m_values{};
    QLineEdit *m_pEdits[pagesetup::FieldCount] = {};
    QToolButton *m_pSpinUp[pagesetup::FieldCount] = {};
    QToolButton *m_pSpinDown[pagesetup::FieldCount] = {};
    QRadioButton *m_pPortrait = nullptr;  // 1008
    QRadioButton *m_pLandscape = nullptr; // 1009
    QPushButton *m_pLines = nullptr;      // 1010
    QPushButton *m_pFrame = nullptr;      // 1011
    QPushButton *m_pDefaults = nullptr;   // 1041
    QPushButton *m_pOk = nullptr;         // 1
    QPushButton *m_pCancel = nullptr;     // 2
    QWidget *m_pLineSwatch = nullptr;     // 1001
    QWidget *m_pFrameSwatch = nullptr;    // 1130
    CPageFontList *m_pRegions = nullptr;  // 1005

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Disables the buttons that would end or change the dialog while a font or colour dialog
    // is open, and enables them again.
    void EnableButtons(bool enable);
    bool PickColour(int &colour);
};

// The grid views' page setup command: runs the dialog on a copy of the view's settings; on OK
// the copy replaces them when it differs, and the values its user changed are stored under the
// form kind and the settings' field mode (CFormPageSettings::SaveChanges), the change logged
// ("设置了“<caption>”的页面属性") in the document's log, when it has one. The line says what was
// stored, or "未存盘：“<caption>”的页面属性（未修改）" for an OK that changed nothing, which is not
// logged. True on OK.
bool EditFormPageSetup(CFormPageSettings &settings, int nFlag, platform::Database *db, const QString &caption,
                       QWidget *parent = nullptr, CLogWriter *log = nullptr);
// "已存盘：“<caption>”的页面属性", or "未存盘：“<caption>”的页面属性（未修改）".
QString PageSettingsLine(const QString &caption, bool stored);
