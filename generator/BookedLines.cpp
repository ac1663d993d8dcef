// What a generated voucher is made of.
#include "generator/BookedLines.h"

#include "inventory/Settlement.h"
#include "inventory/StoredNumbers.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <algorithm>

namespace {

constexpr int kGenerators = 9;
// Indexed by generator. The numbers repeat because bills and settlement sheets are numbered apart:
// 1 is a bill kind for generators 1 and 6 but a settlement kind for 8, and 0 a bill kind for
// generator 0 but a settlement kind for 7. A kind alone therefore does not tell which documents to
// read; test the generator first.
constexpr int kKinds[kGenerators] = {0, 1, 2, 3, 4, 5, 1, 0, 1};

bool IsSettlementGenerator(int g) {
    return g == 7 || g == 8;
}

// Generators whose document is a month. Generator 6 reads the same kind as generator 1 but bill by
// bill, so it does not belong here.
bool IsCostGenerator(int g) {
    return g >= 1 && g <= 4;
}

// A number cell of a scan as ReadStoredNumber takes it (as Recordset::GetValue gives it).
QVariant NumberCell(const platform::RowView &row, int i) {
    const platform::RowView::Cell c = row.GetCell(i);
    switch (c.kind) {
    case platform::RowView::Cell::Null:
        return QVariant();
    case platform::RowView::Cell::Integer:
        return QVariant(qlonglong(c.integer));
    case platform::RowView::Cell::Real:
        return QVariant(c.real);
    // Whatever is neither null nor a number goes on as text, so that ReadStoredNumber judges it
    // and can refuse it, instead of a conversion here quietly turning it into 0.
    default:
        return QVariant(QString::fromUtf8(c.bytes.data(), c.bytes.size()));
    }
}

} // namespace

int BookedDocumentKind(int g) {
    return g >= 0 && g < kGenerators ? kKinds[g] : -1;
}

// Gives the number of lines, so 0 means a document without lines and only -1 a failure. After -1
// the list may hold lines already read, the faulty one included, and must not be booked.
int ReadBookedDocumentLines(int g, const QString &number, platform::Database &inv, QList<CBookedLine> &out,
                            QString &fault) {
    out.clear();
    int row = 0;
    if (IsSettlementGenerator(g)) {
        CSettlementLineArray lines;
        if (LoadSettlementLines(BookedDocumentKind(g), number, lines, inv, &fault) < 0)
            return -1;
        // A settlement line has one amount and no warehouse, so the latter stays empty with the
        // sale amount and tax at zero. Generators 7 and 8 match its KNo as goods in category 8,
        // and its FNo as customer in categories 6 and 7.
        for (const CSettlementLineRecord &l : lines)
            out.append({l.KNo, QString(), l.FNo, l.F, l.My, Amount(), Amount(),
                        QStringLiteral("结算单%1第%2行").arg(number, QString::number(++row))});
        return int(out.size());
    }
    // The columns the voucher takes, each number checked as the bill's lines are (a quantity too:
    // a bill the inventory program wrote wrongly books nothing), in one scan.
    const QString bill = QStringLiteral("单据“%1”").arg(number);
    platform::Recordset rs(&inv);
    bool failed = false;
    rs.Scan(
        QStringLiteral("Select Trim(KNo),Trim(CNo),Trim(FNo),F,Nu,My,Mys,Tax From P3 Where Yw=? And GNo=? "
                       "Order By Rn"),
        {QString::number(BookedDocumentKind(g)), number}, [&](const platform::RowView &r) {
            // The scan goes on calling this after a bad number; returning at once keeps the fault
            // of the first bad line and adds nothing more.
            if (failed)
                return;
            // Counts positions in Rn order and not the stored Rn, so gaps in Rn do not show in the
            // label.
            ++row;
            CBookedLine l{r.GetTrimmedText(0),
                          r.GetTrimmedText(1),
                          r.GetTrimmedText(2),
                          qint32(r.GetDouble(3)),
                          Amount(),
                          Amount(),
                          Amount(),
                          QStringLiteral("单据%1第%2行").arg(number, QString::number(row))};
            // Read only to be checked: the quantity goes into no voucher line, yet an invalid one
            // fails the document.
            Quantity nu;
            failed =
                !ReadStoredNumber(NumberCell(r, 4), bill, row, QStringLiteral("数量（Nu）"), nu, fault) ||
                !ReadStoredNumber(NumberCell(r, 5), bill, row, QStringLiteral("金额（My）"), l.my, fault) ||
                !ReadStoredNumber(NumberCell(r, 6), bill, row, QStringLiteral("售价金额（Mys）"), l.mys,
                                  fault) ||
                !ReadStoredNumber(NumberCell(r, 7), bill, row, QStringLiteral("税额（Tax）"), l.tax, fault);
            out.append(l);
        });
    return failed ? -1 : int(out.size());
}

