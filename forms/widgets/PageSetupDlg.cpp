// The form page setup dialog; see the header.
#include "forms/widgets/PageSetupDlg.h"

#include "app/LogTask.h"
#include "app/LogWriter.h"
#include "app/ProductInfo.h"
#include "forms/FormPageSettings.h"
#include "forms/widgets/PageFonts.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/shell/ModalDialog.h"
#include "ui/widgets/FontSetDlg.h"
#include "ui/widgets/ListServices.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

using namespace pagesetup;

namespace {

constexpr int kIconRegions = 686;
constexpr int kLogPageSetup = 16;

// The commands the region list neither shows nor allows: rows are fixed.
const int kNoRowCommands[] = {ListCmd::New,  ListCmd::Delete, ListCmd::Cut,
                              ListCmd::Copy, ListCmd::Paste,  ListCmd::SelectAll};

// UTF-8 names indexed by region number. The order has to match m_fonts, RegionColour and the
// colour pointers in EditRegionFont, since a row's index serves as the region number.
const char *const kRegionNames[] = {"标题", "页头", "正文", "页脚"};

// A frame filled with a colour that the dialog reads at every paint.
class Swatch : public QWidget {
public:
    // The swatch takes a function and keeps no colour of its own, so after a setting changes
    // update() is enough to show it.
    Swatch(QWidget *parent, std::function<int()> colour) : QWidget(parent), m_colour(std::move(colour)) {
        setMinimumSize(40, 20);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect().adjusted(1, 1, -1, -1), ColorFromRgb(m_colour()));
        // QPainter's one-pixel outline reaches one pixel beyond a rectangle's width and height, so
        // the frame is drawn one smaller to stay inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    std::function<int()> m_colour;
};

// One length's row in the dialog: its label, its edit and the number its two arrow buttons are
// named after, such as 1026up and 1026down.
struct FieldControl {
    Field field;
    const char *label;
    int edit, spin;
};
// Row order on screen follows this table, while the widget arrays are indexed by Field.
// ShowSettings and CommitData go through all FieldCount edits, so a field without an entry here
// would leave a null pointer for them.
const FieldControl kFields[] = {
    {Width, "宽(&W)", 1017, 1026}, {Length, "长(&L)", 1018, 1027}, {RowSpacing, "行距(&R)", 1038, 1040},
    {Top, "上(&I)", 1019, 1028},   {Bottom, "下(&M)", 1020, 1000}, {Left, "左(&J)", 1021, 1030},
    {Right, "右(&K)", 1022, 1031},
};

} // namespace

CPageFontList::CPageFontList(CPageSetupDlg *dialog, QWidget *parent)
    : CTqListCtrl(parent), m_pDialog(dialog) {}

void CPageFontList::CustomizePopup(QMenu *popup) {
    // actions() returns a copy of the list, so removing from the popup inside the loop doesn't
    // disturb the iteration. Separators are skipped before their data is compared.
    for (QAction *action : popup->actions())
        for (int id : kNoRowCommands)
            if (!action->isSeparator() && action->data().toInt() == id)
                popup->removeAction(action);
}

// Refuses the same commands that CustomizePopup takes out of the menu, so one that arrives another
// way is turned down too. Modify and Open depend on the selection.
bool CPageFontList::IsCommandAllowed(int id) {
    for (int refused : kNoRowCommands)
        if (id == refused)
            return false;
    if (id == ListCmd::Modify || id == ListCmd::Open)
        return CanModify();
    return true;
}

void CPageFontList::GetIconIds(QList<unsigned> &ids) {
    ids = {kIconRegions};
}

bool CPageFontList::CanModify() const {
    QList<int> rows;
    GetSelectedIndices(rows);
    return rows.size() == 1;
}

void CPageFontList::OnModifyItem() {
    QList<int> rows;
    GetSelectedIndices(rows);
    if (rows.size() == 1)
        m_pDialog->EditRegionFont(rows.first());
}

