/*
 * Lets the user edit a report's page layout and hands it back once it has passed a full check. The
 * constructor copies the layout out of the report and builds the widgets, and OnInitDialog fills
 * them. From then on the edits hold the working values, which the totals, the preview and the step
 * rules read through Tenths in 0.1 mm, whichever unit is shown. CommitData turns the widgets back
 * into the result members and tests them; StoreInto then writes those members to a report, so it
 * belongs after a CommitData that returned true. m_bCentimetres must match the text in the six
 * length edits whenever Tenths runs, or lengths come out wrong by a factor of ten.
 */
#include "reports/widgets/ReportPageSetupDlg.h"

#include "app/GeneralTools.h"
#include "app/ProductInfo.h"
#include "app/ReportCells.h"
#include "platform/message/MessageService.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Step compares this with the number as shown, so it means millimetres or centimetres depending on
// the chosen unit.
constexpr int kMaxLength = 9999;

// The sheet with its margins, drawn to scale in the preview frame.
class PagePreview : public QWidget {
public:
    // The drawing comes in as a callback that runs at every paint, so it can read the dialog's
    // edits and radio buttons as they stand at that moment. Code that changes them has to call
    // update(), or the old picture stays.
    explicit PagePreview(std::function<void(QPainter &, const QRect &)> draw, QWidget *parent)
        : QWidget(parent), m_draw(std::move(draw)) {
        setMinimumSize(150, 150);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        m_draw(p, rect());
    }

private:
    std::function<void(QPainter &, const QRect &)> m_draw;
};

} // namespace