// Month is the two-digit text stored in PTT, such as "03". On false the list still holds the lines
// read before the bad one.
bool ReadBookedMonthLines(int g, const QString &month, platform::Database &inv, QList<CBookedLine> &out,
                          QString &fault) {
    out.clear();
    platform::Recordset rs(&inv);
    rs.Open(
        QStringLiteral("Select Trim(KNO),Trim(CNO),Trim(FNO),F,MY,MYS,GNo,RN From P3 Where PTT=? And Yw=?"),
        {month, QString::number(BookedDocumentKind(g))});
    for (int row = 1; !rs.IsEOF(); rs.MoveNext(), ++row) {
        const QString bill = QStringLiteral("%1月的出库单据“%2”").arg(month, rs.GetText(6).trimmed());
        // The line number in a message is the stored RN when positive. Otherwise it is the
        // position in the result, which has no set order and spans all the bills of the month.
        const int line = rs.GetLong(7) > 0 ? int(rs.GetLong(7)) : row;
        Amount my, mys;
        if (!ReadStoredNumber(rs.GetValue(4), bill, line, QStringLiteral("金额（My）"), my, fault) ||
            !ReadStoredNumber(rs.GetValue(5), bill, line, QStringLiteral("售价金额（Mys）"), mys, fault))
            return false;
        // The tax stays zero because none of the cost generators 1 to 4 reads it. The label names
        // month and goods, not the bill, so several lines may share one label.
        out.append({rs.GetText(0), rs.GetText(1), rs.GetText(2), qint32(rs.GetDouble(3)), my, mys, Amount(),
                    QStringLiteral("%1月出库存货%2").arg(month, rs.GetText(0))});
    }
    return true;
}

// Only a reference to the relations source is kept: it must outlive this object. The options are
// copied.
CVoucherBooking::CVoucherBooking(int g, const CDataRelationSource &relations, const Options &options)
    : m_nGenerator(g), m_source(relations), m_options(options) {}

CVoucherBooking::CVoucherBooking(int g, const CDataRelationSource &relations, platform::Database &inv)
    : m_nGenerator(g), m_source(relations) {
    CInvDataSettings invSettings;
    invSettings.LoadOptions(inv);
    m_options = invSettings.m_options;
}

// Categories come from data source 0 and are loaded at first use, so later changes to the
// relations are not seen by this object. The reference holds only until another category is
// loaded, as an insert may move the hash's values; finish with one category before asking for the
// next.
const CDataRelationArray &CVoucherBooking::Relations(int category) {
    auto it = m_relations.find(category);
    if (it == m_relations.end()) {
        CDataRelationArray relations;
        m_source.LoadDataRelations(0, category, relations);
        it = m_relations.insert(category, relations);
    }
    return it.value();
}

