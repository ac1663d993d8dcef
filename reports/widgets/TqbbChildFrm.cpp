/*
 * Builds the report window's bars and four report views in nested splitters, of which the second
 * row and column start hidden. Whether a pane shows is not stored but read from the splitter
 * sizes, and SplitPanes gives a pane its report when it first appears. Choices in the boxes go to
 * the active view's report, or the first pane's when no report view is active, and are then
 * redrawn. UpdateFormatBar works the other way, from the selection's font and alignment to the
 * boxes. OnCreateFrame has to come first, because it makes the boxes.
 */
#include "reports/widgets/TqbbChildFrm.h"

#include "platform/shell/Document.h"
#include "platform/shell/MdiFrame.h"
#include "platform/shell/MenuBuilder.h"
#include "platform/shell/ResourceRegistry.h"
#include "platform/shell/StatusBar.h"
#include "reports/TqbbDoc.h"
#include "reports/widgets/ReportWindows.h"
#include "reports/widgets/TqbbView.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QToolBar>

namespace {

// UpdateFormatBar finds a font height by its exact text, so the entries must be plain numbers
// without padding.
const char *const kSizes[] = {"8",  "9",  "10", "11", "12", "14", "16", "18",
                              "20", "22", "24", "26", "28", "36", "48", "72"};

} // namespace

CTqbbChildFrm::CTqbbChildFrm() {
    setObjectName(QStringLiteral("TqbbChildFrm"));
}

CTqbbChildFrm::~CTqbbChildFrm() = default;

bool CTqbbChildFrm::OnCreateFrame() {
    // The first bar that fails stops the rest. The standard tool bar comes before the format bar,
    // which starts a new row beneath it.
    if (!CreateStatusBar() || !CreateStandardToolBar() || !CreateFormatBar())
        return false;
    return true;
}

bool CTqbbChildFrm::CreateStatusBar() {
    platform::StatusBar *bar =
        CreateFrameStatusBar({platform::ID_SEPARATOR, platform::ID_SEPARATOR, platform::ID_SEPARATOR,
                              platform::ID_INDICATOR_CAPS, platform::ID_INDICATOR_NUM});
    if (!bar)
        return false;
    bar->setObjectName(QStringLiteral("ReportStatusBar"));
    // The cell position pane gets two and a half times the width of the caps lock pane: 30 pixels
    // there make 75 here.
    bar->SetPaneWidth(2, 5 * bar->PaneWidth(3) / 2);
    return true;
}

bool CTqbbChildFrm::CreateStandardToolBar() {
    QToolBar *bar = CreateFrameToolBar(kReportResourceId);
    if (!bar)
        return false;
    bar->setObjectName(QStringLiteral("ReportToolBar"));
    bar->setMovable(true);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    return true;
}