CPageSetupDlg::CPageSetupDlg(CFormPageSettings &settings, int nFlag, QWidget *parent)
    : CTqDlg(IDD, parent), m_settings(settings), m_nFlag(nFlag) {
    // Enter confirms.
    m_bEnterMovesFocus = false;
    setWindowTitle(ProductTitle() + QStringLiteral("－页面设置"));

    auto *page = new QGroupBox(QStringLiteral("页面(毫米)"), this);
    auto *margins = new QGroupBox(QStringLiteral("页边距(毫米)"), this);
    auto *pageGrid = new QGridLayout(page);
    auto *marginGrid = new QGridLayout(margins);
    int pageRow = 0, marginRow = 0;
    for (const FieldControl &f : kFields) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::number(f.edit));
        // Lets eventFilter see the edits gain focus, which refreshes the margins a paper size
        // depends on.
        edit->installEventFilter(this);
        auto *up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        up->setObjectName(QString::number(f.spin) + QStringLiteral("up"));
        auto *down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        down->setObjectName(QString::number(f.spin) + QStringLiteral("down"));
        const Field field = f.field;
        // The sign is the reverse of what the arrow suggests: up sends -1 and down sends 1, as
        // OnSpin expects.
        connect(up, &QToolButton::clicked, this, [this, field] { OnSpin(field, -1); });
        connect(down, &QToolButton::clicked, this, [this, field] { OnSpin(field, 1); });
        m_pEdits[field] = edit;
        m_pSpinUp[field] = up;
        m_pSpinDown[field] = down;
        auto *label = new QLabel(QString::fromUtf8(f.label), this);
        label->setBuddy(edit);
        const bool onPage = field == Width || field == Length || field == RowSpacing;
        QGridLayout *grid = onPage ? pageGrid : marginGrid;
        const int row = onPage ? pageRow++ : marginRow++;
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        auto *spin = new QVBoxLayout;
        spin->setSpacing(0);
        spin->addWidget(up);
        spin->addWidget(down);
        grid->addLayout(spin, row, 2);
    }

    auto *orientation = new QGroupBox(QStringLiteral("打印方向"), this);
    auto *orientationLayout = new QVBoxLayout(orientation);
    m_pPortrait = new QRadioButton(QStringLiteral("纵向(正常)"), orientation);
    m_pPortrait->setObjectName("1008");
    m_pLandscape = new QRadioButton(QStringLiteral("横向"), orientation);
    m_pLandscape->setObjectName("1009");
    orientationLayout->addWidget(m_pPortrait);
    orientationLayout->addWidget(m_pLandscape);

    m_pLines = new QPushButton(QStringLiteral("表线..."), this);
    m_pLines->setObjectName("1010");
    m_pFrame = new QPushButton(QStringLiteral("框线..."), this);
    m_pFrame->setObjectName("1011");
    m_pLineSwatch = new Swatch(this, [this] { return m_settings.FormLine; });
    m_pLineSwatch->setObjectName("1001");
    m_pFrameSwatch = new Swatch(this, [this] { return m_settings.OutBox; });
    m_pFrameSwatch->setObjectName("1130");
    m_pDefaults = new QPushButton(QStringLiteral("取默认值(&G)"), this);
    m_pDefaults->setObjectName("1041");
    m_pOk = new QPushButton(QStringLiteral("确认(&S)"), this);
    m_pOk->setObjectName("1");
    m_pOk->setDefault(true);
    m_pCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
    m_pCancel->setObjectName("2");
    SetOkButton(m_pOk);
    connect(m_pCancel, &QPushButton::clicked, this, &CPageSetupDlg::reject);
    connect(m_pLines, &QPushButton::clicked, this, &CPageSetupDlg::OnLineColour);
    connect(m_pFrame, &QPushButton::clicked, this, &CPageSetupDlg::OnFrameColour);
    connect(m_pDefaults, &QPushButton::clicked, this, &CPageSetupDlg::OnDefaults);

    m_pRegions = new CPageFontList(this, this);
    m_pRegions->setObjectName("1005");
    m_pRegions->SetSingleSelection(true);
    m_pRegions->AddExtendedStyle(CTqListCtrl::LVS_EX_GRIDLINES | CTqListCtrl::LVS_EX_FULLROWSELECT);
    m_pRegions->InitList();
    // The region column holds an icon beside a two-character name.
    m_pRegions->InsertColumns({80, 110, 50, 45, 50, 50, 70},
                              {QStringLiteral("区域"), QStringLiteral("字体"), QStringLiteral("字样"),
                               QStringLiteral("字号"), QStringLiteral("删除线"), QStringLiteral("下划线"),
                               QStringLiteral("颜色")});
    m_pRegions->setMinimumHeight(120);

    auto *lines = new QGridLayout;
    lines->addWidget(m_pLines, 0, 0);
    lines->addWidget(m_pLineSwatch, 0, 1);
    lines->addWidget(m_pFrame, 1, 0);
    lines->addWidget(m_pFrameSwatch, 1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    buttons->addWidget(m_pDefaults);
    buttons->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(page);
    top->addWidget(margins);
    auto *side = new QVBoxLayout;
    side->addWidget(orientation);
    side->addLayout(lines);
    top->addLayout(side);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pRegions);

    // Stays at the end: it fills the edits, radio buttons, swatches and list, so they have to
    // exist by now.
    ShowSettings();
}

void CPageSetupDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    ShowSettings();
}

