// Voucher lines from an entry template: expansion of subject patterns and the evaluation of
// the template's formulas pass by pass.
#include "accounting/TemplateVoucher.h"

#include "accounting/ZwSubt.h"
#include "app/AmountText.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/Money.h"
#include "platform/message/MessageService.h"

#include <cmath>

namespace {

// Labels are one or two digits: a pass beyond them can make no line.
constexpr int kLastPass = 99;

// A subject that exists and has no child subjects.
bool TemplateVoucherIsLeafSubject(const QString &code, platform::Database &db) {
    CZwSubt subject(1);
    subject.m_texts[CZwSubt::KNO] = code;
    // The lookup covers the code itself and everything below it, so only a result of 1 means a
    // stored subject standing alone; 0 is no match, and a subject with children gives more.
    return subject.LoadFirst(&db, CTqData::CodeAndBelow, false) == 1;
}

} // namespace

QString TemplateVoucherLogNote(const QString &templateName) {
    return QStringLiteral("使用分录模板“") + templateName + QStringLiteral("”生成记账凭证");
}

CTemplateVoucherGenerator::CTemplateVoucherGenerator(const QString &n, int year, int month, int day,
                                                     platform::Database &db, CLogWriter &log)
    : m_n(n), m_nYear(year), m_nMonth(month), m_nDay(day), m_db(db), m_log(log) {}

bool CTemplateVoucherGenerator::Open() {
    if (GetEntryTemplate(m_template, m_n, m_db).isEmpty()) {
        platform::Warn(QStringLiteral("无此凭证分录模板！"));
        return false;
    }
    // -1 marks a generation not yet started: Press and OkCaption both test for it, and
    // PrepareEvaluator moves it to 0.
    m_nCurrent = -1;
    m_nMade = 0;
    return true;
}

QString CTemplateVoucherGenerator::Caption() const {
    return QStringLiteral("利用分录模板--(") + m_template.N + u')' + m_template.NA +
           QStringLiteral("：自动生成凭证");
}

QString CTemplateVoucherGenerator::Date() const {
    // 5 March 2024 gives 20240000 + 300 + 5 = 20240305; the padding keeps eight digits for years
    // below 1000.
    return QString::number(m_nYear * 10000 + m_nMonth * 100 + m_nDay).rightJustified(8, u'0');
}

QString CTemplateVoucherGenerator::OkCaption() const {
    if (m_nCurrent < 0)
        return QStringLiteral("开始(&S)");
    if (m_nMade < m_lines.size())
        return QStringLiteral("继续(&S)");
    return QStringLiteral("确认(&S)");
}

// The first press prepares everything and goes straight on into the loop; later presses resume at
// m_nCurrent. With pause set, a press ends after one line that was made or dropped, otherwise it
// runs until no line is pending. Only a further press after that writes the log and confirms.
CTemplateVoucherGenerator::Step CTemplateVoucherGenerator::Press(bool pause) {
    if (m_nCurrent < 0) {
        if (!StartGeneration())
            return Step::Cancelled;
    } else if (m_nMade >= m_lines.size()) {
        m_log.Write(1, 5, TemplateVoucherLogNote(m_template.NA));
        return Step::Confirmed;
    }
    // Made lines stay in m_lines and are merely counted, while dropped ones are removed, so the
    // work is done when both numbers meet. With labels 0, 1, 0, pass 0 makes the first and third
    // lines, and pass 1 skips the first and makes the second: 3 of 3.
    while (m_nMade < m_lines.size()) {
        if (m_nCurrent > m_lines.size() - 1)
            NextTemplateLine();
        // Moving on may have ended the last pass and cut the pending lines, leaving nothing at
        // m_nCurrent to evaluate.
        if (m_nMade >= m_lines.size())
            break;
        const int result = EvaluateTemplateLine();
        if (result != kSkipped && pause)
            break;
    }
    return Step::Stay;
}

void CTemplateVoucherGenerator::PrepareEvaluator() {
    m_eval.SetYearDatabase(&m_db);
    m_eval.SelectAccountDatabase(m_db.GetName());
    // Replacing the whole context drops the debit and credit totals of an earlier run, which the
    // formulas would otherwise read.
    m_eval.m_voucher = CVoucherContext();
    m_eval.m_voucher.nYear = m_nYear;
    m_eval.m_voucher.nMonth = m_nMonth;
    m_eval.m_voucher.nDay = m_nDay;
    m_eval.m_voucher.further = QStringList(4, QString());
    m_eval.m_vars.Clear();
    m_eval.m_vars.m_nSoft = 1;
    m_eval.m_vars.m_nNo = 0;
    m_eval.m_vars.Load(&m_db);
    m_eval.m_bStripComments = true;
    m_eval.m_bLabelFilter = true;
    m_eval.m_nWantedLabel = 0;
    m_nCurrent = 0;
    m_nMade = 0;
    m_eval.Prepare();
}

bool CTemplateVoucherGenerator::LoadTemplateLines() {
    m_lines.clear();
    m_result.clear();
    const int n = LoadEntryLines(m_template.N, m_lines, m_db);
    if (n == 0) {
        platform::Warn(QStringLiteral("此模板未定义凭证分录行！"));
        return false;
    }
    // Expanding a line shifts only the entries behind it, so going from the last to the first
    // keeps the indexes still to come valid.
    for (int i = n - 1; i >= 0; --i)
        ExpandTemplateLine(i);
    return true;
}

