/*
 * Asks for one height for a range of rows and one width for a range of columns. Rows and columns
 * are independent halves, each governed by its keep box: ticked, the half's edits are emptied and
 * disabled; cleared, they are refilled from the selection given to the constructor. Sizes are held
 * in tenths of a millimetre and shown in millimetres, while rows and columns are held 0-based.
 * Step and LeaveEdit only guide the operator with beeps; CommitData makes the binding checks and
 * fills the results. The m_first members keep the original selection, because the results are
 * overwritten on each attempt.
 */
#include "reports/widgets/RowHeightColumnWidthDlg.h"

#include "app/GeneralTools.h"
#include "app/ReportCells.h"
#include "platform/message/MessageService.h"
#include "ui/widgets/FilterEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <cmath>

namespace {
// Turns a stored size into the text of an edit: 80 becomes "8.0". Tenths is the way back.
QString Millimetres(double tenths) {
    return QString::asprintf("%.1f", tenths / 10.0);
}
} // namespace

// The selection and its sizes are stored twice, as results and as the m_first values that refill
// the edits. The lists serve only for their lengths and sums; the lengths become the upper limits
// of row and column numbers, so they need one entry for each row and column of the report, not
// just the selected ones.
CRowHeightColumnWidthDlg::CRowHeightColumnWidthDlg(const CBbRect &rect, qint32 width, qint32 height,
                                                   bool sameWidth, bool sameHeight,
                                                   const QList<qint32> &heights, const QList<qint32> &widths,
                                                   QWidget *parent)
    : CTqDlg(IDD, parent), m_rect(rect), m_nWidth(width), m_nHeight(height), m_first(rect),
      m_nFirstWidth(width), m_nFirstHeight(height), m_bSameWidth(sameWidth), m_bSameHeight(sameHeight),
      m_nRowCount(int(heights.size())), m_nColumnCount(int(widths.size())) {
    for (qint32 h : heights)
        m_nHeightSum += h;
    for (qint32 w : widths)
        m_nWidthSum += w;
    setWindowTitle(QStringLiteral("行高列宽设置"));
    auto *layout = new QGridLayout(this);
    const auto edit = [this](const QString &pattern, int limit) {
        auto *e = new CFilterEdit(this);
        e->SetPattern(pattern, limit);
        auto *up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        auto *down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        connect(up, &QToolButton::clicked, this, [this, e] { Step(e, 1); });
        connect(down, &QToolButton::clicked, this, [this, e] { Step(e, -1); });
        connect(e, &QLineEdit::editingFinished, this, [this, e] { LeaveEdit(e); });
        // The buttons are entered here, as the edit is made, because withSteps, ShowRows and
        // ShowColumns look them up through operator[], which would give null buttons for a missing
        // edit.
        m_stepButtons.insert(e, {up, down});
        return e;
    };
    const auto withSteps = [this](CFilterEdit *e) {
        auto *box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(e);
        box->addWidget(m_stepButtons[e].first);
        box->addWidget(m_stepButtons[e].second);
        return box;
    };
    m_editStartRow = edit(QStringLiteral("STRING DIGIT"), 3);
    m_editEndRow = edit(QStringLiteral("STRING DIGIT"), 3);
    m_editHeight = edit(QStringLiteral("STRING 0123456789.-"), 8);
    m_editStartColumn = edit(QStringLiteral("STRING CHAR"), 2);
    m_editEndColumn = edit(QStringLiteral("STRING CHAR"), 2);
    m_editWidth = edit(QStringLiteral("STRING 0123456789.-"), 8);
    m_checkKeepHeights = new QCheckBox(QStringLiteral("行高保持原状"), this);
    m_checkKeepWidths = new QCheckBox(QStringLiteral("栏宽保持原状"), this);
    m_labelRows = new QLabel(this);
    m_labelColumns = new QLabel(this);
    m_labelHeightTotal = new QLabel(this);
    m_labelWidthTotal = new QLabel(this);

    // The rows and the columns are set alike: a first and a last, their size, whether sizes stay,
    // and the count and total below.
    const auto group = [&](const QString &title, const QString &size,
                           std::initializer_list<CFilterEdit *> edits, QCheckBox *keep, QLabel *count,
                           QLabel *total) {
        auto *box = new QGroupBox(title, this);
        auto *grid = new QGridLayout(box);
        // Labels are matched to edits by position, so the caller must pass first, last and size in
        // that order. There are three labels, and the keep box sits in grid row 3 right below
        // them; a fourth edit would need both changed.
        const QString labels[] = {QStringLiteral("开始") + title, QStringLiteral("终止") + title, size};
        int row = 0;
        for (CFilterEdit *e : edits) {
            grid->addWidget(new QLabel(labels[row], box), row, 0);
            grid->addLayout(withSteps(e), row, 1);
            ++row;
        }
        grid->addWidget(keep, 3, 0, 1, 2);
        grid->addWidget(count, 4, 0);
        grid->addWidget(total, 4, 1);
        return box;
    };
    layout->addWidget(group(QStringLiteral("行"), QStringLiteral("行高(毫米)"),
                            {m_editStartRow, m_editEndRow, m_editHeight}, m_checkKeepHeights, m_labelRows,
                            m_labelHeightTotal),
                      0, 0);
    layout->addWidget(group(QStringLiteral("栏"), QStringLiteral("栏宽(毫米)"),
                            {m_editStartColumn, m_editEndColumn, m_editWidth}, m_checkKeepWidths,
                            m_labelColumns, m_labelWidthTotal),
                      0, 1);
    auto *buttons = new QDialogButtonBox(this);
    SetOkButton(buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    layout->addWidget(buttons, 1, 0, 1, 2);
    // Clearing a keep box fills the edits from the original selection again, so anything typed
    // before the box was ticked is lost.
    connect(m_checkKeepHeights, &QCheckBox::toggled, this, [this](bool keep) { ShowRows(!keep); });
    connect(m_checkKeepWidths, &QCheckBox::toggled, this, [this](bool keep) { ShowColumns(!keep); });
}

void CRowHeightColumnWidthDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_labelRows->setText(QStringLiteral("%1 行").arg(m_nRowCount));
    m_labelColumns->setText(QStringLiteral("%1 栏").arg(m_nColumnCount));
    // A hundred tenths of a millimetre make one centimetre, so a sum of 2970 shows as 29.7.
    m_labelHeightTotal->setText(QString::asprintf("%.1f厘米", m_nHeightSum * 0.01));
    m_labelWidthTotal->setText(QString::asprintf("%.1f厘米", m_nWidthSum * 0.01));
    // The boxes are set with their signals blocked and the two Show methods are called directly.
    // The toggled signal comes only on a change, and a new box starts cleared, so for equal sizes
    // it would not fire and the edits would stay empty.
    const QSignalBlocker blockHeights(m_checkKeepHeights), blockWidths(m_checkKeepWidths);
    m_checkKeepHeights->setChecked(!m_bSameHeight);
    m_checkKeepWidths->setChecked(!m_bSameWidth);
    ShowRows(m_bSameHeight);
    ShowColumns(m_bSameWidth);
    // Set after ShowColumns, which would clear it. The edit is disabled at this point, and
    // clearing the keep box replaces this 20.0 with the width of the first selected column.
    if (!m_bSameWidth && m_bSameHeight)
        m_editWidth->setText(Millimetres(200));
    if (!m_bSameHeight && m_bSameWidth)
        m_editHeight->setText(Millimetres(80));
}

