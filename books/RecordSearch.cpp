// The ledger record search; see the header.
#include "books/RecordSearch.h"

#include "app/TextChecks.h"
#include "app/TqDbset.h"
#include "platform/db/Recordset.h"

#include <QHash>

bool CSearchConditions::HasSearchText() const {
    return !sSummary.isEmpty() || !sSubjectCode.isEmpty() || !sAmountFrom.isEmpty() || !sAmountTo.isEmpty();
}

void CSearchLineRecord::Clear() {
    *this = CSearchLineRecord();
}

namespace recordsearch {

namespace {

// The leading whole number of a text, as a C reader of "%d" takes it; 0 when there is none.
int LeadingNumber(const QString &text) {
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    while (end < t.size() && t[end].isDigit() && t[end].unicode() < 128)
        ++end;
    bool ok = false;
    const int n = t.left(end).toInt(&ok);
    return ok ? n : 0;
}

QString TwoDigits(int month) {
    return QString::number(month).rightJustified(2, QLatin1Char('0'));
}

bool Typed(const QString &text) {
    return !text.trimmed().isEmpty();
}

// The amount condition: a closed range of cents, or nothing. Both amounts typed and different
// make a range; otherwise the first amount that is not zero is looked for alone.
struct AmountCondition {
    bool bAny = false;
    bool bRange = false;
    Amount from, to;
};

AmountCondition AmountConditionOf(const CSearchConditions &c) {
    const Amount from = Amount::FromText(c.sAmountFrom.trimmed());
    const Amount to = Amount::FromText(c.sAmountTo.trimmed());
    AmountCondition a;
    if (Typed(c.sAmountFrom) && Typed(c.sAmountTo) && from != to) {
        a.bAny = a.bRange = true;
        a.from = from;
        a.to = to;
    } else if (!from.IsZero() || !to.IsZero()) {
        a.bAny = true;
        a.from = a.to = from.IsZero() ? to : from;
    }
    return a;
}

// Codes of the account and every account below it: the code itself, or any code beginning with
// the code and "-" (those sort after "code-" and before "code.", as "." follows "-"). Bound
// values, so a typed character never acts as a wildcard.
void AddCodeCondition(QString &sql, QVariantList &values, const QString &code) {
    sql += QStringLiteral("(KNO=? Or (KNO>? And KNO<?))");
    values << code << code + QLatin1Char('-') << code + QLatin1Char('.');
}

bool ValidAmountText(const QString &text) {
    return IsNumericText(text.trimmed(), 0, 0) && Amount::Parse(text.trimmed()).has_value();
}

} // namespace

std::optional<CSearchRefusal> CheckConditions(CSearchConditions &c, platform::Database &db, bool accounting) {
    c.sSubjectCode = c.sSubjectCode.trimmed();
    // A year file without the module's tables has no accounts and no lines.
    const bool accounts = db.HasTable(AccountTable(accounting)), lines = db.HasTable(LineTable(accounting));
    if (!c.sSubjectCode.isEmpty() && !accounts)
        return CSearchRefusal{QStringLiteral("给定的科代码不存在，请重输!"), kSearchCodeEdit};
    if (!c.sSubjectCode.isEmpty()) {
        QString sql =
            QStringLiteral("Select Count(*) From ") + AccountTable(accounting) + QStringLiteral(" Where ");
        QVariantList values;
        AddCodeCondition(sql, values, c.sSubjectCode);
        if (QueryIntValue(&db, sql, values) < 1)
            return CSearchRefusal{QStringLiteral("给定的科代码不存在，请重输!"), kSearchCodeEdit};
    }
    if (Typed(c.sAmountFrom) && !ValidAmountText(c.sAmountFrom))
        return CSearchRefusal{QStringLiteral("非法的金额，请重输!"), kSearchAmountFromEdit};
    if (Typed(c.sAmountTo) && !ValidAmountText(c.sAmountTo))
        return CSearchRefusal{QStringLiteral("非法的金额，请重输!"), kSearchAmountToEdit};
    const int first = LeadingNumber(c.sFirstMonth), last = LeadingNumber(c.sLastMonth);
    const Amount from = Amount::FromText(c.sAmountFrom.trimmed());
    const Amount to = Amount::FromText(c.sAmountTo.trimmed());
    if (!from.IsZero() && !to.IsZero() && from > to)
        return CSearchRefusal{QStringLiteral("后一个金额应不小于前一个金额"), kSearchAmountToEdit};
    if (first < 1 || first > 12)
        return CSearchRefusal{QStringLiteral("起始月份不合理，请重输!"), kSearchFirstMonthEdit};
    if (last < 1 || last > 12 || last < first)
        return CSearchRefusal{QStringLiteral("终止月份不合理，请重输!"), kSearchLastMonthEdit};
    c.sSummary.remove(QLatin1Char(' '));
    if (!lines)
        return CSearchRefusal{QStringLiteral("没有满足条件的记录"), kSearchSummaryEdit};
    // Whether any line matches: the first one found is enough, no count of them all.
    const CSearchStatement filter = BuildFilter(c, accounting);
    platform::Recordset probe(&db);
    probe.Open(QStringLiteral("Select Top 1 MK") + filter.sql, filter.values);
    if (probe.IsEOF())
        return CSearchRefusal{QStringLiteral("没有满足条件的记录"), kSearchSummaryEdit};
    return std::nullopt;
}

CSearchStatement BuildFilter(const CSearchConditions &c, bool accounting) {
    // The conditions that pick few lines come first: the lines are read in turn and each term is
    // tried only while the earlier ones hold. The months are compared on Left(TT,2), which keeps
    // the month index out of the plan: a range of months covers most of the year, and reading
    // the lines through that index costs far more than reading them in turn.
    QStringList terms;
    CSearchStatement s;
    if (!c.sSummary.isEmpty()) {
        // Binary comparison: upper and lower case are distinct, and the text is a plain text.
        terms << QStringLiteral("Instr(1,MRY,?,0)>0");
        s.values << c.sSummary;
    }
    const QString code = c.sSubjectCode.trimmed();
    if (!code.isEmpty()) {
        QString term;
        AddCodeCondition(term, s.values, code);
        terms << term;
    }
    const AmountCondition a = AmountConditionOf(c);
    if (a.bAny) {
        // The line's amount taken to the cent (half a cent rounds away from zero) lies in the
        // closed range: the window of doubles that round into it.
        terms << QStringLiteral("MY>=? And MY<?");
        s.values << (double(a.from.Cents()) - 0.5) / 100.0 << (double(a.to.Cents()) + 0.5) / 100.0;
    }
    if (c.nSide == kSearchDebit || c.nSide == kSearchCredit) {
        terms << QStringLiteral("F=?");
        s.values << (c.nSide == kSearchDebit ? 1 : -1);
    }
    terms << QStringLiteral("MK='4' And Left(TT,2)>=? And Left(TT,2)<=?");
    s.values << TwoDigits(LeadingNumber(c.sFirstMonth)) << TwoDigits(LeadingNumber(c.sLastMonth));
    s.sql = QStringLiteral(" From ") + LineTable(accounting) + QStringLiteral(" Where ") +
            terms.join(QStringLiteral(" And "));
    return s;
}

CSearchStatement BuildCountStatement(const CSearchConditions &c, bool accounting) {
    CSearchStatement s = BuildFilter(c, accounting);
    s.sql.prepend(QStringLiteral("Select Count(*)"));
    return s;
}

CSearchStatement BuildSelectStatement(const CSearchConditions &c, bool accounting) {
    CSearchStatement s = BuildFilter(c, accounting);
    s.sql.prepend(QStringLiteral("Select T,CER,KNO,MRY,F,MY"));
    if (!accounting)
        s.sql += QStringLiteral(" Order By T,KNO,RN");
    else if (c.bByAccount)
        s.sql += QStringLiteral(" Order By KNO,T,CER,RN");
    else
        s.sql += QStringLiteral(" Order By T,CER,RN");
    return s;
}

QString BuildConditionText(const CSearchConditions &c, const QString &accountName) {
    QString text;
    if (!c.sSubjectCode.trimmed().isEmpty())
        text = QStringLiteral("账户：") + accountName;
    const int first = LeadingNumber(c.sFirstMonth), last = LeadingNumber(c.sLastMonth);
    text += QStringLiteral("  ") + c.sYearText + QStringLiteral(" 年 ") + QString::number(first) +
            QStringLiteral(" 月");
    if (first != last)
        text += QStringLiteral(" 至 ") + QString::number(last) + QStringLiteral(" 月");
    const AmountCondition a = AmountConditionOf(c);
    if (a.bRange)
        text += QStringLiteral(" 金额在[") + a.from.Text() + QStringLiteral(" ～ ") + a.to.Text() +
                QStringLiteral("]内");
    else if (a.bAny)
        text += QStringLiteral(" 限制金额 = ") + a.from.Text();
    if (c.nSide == kSearchDebit)
        text += QStringLiteral("(借方)");
    else if (c.nSide == kSearchCredit)
        text += QStringLiteral("(贷方)");
    if (!c.sSummary.isEmpty())
        text += QStringLiteral(" 摘要包含“") + c.sSummary + QStringLiteral("”");
    return text;
}

QString QuerySubjectName(const QString &code, platform::Database &db, const QString &accountTable) {
    if (!db.HasTable(accountTable))
        return QString();
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select RTrim(NA) From ") + accountTable + QStringLiteral(" Where KNO=?"), {code});
    return rs.IsEOF() ? QString() : rs.GetText(0);
}

int LoadSearchLines(const CSearchStatement &select, QList<CSearchLineRecord> &records, platform::Database &db,
                    const QString &accountTable) {
    records.clear();
    // Many lines share an account: each name is read once.
    QHash<QString, QString> names;
    Amount sum;
    int found = 0;
    const auto text = [](const platform::RowView &row, int column) {
        QString t = QString::fromUtf8(row.GetUtf8(column));
        qsizetype n = t.size();
        while (n > 0 && t[n - 1] == QLatin1Char(' '))
            --n;
        t.truncate(n);
        return t;
    };
    platform::Recordset rs(&db);
    rs.Scan(select.sql, select.values, [&](const platform::RowView &row) {
        CSearchLineRecord r;
        const QString t = text(row, 0);
        r.sYear = t.left(4);
        r.sMonth = t.mid(4, 2);
        r.sDay = t.right(2);
        r.sVoucherNo = text(row, 1);
        r.sSubjectCode = text(row, 2);
        r.sSummary = text(row, 3);
        r.nDirection = int(row.GetInt(4));
        r.dAmount = Amount::FromDouble(row.GetDouble(5));
        records.append(std::move(r));
        ++found;
        const CSearchLineRecord &last = records.last();
        sum += last.nDirection < 0 ? -last.dAmount : last.nDirection > 0 ? last.dAmount : Amount();
    });
    for (CSearchLineRecord &r : records) {
        auto it = names.constFind(r.sSubjectCode);
        if (it == names.cend())
            it = names.insert(r.sSubjectCode, QuerySubjectName(r.sSubjectCode, db, accountTable));
        r.sSubjectName = *it;
    }
    if (found > 1) {
        CSearchLineRecord total;
        total.sSummary = kTotalCaption;
        total.nDirection = sum.Sign();
        total.dAmount = sum.Abs();
        records.append(total);
    }
    return found;
}

} // namespace recordsearch
