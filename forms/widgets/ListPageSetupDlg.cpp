// The list page setup dialog; see the header.
#include "forms/widgets/ListPageSetupDlg.h"

#include "app/DbErrorText.h"
#include "forms/ListViewPrintSettings.h"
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
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

CFilterEdit *NumberEdit(QWidget *parent, int id) {
    auto *edit = new CFilterEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->SetPattern(QStringLiteral("STRING DIGIT"), 3);
    return edit;
}

// An empty edit, or one without a readable number, counts as 0, because toInt returns 0 when it
// fails.
int NumberOf(const QLineEdit *edit) {
    return edit->text().trimmed().toInt();
}

// The multi-line edits hold "\n"; the stored texts cut their lines at "\r\n".
QString ToStored(const QString &text) {
    QString t = text;
    // This step comes first so that a "\r\n" already in the text does not turn into "\r\r\n" in
    // the next one.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The limit of 200 applies after the conversion, so each line break uses up two characters:
    // "ab\ncd" counts as 6, not 5.
    return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n")).left(200);
}

// The way back for showing a stored text. A lone "\n" passes through unchanged, and ToStored makes
// a "\r\n" of it on the next save.
QString FromStored(const QString &text) {
    QString t = text;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// Creates, connects and lays out the controls without values, which OnInitDialog fills in. The
// place of an edit in m_pHeights or m_pMargins is also its place in the arrays of m_settings, so
// the order of the tables below decides which value an edit shows and stores.
CListPageSetupDlg::CListPageSetupDlg(QWidget *parent) : CTqDlg(IDD, parent) {
    setWindowTitle(QStringLiteral("列表视图打印页面设置"));
    m_pTitle = new CFilterEdit(this);
    m_pTitle->setObjectName("1015");
    m_pTitle->SetPattern(QStringLiteral("MDBSTRING"), 200);
    m_pHead = new QPlainTextEdit(this);
    m_pHead->setObjectName("1016");
    m_pFoot = new QPlainTextEdit(this);
    m_pFoot->setObjectName("1017");
    m_pPaper = new QComboBox(this);
    m_pPaper->setObjectName("1019");
    // Editable, so that a size outside the list can be typed; CommitData reads the text and not
    // the chosen index.
    m_pPaper->setEditable(true);
    // The ids do not rise with the index: the foot (2) has 1033 and the body (3) has 1032, and the
    // last two margins are crossed in the same way.
    const int heightIds[4] = {1021, 1022, 1033, 1032};
    const int marginIds[4] = {1023, 1024, 1026, 1025};
    const int fontIds[4] = {1028, 1029, 1031, 1030};
    const char *fontNames[4] = {"标题", "页头", "页脚", "正文"};
    for (int i = 0; i < 4; ++i) {
        m_pHeights[i] = NumberEdit(this, heightIds[i]);
        m_pMargins[i] = NumberEdit(this, marginIds[i]);
        m_pFonts[i] = new QPushButton(QString::fromUtf8(fontNames[i]), this);
        m_pFonts[i]->setObjectName(QString::number(fontIds[i]));
        // i is captured by value, so each button keeps its own region; a reference would outlive
        // the loop variable.
        connect(m_pFonts[i], &QPushButton::clicked, this, [this, i] { OnFont(i); });
    }
    m_pPortrait = new QRadioButton(QStringLiteral("纵向(正常)"), this);
    m_pPortrait->setObjectName("1034");
    m_pLandscape = new QRadioButton(QStringLiteral("横向"), this);
    m_pLandscape->setObjectName("1035");
    m_pOk = new QPushButton(QStringLiteral("&S.确认"), this);
    m_pOk->setObjectName("1027");
    m_pCancel = new QPushButton(QStringLiteral("&X.取消"), this);
    m_pCancel->setObjectName("2");
    SetOkButton(m_pOk);
    connect(m_pCancel, &QPushButton::clicked, this, &CListPageSetupDlg::reject);

    auto *layout = new QGridLayout(this);
    auto label = [this](const char *text, QWidget *buddy) {
        auto *l = new QLabel(QString::fromUtf8(text), this);
        // The buddy makes the mnemonic work: Alt+T on "&T.标题：" moves the focus to the title edit.
        l->setBuddy(buddy);
        return l;
    };
    layout->addWidget(label("&T.标题：", m_pTitle), 0, 0);
    layout->addWidget(m_pTitle, 0, 1, 1, 3);
    layout->addWidget(label("&H.页头：", m_pHead), 1, 0);
    layout->addWidget(m_pHead, 1, 1, 1, 3);
    layout->addWidget(label("&F.页脚：", m_pFoot), 2, 0);
    layout->addWidget(m_pFoot, 2, 1, 1, 3);
    layout->addWidget(label("&P.纸张：", m_pPaper), 3, 0);
    layout->addWidget(m_pPaper, 3, 1, 1, 3);

    auto *heights = new QGroupBox(QStringLiteral("行高"), this);
    auto *heightGrid = new QGridLayout(heights);
    const char *heightNames[4] = {"标题", "页头", "页脚", "正文"};
    // This changes only the order on screen. The row k = 2 takes i = 3, which puts the body above
    // the foot, while m_pHeights stays indexed by region.
    const int heightOrder[4] = {0, 1, 3, 2}; // title, head, body, foot
    for (int k = 0; k < 4; ++k) {
        const int i = heightOrder[k];
        heightGrid->addWidget(new QLabel(QString::fromUtf8(heightNames[i]), heights), k, 0);
        heightGrid->addWidget(m_pHeights[i], k, 1);
    }
    layout->addWidget(heights, 4, 0, 1, 2);
    auto *margins = new QGroupBox(QStringLiteral("纸边距"), this);
    auto *marginGrid = new QGridLayout(margins);
    const char *sides[4] = {"左", "上", "右", "下"};
    for (int i = 0; i < 4; ++i) {
        marginGrid->addWidget(new QLabel(QString::fromUtf8(sides[i]), margins), i, 0);
        marginGrid->addWidget(m_pMargins[i], i, 1);
    }
    layout->addWidget(margins, 4, 2, 1, 2);
    auto *fonts = new QGroupBox(QStringLiteral("字体"), this);
    auto *fontRow = new QHBoxLayout(fonts);
    // Same order on screen as the line heights, with the body before the foot.
    for (int i : {0, 1, 3, 2})
        fontRow->addWidget(m_pFonts[i]);
    layout->addWidget(fonts, 5, 0, 1, 4);
    auto *orientation = new QGroupBox(QStringLiteral("打印方向"), this);
    auto *orientationRow = new QHBoxLayout(orientation);
    orientationRow->addWidget(m_pPortrait);
    orientationRow->addWidget(m_pLandscape);
    layout->addWidget(orientation, 6, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("    注：行高、纸张和纸边距的度量单位均为0.1毫米。"), this),
                      7, 0, 1, 4);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    layout->addLayout(buttons, 8, 0, 1, 4);
}