bool CTqbbChildFrm::CreateFormatBar() {
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("FormatBar"));
    bar->setMovable(true);
    bar->setAllowedAreas(Qt::AllToolBarAreas);
    // The target is looked up when the route is called, not when the buttons are made: the MDI
    // frame if there is one, otherwise this window.
    const auto route = [this]() -> platform::CommandTarget * {
        platform::MdiFrame *frame = GetMDIFrame();
        return frame ? static_cast<platform::CommandTarget *>(frame) : this;
    };
    QFont comboFont(QStringLiteral("宋体"));
    // A pixel size keeps the text in proportion to the box widths below, which are in pixels too.
    comboFont.setPixelSize(12);
    const auto combo = [&](int id, bool editable, int width) {
        auto *box = new QComboBox(bar);
        box->setObjectName(QStringLiteral("Combo%1").arg(id));
        box->setEditable(editable);
        box->setFont(comboFont);
        box->setFixedWidth(width);
        // Focus by click alone keeps the boxes out of the Tab order and stops the mouse wheel from
        // giving them focus.
        box->setFocusPolicy(Qt::ClickFocus);
        bar->addWidget(box);
        return box;
    };
    m_formatBar.m_pBar = bar;
    m_formatBar.m_pFontCombo = combo(IdFontCombo, true, 110);
    m_formatBar.m_pFontCombo->setInsertPolicy(QComboBox::InsertAlphabetically);
    bar->addSeparator();
    m_formatBar.m_pSizeCombo = combo(IdSizeCombo, true, 47);
    bar->addSeparator();
    const auto *registry = &resources::ResourceRegistry::Instance();
    const resources::ToolBar *buttons = registry->FindToolBar(kFormatBarResourceId);
    if (buttons) {
        const QImage strip = registry->Bitmap(kFormatBarResourceId);
        int image = 0;
        for (int id : buttons->ids) {
            // An id of 0 is a separator and has no picture in the strip, so image does not
            // advance: ids a, 0, b take pictures 0 and 1.
            if (id == 0) {
                bar->addSeparator();
                continue;
            }
            QAction *action = platform::AddCommandButton(bar, id, registry->CommandTip(id),
                                                         registry->CommandTip(id), route);
            // A button whose picture would run past the strip stays without an icon. With pictures
            // 16 wide and a strip of 32, the third button needs 48 and gets none; a missing strip
            // has width 0 and gives no icons.
            if ((image + 1) * buttons->imageWidth <= strip.width())
                action->setIcon(QIcon(QPixmap::fromImage(
                    strip.copy(image * buttons->imageWidth, 0, buttons->imageWidth, buttons->imageHeight))));
            ++image;
        }
    }
    bar->addSeparator();
    m_formatBar.m_pZoomCombo = combo(IdZoomCombo, false, 55);
    // A row of its own below the report tool bar: side by side the two would not fit the screen.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, bar);
    Bars().Add(IdFormatBar, bar);
    Bars().AddToggleCommand(*this, IdFormatBar, IdFormatBar);

    // Only a choice from a list counts: typing into a box changes nothing until a list choice.
    connect(m_formatBar.m_pZoomCombo, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { ApplyZoomEntry(index); });
    // The empty argument tells ApplyFontChoice which of the two attributes is left alone.
    connect(m_formatBar.m_pFontCombo, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { ApplyFontChoice(m_formatBar.m_pFontCombo->itemText(index), QString()); });
    connect(m_formatBar.m_pSizeCombo, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { ApplyFontChoice(QString(), m_formatBar.m_pSizeCombo->itemText(index)); });
    return true;
}

// The given view becomes the top left pane and three more are made beside and below it, still
// without a report. They are appended row by row, the order Panes relies on to work out a pane's
// row and column. A view of another kind is left to the base class.
void CTqbbChildFrm::PlaceView(platform::View *view) {
    auto *first = qobject_cast<CTqbbView *>(view);
    if (!first) {
        ChildFrame::PlaceView(view);
        return;
    }
    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setObjectName(QStringLiteral("ReportSplitter"));
    m_pSplitter->setHandleWidth(5);
    for (int r = 0; r < 2; ++r) {
        m_pRows[r] = new QSplitter(Qt::Horizontal, m_pSplitter);
        m_pRows[r]->setHandleWidth(5);
        m_pRows[r]->setChildrenCollapsible(true);
        for (int c = 0; c < 2; ++c) {
            CTqbbView *pane = (r == 0 && c == 0) ? first : new CTqbbView;
            pane->setMinimumSize(1, 1);
            pane->SetPanePosition(r, c);
            m_pRows[r]->addWidget(pane);
            m_panes.append(pane);
        }
        // Dragging can close the second pane but not the first, so one pane stays open; a size of
        // 0 is what counts as hidden.
        m_pRows[r]->setCollapsible(0, false);
        // Copies the dragged column split to the other row so that the columns stay aligned.
        // SplitPanes then receives the state the drag produced, which moves nothing further but
        // gives a newly opened pane its report.
        connect(m_pRows[r], &QSplitter::splitterMoved, this, [this, r](int, int) {
            if (m_bSyncing)
                return;
            m_bSyncing = true;
            m_pRows[1 - r]->setSizes(m_pRows[r]->sizes());
            m_bSyncing = false;
            SplitPanes(ShownPaneRows() > 1, ShownPaneColumns() > 1);
        });
    }
    m_pSplitter->setCollapsible(0, false);
    connect(m_pSplitter, &QSplitter::splitterMoved, this,
            [this](int, int) { SplitPanes(ShownPaneRows() > 1, ShownPaneColumns() > 1); });
    m_pSplitter->setSizes({1, 0});
    m_pRows[0]->setSizes({1, 0});
    m_pRows[1]->setSizes({1, 0});
    setCentralWidget(m_pSplitter);
}

