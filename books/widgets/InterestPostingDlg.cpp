// The interest table's posting dialog; see the header.
#include "books/widgets/InterestPostingDlg.h"

#include "app/ProductInfo.h"
#include "books/InterestTable.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/ConfirmRow.h"
#include "ui/widgets/FilterEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace interestpost;

// Asks for the date and summary of the interest lines to be posted and keeps both once they are
// accepted. The constructor takes the default date, OnInitDialog spreads it over three edits, and
// every text change runs UpdateOk, which switches the OK button. CommitData has
// CheckInterestPosting judge the texts and then replaces m_strDate and m_strSummary, which
// GetResults hands out; before that they still hold the defaults.
CInterestPostingDlg::CInterestPostingDlg(platform::Database *db, const QString &defaultDate, QWidget *parent)
    : CTqDlg(IDD, parent), m_pDb(db), m_strDate(defaultDate) {
    setWindowTitle(ProductTitle() + QStringLiteral("(利息记账)"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    const auto edit = [this](int id) {
        auto *e = new CFilterEdit(this);
        e->setObjectName(QString::number(id));
        return e;
    };
    m_editYear = edit(kYear);
    m_editMonth = edit(kMonth);
    m_editDay = edit(kDay);
    m_editSummary = edit(kSummary);
    grid->addWidget(new QLabel(QStringLiteral("记账日期："), this), 0, 0);
    grid->addWidget(m_editYear, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("年"), this), 0, 2);
    grid->addWidget(m_editMonth, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("月"), this), 0, 4);
    grid->addWidget(m_editDay, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("日"), this), 0, 6);
    grid->addWidget(new QLabel(QStringLiteral("摘    要："), this), 1, 0);
    grid->addWidget(m_editSummary, 1, 1, 1, 6);
    layout->addLayout(grid);
    AddConfirmCancelRow(*this, layout, m_btnOk, m_btnCancel);
    // Connected after the button row is added, because UpdateOk uses m_btnOk and already runs
    // while OnInitDialog sets the texts.
    for (CFilterEdit *e : {m_editYear, m_editMonth, m_editDay, m_editSummary})
        connect(e, &CFilterEdit::textChanged, this, [this] { UpdateOk(); });
}

CFilterEdit *CInterestPostingDlg::Edit(int id) const {
    switch (id) {
    case kYear:
        return m_editYear;
    case kMonth:
        return m_editMonth;
    case kDay:
        return m_editDay;
    case kSummary:
        return m_editSummary;
    default:
        return nullptr;
    }
}

void CInterestPostingDlg::OnInitDialog() {
    CTqDlg::OnInitDialog();
    const int widths[3] = {4, 2, 2};
    CFilterEdit *dates[3] = {m_editYear, m_editMonth, m_editDay};
    for (int i = 0; i < 3; ++i) {
        dates[i]->SetPattern(QStringLiteral("STRING DIGIT"));
        dates[i]->setMaxLength(widths[i]);
    }
    m_editSummary->SetPattern(QStringLiteral("STRING NOT |[]'\""));
    m_editSummary->setMaxLength(40);
    // Splits YYYYMMDD by position: "20241231" gives "2024", "12" and "31"; a shorter date leaves
    // the later parts empty.
    m_editYear->setText(m_strDate.left(4));
    m_editMonth->setText(m_strDate.mid(4, 2));
    m_editDay->setText(m_strDate.mid(6, 2));
    m_editSummary->setText(m_strSummary);
    // setText reports only a text that really changed, so this call settles the button whatever
    // the edits held before.
    UpdateOk();
}

// Tests for empty texts only: a single blank enables OK, and judging the content is left to
// CheckInterestPosting.
void CInterestPostingDlg::UpdateOk() {
    bool all = true;
    for (CFilterEdit *e : {m_editYear, m_editMonth, m_editDay, m_editSummary})
        all = all && !e->text().isEmpty();
    m_btnOk->setEnabled(all);
}

bool CInterestPostingDlg::CommitData() {
    // The button state is tested here as well, so a commit that does not come from a click cannot
    // pass with an empty text.
    if (!m_pDb || !m_btnOk->isEnabled())
        return false;
    const CInterestCheck r = CheckInterestPosting(*m_pDb, m_editYear->text(), m_editMonth->text(),
                                                  m_editDay->text(), m_editSummary->text());
    if (!r.bOk) {
        platform::MessageBox(r.sMessage, QString(), platform::MB_OK | platform::MB_ICONERROR, this);
        if (CFilterEdit *e = Edit(r.nFocus))
            e->setFocus();
        return false;
    }
    // The date comes from the check's result, the summary from the edit without its outer blanks.
    m_strDate = r.sStartDate;
    m_strSummary = m_editSummary->text().trimmed();
    return true;
}
