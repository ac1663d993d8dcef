// The ledger record search; see the header.
#include "books/RecordSearch.h"

#include "app/DataAccess.h"
#include "app/TextChecks.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Recordset.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    // CheckConditions has refused an amount that is no number before any search is built: what
    // reads as none here is an empty field.
    const Amount from = Amount::Parse(c.sAmountFrom).value_or(Amount());
    const Amount to = Amount::Parse(c.sAmountTo).value_or(Amount());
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

// Codes of the account and every account below it, bound: a typed character never acts as a
// wildcard.
void AddCodeCondition(QString &sql, QVariantList &values, const QString &code) {
    const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
    sql += tree.text;
    values << tree.values;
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
        if (QueryIntValue(db, sql, values) < 1)
            return CSearchRefusal{QStringLiteral("给定的科代码不存在，请重输!"), kSearchCodeEdit};
    }
    if (Typed(c.sAmountFrom) && !ValidAmountText(c.sAmountFrom))
        return CSearchRefusal{QStringLiteral("非法的金额，请重输!"), kSearchAmountFromEdit};
    if (Typed(c.sAmountTo) && !ValidAmountText(c.sAmountTo))
        return CSearchRefusal{QStringLiteral("非法的金额，请重输!"), kSearchAmountToEdit};
    const int first = LeadingNumber(c.sFirstMonth), last = LeadingNumber(c.sLastMonth);
    // Both are numbers or empty (none) by now.
    const Amount from = Amount::Parse(c.sAmountFrom).value_or(Amount());
    const Amount to = Amount::Parse(c.sAmountTo).value_or(Amount());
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
    // The lines are put in order as they are read: a quarter of a million lines took the database
    // four times as long to sort as to find.
    CSearchStatement s = BuildFilter(c, accounting);
    s.sql.prepend(QStringLiteral("Select T,CER,KNO,MRY,F,MY,RN"));
    s.order = !accounting    ? SearchOrder::kByDateAndAccount
              : c.bByAccount ? SearchOrder::kByAccount
                             : SearchOrder::kByDate;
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