// The widgets are only built here; their values arrive in OnInitDialog. The report is not kept, so
// later changes to it do not reach the dialog.
CReportPageSetupDlg::CReportPageSetupDlg(const CTqbbData &data, QWidget *parent)
    : CTqDlg(IDD, parent), m_nRowCount(data.nRowNum), m_nColumnCount(data.nColNum),
      m_heights(data.arRowHeight), m_widths(data.arColWidth) {
    setWindowTitle(ProductTitle() + QStringLiteral("--页面设置"));
    // The row count and the list of heights may differ in length, so the loop stops at the
    // shorter. The sums are for the totals under the page settings.
    for (int r = 0; r < m_nRowCount && r < m_heights.size(); ++r)
        m_nHeightSum += m_heights.at(r);
    for (int c = 0; c < m_nColumnCount && c < m_widths.size(); ++c)
        m_nWidthSum += m_widths.at(c);
    // Two flags share one number: bit 1 is columns first and bit 2 is landscape, so 3 means both.
    // StoreInto packs them the same way.
    m_bLandscape = (data.bIsRowFirst & 2) != 0;
    m_bColumnsFirst = (data.bIsRowFirst & 1) != 0;
    // The report stores the page as oriented, while the dialog shows the paper's own sides. A
    // landscape page of 2970 x 2100 becomes width 2100 and length 2970 here, and StoreInto swaps
    // it back.
    m_nPaperWidth = m_bLandscape ? data.sizePaper.cy : data.sizePaper.cx;
    m_nPaperLength = m_bLandscape ? data.sizePaper.cx : data.sizePaper.cy;
    m_margins = data.rectBound;
    m_fixed = data.rectStatic;
    m_nZoom = data.nLpFact;
    m_rowBreaks = data.arRowBreak;
    m_columnBreaks = data.arColBreak;

    auto *grid = new QGridLayout(this);
    // Puts an up and a down button beside an edit and records the pair, up first, which is the
    // order StepButton relies on.
    const auto withSteps = [this](QLineEdit *e) {
        auto *up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        auto *down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        connect(up, &QToolButton::clicked, this, [this, e] { Step(e, 1); });
        connect(down, &QToolButton::clicked, this, [this, e] { Step(e, -1); });
        m_stepButtons.insert(e, {up, down});
        auto *box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(e);
        box->addWidget(up);
        box->addWidget(down);
        return box;
    };
    // Creates the edit and stores it through the reference into the dialog's member. The edit has
    // to exist before withSteps and the connection below, since both copy the pointer.
    const auto field = [&](QGridLayout *g, int row, int col, const QString &label, QLineEdit *&edit) {
        edit = new QLineEdit(this);
        edit->setMaximumWidth(70);
        auto *caption = new QLabel(label, this);
        caption->setBuddy(edit); // its letter moves to the field
        g->addWidget(caption, row, col);
        g->addLayout(withSteps(edit), row, col + 1);
        // Count edits are connected too; LeaveLength returns at once for them.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { LeaveLength(edit); });
    };

    auto *paper = new QGroupBox(QStringLiteral("纸张大小"), this);
    auto *paperGrid = new QGridLayout(paper);
    field(paperGrid, 0, 0, QStringLiteral("宽(&W)"), m_editWidth);
    field(paperGrid, 1, 0, QStringLiteral("长(&E)"), m_editLength);
    auto *unit = new QGroupBox(QStringLiteral("纸张、页面单位"), this);
    auto *unitBox = new QHBoxLayout(unit);
    m_radioMm = new QRadioButton(QStringLiteral("毫米"), unit);
    m_radioCm = new QRadioButton(QStringLiteral("厘米"), unit);
    unitBox->addWidget(m_radioMm);
    unitBox->addWidget(m_radioCm);
    auto *margins = new QGroupBox(QStringLiteral("页面边距"), this);
    auto *marginGrid = new QGridLayout(margins);
    field(marginGrid, 0, 0, QStringLiteral("上(&T)"), m_editTop);
    field(marginGrid, 1, 0, QStringLiteral("下(&B)"), m_editBottom);
    field(marginGrid, 0, 2, QStringLiteral("左(&L)"), m_editLeft);
    field(marginGrid, 1, 2, QStringLiteral("右(&R)"), m_editRight);
    auto *fixed = new QGroupBox(QStringLiteral("固定参照行、栏"), this);
    auto *fixedGrid = new QGridLayout(fixed);
    field(fixedGrid, 0, 0, QStringLiteral("上边固定"), m_editTopRows);
    field(fixedGrid, 1, 0, QStringLiteral("下边固定"), m_editBottomRows);
    field(fixedGrid, 0, 2, QStringLiteral("左边固定"), m_editLeftCols);
    field(fixedGrid, 1, 2, QStringLiteral("右边固定"), m_editRightCols);

    m_comboZoom = new QComboBox(this);
    m_listRows = new QListWidget(this);
    m_listColumns = new QListWidget(this);
    for (QListWidget *list : {m_listRows, m_listColumns}) {
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        list->setMaximumWidth(80);
        // The dialog sees the lists' key presses first, which is what lets eventFilter replace
        // their own handling of Ctrl with an arrow.
        list->installEventFilter(this);
    }
    auto *orientation = new QGroupBox(QStringLiteral("打印方向"), this);
    auto *orientationBox = new QVBoxLayout(orientation);
    m_radioPortrait = new QRadioButton(QStringLiteral("纵向(正常)"), orientation);
    m_radioLandscape = new QRadioButton(QStringLiteral("横向"), orientation);
    orientationBox->addWidget(m_radioPortrait);
    orientationBox->addWidget(m_radioLandscape);
    auto *order = new QGroupBox(QStringLiteral("打印顺序"), this);
    auto *orderBox = new QHBoxLayout(order);
    auto *orderRadios = new QVBoxLayout;
    m_radioRowsFirst = new QRadioButton(QStringLiteral("先行后栏"), order);
    m_radioColumnsFirst = new QRadioButton(QStringLiteral("先栏后行"), order);
    orderRadios->addWidget(m_radioRowsFirst);
    orderRadios->addWidget(m_radioColumnsFirst);
    orderBox->addLayout(orderRadios);
    // The order of the pages: four sheets and the way the print walks them.
    auto *picture = new PagePreview(
        [this](QPainter &p, const QRect &r) {
            // The 71 x 47 box is centred in the widget and holds two columns and two rows of small
            // sheets.
            const QRect box(r.left() + (r.width() - 71) / 2, r.top() + (r.height() - 47) / 2, 71, 47);
            p.fillRect(box, palette().window());
            const int w = 24, h = 18;
            for (int i = 0; i < 4; ++i) {
                const QRect sheet(box.left() + 8 + (i % 2) * (w + 8), box.top() + 3 + (i / 2) * (h + 6), w,
                                  h);
                p.fillRect(sheet, Qt::white);
                p.setPen(Qt::black);
                p.drawRect(sheet);
                // i runs along the upper pair and then the lower. With columns first checked the
                // numbers read 1 2 above 3 4; otherwise i = 1 gives 3 and i = 2 gives 2, so they
                // read 1 3 above 2 4.
                p.drawText(
                    sheet, Qt::AlignCenter,
                    QString::number(m_radioColumnsFirst->isChecked() ? i + 1 : (i % 2) * 2 + i / 2 + 1));
            }
        },
        order);
    picture->setMinimumSize(75, 50);
    orderBox->addWidget(picture);
    // Ties two radio buttons together so that checking one unchecks the other, without relying on
    // the box they sit in.
    const auto group = [this](QRadioButton *a, QRadioButton *b) {
        auto *g = new QButtonGroup(this);
        g->addButton(a);
        g->addButton(b);
    };
    group(m_radioMm, m_radioCm);
    group(m_radioPortrait, m_radioLandscape);
    group(m_radioRowsFirst, m_radioColumnsFirst);
    // The signal is clicked and not toggled, so setChecked from code, as in OnInitDialog and
    // SetCentimetres, does not start another conversion.
    connect(m_radioMm, &QRadioButton::clicked, this, [this] { SetCentimetres(false); });
    connect(m_radioCm, &QRadioButton::clicked, this, [this] { SetCentimetres(true); });
    // One button is enough: the pair is exclusive, so either choice toggles it. toggled also fires
    // when OnInitDialog sets the order from code.
    connect(m_radioRowsFirst, &QRadioButton::toggled, picture, qOverload<>(&QWidget::update));

    m_labelWidthTotal = new QLabel(this);
    m_labelLengthTotal = new QLabel(this);
    auto *previewBox = new QGroupBox(QStringLiteral("预览"), this);
    auto *previewLayout = new QVBoxLayout(previewBox);
    // Reads the edits directly, so the picture follows text that CommitData has not yet taken
    // over.
    m_preview = new PagePreview(
        [this](QPainter &p, const QRect &frame) {
            p.fillRect(frame, QColor(212, 208, 200));
            const QRect inner = frame.adjusted(4, 4, -4, -4);
            // At least 1, because an empty or zero edit would otherwise lead to a division by zero
            // in the scale.
            const int width = std::max(1, Tenths(m_editWidth)), length = std::max(1, Tenths(m_editLength));
            // The longer side fills the inner width. With an inner width of 142 and a sheet of
            // 2100 x 2970 the scale is about 0.048, which gives a sheet of about 100 x 142 pixels.
            const double scale = double(inner.width()) / std::max(width, length);
            const QRect sheet(inner.left() + int((inner.width() - width * scale) / 2),
                              inner.top() + int((inner.height() - length * scale) / 2), int(width * scale),
                              int(length * scale));
            p.save();
            // Keeps the shadow, and margin lines that fall outside the sheet, off the frame's 4
            // pixel border. The restore below lifts the clip again.
            p.setClipRect(inner);
            p.fillRect(sheet.translated(3, 3), Qt::darkGray);
            p.fillRect(sheet, Qt::white);
            p.setPen(Qt::black);
            p.drawRect(sheet);
            const int left = sheet.left() + int(Tenths(m_editLeft) * scale);
            const int right = sheet.right() - int(Tenths(m_editRight) * scale);
            const int top = sheet.top() + int(Tenths(m_editTop) * scale);
            const int bottom = sheet.bottom() - int(Tenths(m_editBottom) * scale);
            p.drawLine(left, sheet.top(), left, sheet.bottom());
            p.drawLine(right, sheet.top(), right, sheet.bottom());
            p.drawLine(sheet.left(), top, sheet.right(), top);
            p.drawLine(sheet.left(), bottom, sheet.right(), bottom);
            // Stands in for lines of text between the margins, one every 10 pixels; nothing is
            // drawn when the margins leave no height.
            for (int y = top + 10; y < bottom; y += 10)
                p.drawLine(left, y, right, y);
            p.restore();
        },
        previewBox);
    previewLayout->addWidget(m_preview);

    grid->addWidget(paper, 0, 0);
    grid->addWidget(unit, 1, 0);
    grid->addWidget(margins, 2, 0);
    grid->addWidget(fixed, 3, 0);
    auto *zoomRow = new QHBoxLayout;
    auto *zoomLabel = new QLabel(QStringLiteral("打印缩放比例(&Z)"), this);
    zoomLabel->setBuddy(m_comboZoom);
    zoomRow->addWidget(zoomLabel);
    zoomRow->addWidget(m_comboZoom);
    grid->addLayout(zoomRow, 4, 0);
    grid->addWidget(m_labelWidthTotal, 5, 0);
    grid->addWidget(m_labelLengthTotal, 6, 0);
    auto *lists = new QGridLayout;
    auto *rowsLabel = new QLabel(QStringLiteral("行分页(&V)"), this);
    auto *columnsLabel = new QLabel(QStringLiteral("栏分页(&H)"), this);
    rowsLabel->setBuddy(m_listRows);
    columnsLabel->setBuddy(m_listColumns);
    lists->addWidget(rowsLabel, 0, 0);
    lists->addWidget(columnsLabel, 0, 1);
    lists->addWidget(m_listRows, 1, 0);
    lists->addWidget(m_listColumns, 1, 1);
    grid->addLayout(lists, 0, 1, 4, 1);
    grid->addWidget(orientation, 4, 1, 2, 1);
    grid->addWidget(order, 6, 1, 2, 1);
    grid->addWidget(previewBox, 0, 2, 6, 1);
    auto *buttons = new QDialogButtonBox(this);
    // The OK button goes to the base class through SetOkButton, and only the rejected signal is
    // connected here.
    SetOkButton(buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    grid->addWidget(buttons, 8, 0, 1, 3);
    // Takes the number before the percent sign, so " 85％" gives 85. Filling the list would fire
    // this as well, which is why OnInitDialog blocks the signal meanwhile.
    connect(m_comboZoom, &QComboBox::currentIndexChanged, this, [this] {
        const QString text = m_comboZoom->currentText();
        m_nZoom = text.left(text.indexOf(QStringLiteral("％"))).trimmed().toInt();
        ShowTotals();
    });
}

// Fills the widgets from the copied layout. The lengths come before the zoom, because choosing a
// zoom entry recomputes the totals from the length edits.
void CReportPageSetupDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    // The unit has to be set before the SetTenths calls, which divide by it: 2100 is shown as
    // "210.00" in millimetres.
    m_bCentimetres = false;
    m_radioMm->setChecked(true);
    SetTenths(m_editWidth, m_nPaperWidth);
    SetTenths(m_editLength, m_nPaperLength);
    SetTenths(m_editTop, m_margins.top);
    SetTenths(m_editBottom, m_margins.bottom);
    SetTenths(m_editLeft, m_margins.left);
    SetTenths(m_editRight, m_margins.right);
    m_editTopRows->setText(QString::number(m_fixed.top));
    m_editBottomRows->setText(QString::number(m_fixed.bottom));
    m_editLeftCols->setText(QString::number(m_fixed.left));
    m_editRightCols->setText(QString::number(m_fixed.right));
    // Kept aside because selecting an entry below runs the zoom handler, which overwrites m_nZoom
    // with the number in the list.
    const int zoom = m_nZoom;
    {
        // Adding the first entry to an empty combo box makes it current. Without the block the
        // handler would run at that point and set the zoom to 10.
        const QSignalBlocker block(m_comboZoom);
        for (int z = 10; z <= 400; z += 5)
            m_comboZoom->addItem(QStringLiteral("%1％").arg(z, 3));
    }
    // The list holds steps of 5 from 10 to 400, so a zoom in between selects the entry below it:
    // 87 gives index 15, which is 85. Values outside the list go to its first or last entry.
    m_comboZoom->setCurrentIndex(std::clamp((zoom - 10) / 5, 0, m_comboZoom->count() - 1));
    // The totals go on using the report's own zoom until another entry is chosen. CommitData reads
    // the number shown in the list.
    m_nZoom = zoom;
    for (int r = 0; r < m_nRowCount; ++r)
        m_listRows->addItem(QString::number(r + 1));
    for (int c = 0; c < m_nColumnCount; ++c)
        m_listColumns->addItem(ColumnIndexToLetters(c));
    // Breaks are zero-based indexes, while the row entries are labelled from 1. An index outside
    // the list is skipped, and so it is absent from what CommitData collects.
    for (qint32 b : m_rowBreaks)
        if (b >= 0 && b < m_listRows->count())
            m_listRows->item(b)->setSelected(true);
    for (qint32 b : m_columnBreaks)
        if (b >= 0 && b < m_listColumns->count())
            m_listColumns->item(b)->setSelected(true);
    (m_bLandscape ? m_radioLandscape : m_radioPortrait)->setChecked(true);
    (m_bColumnsFirst ? m_radioColumnsFirst : m_radioRowsFirst)->setChecked(true);
    ShowTotals();
}

