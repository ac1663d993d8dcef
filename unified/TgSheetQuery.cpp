#include "unified/TgSheetQuery.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/text/DecimalRounding.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

bool IsAllowedSheetType(int type) {
    const int row = type / 10, column = type % 10;
    const auto lkx = [](int d) { return d == 2 || d == 3 || d == 4 || d == 7; };
    const auto mujie = [](int d) { return d == 5 || d == 6 || d == 7; };
    return type >= 0 && row <= 7 && column <= 7 && row != column && !(lkx(row) && lkx(column)) &&
           !(mujie(row) && mujie(column));
}

QList<int> AllowedSheetTypes() {
    QList<int> types;
    for (int type = 0; type < 80; ++type)
        if (IsAllowedSheetType(type))
            types << type;
    return types;
}

namespace {

// One key of a type digit: a column of P1, whole or its first `length` characters.
struct KeyPart {
    const char *column;
    int length = -1; // -1: the whole value
    bool numeric = false;
};

QList<KeyPart> KeyPartsOf(int digit, const CBudgetCodeWidths &widths) {
    switch (digit) {
    case 0:
        return {{"Dw", -1, true}};
    case 1:
        return {{"PNO", -1, true}};
    case 2:
        return {{"KNO1", widths.SumCodeWidths({0})}};
    case 3:
        return {{"KNO1", widths.SumCodeWidths({0, 1})}};
    case 4:
        return {{"KNO1", -1}};
    case 5:
        return {{"KNO2", widths.SumCodeWidths({3})}};
    case 6:
        return {{"KNO2", -1}};
    case 7:
        return {{"KNO1", -1}, {"KNO2", -1}};
    default:
        return {};
    }
}

// The first `characters` characters of a UTF-8 text.
QByteArrayView LeadingCharacters(QByteArrayView text, int characters) {
    qsizetype at = 0;
    for (int n = 0; at < text.size(); ++at)
        if ((uchar(text[at]) & 0xC0) != 0x80 && n++ == characters)
            break;
    return text.first(at);
}

// A line's cents by the money types' one rule, half away from zero, an amount written as a half
// counting as one (1.005, held as 1.00499..., counts 101 cents), as the summary and the upload file
// count it. An amount beyond any book saturates.
qint64 LineCents(double amount) {
    return UnitsFromDouble(amount, 2);
}

// The key a unit or item number without a value groups under: it sorts first and reads as "".
constexpr qint64 kNoNumber = INT64_MIN;

// A group's key is a byte string that sorts as the key does, part by part: a number as eight
// bytes, most significant first, with the sign bit flipped; a text as its UTF-8 bytes (in the
// order of the characters) with the bytes 0 and 1 escaped, ended by a 0. The sign comes last.
void AppendNumber(std::string &key, qint64 value) {
    const quint64 bits = quint64(value) ^ (quint64(1) << 63);
    char bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = char(bits >> (56 - 8 * i));
    key.append(bytes, sizeof bytes);
}

bool HasLowBytes(QByteArrayView text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return uchar(c) <= 1; });
}

void AppendText(std::string &key, QByteArrayView text) {
    if (!HasLowBytes(text)) {
        key.append(text.data(), size_t(text.size()));
    } else {
        for (const char c : text) {
            if (uchar(c) <= 1)
                key.push_back('\1');
            key.push_back(uchar(c) <= 1 ? char(c + 1) : c);
        }
    }
    key.push_back('\0');
}

// The stored bytes of the next key part from at, which moves past them.
std::string_view NextPart(std::string_view key, size_t &at, bool numeric) {
    const size_t size = numeric ? 8 : key.find('\0', at) - at;
    const std::string_view part = key.substr(at, size);
    at += numeric ? size : size + 1;
    return part;
}

qint64 NumberOf(std::string_view part) {
    quint64 bits = 0;
    for (const char c : part)
        bits = bits << 8 | uchar(c);
    return qint64(bits ^ (quint64(1) << 63));
}