// Each step appends its lines behind those of the step before, and the first refusal stops the
// chain. On false, lines keeps what was appended so far and the caller has to drop it. The summary
// texts below are hashed by Digest, so rewording one changes the digest of unchanged documents and
// no longer matches those already stored.
bool CVoucherBooking::Book(const QList<CBookedLine> &items, QList<CBookedVoucherLine> &lines,
                           QString &fault) {
    const int g = m_nGenerator;
    const auto book = [&](int f, int rn, const QString &summary,
                          const std::function<Amount(const CBookedLine &)> &amount, bool sideByF = false) {
        return AddRelationLines(items, f, rn, summary, amount, sideByF, lines, fault);
    };
    const auto my = [](const CBookedLine &i) { return i.my; };
    const auto mys = [](const CBookedLine &i) { return i.mys; };
    const auto tax = [](const CBookedLine &i) { return i.tax; };
    const Options &o = m_options;
    switch (g) {
    case 0: {
        const bool taxLine = o[2] == 0;
        // Option 7 counts only while a tax line is booked. With goods 100.00 and tax 13.00, both
        // in force give 100.00 and 13.00 against a payable of 113.00; without the tax line it is
        // 100.00 against 100.00.
        const bool payableTax = taxLine && o[7] != 0;
        return book(1, 0, QStringLiteral("购进"), my) &&
               (!taxLine || book(1, 4, QStringLiteral("进项税"), tax)) &&
               book(-1, 6, QStringLiteral("应付购货款"),
                    [payableTax](const CBookedLine &i) { return payableTax ? i.my + i.tax : i.my; });
    }
    case 1:
        return book(1, 2, QStringLiteral("销售成本"), my) && book(-1, 0, QStringLiteral("销售成本"), my);
    case 2:
        // The third step makes up the gap between the two prices: with mys 120.00 and my 100.00,
        // 120.00 stands against 100.00 and 20.00. A sale price below cost gives a negative
        // difference on the same side.
        return book(1, 9, QStringLiteral("内部调拨转入"), mys) &&
               book(-1, 0, QStringLiteral("内部调拨转出"), my) &&
               book(-1, 10, QStringLiteral("进销差价"), [](const CBookedLine &i) { return i.mys - i.my; });
    case 3:
        return book(1, 3, QStringLiteral("领用存货成本"), my) &&
               book(-1, 0, QStringLiteral("领用存货成本"), my);
    // Both steps use category 0 and the same amount, so sideByF has to part the items: each is
    // booked once, on the side its own F names, instead of on both.
    case 4:
        return book(1, 0, QStringLiteral("移库存货成本"), my, true) &&
               book(-1, 0, QStringLiteral("移库存货成本"), my, true);
    case 5:
        return book(1, 0, QStringLiteral("处理存货损溢"), my, true) &&
               book(-1, 0, QStringLiteral("处理存货损溢"), my, true);
    case 6: {
        const bool taxLine = o[3] == 0;
        // As for purchases, the tax joins the receivable only while a tax line is booked: mys
        // 200.00 and tax 26.00 give 226.00 against 200.00 and 26.00. The cost amount is not used
        // here.
        const bool receivableTax = taxLine && o[6] != 0;
        return book(
                   1, 7, QStringLiteral("应收销货款"),
                   [receivableTax](const CBookedLine &i) { return receivableTax ? i.mys + i.tax : i.mys; }) &&
               book(-1, 1, QStringLiteral("销售收入"), mys) &&
               (!taxLine || book(-1, 5, QStringLiteral("销项税"), tax));
    }
    case 7:
        return book(1, 6, QStringLiteral("付货款"), my) && book(-1, 8, QStringLiteral("付货款"), my);
    case 8:
        return book(1, 8, QStringLiteral("收货款"), my) && book(-1, 7, QStringLiteral("收货款"), my);
    default:
        return false;
    }
}