bool CReportPageSetupDlg::eventFilter(QObject *watched, QEvent *event) {
    auto *list = qobject_cast<QListWidget *>(watched);
    if (list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool arrow = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down ||
                           key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
        // Swallowed even when the list has no current entry, so the list never applies its own
        // meaning to this key combination. Arrows without Ctrl go on to the list.
        if (arrow && (key->modifiers() & Qt::ControlModifier)) {
            if (QListWidgetItem *item = list->currentItem())
                item->setSelected(!item->isSelected());
            return true;
        }
    }
    return CTqDlg::eventFilter(watched, event);
}

// Separates the six lengths, which follow the unit, from the four counts, which are plain
// integers. A new length edit has to be added here and in SetCentimetres.
bool CReportPageSetupDlg::IsLength(const QLineEdit *edit) const {
    return edit == m_editWidth || edit == m_editLength || edit == m_editTop || edit == m_editBottom ||
           edit == m_editLeft || edit == m_editRight;
}

int CReportPageSetupDlg::Tenths(const QLineEdit *edit) const {
    // Text that is not a number reads as 0, so CommitData refuses it as a paper side but takes it
    // as a zero margin.
    const double value = edit->text().trimmed().toDouble();
    if (!IsLength(edit))
        return TextToInt(edit->text());
    // Truncated as written: a hair of rounding error must not lose a unit (0.29 cm is 29).
    const double tenths = value * (m_bCentimetres ? 100 : 10);
    // The fraction is dropped towards zero on both sides: 21.05 mm is 210.5 and gives 210, and
    // -0.05 mm gives 0. The small addition is far below one unit, so it affects just those values
    // that sit a rounding error away from a whole number.
    return int(tenths >= 0 ? std::floor(tenths + 1e-7) : std::ceil(tenths - 1e-7));
}