// Empties the row edits and switches them and their buttons on or off together. When shown, they
// are refilled from m_first and not from m_rect, which a refused CommitData may have left holding
// typed values.
void CRowHeightColumnWidthDlg::ShowRows(bool show) {
    for (CFilterEdit *e : {m_editStartRow, m_editEndRow, m_editHeight}) {
        e->setEnabled(show);
        e->clear();
        m_stepButtons[e].first->setEnabled(show);
        m_stepButtons[e].second->setEnabled(show);
    }
    if (!show)
        return;
    m_editStartRow->setText(QString::number(m_first.top + 1));
    m_editEndRow->setText(QString::number(m_first.bottom + 1));
    m_editHeight->setText(Millimetres(m_nFirstHeight));
}

// The column counterpart of ShowRows, with letters in place of 1-based numbers.
void CRowHeightColumnWidthDlg::ShowColumns(bool show) {
    for (CFilterEdit *e : {m_editStartColumn, m_editEndColumn, m_editWidth}) {
        e->setEnabled(show);
        e->clear();
        m_stepButtons[e].first->setEnabled(show);
        m_stepButtons[e].second->setEnabled(show);
    }
    if (!show)
        return;
    m_editStartColumn->setText(ColumnIndexToLetters(m_first.left));
    m_editEndColumn->setText(ColumnIndexToLetters(m_first.right));
    m_editWidth->setText(Millimetres(m_nFirstWidth));
}