void CTqbbChildFrm::SplitPanes(bool rows, bool columns) {
    if (!m_pSplitter)
        return;
    // Acts just when the wanted state differs from the present one, so a split the operator has
    // dragged keeps its position. A total of 801 is halved into 400 and 401, which loses no pixel.
    const auto halve = [](QSplitter *s, bool on) {
        const QList<int> sizes = s->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        if (on && sizes.value(1) == 0)
            s->setSizes({total / 2, total - total / 2});
        else if (!on && sizes.value(1) != 0)
            s->setSizes({total, 0});
    };
    m_bSyncing = true;
    halve(m_pSplitter, rows);
    halve(m_pRows[0], columns);
    // Row 0 decides the column split for both rows; ShownPaneColumns reads row 0 alone and depends
    // on this.
    m_pRows[1]->setSizes(m_pRows[0]->sizes());
    m_bSyncing = false;
    // The new panes take the first visible column and row of their neighbours.
    QList<CTqbbView *> shown = Panes();
    CTqbbView *origin = shown.value(0);
    for (CTqbbView *pane : shown) {
        // A pane that already has a report is skipped, so hiding and showing it again does not
        // initialise it a second time.
        if (!pane->GetReport() && origin && origin->GetReport()) {
            pane->SetReport(origin->GetReport());
            pane->OnInitialUpdate();
        }
    }
    if (origin)
        origin->RedrawAllPanes(true);
}

QList<CTqbbView *> CTqbbChildFrm::Panes() const {
    QList<CTqbbView *> list;
    const int rows = ShownPaneRows(), cols = ShownPaneColumns();
    for (int i = 0; i < m_panes.size(); ++i) {
        CTqbbView *pane = m_panes[i];
        if (!pane)
            continue;
        // With one row and two columns shown, indexes 0 and 1 pass and 2 and 3 do not. A destroyed
        // pane leaves a null entry in the list, so the indexes of the others still give their
        // places.
        if (i / 2 < rows && i % 2 < cols)
            list.append(pane);
    }
    return list;
}

QList<CTqbbView *> CTqbbChildFrm::AllPanes() const {
    QList<CTqbbView *> list;
    for (const QPointer<CTqbbView> &pane : m_panes)
        if (pane)
            list.append(pane);
    return list;
}

// Before PlaceView has built the splitters the answer is 1, as it is when the second column has no
// width.
int CTqbbChildFrm::ShownPaneColumns() const {
    return m_pRows[0] && m_pRows[0]->sizes().value(1) > 0 ? 2 : 1;
}

int CTqbbChildFrm::ShownPaneRows() const {
    return m_pSplitter && m_pSplitter->sizes().value(1) > 0 ? 2 : 1;
}

void CTqbbChildFrm::SetActivePane(CTqbbView *view) {
    SetActiveView(view);
}

CTqbbDoc *CTqbbChildFrm::Report() const {
    return ReportOf(GetActiveDocument());
}

void CTqbbChildFrm::SetStatusPaneText(int pane, const QString &text) {
    if (platform::StatusBar *bar = GetStatusBar())
        bar->SetPaneText(pane, text);
}

QString CTqbbChildFrm::StatusPaneText(int pane) const {
    platform::StatusBar *bar = GetStatusBar();
    return bar ? bar->PaneText(pane) : QString();
}