// Counterpart of Tenths for the unit in force: 2100 becomes "210.00" in millimetres and "21.00" in
// centimetres.
void CReportPageSetupDlg::SetTenths(QLineEdit *edit, double tenths) {
    edit->setText(QString::asprintf("%.2f", tenths / (m_bCentimetres ? 100.0 : 10.0)));
}

void CReportPageSetupDlg::SetCentimetres(bool centimetres) {
    // Clicking the radio button that is already chosen still emits clicked; without this test the
    // lengths would be scaled a second time.
    if (centimetres == m_bCentimetres)
        return;
    // The text itself is converted and not the value from Tenths, which would cut the second
    // decimal in millimetres: 12.34 cm becomes 123.40 mm. Going to centimetres rounds to two
    // decimals, so 12.34 mm becomes 1.23 cm.
    const double factor = centimetres ? 0.1 : 10;
    for (QLineEdit *e : {m_editWidth, m_editLength, m_editTop, m_editBottom, m_editLeft, m_editRight})
        e->setText(QString::asprintf("%.2f", e->text().trimmed().toDouble() * factor));
    // Set together with the new texts, since Tenths interprets them by this flag.
    m_bCentimetres = centimetres;
    (centimetres ? m_radioCm : m_radioMm)->setChecked(true);
}

