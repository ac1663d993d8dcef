// The card views' page setup dialog; see the header.
#include "forms/widgets/ListViewPageSetupDlg.h"

#include "app/DbErrorText.h"
#include "forms/widgets/PageFonts.h"
#include "forms/widgets/PageSetupDlg.h"
#include "platform/db/DbError.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FilterEdit.h"
#include "ui/widgets/FontSetDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// The validator lets the user type 0 to 999999 and no minus sign, yet the edit can still be left
// empty. It is a child of the edit and is deleted with it.
QLineEdit *ListViewPageSetupDlgNumberEdit(QWidget *parent, int id) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setValidator(new QIntValidator(0, 999999, edit));
    return edit;
}

// An edit left empty counts as 0, because toInt returns 0 when it cannot read a number. Whether 0
// is acceptable is left to CheckPage.
int ListViewPageSetupDlgNumberOf(const QLineEdit *edit) {
    return edit->text().trimmed().toInt();
}

} // namespace

// Creates, connects and lays out the controls; their values come from m_settings in OnInitDialog.
// The object names are the control numbers listed in the header.
CListViewPageSetupDlg::CListViewPageSetupDlg(QWidget *parent) : CTqDlg(IDD, parent) {
    setWindowTitle(QStringLiteral("列表视图打印页面设置"));
    m_pTitle = new CFilterEdit(this);
    m_pTitle->setObjectName("1015");
    m_pTitle->SetPattern(QStringLiteral("MDBSTRING"), 200);
    m_pTitleFont = new QPushButton(QStringLiteral("&B.标题字体"), this);
    m_pTitleFont->setObjectName("1028");
    m_pBodyFont = new QPushButton(QStringLiteral("&W.正文字体"), this);
    m_pBodyFont->setObjectName("1030");
    m_pPaper = new QComboBox(this);
    m_pPaper->setObjectName("1019");
    // A size that is not in the list can be typed, so CommitData goes by the text of the box and
    // not by its index.
    m_pPaper->setEditable(true);
    m_pPortrait = new QRadioButton(QStringLiteral("纵向(正常)"), this);
    m_pPortrait->setObjectName("1034");
    m_pLandscape = new QRadioButton(QStringLiteral("横向"), this);
    m_pLandscape->setObjectName("1035");
    m_pLeft = ListViewPageSetupDlgNumberEdit(this, 1023);
    m_pTop = ListViewPageSetupDlgNumberEdit(this, 1024);
    m_pRight = ListViewPageSetupDlgNumberEdit(this, 1026);
    m_pBottom = ListViewPageSetupDlgNumberEdit(this, 1025);
    m_pScreenWidth = ListViewPageSetupDlgNumberEdit(this, 1029);
    m_pScreenHeight = ListViewPageSetupDlgNumberEdit(this, 1031);
    m_pOk = new QPushButton(QStringLiteral("&S.确认"), this);
    m_pOk->setObjectName("1027");
    m_pCancel = new QPushButton(QStringLiteral("&X.取消"), this);
    m_pCancel->setObjectName("2");
    SetOkButton(m_pOk);
    connect(m_pCancel, &QPushButton::clicked, this, &CListViewPageSetupDlg::reject);
    connect(m_pTitleFont, &QPushButton::clicked, this, &CListViewPageSetupDlg::OnTitleFont);
    connect(m_pBodyFont, &QPushButton::clicked, this, &CListViewPageSetupDlg::OnBodyFont);

    auto *layout = new QGridLayout(this);
    auto *titleLabel = new QLabel(QStringLiteral("&T.标题："), this);
    // Without a buddy the mnemonic in the label would do nothing; with it, Alt+T moves the focus
    // to the title edit.
    titleLabel->setBuddy(m_pTitle);
    layout->addWidget(titleLabel, 0, 0);
    layout->addWidget(m_pTitle, 0, 1, 1, 3);
    auto *fonts = new QHBoxLayout;
    fonts->addWidget(m_pTitleFont);
    fonts->addWidget(m_pBodyFont);
    layout->addLayout(fonts, 1, 1, 1, 3);
    auto *paperLabel = new QLabel(QStringLiteral("&P.纸张："), this);
    paperLabel->setBuddy(m_pPaper);
    layout->addWidget(paperLabel, 2, 0);
    layout->addWidget(m_pPaper, 2, 1, 1, 3);

    auto *orientation = new QGroupBox(QStringLiteral("打印方向"), this);
    auto *orientationLayout = new QVBoxLayout(orientation);
    orientationLayout->addWidget(m_pPortrait);
    orientationLayout->addWidget(m_pLandscape);
    layout->addWidget(orientation, 3, 0, 1, 2);

    auto *margins = new QGroupBox(QStringLiteral("纸边距"), this);
    auto *marginGrid = new QGridLayout(margins);
    // Pairs each caption with its edit, so the loop below cannot put a caption beside the wrong
    // margin.
    const struct {
        const char *label;
        QLineEdit *edit;
    } marginEdits[] = {{"左", m_pLeft}, {"上", m_pTop}, {"右", m_pRight}, {"下", m_pBottom}};
    for (int i = 0; i < 4; ++i) {
        // Two margins share a row, each taking a caption column and an edit column. For i = 3, the
        // bottom margin, the caption goes to row 1, column 2 and the edit to row 1, column 3.
        marginGrid->addWidget(new QLabel(QString::fromUtf8(marginEdits[i].label), margins), i / 2,
                              (i % 2) * 2);
        marginGrid->addWidget(marginEdits[i].edit, i / 2, (i % 2) * 2 + 1);
    }
    layout->addWidget(margins, 3, 2, 1, 2);

    auto *screen = new QGroupBox(QStringLiteral("屏幕大小(单位：像素)"), this);
    auto *screenLayout = new QHBoxLayout(screen);
    screenLayout->addWidget(m_pScreenWidth);
    screenLayout->addWidget(new QLabel(QStringLiteral("×"), screen));
    screenLayout->addWidget(m_pScreenHeight);
    layout->addWidget(screen, 4, 0, 1, 4);

    layout->addWidget(new QLabel(QStringLiteral("注：纸张和纸边距的度量\n　　单位均为0.1毫米。"), this), 5, 0,
                      1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    layout->addLayout(buttons, 5, 2, 1, 2);
}

// Keeps the caller's title, loads the record, exchanges the sides of a landscape page and takes
// the copy for comparison before it fills the controls.
void CListViewPageSetupDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // The caller's title and screen size stand unless the stored record has its own.
    m_strCaption = m_settings.m_strTitle;
    // Without a database the dialog shows the caller's m_settings as they are, and CommitData
    // leaves out the save.
    if (m_pDatabase) {
        try {
            m_settings.Load(m_pDatabase);
        } catch (const platform::DbError &e) {
            // The dialog still opens after a failed load and shows what m_settings holds.
            platform::ShowMessage(DbErrorText(e), platform::MB_ICONERROR);
        }
    }
    // The paper is shown upright, with the orientation left to the radio buttons: a landscape
    // record of 2970 x 2100 appears as 2100 x 2970.
    if (m_settings.m_bLandscape)
        std::swap(m_settings.m_nWidth, m_settings.m_nLength);
    // Taken after the exchange of sides, so that an untouched paper size equals its copy, and
    // before a font button can be used, so that a new font differs from it.
    m_loaded = m_settings;
    m_pPaper->clear();
    m_pPaper->addItems(listpage::PaperList());
    int index = -1;
    const QString paper = listpage::PaperComboText(m_settings.m_nWidth, m_settings.m_nLength, &index);
    m_pPaper->setCurrentIndex(index);
    // Must follow setCurrentIndex, which replaces the text of an editable combo box and clears it
    // for -1; a size outside the list would be lost otherwise.
    m_pPaper->setEditText(paper);
    m_pPortrait->setChecked(!m_settings.m_bLandscape);
    m_pLandscape->setChecked(m_settings.m_bLandscape);
    m_pTitle->setText(m_settings.m_strTitle);
    m_pLeft->setText(QString::number(m_settings.m_nLeft));
    m_pTop->setText(QString::number(m_settings.m_nTop));
    m_pRight->setText(QString::number(m_settings.m_nRight));
    m_pBottom->setText(QString::number(m_settings.m_nBottom));
    m_pScreenWidth->setText(QString::number(m_settings.m_nScreenWidth));
    m_pScreenHeight->setText(QString::number(m_settings.m_nScreenHeight));
}