void CTqbbChildFrm::InitFormatCombos(CTqbbView *view) {
    CTqbbDoc *doc = view->GetReport();
    const int zoom = doc ? doc->m_data.nScrFact : 100;
    QComboBox *face = m_formatBar.m_pFontCombo;
    QComboBox *size = m_formatBar.m_pSizeCombo;
    QComboBox *zoomBox = m_formatBar.m_pZoomCombo;
    if (!face || !size || !zoomBox)
        return;
    m_bZoomChosen = false;
    // A filled face box marks the whole bar as filled. The index reverses ApplyZoomEntry: a zoom
    // of 100 gives (100 - 25) / 25 = 3, the fourth entry. Setting it from code does not emit
    // activated, so no zoom is applied.
    if (face->count() > 0) {
        zoomBox->setCurrentIndex((zoom - 25) / 25);
        return;
    }
    QStringList families = QFontDatabase::families();
    families.removeDuplicates();
    families.sort();
    face->addItems(families);
    // The default face is added at the top when the system does not list it, so the selection that
    // follows finds an entry.
    if (face->findText(QStringLiteral("宋体")) < 0)
        face->insertItem(0, QStringLiteral("宋体"));
    face->setCurrentIndex(face->findText(QStringLiteral("宋体")));
    if (size->count() == 0) {
        for (const char *s : kSizes)
            size->addItem(QString::fromLatin1(s));
        // The position of an entry sets its zoom, not its text, so the list has to run in steps of
        // 25 from 25.
        for (const char *z : {" 25%", " 50%", " 75%", "100%", "125%", "150%", "175%", "200%"})
            zoomBox->addItem(QString::fromLatin1(z));
        size->setCurrentIndex(5);
        zoomBox->setCurrentIndex(3);
        // The widths the bar was made with hold the entries in some styles only: a box is widened
        // to show its longest entry whole beside its arrow.
        for (QComboBox *box : {size, zoomBox}) {
            int widest = 0;
            for (int i = 0; i < box->count(); ++i)
                widest = std::max(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.editable = box->isEditable();
            // The style adds its frame and arrow to the text size. The larger width wins, so the
            // size box, made 47 wide, stays at 47 when 40 would do and grows to 60 when 60 is
            // needed.
            const int needed = box->style()
                                   ->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                      QSize(widest, box->fontMetrics().height()), box)
                                   .width();
            box->setFixedWidth(std::max(box->width(), needed));
        }
    }
    const int twelve = size->findText(QStringLiteral("12"));
    if (twelve >= 0)
        size->setCurrentIndex(twelve);
    zoomBox->setCurrentIndex((zoom - 25) / 25);
}

void CTqbbChildFrm::ApplyZoomEntry(int entry) {
    CTqbbView *view = qobject_cast<CTqbbView *>(GetActiveView());
    if (!view && !m_panes.isEmpty())
        view = m_panes.first();
    CTqbbDoc *doc = view ? view->GetReport() : nullptr;
    if (!doc || !view->HasCells())
        return;
    // Focus returns to the report before the checks below, so choosing the zoom already in use
    // also gives the keyboard back.
    view->setFocus();
    const int zoom = entry * 25 + 25;
    if (entry < 0 || zoom == doc->m_data.nScrFact)
        return;
    doc->m_data.nScrFact = zoom;
    view->RedrawAllPanes(true);
    // The current cell stays in sight at the new scale.
    view->SetCurrentCell(doc->m_data.nCurCol, doc->m_data.nCurRow, false, 1);
    // Reached just when the scale has really changed, since the same zoom returns earlier.
    ++doc->m_nChangeCounters[0];
}

CTqbbView *CTqbbChildFrm::ActivePane() const {
    if (auto *view = qobject_cast<CTqbbView *>(GetActiveView()))
        return view;
    // The first entry is a guarded pointer, so the result is null once that pane has been
    // destroyed; callers have to check it.
    return m_panes.isEmpty() ? nullptr : m_panes.first().data();
}