QString CReportPageSetupDlg::WidthTotalText() const {
    // The zoom applies to the table and not to the margins. 0.0001 combines 0.01 for the
    // percentage with 0.01 for 0.1 mm to centimetres: a width sum of 1500 at 100 gives 15.0, and
    // margins of 200 each add 4.0, so 19.0 is shown.
    return QString::asprintf("表宽+左右边距=%.1f(厘米)",
                             m_nWidthSum * m_nZoom * 0.0001 +
                                 (Tenths(m_editLeft) + Tenths(m_editRight)) * 0.01);
}

// Same reckoning as WidthTotalText, with the row heights and the top and bottom margins.
QString CReportPageSetupDlg::LengthTotalText() const {
    return QString::asprintf("表长+上下边距=%.1f(厘米)",
                             m_nHeightSum * m_nZoom * 0.0001 +
                                 (Tenths(m_editTop) + Tenths(m_editBottom)) * 0.01);
}

// To be called after a change to a length or to the zoom; the labels and the preview do not follow
// the edits by themselves.
void CReportPageSetupDlg::ShowTotals() {
    m_labelWidthTotal->setText(WidthTotalText());
    m_labelLengthTotal->setText(LengthTotalText());
    m_preview->update();
}

QAbstractButton *CReportPageSetupDlg::StepButton(QLineEdit *edit, bool up) const {
    // An edit that was never registered yields a pair of null pointers.
    const auto buttons = m_stepButtons.value(edit);
    return up ? buttons.first : buttons.second;
}