QString TextOf(std::string_view part) {
    if (part.find('\1') == std::string_view::npos)
        return QString::fromUtf8(QByteArrayView(part.data(), qsizetype(part.size()))).trimmed();
    QByteArray text;
    for (size_t i = 0; i < part.size(); ++i)
        text.push_back(part[i] == '\1' ? char(part[++i] - 1) : part[i]);
    return QString::fromUtf8(text).trimmed();
}

// The sums of a run of lines of one group, and where its key lies in the key store.
struct RunSums {
    size_t offset = 0, size = 0;
    Amount span, cumulative;
};

} // namespace

int QueryIncomeExpenditureSums(QList<CTgSheetRecord> &records, platform::Database &db, int type,
                               const CBudgetCodeWidths &widths, const CTgSheetFilter &filter) {
    if (!IsAllowedSheetType(type))
        return 0;
    const QList<KeyPart> parts = KeyPartsOf(type / 10, widths) + KeyPartsOf(type % 10, widths);
    QVariantList values{filter.strStart, filter.strEnd};
    QString where = QStringLiteral(" Where TT<=?");
    const auto anyOf = [&](const char *column, const QList<int> &keys) {
        if (keys.isEmpty())
            return;
        QStringList terms;
        for (int key : keys) {
            terms << QLatin1String(column) + QStringLiteral("=?");
            values << key;
        }
        where += QStringLiteral(" And (") + terms.join(QStringLiteral(" Or ")) + u')';
    };
    const auto codesOf = [&](const char *column, const QStringList &codes) {
        if (codes.isEmpty())
            return;
        QStringList terms;
        for (const QString &code : codes) {
            terms << QStringLiteral("Left(") + QLatin1String(column) + u',' + QString::number(code.size()) +
                         QStringLiteral(")=?");
            values << code;
        }
        where += QStringLiteral(" And (") + terms.join(QStringLiteral(" Or ")) + u')';
    };
    anyOf("Dw", filter.units);
    anyOf("PNO", filter.items);
    codesOf("KNO1", filter.lkx);
    codesOf("KNO2", filter.mujie);
    // Every line is read once, in the order of the P1Groups index (no sort in the database): the
    // months of one unit, item, code pair and sign follow each other. Each line's cents are
    // summed as whole numbers here, which costs less than summing them in the statement. The
    // key columns come first, one for each part (no two parts share a column); then the sign
    // doubled, plus one for a month from the start month on (one column less to read per line).
    QStringList columns;
    for (const KeyPart &part : parts)
        columns << QLatin1String(part.column);
    const int signColumn = int(parts.size()), amountColumn = signColumn + 1;
    const QString sql = QStringLiteral("Select ") + columns.join(u',') +
                        QStringLiteral(",iif(TT>=?,F*2+1,F*2),My From P1") + where +
                        QStringLiteral(" Order By Dw,PNO,KNO1,KNO2,F");
    // A line whose keys equal those of the line before adds to the same run; else a new run
    // starts. The runs' keys lie one after the other in one store, which the sort reads them from;
    // sorting the runs by key then brings each group's runs together, in the order of the table's
    // keys. Where the type's keys leave out some of the index's columns, many runs belong to one
    // group: a new run's key is then looked up among those met so far, and a run of a known group
    // adds to it and takes its key back. Where nearly every run is a group of its own (the unit
    // and the code pair, say), the lookups cost more than they save, so they stop after a sample.
    std::string store;
    std::vector<RunSums> runs;
    const auto keyOf = [&](const RunSums &g) { return std::string_view(store).substr(g.offset, g.size); };
    const auto hash = [&](size_t g) { return std::hash<std::string_view>()(keyOf(runs[g])); };
    const auto equal = [&](size_t a, size_t b) { return keyOf(runs[a]) == keyOf(runs[b]); };
    std::unordered_set<size_t, decltype(hash), decltype(equal)> index(64, hash, equal);
    size_t current = 0, looked = 0, found = 0;
    bool indexing = true;
    std::array<qint64, 3> numbers{};
    std::array<std::string, 3> texts;
    qint64 previousF = 0;
    platform::Recordset rs(&db);
    rs.Scan(sql, values, [&](const platform::RowView &row) {
        const qint64 signAndSpan = row.GetInt(signColumn);
        const qint64 f = signAndSpan >> 1;
        bool same = !runs.empty() && f == previousF;
        std::array<QByteArrayView, 3> read;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const KeyPart &part = parts[i];
            if (part.numeric) {
                qint64 n = row.GetInt(int(i));
                if (n == 0 && row.IsNull(int(i)))
                    n = kNoNumber;
                same = same && n == numbers[i];
                numbers[i] = n;
            } else {
                read[i] = row.GetUtf8(int(i));
                if (part.length >= 0)
                    read[i] = LeadingCharacters(read[i], part.length);
                same = same && read[i] == QByteArrayView(texts[i].data(), qsizetype(texts[i].size()));
            }
        }
        if (!same) {
            RunSums run;
            run.offset = store.size();
            for (qsizetype i = 0; i < parts.size(); ++i) {
                if (parts[i].numeric) {
                    AppendNumber(store, numbers[i]);
                } else {
                    AppendText(store, read[i]);
                    texts[i].assign(read[i].data(), size_t(read[i].size()));
                }
            }
            AppendNumber(store, f);
            previousF = f;
            run.size = store.size() - run.offset;
            runs.push_back(run);
            current = runs.size() - 1;
            if (indexing) {
                const auto [known, added] = index.insert(current);
                if (!added) {
                    runs.pop_back();
                    store.resize(run.offset);
                    current = *known;
                    ++found;
                }
                if (++looked == 4096 && found < looked / 4) {
                    indexing = false;
                    index.clear();
                }
            }
        }
        const Amount cents = Amount::FromCents(LineCents(row.GetDouble(amountColumn)));
        RunSums &sums = runs[current];
        sums.cumulative += cents;
        if (signAndSpan & 1)
            sums.span += cents;
    });
    index.clear();
    std::sort(runs.begin(), runs.end(),
              [&](const RunSums &a, const RunSums &b) { return keyOf(a) < keyOf(b); });
    // Counted first, so that the records are made in place, once: a record holds three texts, and
    // moving a hundred thousand of them as the list grows costs more than the scan.
    qsizetype count = 0;
    for (size_t i = 0; i < runs.size(); ++i)
        count += i == 0 || keyOf(runs[i]) != keyOf(runs[i - 1]);
    records.reserve(records.size() + count);
    const int before = int(records.size());
    std::array<std::string_view, 3> lastParts;
    std::array<QString, 3> keys;
    for (size_t first = 0; first < runs.size();) {
        const std::string_view groupKey = keyOf(runs[first]);
        CTgSheetRecord &r = records.emplaceBack();
        for (; first < runs.size() && keyOf(runs[first]) == groupKey; ++first) {
            r.span += runs[first].span;
            r.cumulative += runs[first].cumulative;
        }
        // Neighbouring runs often share a key part: its text is made once and shared.
        size_t at = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const std::string_view part = NextPart(groupKey, at, parts[i].numeric);
            if (part == lastParts[i] && !keys[i].isNull())
                continue;
            lastParts[i] = part;
            if (!parts[i].numeric)
                keys[i] = TextOf(part);
            else if (const qint64 n = NumberOf(part); n != kNoNumber)
                keys[i] = QString::number(n);
            else
                keys[i] = QLatin1String("");
        }
        r.sRowKey = keys[0];
        if (parts.size() == 3)
            r.sMiddleKey = keys[1];
        r.sColumnKey = keys[parts.size() - 1];
        r.nF = int(NumberOf(NextPart(groupKey, at, true)));
    }
    return int(records.size()) - before;
}