// Loads the stored settings, completes them, keeps a copy for comparison and only then fills the
// controls. The order matters, since m_loaded has to match what the user sees.
void CListPageSetupDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // Taken before Load, which may replace the texts. It serves as the fallback title below, and
    // m_strCaption names the list in the report line whatever title is stored or typed.
    const QString title = m_settings.m_texts[CListPrintSettings::Title];
    m_strCaption = title;
    if (m_db.IsOpen()) {
        try {
            m_settings.Load(&m_db);
        } catch (const platform::DbError &e) {
            // A failed load does not close the dialog; it goes on with what m_settings holds.
            platform::ShowMessage(DbErrorText(e), platform::MB_ICONERROR);
        }
    }
    // A list never set up shows its own title.
    if (m_settings.m_texts[CListPrintSettings::Title].isEmpty())
        m_settings.m_texts[CListPrintSettings::Title] = title;
    // A landscape page has its two sides exchanged before they are shown: 2970 x 2100 becomes 2100
    // x 2970, upright A4 in tenths of a millimetre, and the radio button alone tells the
    // orientation.
    if (m_settings.m_bLandscape)
        std::swap(m_settings.m_nPaperWidth, m_settings.m_nPaperLength);
    // Has to follow both the title fallback and the exchange of sides. A title or size the user
    // leaves alone then equals its value in m_loaded and does not look like a change to
    // SaveChanges.
    m_loaded = m_settings;
    m_pPaper->clear();
    m_pPaper->addItems(listpage::PaperList());
    int index = -1;
    const QString paper =
        listpage::PaperComboText(m_settings.m_nPaperWidth, m_settings.m_nPaperLength, &index);
    m_pPaper->setCurrentIndex(index);
    // Set after the index, because setting the index of an editable combo box rewrites its text,
    // and -1 clears it. The other way round, a size outside the list would disappear.
    m_pPaper->setEditText(paper);
    m_pPortrait->setChecked(!m_settings.m_bLandscape);
    m_pLandscape->setChecked(m_settings.m_bLandscape);
    m_pTitle->setText(m_settings.m_texts[CListPrintSettings::Title]);
    m_pHead->setPlainText(FromStored(m_settings.m_texts[CListPrintSettings::PageHead]));
    m_pFoot->setPlainText(FromStored(m_settings.m_texts[CListPrintSettings::PageFoot]));
    for (int i = 0; i < 4; ++i) {
        m_pHeights[i]->setText(QString::number(m_settings.m_heights[i]));
        m_pMargins[i]->setText(QString::number(m_settings.m_margins[i]));
    }
}