void CReportPageSetupDlg::Step(QLineEdit *edit, int delta) {
    const auto refuse = [] { QApplication::beep(); };
    if (!IsLength(edit)) {
        const int value = TextToInt(edit->text());
        const int top = TextToInt(m_editTopRows->text()), bottom = TextToInt(m_editBottomRows->text());
        const int left = TextToInt(m_editLeftCols->text()), right = TextToInt(m_editRightCols->text());
        // The largest value this count may reach: the rows or columns left over by the opposite
        // side. With 10 rows and 2 fixed at the bottom, the top may go up to 8.
        int room = 0;
        if (edit == m_editTopRows)
            room = m_nRowCount - bottom;
        else if (edit == m_editBottomRows)
            room = m_nRowCount - top;
        else if (edit == m_editLeftCols)
            room = m_nColumnCount - right;
        else
            room = m_nColumnCount - left;
        if ((delta > 0 && value >= room) || (delta < 0 && value <= 0))
            return refuse();
        // Counts play no part in the totals or the preview, so this branch returns without
        // ShowTotals.
        edit->setText(QString::number(value + delta));
        return;
    }
    const double value = edit->text().trimmed().toDouble();
    const bool across = edit == m_editWidth || edit == m_editLeft || edit == m_editRight;
    const int paper = Tenths(across ? m_editWidth : m_editLength);
    const int both =
        across ? Tenths(m_editLeft) + Tenths(m_editRight) : Tenths(m_editTop) + Tenths(m_editBottom);
    const bool isPaper = edit == m_editWidth || edit == m_editLength;
    // A margin may not grow once the two margins on its axis fill the paper. With a width of 210
    // and margins of 105 and 105, left and right can go down but not up.
    if (delta > 0 && (value >= kMaxLength || (!isPaper && both >= paper)))
        return refuse();
    // The mirror case: the paper may not shrink once its margins fill it. Values at or below zero
    // are not lowered further.
    if (delta < 0 && (value <= 0 || (isPaper && both >= paper)))
        return refuse();
    // The step is 0.1 of the unit shown, so one click moves 0.1 mm in millimetres and 1 mm in
    // centimetres.
    edit->setText(QString::asprintf("%.2f", value + 0.1 * delta));
    ShowTotals();
}