// Overwrites the edits from the settings, so lengths typed but not yet confirmed are lost when
// OnDefaults calls it.
void CPageSetupDlg::ShowSettings() {
    m_values = ShownValues(m_settings);
    const Texts texts = ShownTexts(m_settings);
    for (int i = 0; i < FieldCount; ++i)
        m_pEdits[i]->setText(texts[i]);
    // PageCopies carries the orientation: zero is landscape, anything else portrait.
    m_pPortrait->setChecked(m_settings.PageCopies != 0);
    m_pLandscape->setChecked(m_settings.PageCopies == 0);
    m_pLineSwatch->update();
    m_pFrameSwatch->update();
    FillRegionList();
}

// The default branch covers region 3 and would also answer for an index out of range, so callers
// keep to 0 to 3.
int CPageSetupDlg::RegionColour(int region) const {
    switch (region) {
    case 0:
        return m_settings.TopicColor;
    case 1:
        return m_settings.HeadColor;
    case 2:
        return m_settings.TextColor;
    default:
        return m_settings.TailColor;
    }
}

// The seven texts follow the order of the columns inserted in the constructor. The height is shown
// without its sign, so a stored -16 reads 16.
QStringList CPageSetupDlg::RegionRow(int region) const {
    const CLogFont &f = m_settings.m_fonts[region];
    const auto mark = [](int on) { return on ? QStringLiteral("√") : QStringLiteral("×"); };
    return {QString::fromUtf8(kRegionNames[region]), f.lfFaceName,        FontStyleName(f),
            QString::number(std::abs(f.lfHeight)),   mark(f.lfStrikeOut), mark(f.lfUnderline),
            ColourName(RegionColour(region))};
}

void CPageSetupDlg::FillRegionList() {
    // Clearing removes the rows and with them the selection; EditRegionFont selects its row again
    // afterwards.
    m_pRegions->clear();
    for (int region = 0; region < kRegions; ++region)
        m_pRegions->AppendItem(RegionRow(region), 0);
}

void CPageSetupDlg::OnSpin(Field field, int delta) {
    // Typing doesn't update m_values, so the field's text is read first and the step starts from
    // what the user sees. The other entries of m_values are used as they stand, which is why
    // eventFilter refreshes the margins when a paper size gets focus.
    double own = 0;
    ReadMillimetres(m_pEdits[field]->text(), own);
    m_values[field] = own;
    // A refused step leaves the edit's text alone, while m_values keeps the number just read from
    // it.
    if (!CanStep(field, delta, m_values)) {
        QApplication::beep();
        return;
    }
    m_values[field] = Stepped(field, delta, m_values);
    m_pEdits[field]->setText(FormatMillimetres(m_values[field]));
}

bool CPageSetupDlg::eventFilter(QObject *watched, QEvent *event) {
    // Margins are refreshed for the size they share an axis with: top and bottom for the length,
    // left and right for the width.
    if (event->type() == QEvent::FocusIn) {
        // Entering a paper length re-reads the margins that limit its spin.
        if (watched == m_pEdits[Length]) {
            ReadMillimetres(m_pEdits[Top]->text(), m_values[Top]);
            ReadMillimetres(m_pEdits[Bottom]->text(), m_values[Bottom]);
        } else if (watched == m_pEdits[Width]) {
            ReadMillimetres(m_pEdits[Left]->text(), m_values[Left]);
            ReadMillimetres(m_pEdits[Right]->text(), m_values[Right]);
        }
    }
    return CTqDlg::eventFilter(watched, event);
}

void CPageSetupDlg::EnableButtons(bool enable) {
    for (QPushButton *b : {m_pOk, m_pCancel, m_pDefaults, m_pFrame, m_pLines})
        b->setEnabled(enable);
}