// Expects one argument filled and the other empty; a face wins if both are given. The code handed
// to ApplyFont is ESC O for a face and ESC P for a size, the same pairs UpdateFormatBar looks for
// in heads.
void CTqbbChildFrm::ApplyFontChoice(const QString &face, const QString &size) {
    CTqbbView *view = ActivePane();
    CTqbbDoc *doc = view ? view->GetReport() : nullptr;
    if (!doc || !view->HasCells())
        return;
    // The report gets the keyboard back even when it cannot be edited.
    view->setFocus();
    if (!view->CanEdit())
        return;
    CLogFont font;
    qint32 color = 0;
    QString heads;
    // Starting from the selection's own font means that one field is replaced below and the rest
    // go back as they were read.
    doc->GetSelectionFont(font, color, heads);
    const QChar esc(27);
    QString code;
    if (!face.isEmpty()) {
        font.lfFaceName = face;
        code = QString(esc) + QLatin1Char('O');
    } else {
        bool ok = false;
        const int height = size.trimmed().toInt(&ok);
        // Text that is no number, zero and negative sizes leave the report unchanged.
        if (!ok || height <= 0)
            return;
        font.lfHeight = height;
        code = QString(esc) + QLatin1Char('P');
    }
    doc->ApplyFont(font, color, code);
    view->RedrawAllPanes(false);
    view->SetCurrentCell(doc->m_data.nCurCol, doc->m_data.nCurRow, false, 1);
}

void CTqbbChildFrm::UpdateFormatBar(CTqbbView *view) {
    CTqbbDoc *doc = view->GetReport();
    if (!doc || !view->HasCells())
        return;
    CLogFont font;
    qint32 color = 0;
    QString heads;
    doc->GetSelectionFont(font, color, heads);
    const QChar esc(27);
    // ESC and a letter in heads marks an attribute that differs within the selection; its box is
    // then left blank or its button state off.
    const auto mixed = [&](char letter) { return heads.contains(QString(esc) + QLatin1Char(letter)); };
    if (QComboBox *face = m_formatBar.m_pFontCombo) {
        const int i = mixed('O') ? -1 : face->findText(font.lfFaceName);
        // setCurrentIndex does not emit activated, so following the selection does not apply a
        // font. A face missing from the list gets index -1 and is shown as edit text instead.
        face->setCurrentIndex(i);
        if (i < 0)
            face->setEditText(mixed('O') ? QString() : font.lfFaceName);
    }
    if (QComboBox *size = m_formatBar.m_pSizeCombo) {
        const QString text = mixed('P') ? QString() : QString::number(font.lfHeight);
        const int i = size->findText(text);
        size->setCurrentIndex(i);
        if (i < 0)
            size->setEditText(text);
    }
    // Exactly 700 counts as bold; a weight of 600 leaves the button off.
    doc->m_nBold = !mixed('G') && font.lfWeight == 700;
    doc->m_nItalic = !mixed('A') && font.lfItalic;
    doc->m_nUnderline = !mixed('C') && font.lfUnderline;
    CBbPair align, same;
    bool several = false;
    doc->GetAlignment(align, same, several);
    // -1 stands for no common alignment. A value of 1 shared by the selection gives 1, but -1 when
    // the cells differ.
    doc->m_nHAlignState = same.first && align.first >= 0 ? align.first : -1;
    doc->m_nVAlignState = same.second && align.second >= 0 ? align.second : -1;
    SetStatusPaneText(2, view->CellPositionText());
}

void CTqbbChildFrm::ShowContextMenu(CTqbbView *view, const QPoint &globalPos) {
    const resources::Menu *menu = resources::ResourceRegistry::Instance().FindMenu(kContextMenuId);
    // The emptiness check has to precede first(), which needs at least one entry.
    if (!menu || menu->isEmpty())
        return;
    platform::TrackPopupMenu(menu->first(), globalPos, view, view);
}