// Runs when an edit loses focus or Enter is pressed. Margins that exceed the paper give a beep and
// leave the typed text alone, while the totals and preview keep their last state; CommitData is
// what refuses such a layout. Margins that exactly fill the paper are accepted.
void CReportPageSetupDlg::LeaveLength(QLineEdit *edit) {
    if (!IsLength(edit))
        return;
    const bool across = edit == m_editWidth || edit == m_editLeft || edit == m_editRight;
    const int paper = Tenths(across ? m_editWidth : m_editLength);
    const int both =
        across ? Tenths(m_editLeft) + Tenths(m_editRight) : Tenths(m_editTop) + Tenths(m_editBottom);
    if (both > paper) {
        QApplication::beep();
        return;
    }
    ShowTotals();
}

// Returns false so that CommitData can report, move the focus and fail in one statement. Text is
// selected for edits, so typing replaces the bad value; a list just gets the focus.
bool CReportPageSetupDlg::Refuse(const QString &message, QWidget *focus) {
    platform::ShowMessage(message, platform::MB_ICONWARNING, ProductTitle());
    focus->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(focus))
        edit->selectAll();
    return false;
}

namespace {
// Goes by index, so the result is ascending and without duplicates, as HasNeighbours requires.
QList<qint32> SelectedRows(const QListWidget *list) {
    QList<qint32> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out << i;
    return out;
}
// Compares each entry with the one before it: 3 and 4 are neighbours, 3 and 5 are not. Empty and
// single-entry lists pass.
bool HasNeighbours(const QList<qint32> &sorted) {
    for (int i = 1; i < sorted.size(); ++i)
        if (sorted.at(i) - sorted.at(i - 1) == 1)
            return true;
    return false;
}
} // namespace