void CPageSetupDlg::EditRegionFont(int region) {
    // The list's row index arrives here as a region number; one outside 0 to 3 has no font or
    // colour to edit.
    if (region < 0 || region >= kRegions)
        return;
    CLogFont &stored = m_settings.m_fonts[region];
    LogFont font;
    font.lfFaceName = stored.lfFaceName;
    // The dialog works with positive heights: a stored -16 is offered as 16, and choosing 20
    // stores -20. A stored 0 also takes the negative sign once a size is chosen.
    font.lfHeight = std::abs(stored.lfHeight);
    font.lfWeight = stored.lfWeight;
    font.lfItalic = stored.lfItalic != 0;
    font.lfUnderline = stored.lfUnderline != 0;
    font.lfStrikeOut = stored.lfStrikeOut != 0;
    QColor colour = ColorFromRgb(RegionColour(region));
    CFontSetDlg dlg(font, colour, QString(), this);
    // The two calls surround the dialog, and the buttons come back before the answer is looked at,
    // so the cancel path doesn't leave them disabled.
    EnableButtons(false);
    const int answer = platform::RunModalDialog(dlg);
    EnableButtons(true);
    if (answer != platform::IDOK)
        return;
    QString codes;
    dlg.GetResult(font, colour, codes);
    stored.lfFaceName = font.lfFaceName;
    // The size list gives character heights; the record keeps their sign convention.
    if (font.lfHeight != std::abs(stored.lfHeight))
        stored.lfHeight = stored.lfHeight > 0 ? font.lfHeight : -font.lfHeight;
    stored.lfWeight = font.lfWeight;
    stored.lfItalic = font.lfItalic ? 1 : 0;
    stored.lfUnderline = font.lfUnderline ? 1 : 0;
    stored.lfStrikeOut = font.lfStrikeOut ? 1 : 0;
    // Pointers in region order, so the index that chose the colour shown at the start also chooses
    // where the new one goes; the order must agree with RegionColour.
    int *colours[] = {&m_settings.TopicColor, &m_settings.HeadColor, &m_settings.TextColor,
                      &m_settings.TailColor};
    *colours[region] = RgbFromColor(colour);
    FillRegionList();
    // Refilling replaced the row items, so the edited region is made current again.
    m_pRegions->setCurrentItem(m_pRegions->topLevelItem(region));
}

// Changes colour through the reference and only after OK. Both swatches are repainted because this
// method doesn't know which of the two settings it was given.
bool CPageSetupDlg::PickColour(int &colour) {
    QColorDialog dlg(ColorFromRgb(colour), this);
    EnableButtons(false);
    const int answer = platform::RunModalDialog(dlg);
    EnableButtons(true);
    if (answer != platform::IDOK)
        return false;
    colour = RgbFromColor(dlg.currentColor());
    m_pLineSwatch->update();
    m_pFrameSwatch->update();
    return true;
}

void CPageSetupDlg::OnFrameColour() {
    PickColour(m_settings.OutBox);
}

void CPageSetupDlg::OnLineColour() {
    PickColour(m_settings.FormLine);
}

void CPageSetupDlg::OnDefaults() {
    // The field mode already in the record is passed back in with the form kind to choose the
    // defaults. They go straight into the settings and are not held back until OK.
    m_settings.LoadDefaults(m_nFlag, m_settings.m_strFieldMode);
    ShowSettings();
}

// Returns true once lengths and orientation are in the settings. A false return leaves them
// unapplied: the key went to the list, or a text was refused.
bool CPageSetupDlg::CommitData() {
    // OK in the region list edits the selected region's font.
    if (m_pRegions->hasFocus() && m_pRegions->CanModify()) {
        m_pRegions->OnModifyItem();
        return false;
    }
    Texts texts;
    for (int i = 0; i < FieldCount; ++i)
        texts[i] = m_pEdits[i]->text();
    // Apply takes its numbers from m_values, not from the edits, so CheckTexts, which gets both,
    // has to come first.
    const Check check = CheckTexts(texts, m_values);
    if (!check.Passed()) {
        platform::ShowMessage(check.message, platform::MB_ICONERROR, CheckCaption());
        m_pEdits[check.field]->setFocus();
        m_pEdits[check.field]->selectAll();
        return false;
    }
    Apply(m_settings, m_values, m_pPortrait->isChecked());
    return true;
}

bool EditFormPageSetup(CFormPageSettings &settings, int nFlag, platform::Database *db, const QString &caption,
                       QWidget *parent, CLogWriter *log) {
    CFormPageSettings copy = settings;
    CPageSetupDlg dlg(copy, nFlag, parent);
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return false;
    // The values from before the edit are kept as the baseline SaveChanges needs to find what the
    // user changed; once settings is assigned they would be gone.
    const CFormPageSettings loaded = settings;
    if (copy != settings)
        settings = copy;
    // Without a database the new settings still hold for the caller, and nothing is stored, logged
    // or reported.
    if (!db)
        return true;
    // Only what this user changed is written: another copy's values of the rest stay.
    if (!settings.SaveChanges(db, nFlag, settings.m_strFieldMode, loaded)) {
        platform::ReportAction(PageSettingsLine(caption, false));
        return true;
    }
    settings.TakeStoredPage(db, nFlag);
    if (log)
        log->Write(kLogPageSetup, QStringLiteral("设置了“") + caption + QStringLiteral("”的页面属性"));
    platform::ReportAction(PageSettingsLine(caption, true));
    return true;
}

QString PageSettingsLine(const QString &caption, bool stored) {
    return stored ? QStringLiteral("已存盘：“") + caption + QStringLiteral("”的页面属性")
                  : QStringLiteral("未存盘：“") + caption + QStringLiteral("”的页面属性（未修改）");
}