namespace {

// A found line as read: its texts (trailing blanks cut) kept in one buffer, each as where it
// starts and its length, a Null as no start.
struct ReadLine {
    enum Text { kDate, kVoucher, kCode, kSummary, kTexts };
    qint64 start[kTexts];
    qint32 size[kTexts];
    qint32 direction;
    double amount;
    qint64 line;
};

unsigned char FoldedByte(char c) {
    const auto x = static_cast<unsigned char>(c);
    return x >= 'A' && x <= 'Z' ? static_cast<unsigned char>(x + ('a' - 'A')) : x;
}

// Orders texts as the database's text columns do: byte by byte with ASCII letters folded to
// lower case, a shorter text before a longer one it begins.
int CompareTexts(const char *a, qsizetype an, const char *b, qsizetype bn) {
    const qsizetype n = std::min(an, bn);
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = FoldedByte(a[i]), y = FoldedByte(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return an == bn ? 0 : an < bn ? -1 : 1;
}

// The found lines in the order asked for, as positions in lines. Each line's first two keys
// give two numbers that order as their first eight bytes do, so that most comparisons never reach
// the texts; lines read in order already are left as they are.
std::vector<quint32> OrderOfLines(const std::vector<ReadLine> &lines, const char *texts, SearchOrder order) {
    std::vector<ReadLine::Text> keys;
    switch (order) {
    case SearchOrder::kByDate:
        keys = {ReadLine::kDate, ReadLine::kVoucher};
        break;
    case SearchOrder::kByAccount:
        keys = {ReadLine::kCode, ReadLine::kDate, ReadLine::kVoucher};
        break;
    case SearchOrder::kByDateAndAccount:
        keys = {ReadLine::kDate, ReadLine::kCode};
        break;
    }
    // Equal numbers say nothing (a Null and an empty text, texts alike in their first eight
    // bytes): the texts decide then.
    const auto prefixOf = [&](const ReadLine &l, int k) {
        quint64 p = 0;
        for (qsizetype i = 0; i < 8; ++i)
            p = (p << 8) | (l.start[k] >= 0 && i < l.size[k] ? FoldedByte(texts[l.start[k] + i]) : 0);
        return p;
    };
    struct Entry {
        quint64 prefix[2];
        quint32 at;
    };
    std::vector<Entry> entries(lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        entries[i] = {{prefixOf(lines[i], keys[0]), prefixOf(lines[i], keys[1])}, quint32(i)};
    // A key's number decides only between lines whose keys before it are equal texts.
    const auto compareKey = [&](const ReadLine &a, const ReadLine &b, int k) {
        if (a.start[k] < 0 || b.start[k] < 0)
            return int(b.start[k] < 0) - int(a.start[k] < 0);
        return CompareTexts(texts + a.start[k], a.size[k], texts + b.start[k], b.size[k]);
    };
    const auto before = [&](const Entry &x, const Entry &y) {
        const ReadLine &a = lines[x.at], &b = lines[y.at];
        for (size_t i = 0; i < keys.size(); ++i) {
            const int k = keys[i];
            if (i < 2) {
                if (x.prefix[i] != y.prefix[i])
                    return x.prefix[i] < y.prefix[i];
                // Equal numbers of two texts of one length up to eight bytes: equal texts.
                if (a.start[k] >= 0 && b.start[k] >= 0 && a.size[k] == b.size[k] && a.size[k] <= 8)
                    continue;
            }
            if (const int c = compareKey(a, b, k))
                return c < 0;
        }
        if (a.line != b.line)
            return a.line < b.line;
        return x.at < y.at;
    };
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::sort(entries.begin(), entries.end(), before);
    std::vector<quint32> positions(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        positions[i] = entries[i].at;
    return positions;
}

// Values made once for each different text read (its QString, a date's parts, an account's code
// and name), shared by every record that shows the text; the text asked for last is tried first,
// as neighbouring lines mostly share it. The texts stay in the buffer the lines were read into.
template <class Value> class ByText {
public:
    template <class Make> const Value &Of(std::string_view text, const Make &make) {
        if (m_last && text == m_lastKey)
            return *m_last;
        auto it = m_values.find(text);
        if (it == m_values.end())
            it = m_values.emplace(text, make(QString::fromUtf8(text.data(), qsizetype(text.size())))).first;
        m_lastKey = it->first;
        m_last = &it->second;
        return it->second;
    }

private:
    std::unordered_map<std::string_view, Value> m_values;
    std::string_view m_lastKey;
    const Value *m_last = nullptr;
};

} // namespace

int LoadSearchLines(const CSearchStatement &select, QList<CSearchLineRecord> &records, platform::Database &db,
                    const QString &accountTable) {
    records.clear();
    std::string buffer;
    std::vector<ReadLine> lines;
    platform::Recordset rs(&db);
    rs.Scan(select.sql, select.values, [&](const platform::RowView &row) {
        ReadLine line;
        for (int k = 0; k < ReadLine::kTexts; ++k) {
            // The columns are read in the order of the texts; a Null has no bytes at all.
            QByteArrayView text = row.GetUtf8(k);
            line.start[k] = text.data() ? qint64(buffer.size()) : -1;
            while (!text.isEmpty() && text.back() == ' ')
                text.chop(1);
            line.size[k] = qint32(text.size());
            buffer.append(text.data(), size_t(text.size()));
        }
        line.direction = int(row.GetInt(4));
        line.amount = row.GetDouble(5);
        line.line = row.GetInt(6);
        lines.push_back(line);
    });
    const char *texts = buffer.data();
    const auto view = [texts](const ReadLine &l, int k) {
        return std::string_view(l.start[k] < 0 ? texts : texts + l.start[k], size_t(l.size[k]));
    };
    // Many lines share an account, a date or a summary: each text is made once, each account's
    // name read once.
    struct DateParts {
        QString year, month, day;
    };
    struct Account {
        QString code, name;
    };
    ByText<DateParts> dates;
    ByText<Account> accounts;
    ByText<QString> summaries;
    // Voucher numbers are seldom met again beyond their own voucher's lines: the one before is
    // shared, no more are kept.
    QString voucher;
    std::string_view voucherKey;
    bool voucherMade = false;
    Amount sum;
    records.reserve(qsizetype(lines.size()) + 1);
    for (const quint32 at : OrderOfLines(lines, texts, select.order)) {
        const ReadLine &l = lines[at];
        const DateParts &date = dates.Of(view(l, ReadLine::kDate), [](const QString &t) {
            return DateParts{t.left(4), t.mid(4, 2), t.right(2)};
        });
        const Account &account = accounts.Of(view(l, ReadLine::kCode), [&](const QString &code) {
            return Account{code, QuerySubjectName(code, db, accountTable)};
        });
        const std::string_view voucherText = view(l, ReadLine::kVoucher);
        if (!voucherMade || voucherText != voucherKey) {
            voucher = QString::fromUtf8(voucherText.data(), qsizetype(voucherText.size()));
            voucherKey = voucherText;
            voucherMade = true;
        }
        CSearchLineRecord &r = records.emplace_back();
        r.sYear = date.year;
        r.sMonth = date.month;
        r.sDay = date.day;
        r.sVoucherNo = voucher;
        r.sSubjectCode = account.code;
        r.sSubjectName = account.name;
        r.sSummary = summaries.Of(view(l, ReadLine::kSummary), [](const QString &t) { return t; });
        r.nDirection = l.direction;
        r.amount = Amount::FromDouble(l.amount);
        sum += r.nDirection < 0 ? -r.amount : r.nDirection > 0 ? r.amount : Amount();
    }
    const int found = int(lines.size());
    if (found > 1) {
        CSearchLineRecord total;
        total.sSummary = kTotalCaption;
        total.nDirection = sum.Sign();
        total.amount = sum.Abs();
        records.append(total);
    }
    return found;
}

} // namespace recordsearch