// Both font buttons end here. The references lead into m_settings, so what EditStoredFont changes
// in them stays there until CommitData copies the whole record.
void CListViewPageSetupDlg::EditFont(CLogFont &stored, int &colour) {
    EditStoredFont(stored, colour, this);
}

// Font and colour belong together and are passed as a pair; m_loaded keeps the pair from the
// opening for the comparison in SaveChanges.
void CListViewPageSetupDlg::OnTitleFont() {
    EditFont(m_settings.m_titleFont, m_settings.m_crTitle);
}

void CListViewPageSetupDlg::OnBodyFont() {
    EditFont(m_settings.m_bodyFont, m_settings.m_crBody);
}

// Checks all the numbers, gathers the input in a copy, saves it if there is a database and then
// takes it over. On a false return m_settings is unchanged by the call.
bool CListViewPageSetupDlg::CommitData() {
    // Both are handed to CheckPage along with the paper text and are used only once the check has
    // passed.
    int width = 0, length = 0;
    // The numbers go in as left, top, right, bottom, screen width, screen height. All are plain
    // ints, so two exchanged arguments would compile without a warning.
    const listpage::Check check = listpage::CheckPage(
        m_pPaper->currentText(), ListViewPageSetupDlgNumberOf(m_pLeft), ListViewPageSetupDlgNumberOf(m_pTop),
        ListViewPageSetupDlgNumberOf(m_pRight), ListViewPageSetupDlgNumberOf(m_pBottom),
        ListViewPageSetupDlgNumberOf(m_pScreenWidth), ListViewPageSetupDlgNumberOf(m_pScreenHeight), width,
        length);
    if (!check.Passed()) {
        platform::ShowMessage(check.message, platform::MB_ICONERROR);
        // check.control is an index into this array: 0 the paper, 1 the left margin, 2 the top
        // margin, 3 the screen width. Any further number from CheckPage needs its own entry, or
        // the index runs past the end.
        QWidget *focus[] = {m_pPaper, m_pLeft, m_pTop, m_pScreenWidth};
        focus[check.control]->setFocus();
        return false;
    }
    // The copy brings along what no control here holds, such as the fonts and colours chosen with
    // the two buttons.
    CListViewPrintSettings settings = m_settings;
    settings.m_strTitle = m_pTitle->text();
    // Width and length stay in the upright order shown, the same order m_loaded has, so the two
    // records can be compared side by side.
    settings.m_nWidth = width;
    settings.m_nLength = length;
    settings.m_bLandscape = m_pLandscape->isChecked() ? 1 : 0;
    settings.m_nLeft = ListViewPageSetupDlgNumberOf(m_pLeft);
    settings.m_nTop = ListViewPageSetupDlgNumberOf(m_pTop);
    settings.m_nRight = ListViewPageSetupDlgNumberOf(m_pRight);
    settings.m_nBottom = ListViewPageSetupDlgNumberOf(m_pBottom);
    settings.m_nScreenWidth = ListViewPageSetupDlgNumberOf(m_pScreenWidth);
    settings.m_nScreenHeight = ListViewPageSetupDlgNumberOf(m_pScreenHeight);
    // Without a database there is neither a save nor a report line, but the input is still taken
    // into m_settings below and the caller finds it there.
    if (m_pDatabase) {
        bool stored = false;
        try {
            // The result tells whether anything was written; it only selects the wording of the
            // report line, and an unchanged record is committed as well.
            stored = settings.SaveChanges(m_pDatabase, m_loaded);
        } catch (const platform::DbError &e) {
            // Nothing was stored; the input stays for another try.
            platform::ShowMessage(DbErrorText(e), platform::MB_ICONERROR);
            // Leaves before m_settings is replaced, and m_loaded is untouched too, so the next try
            // compares against the same starting record.
            return false;
        }
        // Named by the title the caller gave, not by the one typed here, so a renamed list is
        // still reported under the caller's name.
        platform::ReportAction(PageSettingsLine(m_strCaption, stored));
    }
    // Comes last, so that a failed save cannot leave values in m_settings that were never stored.
    m_settings = settings;
    return true;
}