// Edits the font and colour in m_settings directly, while m_loaded keeps those from the opening,
// so that SaveChanges can see the difference. region indexes both arrays and must be 0 to 3.
void CListPageSetupDlg::OnFont(int region) {
    EditStoredFont(m_settings.m_fonts[region], m_settings.m_colors[region], this);
}

// Checks the paper, gathers the input in a copy, saves it and only then takes it over. Each false
// return leaves m_settings as it was before the call.
bool CListPageSetupDlg::CommitData() {
    int margins[4];
    for (int i = 0; i < 4; ++i)
        margins[i] = NumberOf(m_pMargins[i]);
    // Both start at the present size and are handed to CheckPaper; what they hold after it is what
    // gets stored.
    int width = m_settings.m_nPaperWidth, length = m_settings.m_nPaperLength;
    int control = 0;
    const QString message = listprint::CheckPaper(m_pPaper->currentText(), margins, width, length, &control);
    if (!message.isEmpty()) {
        platform::ShowMessage(message, platform::MB_ICONERROR);
        // control picks the widget to correct: 0 the paper, 1 the left margin, 2 the top margin.
        // The order must follow the numbers CheckPaper gives, and a further number needs an entry
        // here.
        QWidget *focus[] = {m_pPaper, m_pMargins[0], m_pMargins[1]};
        focus[control]->setFocus();
        return false;
    }
    // Starting from m_settings brings along the fonts and colours set through OnFont, which no
    // control on this dialog holds.
    CListPrintSettings settings = m_settings;
    settings.m_texts[CListPrintSettings::Title] = m_pTitle->text();
    settings.m_texts[CListPrintSettings::PageHead] = ToStored(m_pHead->toPlainText());
    settings.m_texts[CListPrintSettings::PageFoot] = ToStored(m_pFoot->toPlainText());
    settings.m_nPaperWidth = width;
    settings.m_nPaperLength = length;
    settings.m_bLandscape = m_pLandscape->isChecked() ? 1 : 0;
    for (int i = 0; i < 4; ++i) {
        settings.m_heights[i] = NumberOf(m_pHeights[i]);
        settings.m_margins[i] = margins[i];
    }
    bool stored = false;
    try {
        // Width and length are compared in the same exchanged order in which m_loaded was taken.
        stored = settings.SaveChanges(&m_db, m_loaded);
    } catch (const platform::DbError &e) {
        // Nothing was stored; the input stays for another try.
        platform::ShowMessage(DbErrorText(e), platform::MB_ICONERROR);
        return false;
    }
    // Reached with or without a change; stored only selects the wording, and the dialog's data
    // counts as committed either way.
    platform::ReportAction(PageSettingsLine(m_strCaption, stored));
    // Taken over after the save, so a caller that reads m_settings after a commit finds the values
    // that were committed.
    m_settings = settings;
    return true;
}