bool CVoucherBooking::AddRelationLines(const QList<CBookedLine> &items, int f, int rn, const QString &summary,
                                       const std::function<Amount(const CBookedLine &)> &amount, bool sideByF,
                                       QList<CBookedVoucherLine> &lines, QString &fault) {
    const CDataRelationArray &relations = Relations(rn);
    const QString category = m_source.RelationCategoryName(0, rn);
    const qsizetype first = lines.size();
    // One line per relation, in the same order, so relation i is summed in lines[first + i].
    // Relations that receive nothing keep their zero line.
    for (const CDataRelation &r : relations)
        lines.append({summary, r.value(0), f, Amount(), {}});
    // The keys a relation holds for this category, and whether it covers an item.
    const bool stock = rn == 0;
    // These categories match their single key against the customer, the other categories except 0
    // against the goods. Category 0 alone has two keys, warehouse and goods.
    const bool byCustomer = rn == 3 || rn == 6 || rn == 7 || rn == 9 || rn == 10;
    const auto keys = [&](const CDataRelation &r) {
        return stock ? QStringList{r.value(1), r.value(2)} : QStringList{r.value(1)};
    };
    // a lies within b: every key of a within the same key of b.
    const auto within = [&](const CDataRelation &a, const CDataRelation &b) {
        const QStringList ka = keys(a), kb = keys(b);
        for (int k = 0; k < ka.size(); ++k)
            if (!IsCodeWithin(ka.at(k), kb.at(k)))
                return false;
        return true;
    };
    for (const CBookedLine &item : items) {
        if (sideByF && item.F != f)
            continue;
        const Amount value = amount(item);
        // Skipped before the matching, so a line that books nothing in this step needs no relation
        // and cannot cause a refusal. A transfer with equal cost and sale amounts, for instance,
        // needs none in category 10.
        if (value.IsZero())
            continue;
        const auto covers = [&](const CDataRelation &r) {
            if (stock)
                return IsCodeWithin(item.warehouse, r.value(1)) && IsCodeWithin(item.goods, r.value(2));
            return IsCodeWithin(byCustomer ? item.customer : item.goods, r.value(1));
        };
        QList<int> matching;
        for (int i = 0; i < relations.size(); ++i)
            if (covers(relations.at(i)))
                matching << i;
        if (matching.isEmpty()) {
            fault = QStringLiteral("%1没有对应的数据关联（%2），不能生成凭证！").arg(item.label, category);
            return false;
        }
        // The closest relation lies within every other that covers the item; two of which
        // neither lies within the other leave the choice open, and it is never made silently.
        int bestAt = matching.first();
        // Moves on only to a strictly closer relation. With warehouse 01 and any goods first, then
        // warehouse 01 and goods 1, it ends on the second. If no relation lies within all the
        // others it still ends on one of them, so the result stands only after the check that
        // follows.
        for (int i : matching)
            if (within(relations.at(i), relations.at(bestAt)) &&
                !within(relations.at(bestAt), relations.at(i)))
                bestAt = i;
        for (int i : matching) {
            // The best relation meets itself here and passes. Equal keys with the same subject
            // pass too, and the amount then goes to the earlier of the two.
            const CDataRelation &best = relations.at(bestAt), &other = relations.at(i);
            // Equal keys (as a file written elsewhere may hold) with another subject are no
            // closer either.
            if (within(best, other) && !(within(other, best) && other.value(0) != best.value(0)))
                continue;
            const auto name = [&](const CDataRelation &r) {
                QStringList shown;
                for (const QString &k : keys(r))
                    shown << (k.isEmpty() ? QStringLiteral("全部") : k);
                return QStringLiteral("“%1”（科目%2）").arg(shown.join(QLatin1Char('_')), r.value(0));
            };
            fault = QStringLiteral("%1同时属于数据关联（%2）中的%3和%4，不能生成凭证！")
                        .arg(item.label, category, name(best), name(other));
            return false;
        }
        lines[first + bestAt].MY += value;
        lines[first + bestAt].sources << item.label;
    }
    return true;
}

