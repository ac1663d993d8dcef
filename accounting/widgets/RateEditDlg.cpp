/*
 * Edits one exchange rate of a currency, a date with a foreign and a base amount, and stores it on
 * OK. For a change, the constructor reads the rate from the database again and keeps that reading
 * in m_loaded, which Store compares with the input and hands to ReplaceRate. CommitData runs Store
 * under the database error guard and then reports the rate as unchanged, stored or not stored.
 * Store takes its input straight from the fields and leaves its results in m_rec and two flags.
 */
#include "accounting/widgets/RateEditDlg.h"

#include "accounting/SetupChecks.h"
#include "app/LogTask.h"
#include "app/ProductInfo.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/FilterEdit.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

namespace {
const QString kRateEditDlgCaption = ProductTitle();
constexpr int kRateEditDlgLogCurrencies = 20; // 外币账户设置
} // namespace

CRateEditDlg::CRateEditDlg(platform::Database *pDb, const CCurrencyRecord &currency, bool bAdd,
                           const CRateRecord &rec, int nYear, QWidget *parent)
    : CPlacementDlg(IDD, parent), m_pDb(pDb), m_strCurrency(currency.WNO), m_currency(currency), m_bAdd(bAdd),
      m_nYear(nYear), m_strOldDate(rec.T), m_rec(rec) {
    m_nPlaceMode = 10; // without a remembered place, the main window's bottom-right corner
    if (!bAdd) {
        // The rate as stored now, not as the list read it before: what the dialog shows is what
        // its save may replace.
        m_loaded.emplace(LoadRateForSave(currency.WNO, rec.T, *pDb));
        // If the rate is no longer stored, the reading is empty and m_rec keeps the values the
        // caller passed in, so the fields still have something to show.
        if (!m_loaded->Get().isEmpty())
            m_rec = m_loaded->Get().first();
    }
    auto *form = new QFormLayout(this);
    m_editYear = new CFilterEdit(this);
    m_editMonth = new CFilterEdit(this);
    m_editDay = new CFilterEdit(this);
    m_editForeign = new CFilterEdit(this);
    m_editBase = new CFilterEdit(this);
    auto *date = new QWidget(this);
    auto *h = new QHBoxLayout(date);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(m_editYear);
    h->addWidget(new QLabel(QStringLiteral("年"), date));
    h->addWidget(m_editMonth);
    h->addWidget(new QLabel(QStringLiteral("月"), date));
    h->addWidget(m_editDay);
    h->addWidget(new QLabel(QStringLiteral("日"), date));
    form->addRow(QStringLiteral("设置时间"), date);
    form->addRow(QStringLiteral("外币数"), m_editForeign);
    form->addRow(QStringLiteral("本位币数"), m_editBase);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("&S.确认"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&X.取消"), QDialogButtonBox::RejectRole);
    form->addRow(buttons);
    SetOkButton(ok);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    m_editYear->SetPattern(QStringLiteral("STRING DIGIT"));
    m_editYear->setMaxLength(4);
    for (CFilterEdit *e : {m_editMonth, m_editDay}) {
        e->SetPattern(QStringLiteral("STRING DIGIT"));
        e->setMaxLength(2);
    }
    for (CFilterEdit *e : {m_editForeign, m_editBase}) {
        e->SetPattern(QStringLiteral("NUMBER"), 12, 2);
        e->setMaxLength(14);
    }
}

void CRateEditDlg::OnInitDialog() {
    CPlacementDlg::OnInitDialog();
    if (m_bAdd) {
        setWindowTitle(QStringLiteral("增加汇率..."));
        const QDate today = QDate::currentDate();
        // The year comes from the caller while month and day are today's: with m_nYear 2023, on 5
        // March 2024 the dialog proposes 2023, 3 and 5.
        m_editYear->setText(QString::number(m_nYear));
        m_editMonth->setText(QString::number(today.month()));
        m_editDay->setText(QString::number(today.day()));
        // Only the foreign amount is preset, so the user enters the base amount for 100 foreign
        // units unless this is changed.
        m_editForeign->setText(QStringLiteral("100"));
    } else {
        setWindowTitle(QStringLiteral("修改汇率..."));
        // T holds the date as eight characters, year first: "20240305" is split into 2024, 03 and
        // 05.
        m_editYear->setText(m_rec.T.mid(0, 4));
        m_editMonth->setText(m_rec.T.mid(4, 2));
        m_editDay->setText(m_rec.T.mid(6, 2));
        m_editForeign->setText(m_rec.MY1.Text());
        m_editBase->setText(m_rec.MY2.Text());
    }
    m_editYear->setFocus();
}

bool CRateEditDlg::CommitData() {
    // Every OK says in the status bar and the information box what it stored, or that it stored
    // nothing, so that an earlier "已存盘" is not read as this one's.
    bool stored = false;
    // Store only sets this flag and does not reset it, so it is cleared for each OK.
    m_bUnchanged = false;
    // The result starts as false, so a database error that ends Store early is reported as not
    // stored and the function returns false.
    platform::GuardDbErrors([&] { stored = Store(); });
    // Tested before stored, because Store returns true for an unchanged rate as well.
    if (m_bUnchanged)
        platform::ReportAction(QStringLiteral("未存盘：") + RateLabel(m_strOldDate) +
                               QStringLiteral("（未修改）"));
    else if (stored)
        platform::ReportAction(QStringLiteral("已存盘：") + RateLabel(m_rec.T));
    else
        platform::ReportAction(QStringLiteral("未存盘：") + RateLabel(m_bAdd ? QString() : m_strOldDate));
    return stored;
}

// An empty date stands for a rate that has none yet. CommitData passes one after a failed add,
// when the typed date may not even be valid.
QString CRateEditDlg::RateLabel(const QString &date) const {
    if (date.isEmpty())
        return QStringLiteral("外币%1的新汇率").arg(m_strCurrency);
    return RateName(m_strCurrency, date);
}

// Returns true when the rate was written or needed no writing. After a refusal it returns false,
// with the message already shown and the focus moved to a field.
bool CRateEditDlg::Store() {
    QString date, message;
    const RateField field = CheckRateInput(m_editYear->text(), m_editMonth->text(), m_editDay->text(),
                                           m_editForeign->text(), m_editBase->text(), date, message);
    if (field != RateField::None) {
        // The numeric value of RateField picks the field, so the order here must follow that of
        // the enum. The null entry is not reached, as None has been ruled out.
        QWidget *edits[] = {nullptr, m_editYear, m_editMonth, m_editDay, m_editForeign, m_editBase};
        platform::MessageBox(message, kRateEditDlgCaption, platform::MB_OK | platform::MB_ICONERROR, this);
        edits[int(field)]->setFocus();
        return false;
    }
    CRateRecord rate;
    rate.T = date;
    rate.MY1 = Amount::FromDouble(QLocale::c().toDouble(m_editForeign->text().trimmed()));
    rate.MY2 = Amount::FromDouble(QLocale::c().toDouble(m_editBase->text().trimmed()));
    // The order of the tests matters: m_loaded is filled only for a change, and first() needs a
    // rate in it. A rate that was already gone when the dialog opened does not count as unchanged
    // and goes on to ReplaceRate.
    if (!m_bAdd && !m_loaded->Get().isEmpty() && rate == m_loaded->Get().first()) {
        // Left as loaded: nothing is written, and nothing is logged.
        m_rec = rate;
        m_bUnchanged = true;
        return true;
    }
    QString refusal;
    // The date itself can be edited, so ReplaceRate gets the old date along with the new rate.
    // m_loaded is dereferenced only in the branch where it has been filled.
    const RateSave saved = m_bAdd
                               ? AddRate(m_currency, rate, *m_pDb, refusal)
                               : ReplaceRate(m_strCurrency, m_strOldDate, rate, *m_loaded, *m_pDb, refusal);
    if (saved == RateSave::ChangedElsewhere) {
        // An add has no earlier rate that could differ, only the currency record it was given, so
        // the flag is set for an add and cleared for a change.
        m_bCurrencyChanged = m_bAdd;
        platform::MessageBox(refusal, kRateEditDlgCaption, platform::MB_OK | platform::MB_ICONEXCLAMATION,
                             this);
        m_editBase->setFocus();
        return false;
    }
    if (saved == RateSave::DateTaken) {
        platform::MessageBox(RateDateTakenText(), kRateEditDlgCaption, platform::MB_OK, this);
        m_editYear->setFocus();
        return false;
    }
    // Reached only once the store has accepted the rate. After a refusal m_rec keeps its earlier
    // values and no log entry is written.
    m_rec = rate;
    WriteAppLog(this, kRateEditDlgLogCurrencies,
                (m_bAdd ? QStringLiteral("设置外币(") : QStringLiteral("修改外币(")) + m_strCurrency +
                    QStringLiteral(")的汇率，时间：") + date);
    return true;
}