QAbstractButton *CRowHeightColumnWidthDlg::StepButton(CFilterEdit *edit, bool up) const {
    // An edit without buttons yields null here, and the hash is left as it is.
    const auto buttons = m_stepButtons.value(edit);
    return up ? buttons.first : buttons.second;
}

int CRowHeightColumnWidthDlg::Tenths(const CFilterEdit *edit) {
    // Typed 8.29 gives 82.9 and so 82; -8.29 gives -82, which CommitData refuses. Text that is no
    // number, such as an empty edit or a lone minus sign, converts to 0.
    const double tenths = edit->text().trimmed().toDouble() * 10;
    // Truncated as typed: a hair of rounding error must not lose a unit.
    return int(tenths >= 0 ? std::floor(tenths + 1e-7) : std::ceil(tenths - 1e-7));
}

int CRowHeightColumnWidthDlg::RowOf(const CFilterEdit *edit) {
    return TextToInt(edit->text()) - 1;
}

int CRowHeightColumnWidthDlg::ColumnOf(const CFilterEdit *edit) {
    const QString letters = edit->text().trimmed().toUpper();
    // The -1 for an empty edit fails the range checks in LeaveEdit and CommitData, and lets a step
    // up land on the first column.
    return letters.isEmpty() ? -1 : ColumnLettersToIndex(letters);
}

void CRowHeightColumnWidthDlg::Step(CFilterEdit *edit, int delta) {
    if (edit == m_editHeight || edit == m_editWidth) {
        const double value = edit->text().trimmed().toDouble();
        // For sizes, only the limit in the direction of the step is tested, on the value before
        // the step: 200 cannot go up, but a typed 250 can still come down to 249.9. The small
        // tolerance treats a rounding remainder as 0.
        if ((delta > 0 && value >= 200) || (delta < 0 && value <= 0.00001)) {
            QApplication::beep();
            return;
        }
        edit->OfferText(QString::asprintf("%.1f", value + 0.1 * delta));
        return;
    }
    const bool column = edit == m_editStartColumn || edit == m_editEndColumn;
    const int value = column ? ColumnOf(edit) : RowOf(edit);
    const int next = value + delta, last = (column ? m_nColumnCount : m_nRowCount) - 1;
    // For rows and columns the value after the step is tested, in 0-based terms. With 20 rows, a
    // shown 20 is index 19, and a step up to 20 passes the last index 19 and beeps.
    if (next < 0 || next > last) {
        QApplication::beep();
        return;
    }
    edit->OfferText(column ? ColumnIndexToLetters(next) : QString::number(next + 1));
}

