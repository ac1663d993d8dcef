/*
 * Lets the operator choose where whole rows and columns go into or come out of a report, and how
 * many; it changes no report itself. The constructor keeps the report's size and current cell, and
 * OnInitDialog turns them into the starting texts. From then on the edits hold the state: the
 * arrow buttons rewrite one edit at a time through Step. CommitData parses all four edits into the
 * public 0-based results and checks them, and Refuse handles each failed check. Rows show as
 * 1-based numbers and columns as letters, so parsing and display must convert in step.
 */
#include "reports/widgets/RowColumnDlg.h"

#include "app/GeneralTools.h"
#include "app/ProductInfo.h"
#include "app/ReportCells.h"
#include "platform/message/MessageService.h"
#include "ui/widgets/FilterEdit.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

CRowColumnDlg::CRowColumnDlg(bool insert, int rowCount, int columnCount, int currentRow, int currentColumn,
                             QWidget *parent)
    : CTqDlg(IDD, parent), m_bInsert(insert), m_nRowCount(rowCount), m_nColumnCount(columnCount),
      m_nCurrentRow(currentRow), m_nCurrentColumn(currentColumn) {
    auto *grid = new QGridLayout(this);
    auto edit = [this](const QString &pattern, int limit) {
        auto *e = new CFilterEdit(this);
        e->SetPattern(pattern, limit);
        return e;
    };
    m_editStartRow = edit(QStringLiteral("STRING DIGIT"), 3);
    m_editRows = edit(QStringLiteral("STRING DIGIT"), 3);
    m_editStartColumn = edit(QStringLiteral("STRING CHAR"), 2);
    m_editColumns = edit(QStringLiteral("STRING DIGIT"), 2);
    // Each edit's buttons must be in m_stepButtons before withSteps runs: its operator[] would
    // insert a pair of null buttons for an edit not yet entered.
    for (CFilterEdit *e : {m_editStartRow, m_editRows, m_editStartColumn, m_editColumns}) {
        auto *up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        auto *down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        // The edit is captured by value, since the loop variable is gone by the time a button is
        // clicked.
        connect(up, &QToolButton::clicked, this, [this, e] { Step(e, 1); });
        connect(down, &QToolButton::clicked, this, [this, e] { Step(e, -1); });
        m_stepButtons.insert(e, {up, down});
    }
    auto withSteps = [this](CFilterEdit *e) {
        auto *box = new QHBoxLayout;
        box->setSpacing(0);
        box->addWidget(e);
        box->addWidget(m_stepButtons[e].first);
        box->addWidget(m_stepButtons[e].second);
        return box;
    };
    m_rowLabel = new QLabel(this);
    m_columnLabel = new QLabel(this);
    grid->addWidget(new QLabel(QStringLiteral("从第"), this), 0, 0);
    grid->addLayout(withSteps(m_editStartRow), 0, 1);
    grid->addWidget(m_rowLabel, 0, 2);
    grid->addLayout(withSteps(m_editRows), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("行"), this), 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("从第"), this), 1, 0);
    grid->addLayout(withSteps(m_editStartColumn), 1, 1);
    grid->addWidget(m_columnLabel, 1, 2);
    grid->addLayout(withSteps(m_editColumns), 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("栏"), this), 1, 4);
    auto *buttons = new QDialogButtonBox(this);
    SetOkButton(buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole));
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    grid->addWidget(buttons, 2, 0, 1, 5);
    setWindowTitle(QStringLiteral("行、栏操作"));
}

void CRowColumnDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    m_rowLabel->setText(m_bInsert ? QStringLiteral("行处开始增加") : QStringLiteral("行处开始删除"));
    m_columnLabel->setText(m_bInsert ? QStringLiteral("栏处开始增加") : QStringLiteral("栏处开始删除"));
    // The edit shows the row 1-based, so current row 4 appears as 5; CommitData takes the 1 off
    // again.
    m_editStartRow->setText(QString::number(m_nCurrentRow + 1));
    m_editStartColumn->setText(ColumnIndexToLetters(m_nCurrentColumn));
    // A count of 0 leaves that direction alone, so the operator fills in only the count that is
    // wanted. The row count gets the focus with its text selected, and typing replaces the 0.
    m_editRows->setText(QStringLiteral("0"));
    m_editColumns->setText(QStringLiteral("0"));
    m_editRows->setFocus();
    m_editRows->selectAll();
}

