// Making voucher lines from an entry template: the logic of the dialog "利用凭证分录模板生成
// 凭证".
//
// Each template line's subject pattern is expanded into the lowest-level subjects it covers;
// then the summary, amount and quantity formulas of every expanded line are evaluated on the
// accounting evaluator in the voucher's context (its date, the line's own subject, the totals
// of the lines made so far). The label of the amount formula ("1:", "2:" ...) names the pass
// a line is made in: unlabelled lines first, then the lines labelled 1, and so on, so that a
// balancing line can use the totals of the lines before it. The operator may watch the lines
// one at a time (pause mode). The result is an array of voucher lines; nothing is written to
// the data file here.
#pragma once

#include "accounting/EntryTemplates.h"
#include "accounting/VoucherRecord.h"
#include "ui/CaculateChild.h"

#include <QString>
#include <functional>

class CLogWriter;
namespace platform {
class Database;
}

// What the dialog shows of the line evaluated last: the result and the template's formula of
// the summary, subject, direction, amount and quantity.
struct CTemplateLineDisplay {
    QString summary, summaryFormula;
    QString subject;
    QString direction; // "借" or "贷"
    QString amount, amountFormula;
    QString quantity, quantityFormula;
};

class CTemplateVoucherGenerator {
public:
    // What a press of the OK button leads to.
    enum class Step { Stay, Confirmed, Cancelled };
    enum { kSkipped = 2, kMade = 1, kDropped = 0 };

    // Works on db; the vouchers it makes are logged to log.
    CTemplateVoucherGenerator(const QString &n, int year, int month, int day, platform::Database &db,
                              CLogWriter &log);

    // Reads the template; false ("无此凭证分录模板！" shown) when there is none.
    bool Open();
    // "利用分录模板--(N)name：自动生成凭证".
    QString Caption() const;

    // A press of the OK button: the first starts (loads, expands and evaluates), the next ones
    // go on; once every line is made the next press confirms (and logs). Pause: stop after each
    // line made or dropped in the current pass. Database errors of formulas reach the caller.
    Step Press(bool pause);
    QString OkCaption() const;

    void PrepareEvaluator();
    // False ("此模板未定义凭证分录行！" shown) when the template has no line.
    bool LoadTemplateLines();
    void ExpandTemplateLine(int index);
    bool StartGeneration();
    void NextTemplateLine();
    int EvaluateTemplateLine();

    const CEntryTemplateRecord &Template() const { return m_template; }
    const CEntryLineArray &TemplateLines() const { return m_lines; }
    const CVoucherLineArray &ResultLines() const { return m_result; }
    const CTemplateLineDisplay &Display() const { return m_display; }
    CCaculateChild &Evaluator() { return m_eval; }
    int CurrentLine() const { return m_nCurrent; }
    int MadeCount() const { return m_nMade; }
    int Pass() const { return m_eval.m_nWantedLabel; }
    // The voucher date as eight digits.
    QString Date() const;

    // Called after every evaluated line, so that a window can repaint at once.
    std::function<void()> m_onLineEvaluated;

private:
    QString ErrorText();

    QString m_n;
    int m_nYear, m_nMonth, m_nDay;
    platform::Database &m_db;
    CLogWriter &m_log;
    CEntryTemplateRecord m_template;
    CCaculateChild m_eval;
    CEntryLineArray m_lines;
    CVoucherLineArray m_result;
    CTemplateLineDisplay m_display;
    int m_nCurrent = -1;
    int m_nMade = 0;
};

// The operation-log note of a confirmed template voucher.
QString TemplateVoucherLogNote(const QString &templateName);