// Runs when an edit is finished and only beeps; the text and the focus stay as they are. It looks
// at one edit alone, so a first row after the last row goes unnoticed until CommitData.
void CRowHeightColumnWidthDlg::LeaveEdit(CFilterEdit *edit) {
    // ShowRows and ShowColumns empty the edits they disable, and an empty column reads as -1, so
    // without this test a kept direction could beep.
    if (!edit->isEnabled())
        return;
    bool ok = true;
    if (edit == m_editHeight || edit == m_editWidth) {
        const double value = edit->text().trimmed().toDouble();
        // Tested on the millimetres as typed, before truncation: 200.05 beeps here, yet CommitData
        // cuts it to 2000 tenths and accepts it.
        ok = value >= 0 && value <= 200;
    } else if (edit == m_editStartColumn || edit == m_editEndColumn) {
        const int c = ColumnOf(edit);
        ok = c >= 0 && c < m_nColumnCount;
    } else {
        const int r = RowOf(edit);
        ok = r >= 0 && r < m_nRowCount;
    }
    if (!ok)
        QApplication::beep();
}

// The fixed false lets CommitData end a failed check with a single return.
bool CRowHeightColumnWidthDlg::Refuse(const QString &message, CFilterEdit *edit) {
    platform::ShowMessage(message, platform::MB_ICONWARNING);
    edit->setFocus();
    edit->selectAll();
    return false;
}

bool CRowHeightColumnWidthDlg::CommitData() {
    // These flags tell the caller which results count. With both boxes ticked there is nothing to
    // check and the dialog's data is accepted at once.
    m_bApplyHeights = !m_checkKeepHeights->isChecked();
    m_bApplyWidths = !m_checkKeepWidths->isChecked();
    if (!m_bApplyHeights && !m_bApplyWidths)
        return true;
    // Starts again from the original selection, since an earlier refused attempt may have left
    // typed values in m_rect. A kept direction thus carries the selection's own range; its size is
    // not reset, so m_nHeight and m_nWidth mean something only together with their flag.
    m_rect = m_first;
    if (m_bApplyHeights) {
        m_rect.top = RowOf(m_editStartRow);
        m_rect.bottom = RowOf(m_editEndRow);
        m_nHeight = Tenths(m_editHeight);
    }
    if (m_bApplyWidths) {
        m_rect.left = ColumnOf(m_editStartColumn);
        m_rect.right = ColumnOf(m_editEndColumn);
        m_nWidth = Tenths(m_editWidth);
    }
    // Both ends are inclusive. Rows typed as 10 to 5 become 9 and 4 and fail, while a single row
    // has equal ends and passes. Each outcome is used only if its direction is to be applied.
    const bool rowsOk = m_rect.top >= 0 && m_rect.top <= m_rect.bottom && m_rect.bottom < m_nRowCount;
    const bool columnsOk = m_rect.left >= 0 && m_rect.left <= m_rect.right && m_rect.right < m_nColumnCount;
    // Compares tenths: a typed 200 is 2000 and passes, 200.1 is 2001 and does not. Zero is
    // allowed.
    const auto inRange = [](qint32 size) { return size >= 0 && size <= kMaxSize; };
    if (m_bApplyHeights && !rowsOk)
        return Refuse(QStringLiteral("开始行或终止行不合理！"), m_editStartRow);
    if (m_bApplyWidths && !columnsOk)
        return Refuse(QStringLiteral("开始栏或终止栏不合理！"), m_editStartColumn);
    if (m_bApplyHeights && m_bApplyWidths) {
        if (!inRange(m_nWidth) || !inRange(m_nHeight))
            return Refuse(QStringLiteral("行高或栏宽不合理！"), m_editHeight);
    } else if (m_bApplyWidths) {
        if (!inRange(m_nWidth))
            return Refuse(QStringLiteral("栏宽不合理！"), m_editWidth);
    } else if (!inRange(m_nHeight)) {
        // Only the case of heights alone gets here: both kept returned early, and the branches
        // above took every case with widths.
        return Refuse(QStringLiteral("行高不合理！"), m_editHeight);
    }
    return true;
}