QAbstractButton *CRowColumnDlg::StepButton(CFilterEdit *edit, bool up) const {
    // value() gives a pair of null pointers for an edit without buttons and adds no entry to the
    // hash, so the result can be null.
    const auto buttons = m_stepButtons.value(edit);
    return up ? buttons.first : buttons.second;
}

void CRowColumnDlg::Step(CFilterEdit *edit, int delta) {
    const bool column = edit == m_editStartColumn;
    int low = 0, high = 0, value = 0;
    if (edit == m_editStartRow) {
        low = 1;
        high = m_nRowCount;
    } else if (column) {
        high = m_nColumnCount - 1;
    } else {
        high = edit == m_editRows ? kMaxRows - m_nRowCount : kMaxColumns - m_nColumnCount;
    }
    if (column) {
        const QString letters = edit->text().trimmed().toUpper();
        // An empty column counts as -1, one before the first: a step up gives index 0, while a
        // step down gives -2 and beeps.
        value = letters.isEmpty() ? -1 : ColumnLettersToIndex(letters);
    } else {
        value = TextToInt(edit->text());
    }
    const int next = value + delta;
    // The result of the step is tested, not the text it starts from. In a report of 20 rows a
    // typed start row of 50 steps down to 49, which is still above 20, so it beeps and the text
    // stays.
    if (next < low || next > high) {
        QApplication::beep();
        return;
    }
    edit->OfferText(column ? ColumnIndexToLetters(next) : QString::number(next));
}

// Returns false every time, so a check in CommitData can show its message, put the cursor on the
// edit at fault and reject the input in one return statement.
bool CRowColumnDlg::Refuse(const QString &message, CFilterEdit *edit) {
    platform::ShowMessage(message, platform::MB_ICONWARNING, ProductTitle());
    edit->setFocus();
    edit->selectAll();
    return false;
}

bool CRowColumnDlg::CommitData() {
    const QString letters = m_editStartColumn->text().trimmed().toUpper();
    // The results are written before they are checked, so after a refusal they hold the rejected
    // values; they count only once this method has returned true.
    m_nStartRow = TextToInt(m_editStartRow->text()) - 1;
    m_nStartColumn = letters.isEmpty() ? -1 : ColumnLettersToIndex(letters);
    m_nRows = TextToInt(m_editRows->text());
    m_nColumns = TextToInt(m_editColumns->text());
    // The start may equal the row count, one past the last row: with 20 rows, a typed 21 becomes
    // 20 and passes. Both starts are checked even when their count is 0.
    if (m_nStartRow < 0 || m_nStartRow > m_nRowCount)
        return Refuse(QStringLiteral("开始行不合理！"), m_editStartRow);
    if (m_nStartColumn < 0 || m_nStartColumn > m_nColumnCount)
        return Refuse(QStringLiteral("开始栏不合理！"), m_editStartColumn);
    if (m_bInsert) {
        // Growth is bounded by the room left under the maximum, wherever the start lies: a report
        // of 890 rows takes at most 10 more.
        if (m_nRows < 0 || m_nRows > kMaxRows - m_nRowCount)
            return Refuse(QStringLiteral("企图增加的行数太多！"), m_editRows);
        if (m_nColumns < 0 || m_nColumns > kMaxColumns - m_nColumnCount)
            return Refuse(QStringLiteral("企图增加的栏数太多！"), m_editColumns);
    } else {
        // This limit needs a start already known to be in range. With 20 rows and a typed start of
        // 18, the index is 17 and up to 3 rows may go; a start one past the end leaves only 0.
        if (m_nRows < 0 || m_nRows > m_nRowCount - m_nStartRow)
            return Refuse(QStringLiteral("企图删除的行数太多！"), m_editRows);
        if (m_nColumns < 0 || m_nColumns > m_nColumnCount - m_nStartColumn)
            return Refuse(QStringLiteral("企图删除的栏数太多！"), m_editColumns);
    }
    return true;
}