// Writes the result members first and tests them afterwards, so after a false return they hold the
// refused values.
bool CReportPageSetupDlg::CommitData() {
    m_nPaperWidth = Tenths(m_editWidth);
    m_nPaperLength = Tenths(m_editLength);
    m_margins = CBbRect{Tenths(m_editLeft), Tenths(m_editTop), Tenths(m_editRight), Tenths(m_editBottom)};
    m_fixed = CBbRect{TextToInt(m_editLeftCols->text()), TextToInt(m_editTopRows->text()),
                      TextToInt(m_editRightCols->text()), TextToInt(m_editBottomRows->text())};
    m_rowBreaks = SelectedRows(m_listRows);
    m_columnBreaks = SelectedRows(m_listColumns);
    m_bLandscape = m_radioLandscape->isChecked();
    m_bColumnsFirst = m_radioColumnsFirst->isChecked();
    const QString zoom = m_comboZoom->currentText();
    m_nZoom = zoom.left(zoom.indexOf(QStringLiteral("％"))).trimmed().toInt();
    const CBbRect &m = m_margins, &f = m_fixed;
    // The range is half open, so a fixed count of 0 covers nothing. With 10 rows and 2 fixed at
    // the bottom the range is 8 to 10, which bars rows 8 and 9.
    const auto among = [](const QList<qint32> &breaks, int from, int to) {
        return std::any_of(breaks.begin(), breaks.end(), [&](qint32 b) { return b >= from && b < to; });
    };
    struct Check {
        bool ok;
        const char *message;
        QWidget *focus;
    };
    // The conditions are evaluated while the array is built, before any message, so none may
    // depend on an earlier one having passed. The order decides which message appears: single
    // values come before the sums that combine them, so the most specific fault is named.
    const Check checks[] = {
        {m_nPaperWidth > 0, "纸张宽度不合理！", m_editWidth},
        {m_nPaperLength > 0, "纸张长度不合理！", m_editLength},
        {m.top >= 0, "页面上边距不合理！", m_editTop},
        {m.bottom >= 0, "页面下边距不合理！", m_editBottom},
        {m.left >= 0, "页面左边距不合理！", m_editLeft},
        {m.right >= 0, "页面右边距不合理！", m_editRight},
        {m.left + m.right <= m_nPaperWidth, "纸张宽、页面左边距、右边距三个数字互相矛盾！", m_editWidth},
        {m.top + m.bottom <= m_nPaperLength, "纸张长、页面上边距、下边距三个数字互相矛盾！", m_editLength},
        {f.top >= 0 && f.top <= m_nRowCount, "上边固定行数不合理！", m_editTopRows},
        {f.bottom >= 0 && f.bottom <= m_nRowCount, "下边固定行数不合理！", m_editBottomRows},
        {f.top + f.bottom <= m_nRowCount, "上边固定行数、下边固定行数、总行数三个数字互相矛盾！",
         m_editTopRows},
        {f.left >= 0 && f.left <= m_nColumnCount, "左边固定栏数不合理！", m_editLeftCols},
        {f.right >= 0 && f.right <= m_nColumnCount, "右边固定栏数不合理！", m_editRightCols},
        {f.left + f.right <= m_nColumnCount, "左边固定栏数、右边固定栏数、总栏数三个数字互相矛盾！",
         m_editLeftCols},
        {!HasNeighbours(m_rowBreaks), "行分页线不能连续！", m_listRows},
        {!HasNeighbours(m_columnBreaks), "栏分页线不能连续！", m_listColumns},
        {!among(m_rowBreaks, 0, f.top), "上边固定参照行不能选为行分页线！", m_listRows},
        {!among(m_rowBreaks, m_nRowCount - f.bottom, m_nRowCount), "下边固定参照行不能选为行分页线！",
         m_listRows},
        {!among(m_columnBreaks, 0, f.left), "左边固定参照栏不能选为栏分页线！", m_listColumns},
        {!among(m_columnBreaks, m_nColumnCount - f.right, m_nColumnCount), "右边固定参照栏不能选为栏分页线！",
         m_listColumns},
    };
    // Stops at the first failed check, so the user sees one message at a time.
    for (const Check &c : checks)
        if (!c.ok)
            return Refuse(QString::fromUtf8(c.message), c.focus);
    return true;
}

void CReportPageSetupDlg::StoreInto(CTqbbData &data) const {
    // Replaces the whole flag number, so the result lies between 0 and 3.
    data.bIsRowFirst = (m_bColumnsFirst ? 1 : 0) + 2 * (m_bLandscape ? 1 : 0);
    data.arRowBreak = m_rowBreaks;
    data.arColBreak = m_columnBreaks;
    data.rectBound = m_margins;
    data.rectStatic = m_fixed;
    // Back to the page as oriented: width 2100 and length 2970 in landscape are stored as 2970 x
    // 2100.
    data.sizePaper =
        m_bLandscape ? CBbSize{m_nPaperLength, m_nPaperWidth} : CBbSize{m_nPaperWidth, m_nPaperLength};
    data.nLpFact = m_nZoom;
}