platform::RowDigest CVoucherBooking::Digest(const QList<CBookedLine> &items) {
    // A month with no line of the kind gives no voucher.
    if (IsCostGenerator(m_nGenerator) && items.isEmpty())
        return RefusedDigest(QStringLiteral("本月无此类存货单据!"), items);
    QList<CBookedVoucherLine> lines;
    QString fault;
    if (!Book(items, lines, fault))
        return RefusedDigest(fault, items);
    // The lines of one summary, subject and direction come to one amount however the relations
    // split them: a customer moved between two relations of the same subject books the same. A
    // voucher has few such lines: they are merged in place.
    QList<CBookedVoucherLine> merged;
    // For example, 60.00 and 40.00 booked through two relations of one subject, with the same
    // summary and direction, become one entry of 100.00.
    for (const CBookedVoucherLine &l : std::as_const(lines)) {
        if (l.MY.IsZero())
            continue;
        auto it = std::find_if(merged.begin(), merged.end(), [&l](const CBookedVoucherLine &m) {
            return m.F == l.F && m.KNO == l.KNO && m.MRY == l.MRY;
        });
        if (it == merged.end())
            merged.append({l.MRY, l.KNO, l.F, l.MY, {}});
        else
            it->MY += l.MY;
    }
    platform::RowDigest sum;
    platform::RowDigestPart part;
    for (const CBookedVoucherLine &m : std::as_const(merged)) {
        // Tested again after merging, since amounts such as 50.00 and -50.00 may cancel out; the
        // digest is then the same as if neither had been booked.
        if (m.MY.IsZero())
            continue;
        part.Clear();
        sum.Add(part.Text(m.MRY).Text(m.KNO).Number(m.F).Number(m.MY.Cents()).Digest());
    }
    return sum;
}

// The fault text is part of the digest, including the line label and relation names it quotes, so
// rewording a refusal message changes the digests of refused documents.
platform::RowDigest CVoucherBooking::RefusedDigest(const QString &fault,
                                                   const QList<CBookedLine> &items) const {
    const int g = m_nGenerator;
    platform::RowDigest sum;
    platform::RowDigestPart part;
    sum.Add(part.Text(QStringLiteral("refused")).Text(fault).Digest());
    for (const CBookedLine &i : items) {
        part.Clear();
        part.Text(i.goods).Text(i.warehouse).Text(i.customer).Number(i.F);
        // The amounts the generator reads.
        if (g == 0 || g == 6)
            part.Number(g == 0 ? i.my.Cents() : i.mys.Cents()).Number(i.tax.Cents());
        else if (g == 2)
            part.Number(i.my.Cents()).Number(i.mys.Cents());
        else
            part.Number(i.my.Cents());
        sum.Add(part.Digest());
    }
    return sum;
}

// A cost generator takes the document as a month, the others as a number. A bill without lines is
// no failure: nothing is added to its digest, whereas a month without lines gives a refusal. When
// reading fails, the partly read items are left out and the fault alone is hashed.
platform::RowDigest CVoucherBooking::StoredDigest(const QString &document, platform::Database &inv) {
    QList<CBookedLine> items;
    QString fault;
    const bool read = IsCostGenerator(m_nGenerator)
                          ? ReadBookedMonthLines(m_nGenerator, document.trimmed(), inv, items, fault)
                          : ReadBookedDocumentLines(m_nGenerator, document, inv, items, fault) >= 0;
    return read ? Digest(items) : RefusedDigest(fault, {});
}

// The zero padding keeps the two sums apart: without it 1 and 11 would give the same text as 11
// and 1.
QString BookedDigestText(const platform::RowDigest &digest) {
    return QString::number(digest.sum[0], 16).rightJustified(16, QLatin1Char('0')) +
           QString::number(digest.sum[1], 16).rightJustified(16, QLatin1Char('0'));
}