// Replaces one line by a copy for each leaf subject its pattern matches. The line is taken out
// first, so a blank, unreadable or unmatched pattern leaves nothing in its place.
void CTemplateVoucherGenerator::ExpandTemplateLine(int index) {
    const CEntryLineRecord line = m_lines.takeAt(index);
    if (line.KNO.trimmed().isEmpty())
        return;
    QString condition = line.KNO;
    // The evaluator's switches are for the amount formulas; the pattern is evaluated plainly.
    const bool strip = m_eval.m_bStripComments, filter = m_eval.m_bLabelFilter;
    m_eval.m_bStripComments = false;
    m_eval.m_bLabelFilter = false;
    QVariantList values;
    // The pattern goes in through condition and comes back as the SQL condition on KNO, with its
    // bound values in values.
    const bool built = m_eval.BuildCodeFilter(condition, values, QStringLiteral("KNO"), QStringLiteral("-"));
    m_eval.m_bStripComments = strip;
    m_eval.m_bLabelFilter = filter;
    if (!built) {
        platform::Warn(QStringLiteral("科目“") + line.KNO + QStringLiteral("”出错！"));
        return;
    }
    QStringList codes;
    {
        platform::Recordset(&m_db).Scan(
            QStringLiteral("SELECT DISTINCT TRIM(KNO) FROM SUBT WHERE ") + condition, values,
            [&codes](const platform::RowView &row) { codes << row.GetTrimmedText(0); });
    }
    int inserted = 0;
    for (const QString &code : codes) {
        if (!TemplateVoucherIsLeafSubject(code, m_db))
            continue;
        CEntryLineRecord copy = line;
        copy.KNO = code;
        // A line at index 1 matching three leaf subjects fills 1, 2 and 3 in the order the query
        // returned them, and the line formerly at 2 ends up at 4.
        m_lines.insert(index + inserted, copy);
        ++inserted;
    }
}

bool CTemplateVoucherGenerator::StartGeneration() {
    PrepareEvaluator();
    return LoadTemplateLines();
}

void CTemplateVoucherGenerator::NextTemplateLine() {
    if (m_nCurrent < m_lines.size() - 1) {
        ++m_nCurrent;
        return;
    }
    // The end of the list closes a pass: the next one starts at the first line again and looks for
    // the next higher label.
    m_nCurrent = 0;
    ++m_eval.m_nWantedLabel;
    if (m_eval.m_nWantedLabel > kLastPass) {
        // No label reaches this pass: what is left cannot be made.
        while (m_lines.size() > m_nMade)
            m_lines.removeLast();
    }
}

QString CTemplateVoucherGenerator::ErrorText() {
    int code = 0, position = 0;
    QString text;
    m_eval.GetError(&code, text, &position);
    return text;
}

int CTemplateVoucherGenerator::EvaluateTemplateLine() {
    const CEntryLineRecord t = m_lines.at(m_nCurrent);
    CVoucherLineRecord line;
    line.F = t.nDirection;
    line.KNO = t.KNO;
    // Set before any formula runs, so that all three are evaluated in the context of this line's
    // subject.
    m_eval.m_voucher.strSubject = t.KNO;

    m_eval.m_bLabelFilter = true;
    double amount = 0;
    const bool amountOk = m_eval.EvaluateNumber(&amount, t.FML);
    // Tested before amountOk, because a line of another pass must stay in the list for its turn
    // instead of being dropped for a failed amount.
    if (m_eval.m_nFoundLabel != m_eval.m_nWantedLabel) {
        NextTemplateLine();
        return kSkipped;
    }
    QString amountText;
    if (amountOk) {
        line.MY = Amount::FromDouble(amount);
        amountText = line.MY.Format(0, 0, 2);
    } else {
        amountText = ErrorText();
    }

    // The amount formula alone decides the pass; quantity and summary are then evaluated without
    // regard to labels.
    m_eval.m_bLabelFilter = false;
    double quantity = 0;
    const bool quantityOk = m_eval.EvaluateNumber(&quantity, t.FMLNU);
    QString quantityText;
    if (quantityOk) {
        line.NU = Quantity::FromDouble(quantity);
        quantityText = line.NU.Format(0, 0, 4);
    } else {
        quantityText = ErrorText();
    }

    QString summary;
    int type = CCaculate::kText;
    const bool summaryOk = m_eval.Evaluate(summary, &type, t.MRY);
    line.MRY = summaryOk ? summary : ErrorText();

    // A line is made only when every one of its formulas gave a value: an amount that failed
    // must not turn into a line of amount 0 because its quantity happened to work.
    const bool ok = amountOk && quantityOk && summaryOk;

    m_display.summary = line.MRY;
    m_display.summaryFormula = t.MRY;
    m_display.subject = t.KNO;
    m_display.direction = line.F < 0 ? QStringLiteral("贷") : QStringLiteral("借");
    m_display.amount = amountText;
    m_display.amountFormula = t.FML;
    m_display.quantity = quantityText;
    m_display.quantityFormula = t.FMLNU;

    if (ok && !line.IsZero()) {
        // The running totals the next lines' formulas read, summed to the cent.
        (line.F >= 1 ? m_eval.m_voucher.debitTotal : m_eval.m_voucher.creditTotal) += line.MY;
        m_result << line;
        ++m_nMade;
        NextTemplateLine();
    } else {
        // The next line slides into m_nCurrent, so advancing here would pass over it. If the last
        // line was removed, the index lies beyond the end and Press starts the next pass. Lines
        // that came out as zero go this way too.
        m_lines.removeAt(m_nCurrent);
    }
    // By now m_nCurrent and m_nMade have moved on, so the line just evaluated is described by
    // m_display; skipped lines never get here.
    if (m_onLineEvaluated)
        m_onLineEvaluated();
    return ok ? kMade : kDropped;
}
