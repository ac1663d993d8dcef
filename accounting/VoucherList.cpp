// The voucher list's logic; see the header.
#include "accounting/VoucherList.h"

#include "accounting/SubjectSetup.h"
#include "accounting/VoucherSourceLinks.h"
#include "app/BusinessMonths.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DateText.h"
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "app/Money.h"
#include "app/ShownRow.h"
#include "platform/db/BusyTimeout.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/RowDigest.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"

#include <QFileInfo>
#include <QHashFunctions>
#include <QMap>
#include <QSet>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

using platform::Database;

namespace {

// Review and its cancel commit in runs of this many vouchers: one disk sync per run instead of
// one per voucher, and the write lock is never held while a message waits for the operator.
constexpr int kReviewRun = 200;

bool ParamChecked(const QStringList &params, int index) {
    return params.value(index).trimmed().toInt() != 0;
}

QString CheckText(bool checked) {
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}

// A refusal told with nothing more to come: its box, then its line.
void Tell(const QString &text) {
    platform::ShowMessage(text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    platform::ReportAction(platform::RefusalLine(text));
}

QString VoucherListTwoDigits(int month) {
    return QString::number(month + 100).mid(1);
}

} // namespace

// --- Filters ---

void CVoucherListFilter::Load(const QStringList &params) {
    namespace P = VoucherListParam;
    m_strMonth = params.value(P::Month).trimmed();
    m_strClass = params.value(P::Class).trimmed();
    m_strMaker = params.value(P::Maker).trimmed();
    m_strReviewer = params.value(P::Reviewer).trimmed();
    m_bCanReview = ParamChecked(params, P::CanReview);
    m_bCanCancel = ParamChecked(params, P::CanCancel);
    m_bUnreviewed = ParamChecked(params, P::Unreviewed);
    m_bReviewed = ParamChecked(params, P::Reviewed);
}

void CVoucherListFilter::Store(QStringList &params) const {
    namespace P = VoucherListParam;
    while (params.size() < P::kCount)
        params.append(QString());
    params[P::Month] = m_strMonth;
    params[P::Class] = m_strClass;
    params[P::Maker] = m_strMaker;
    params[P::Reviewer] = m_strReviewer;
    params[P::CanReview] = CheckText(m_bCanReview);
    params[P::CanCancel] = CheckText(m_bCanCancel);
    params[P::Unreviewed] = CheckText(m_bUnreviewed);
    params[P::Reviewed] = CheckText(m_bReviewed);
}

void CVoucherListFilter::Check(Box box, bool checked) {
    switch (box) {
    case CanReview:
        m_bCanReview = checked;
        if (checked)
            m_bCanCancel = m_bReviewed = false;
        break;
    case CanCancel:
        m_bCanCancel = checked;
        if (checked)
            m_bCanReview = m_bUnreviewed = false;
        break;
    case Unreviewed:
        m_bUnreviewed = checked;
        if (checked)
            m_bReviewed = m_bCanCancel = false;
        break;
    case Reviewed:
        m_bReviewed = checked;
        if (checked)
            m_bUnreviewed = m_bCanReview = false;
        break;
    }
}

bool CVoucherListFilter::IsChecked(Box box) const {
    switch (box) {
    case CanReview:
        return m_bCanReview;
    case CanCancel:
        return m_bCanCancel;
    case Unreviewed:
        return m_bUnreviewed;
    case Reviewed:
        return m_bReviewed;
    }
    return false;
}

platform::SqlCondition BuildVoucherListCondition(const CVoucherListFilter &filter, const QString &operatorNo,
                                                 const QString &closedMonth) {
    QStringList parts;
    platform::SqlCondition out;
    const auto add = [&](const QString &text, const QVariantList &values = {}) {
        parts << text;
        out.values << values;
    };
    if (!filter.m_strMonth.isEmpty())
        add(QStringLiteral("TT=?"), {filter.m_strMonth});
    if (!filter.m_strClass.isEmpty())
        // The number begins with the letters, in either case as the database's Like compares.
        add(QStringLiteral("UCase(Left(CER,?))=?"),
            {int(filter.m_strClass.size()), filter.m_strClass.toUpper()});
    if (!filter.m_strMaker.isEmpty())
        add(QStringLiteral("OPP=?"), {filter.m_strMaker});
    if (!filter.m_strReviewer.isEmpty())
        add(QStringLiteral("OPN=?"), {filter.m_strReviewer});
    if (filter.m_bCanReview)
        add(QStringLiteral("(OPP<>? Or OPP Is Null) And (OPN='' Or OPN Is Null)"), {operatorNo});
    if (filter.m_bCanCancel)
        add(QStringLiteral("OPN=? And TT>?"), {operatorNo, closedMonth});
    if (filter.m_bUnreviewed)
        add(QStringLiteral("(OPN='' Or OPN Is Null)"));
    if (filter.m_bReviewed)
        add(QStringLiteral("(OPN<>'' And OPN Is Not Null)"));
    out.text = parts.join(QStringLiteral(" And "));
    return out;
}

int LoadVoucherList(const CVoucherListFilter &filter, const QString &operatorNo, CVoucherArray &out,
                    Database &db) {
    const platform::SqlCondition condition = BuildVoucherListCondition(
        filter, operatorNo, filter.m_bCanCancel ? ReadClosedMonthText(db) : QString());
    return LoadVouchers(condition, out, db);
}

int LoadVoucherListRows(const CVoucherListFilter &filter, const QString &operatorNo, QList<QStringList> &rows,
                        Database &db) {
    return ScanVoucherListRows(
        filter, operatorNo, [&rows](const QStringList &texts) { rows.append(texts); }, db);
}

namespace voucher_list_reading {

// The columns of a voucher's header that the list reads, and of its lines; the list's query and
// the reading of one voucher by its key both select them so, for one digest of the two.
const QString kListHeaderColumns = QStringLiteral("TT,CER,T,OPP,OPN,PN,bz,LY");
enum ListHeaderColumn { HeadTT, HeadCER, HeadT, HeadOPP, HeadOPN, HeadPN, HeadBz, HeadLY };
const QString kListLineColumns = QStringLiteral("TT,CER,RN,MRY,KNO,OPNO,F,MY,NU");
enum ListLineColumn { LineTT, LineCER, LineRN, LineMRY, LineKNO, LineOPNO, LineF, LineMY, LineNU };

// A voucher's header as the list reads it, each cell read once: the row's texts, the digest and the
// packed key are all made from these.
struct ListHeaderCells {
    QByteArrayView tt, cer, t, opp, opn, bz, ly;
    qint64 pn = 0;

    // withLy false: the list's rows alone, which show no source mark.
    static ListHeaderCells Of(const platform::RowView &row, bool withLy = true) {
        ListHeaderCells c;
        c.tt = row.GetUtf8(HeadTT);
        c.cer = row.GetUtf8(HeadCER);
        c.t = row.GetUtf8(HeadT);
        c.opp = row.GetUtf8(HeadOPP);
        c.opn = row.GetUtf8(HeadOPN);
        c.bz = row.GetUtf8(HeadBz);
        if (withLy)
            c.ly = row.GetUtf8(HeadLY);
        c.pn = row.GetInt(HeadPN);
        return c;
    }
};

// The digest of a voucher: a 64-bit digest of each part (the header but its review marks; each line
// with its number), added up, so that the lines may come in any order and a voucher of 100,000 is
// digested as it is read. Each cell is hashed where it lies (platform::RowDigestInPlace): texts as
// stored, amounts and quantities as the eight bytes of the stored REAL (a value rewritten to another
// double, even of the same cents, is a change).
quint64 HeaderDigest(const ListHeaderCells &c) {
    platform::RowDigestInPlace part;
    part.Text(c.tt).Text(c.cer).Text(c.t).Text(c.opp).Text(c.bz).Text(c.ly).Number(c.pn);
    return part.Digest64();
}

quint64 LineDigest(const platform::RowView &row) {
    platform::RowDigestInPlace part;
    part.Number(row.GetInt(LineRN))
        .Text(row.GetUtf8(LineMRY))
        .Text(row.GetUtf8(LineKNO))
        .Text(row.GetUtf8(LineOPNO))
        .Number(row.GetInt(LineF))
        .Real(row.GetDouble(LineMY))
        .Real(row.GetDouble(LineNU));
    return part.Digest64();
}

} // namespace voucher_list_reading
using namespace voucher_list_reading;

namespace {

// A voucher's month and number as stored, packed for a quick search among the vouchers of a list
// while their lines are read. They pack as the store compares them when it reads, deletes or
// reviews a voucher's lines (CListedVoucher::Read included): every blank counted, a Latin letter
// in either case (a number is at most four GBK characters, twelve bytes as stored). A longer one
// packs empty and finds none.
struct ListedVoucherKey {
    quint64 high = 0, low = 0;
    bool operator==(const ListedVoucherKey &) const = default;
    bool Empty() const { return high == 0 && low == 0; }
};

// The Latin small letters of eight bytes made capitals, all other bytes (those of GBK and UTF-8
// characters above 0x7f included) as they are.
quint64 LatinCapitals(quint64 x) {
    constexpr quint64 ones = 0x0101010101010101ull;
    const quint64 low7 = x & (0x7f * ones);
    const quint64 fromA = low7 + (0x80 - 'a') * ones;     // top bit set from 'a' on
    const quint64 pastZ = low7 + (0x80 - 'z' - 1) * ones; // top bit set past 'z'
    return x ^ (((fromA ^ pastZ) & ~x & (0x80 * ones)) >> 2);
}

ListedVoucherKey PackVoucherKey(QByteArrayView tt, QByteArrayView cer) {
    if (tt.size() > 2 || cer.size() > 13)
        return {};
    unsigned char bytes[16] = {};
    for (qsizetype i = 0; i < tt.size(); ++i)
        bytes[i] = uchar(tt[i]);
    bytes[2] = uchar(cer.size()); // below 'a': never changed by LatinCapitals
    for (qsizetype i = 0; i < cer.size(); ++i)
        bytes[3 + i] = uchar(cer[i]);
    // Read most significant byte first: keys of numbers of one length sort as the list reads them
    // (month, then number), and the list's vouchers need no sorting.
    return {LatinCapitals(qFromBigEndian<quint64>(bytes)), LatinCapitals(qFromBigEndian<quint64>(bytes + 8))};
}

ListedVoucherKey PackShownKey(const QString &key) {
    QString tt, cer;
    SplitVoucherKey(key, tt, cer);
    return PackVoucherKey(tt.toUtf8(), cer.toUtf8());
}

} // namespace

std::optional<CListedVoucher> CListedVoucher::Read(const QString &key, Database &db) {
    QString tt, cer;
    SplitVoucherKey(key, tt, cer);
    // Header and lines as of one moment: a voucher another copy changes between the two readings
    // is kept as it was, never as an old header with new lines.
    const platform::ScopedReadMoment oneMoment(db);
    CListedVoucher voucher{key, false, QString(), 0};
    platform::Recordset rs(&db);
    rs.Scan(QStringLiteral("Select ") + kListHeaderColumns +
                QStringLiteral(" From CerDir Where TT=? And CER=?"),
            {tt, cer}, [&](const platform::RowView &row) {
                const ListHeaderCells cells = ListHeaderCells::Of(row);
                voucher.found = true;
                voucher.reviewer = QString::fromUtf8(cells.opn).trimmed();
                voucher.digest += HeaderDigest(cells);
            });
    if (!voucher.found)
        return std::nullopt;
    rs.Scan(QStringLiteral("Select ") + kListLineColumns + QStringLiteral(" From P0 Where TT=? And CER=?"),
            {tt, cer}, [&](const platform::RowView &row) { voucher.digest += LineDigest(row); });
    return voucher;
}

QList<CListedVoucher> ReadListedVouchers(const QStringList &keys, Database &db) {
    QList<CListedVoucher> listed;
    for (const QString &key : keys)
        listed << CListedVoucher::Read(key, db).value_or(CListedVoucher{key, false, QString(), 0});
    return listed;
}

void CListedVouchers::Clear() {
    m_entries.clear();
    m_entries.squeeze();
    m_sortedEnd = 0;
    m_reviewers = QStringList{QString()};
}

void CListedVouchers::Sort() const {
    if (m_sortedEnd == m_entries.size())
        return;
    const auto byKey = [](const Entry &a, const Entry &b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    };
    // The entries read since the last search are sorted apart and merged in: a few read again after
    // a command move only the entries after them, the others are not compared again.
    // A list read in month and number order mostly comes sorted already.
    const auto sorted = m_entries.begin() + m_sortedEnd;
    if (!std::is_sorted(sorted, m_entries.end(), byKey))
        std::sort(sorted, m_entries.end(), byKey);
    if (m_sortedEnd > 0 && byKey(*sorted, *(sorted - 1)))
        std::inplace_merge(m_entries.begin(), sorted, m_entries.end(), byKey);
    m_sortedEnd = m_entries.size();
}

const CListedVouchers::Entry *CListedVouchers::Lookup(quint64 high, quint64 low) const {
    if (high == 0 && low == 0)
        return nullptr; // a number too long to pack: no voucher is found by it
    Sort();
    const auto it = std::lower_bound(m_entries.cbegin(), m_entries.cend(), std::pair(high, low),
                                     [](const Entry &e, const std::pair<quint64, quint64> &k) {
                                         return e.high != k.first ? e.high < k.first : e.low < k.second;
                                     });
    return it != m_entries.cend() && it->high == high && it->low == low ? &*it : nullptr;
}

CListedVoucher CListedVouchers::Find(const QString &key) const {
    const ListedVoucherKey packed = PackShownKey(key);
    const Entry *e = Lookup(packed.high, packed.low);
    if (!e)
        return CListedVoucher{key, false, QString(), 0};
    return CListedVoucher{key, true, m_reviewers.value(e->reviewer), e->digest};
}

void CListedVouchers::Remove(const QStringList &keys) {
    // Each key is searched for: a command on a few vouchers of a long list moves only the entries
    // after the first of them.
    qsizetype first = m_entries.size();
    for (const QString &key : keys) {
        const ListedVoucherKey packed = PackShownKey(key);
        const Entry *e = Lookup(packed.high, packed.low);
        if (!e)
            continue;
        first = std::min(first, qsizetype(e - m_entries.constData()));
        // Numbers that differ only in the case of a letter are one voucher to the store.
        for (Entry *it = m_entries.data() + (e - m_entries.constData());
             it != m_entries.data() + m_entries.size() && it->high == packed.high && it->low == packed.low;
             ++it)
            it->reviewer = -1;
    }
    if (first == m_entries.size())
        return;
    const auto gone = std::remove_if(m_entries.begin() + first, m_entries.end(),
                                     [](const Entry &e) { return e.reviewer < 0; });
    m_entries.erase(gone, m_entries.end());
    m_sortedEnd = m_entries.size();
}

// --- The list's reading ---

struct CVoucherListReading::Impl {
    Impl(Database &db, CListedVouchers *kept)
        : db(db), listed(kept ? *kept : none), keep(kept), moment(std::in_place, db) {}

    // Reads the headers of one query into rows and listed, and notes how their lines are read: by
    // linesSql, or (linesSql empty) by the keys of the headers read.
    int Rows(const QString &where, const QVariantList &values, const QString &linesSql,
             const QVariantList &lineValues, const Visit &visit);
    // The lines of the keys noted by Rows, a few hundred numbers of one month a query, each handed to
    // line.
    void LinesByKeys(platform::Recordset &rs, const std::function<void(const platform::RowView &)> &line);

    Database &db;
    CListedVouchers none;
    CListedVouchers &listed;
    bool keep; // the vouchers are kept (else only the rows are read)
    std::optional<platform::ScopedReadMoment> moment;
    // The queries of the lines of the vouchers read, each with its values; an empty one for the
    // lines of the keys noted.
    QList<std::pair<QString, QVariantList>> lineQueries;
    // The month and number of each voucher whose lines are read by its key, as stored, each a byte of
    // length before it.
    QByteArray linesKeys;
};

int CVoucherListReading::Impl::Rows(const QString &where, const QVariantList &values, const QString &linesSql,
                                    const QVariantList &lineValues, const Visit &visit) {
    // The cells are read once each, in place; only the six texts of each row are made.
    const auto text = [](QByteArrayView cell) { return QString::fromUtf8(cell).trimmed(); };
    QStringList texts(6);
    QHash<QString, qint32> reviewers;
    for (qint32 i = 0; i < listed.m_reviewers.size(); ++i)
        reviewers.insert(listed.m_reviewers.at(i), i);
    QString lastReviewer;
    qint32 lastReviewerIndex = 0;
    const bool byKeys = keep && linesSql.isEmpty();
    platform::Recordset rs(&db);
    const int count = int(
        rs.Scan(QStringLiteral("Select ") + kListHeaderColumns + QStringLiteral(" From CerDir") +
                    (where.isEmpty() ? QString() : QStringLiteral(" Where ") + where) +
                    QStringLiteral(" Order By TT,CER"),
                values, [&](const platform::RowView &row) {
                    const ListHeaderCells cells = ListHeaderCells::Of(row, keep);
                    const QString t = text(cells.t);
                    QString bz = QString::fromUtf8(cells.bz);
                    while (!bz.isEmpty() && bz.back().isSpace())
                        bz.chop(1);
                    texts[0] = VoucherKey(text(cells.tt), text(cells.cer));
                    texts[1] = t.left(4) + QLatin1Char('.') + t.mid(4, 2) + QLatin1Char('.') + t.mid(6, 2);
                    texts[2] = text(cells.opp);
                    texts[3] = text(cells.opn);
                    texts[4] = QString::number(cells.pn);
                    texts[5] = bz;
                    if (keep) {
                        if (texts[3] != lastReviewer) {
                            lastReviewer = texts[3];
                            lastReviewerIndex = reviewers.value(lastReviewer, -1);
                            if (lastReviewerIndex < 0) {
                                lastReviewerIndex = qint32(listed.m_reviewers.size());
                                listed.m_reviewers.append(lastReviewer);
                                reviewers.insert(lastReviewer, lastReviewerIndex);
                            }
                        }
                        const ListedVoucherKey key = PackVoucherKey(cells.tt, cells.cer);
                        listed.m_entries.append({key.high, key.low, HeaderDigest(cells), lastReviewerIndex});
                        if (byKeys && !key.Empty()) {
                            // A number too long to pack gets no lines and matches none.
                            linesKeys.append(char(cells.tt.size())).append(cells.tt);
                            linesKeys.append(char(cells.cer.size())).append(cells.cer);
                        }
                    }
                    visit(texts);
                }));
    if (count > 0 && keep) {
        lineQueries.append({linesSql, lineValues});
    }
    return count;
}

void CVoucherListReading::Impl::LinesByKeys(platform::Recordset &rs,
                                            const std::function<void(const platform::RowView &)> &line) {
    constexpr int kNumbersAQuery = 400;
    const QString columns =
        QStringLiteral("Select ") + kListLineColumns + QStringLiteral(" From P0 Where TT=? And CER In (");
    QByteArrayView month;
    QVariantList values;
    const auto flush = [&] {
        if (values.size() <= 1)
            return;
        rs.Scan(columns + platform::SqlMarks(values.size() - 1) + QLatin1Char(')'), values, line);
        values.clear();
    };
    const QByteArrayView keys(linesKeys);
    for (qsizetype at = 0; at < keys.size();) {
        const QByteArrayView tt = keys.sliced(at + 1, uchar(keys.at(at)));
        at += 1 + tt.size();
        const QByteArrayView cer = keys.sliced(at + 1, uchar(keys.at(at)));
        at += 1 + cer.size();
        if (tt != month || values.size() > kNumbersAQuery) {
            flush();
            month = tt;
        }
        if (values.isEmpty())
            values << QString::fromUtf8(tt);
        values << QString::fromUtf8(cer);
    }
    flush();
    linesKeys.clear();
}

CVoucherListReading::CVoucherListReading(Database &db, CListedVouchers *listed)
    : d(std::make_unique<Impl>(db, listed)) {}

CVoucherListReading::~CVoucherListReading() = default;

bool CVoucherListReading::Open() const {
    return d->moment.has_value();
}

int CVoucherListReading::ReadRows(const CVoucherListFilter &filter, const QString &operatorNo,
                                  const Visit &visit) {
    d->listed.Clear();
    const QString closed = filter.m_bCanCancel ? ReadClosedMonthText(d->db) : QString();
    const platform::SqlCondition condition = BuildVoucherListCondition(filter, operatorNo, closed);
    // The lines of the vouchers listed, under the list's own condition: those of the year or of the
    // month filtered in the order they are stored, else those of the headers the condition lets
    // through.
    const bool monthOnly = condition.values == QVariantList{filter.m_strMonth} &&
                           !filter.m_strMonth.isEmpty() && condition.text == QStringLiteral("TT=?");
    QString linesSql;
    QVariantList lineValues;
    if (condition.text.isEmpty()) {
        linesSql = QStringLiteral("Select ") + kListLineColumns + QStringLiteral(" From P0");
    } else if (monthOnly) {
        linesSql = QStringLiteral("Select ") + kListLineColumns + QStringLiteral(" From P0 Where TT=?");
        lineValues = condition.values;
    }
    // Else the lines of the headers read, by their keys: the headers are not scanned again.
    return d->Rows(condition.text, condition.values, linesSql, lineValues, visit);
}

int CVoucherListReading::ReadRowsOf(const QStringList &keys, const CVoucherListFilter &filter,
                                    const QString &operatorNo, const Visit &visit) {
    d->listed.Remove(keys);
    const QString closed = filter.m_bCanCancel ? ReadClosedMonthText(d->db) : QString();
    const platform::SqlCondition condition = BuildVoucherListCondition(filter, operatorNo, closed);
    // By month, a few hundred numbers a query.
    QMap<QString, QStringList> byMonth;
    for (const QString &key : keys) {
        QString tt, cer;
        SplitVoucherKey(key, tt, cer);
        byMonth[tt] << cer;
    }
    constexpr int kNumbersAQuery = 400;
    int count = 0;
    for (auto it = byMonth.cbegin(); it != byMonth.cend(); ++it) {
        for (qsizetype first = 0; first < it.value().size(); first += kNumbersAQuery) {
            const QStringList numbers = it.value().mid(first, kNumbersAQuery);
            QStringList marks(numbers.size(), QStringLiteral("?"));
            platform::SqlCondition part;
            part.text =
                (condition.text.isEmpty() ? QString()
                                          : QLatin1Char('(') + condition.text + QStringLiteral(") And ")) +
                QStringLiteral("TT=? And CER In (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
            part.values = condition.values;
            part.values << it.key();
            for (const QString &number : numbers)
                part.values << number;
            // Their lines by the keys read.
            count += d->Rows(part.text, part.values, QString(), QVariantList(), visit);
        }
    }
    return count;
}

void CVoucherListReading::ReadLines() {
    if (!d->moment)
        return;
    CListedVouchers &listed = d->listed;
    listed.Sort();
    // A voucher's lines are mostly stored together, and in the order of the vouchers: its place is
    // the one after the last voucher's, else it is found by a hash of its key (a table of the
    // reading's own, 4 to 8 bytes a voucher while the lines are read), once for all its lines.
    ListedVoucherKey last;
    CListedVouchers::Entry *entry = nullptr;
    CListedVouchers::Entry *const first = listed.m_entries.data();
    const CListedVouchers::Entry *end = first + listed.m_entries.size();
    int shift = 63;
    while (shift > 1 && (quint64(1) << (64 - shift)) < quint64(end - first) * 2)
        --shift;
    const auto slotOf = [shift](quint64 high, quint64 low) {
        return size_t(((high ^ (low * 0xc2b2ae3d27d4eb4full)) * 0x9e3779b97f4a7c15ull) >> shift);
    };
    const size_t mask = (size_t(1) << (64 - shift)) - 1;
    std::vector<qint32> table(mask + 1, -1);
    for (qint32 i = 0; i < qint32(end - first); ++i) {
        size_t slot = slotOf(first[i].high, first[i].low);
        while (table[slot] >= 0)
            slot = (slot + 1) & mask;
        table[slot] = i;
    }
    const auto find = [&](const ListedVoucherKey &key) -> CListedVouchers::Entry * {
        for (size_t slot = slotOf(key.high, key.low); table[slot] >= 0; slot = (slot + 1) & mask) {
            CListedVouchers::Entry *e = first + table[slot];
            if (e->high == key.high && e->low == key.low)
                return e;
        }
        return nullptr;
    };
    const std::function<void(const platform::RowView &)> line = [&](const platform::RowView &row) {
        const ListedVoucherKey key = PackVoucherKey(row.GetUtf8(LineTT), row.GetUtf8(LineCER));
        if (key.Empty())
            return; // a number too long to pack: its voucher gets no lines and matches none
        if (!(key == last) || !entry) {
            last = key;
            CListedVouchers::Entry *next = entry ? entry + 1 : nullptr;
            entry = next && next != end && next->high == key.high && next->low == key.low ? next : find(key);
        }
        if (entry)
            entry->digest += LineDigest(row);
    };
    platform::Recordset rs(&d->db);
    for (const auto &[sql, values] : d->lineQueries) {
        if (sql.isEmpty())
            d->LinesByKeys(rs, line);
        else
            rs.Scan(sql, values, line);
    }
    d->lineQueries.clear();
    d->moment.reset();
}

int ScanVoucherListRows(const CVoucherListFilter &filter, const QString &operatorNo,
                        const std::function<void(const QStringList &)> &visit, Database &db,
                        CListedVouchers *listed) {
    CVoucherListReading reading(db, listed);
    const int count = reading.ReadRows(filter, operatorNo, visit);
    if (listed)
        reading.ReadLines();
    return count;
}

QString VoucherKey(const QString &tt, const QString &cer) {
    return tt + QLatin1Char('_') + cer;
}

void SplitVoucherKey(const QString &key, QString &tt, QString &cer) {
    tt = key.left(2);
    cer = key.mid(3);
}

QStringList SplitVoucherSelection(const QString &selection) {
    QStringList keys;
    for (int i = 0; i + 7 <= selection.size(); i += 7)
        keys << selection.mid(i, 7);
    return keys;
}

QString ReadClosedMonthText(Database &db) {
    return VoucherListTwoDigits(
        QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(MM),0) From SysTab")));
}

// --- Review ---

namespace {

// "04月份 A001号凭证": a voucher as the list's refusals name it.
QString VoucherListName(const QString &tt, const QString &cer) {
    return tt + QStringLiteral("月份 ") + cer + QStringLiteral("号凭证");
}

// The voucher as listed, with the reader that finds it again by its key.
CShownRow<CListedVoucher> ListedAsShown(const CListedVoucher &listed,
                                        CShownRow<CListedVoucher>::Same same = {}) {
    return CShownRow<CListedVoucher>(
        listed, [key = listed.key](Database &db) { return CListedVoucher::Read(key, db); }, std::move(same));
}

} // namespace

// --- Runs ---

namespace {
constexpr platform::RowKind kVoucherRows{u"凭证"};
} // namespace

const platform::RowKind &VoucherRows() {
    return kVoucherRows;
}

bool CVoucherRun::Step() {
    if (!m_stopped && m_step && !m_step())
        m_stopped = true;
    return !m_stopped;
}

void CVoucherRun::Settle(int count, const QStringList &done) {
    m_settled = std::max(m_settled, count);
    m_done << done;
}

bool CVoucherRun::Refuse(const QString &text, bool more) {
    if (!more) {
        Tell(text);
        return true;
    }
    if (!platform::TellAndGoOn(text))
        m_stopped = true;
    return !m_stopped;
}

QStringList ReviewVouchers(const QList<CListedVoucher> &listed, bool bCancel, Database &db,
                           const QString &operatorNo, const CLoginSession &login, CLogWriter &log,
                           const QList<CTqDataType *> &modules, CVoucherRun *given) {
    CVoucherRun own;
    CVoucherRun &run = given ? *given : own;
    QStringList done; // in this try
    if (listed.isEmpty() || !login.HasRight(bCancel ? QStringLiteral("0118") : QStringLiteral("0117")))
        return run.Done();
    // What was committed is logged even when a database error ends the batch.
    const auto logDone = [&done, bCancel, &log] {
        if (!done.isEmpty())
            log.Write(1, 5,
                      (bCancel ? QStringLiteral("取消复核：") : QStringLiteral("复核：")) +
                          done.join(QLatin1Char(' ')) + QLatin1Char(' '));
    };
    const QString notDone = bCancel ? QStringLiteral("未取消复核！") : QStringLiteral("未复核！");
    try {
        bool stopped = false;
        for (int first = run.Settled(); first < listed.size() && !stopped; first += kReviewRun) {
            QStringList refusals, passed;
            int reached = first;
            {
                platform::ScopedTransaction transaction(&db);
                for (int i = first; i < listed.size() && i < first + kReviewRun; ++i) {
                    if (!run.Step()) {
                        stopped = true;
                        break;
                    }
                    reached = i + 1;
                    const QString &key = listed.at(i).key;
                    QString tt, cer, message;
                    SplitVoucherKey(key, tt, cer);
                    // The voucher reviewed is the one listed, reviewed or not since (which the
                    // review's own checks tell); one gone is told by the store.
                    const CShownRow<CListedVoucher> shown = ListedAsShown(
                        listed.at(i), [](const CListedVoucher &stored, const CListedVoucher &seen) {
                            return stored.SameButReview(seen);
                        });
                    if (CVoucherRecord stored;
                        !shown.StillShown(db) && CVoucherRecord::Load(tt, cer, stored, db)) {
                        refusals << ChangedElsewhere(VoucherListName(tt, cer), notDone);
                        continue;
                    }
                    const bool ok =
                        bCancel ? CVoucherRecord::CancelReview(message, tt, cer, db, operatorNo, modules)
                                : CVoucherRecord::Review(message, tt, cer, db, operatorNo, modules);
                    if (ok)
                        passed << key;
                    else
                        refusals << message;
                }
                transaction.Commit();
            }
            done << passed;
            run.Settle(reached, passed);
            // The run's refusals after its commit: no box waits while the lock is held.
            for (qsizetype j = 0; j < refusals.size() && !stopped; ++j)
                stopped = !run.Refuse(refusals.at(j), j + 1 < refusals.size() || reached < listed.size());
        }
    } catch (const platform::DbError &) {
        logDone();
        throw;
    }
    logDone();
    return run.Done();
}

// --- Delete ---

QStringList DeleteVouchers(const QList<CListedVoucher> &listed, Database &db, const QString &operatorNo,
                           const QString &operatorName, const CLoginSession &login, CLogWriter &log,
                           const QList<CTqDataType *> &modules, CVoucherRun *given) {
    CVoucherRun own;
    CVoucherRun &run = given ? *given : own;
    QStringList deleted; // in this try
    if (!login.HasRight(QStringLiteral("0116")) || listed.isEmpty())
        return run.Done();
    if (!run.Confirmed()) {
        QStringList keys;
        for (const CListedVoucher &voucher : listed)
            keys << voucher.key;
        const QString question =
            keys.size() == 1
                ? QStringLiteral("真的要删除凭证%1吗？").arg(keys.first())
                : QStringLiteral("真的要删除这 %1 张凭证（%2）吗？")
                      .arg(QString::number(keys.size()),
                           keys.size() <= 10 ? keys.join(QLatin1Char(' '))
                                             : keys.mid(0, 10).join(QLatin1Char(' ')) + QStringLiteral(" …"));
        if (!platform::AskYesNo(question))
            return run.Done();
        run.Confirm();
    }
    const auto logDone = [&deleted, &log] {
        if (!deleted.isEmpty())
            log.Write(1, 5, QStringLiteral("删除凭证：") + deleted.join(QLatin1Char(' ')) + QLatin1Char(' '));
    };
    IVoucherSourceLinks *links = FindVoucherSourceLinks(modules);
    // Each delete is committed on its own, judged under its write lock from the voucher stored then;
    // what was deleted is logged even when an error ends the work.
    try {
        for (int i = run.Settled(); i < listed.size(); ++i) {
            if (!run.Step())
                break;
            const CListedVoucher &voucher = listed.at(i);
            QString tt, cer;
            SplitVoucherKey(voucher.key, tt, cer);
            const QString name = VoucherListName(tt, cer);
            const CShownRow<CListedVoucher> shown = ListedAsShown(voucher);
            CVoucherRecord header;
            const auto check = [&]() -> CWriteRefusal {
                if (!CVoucherRecord::Load(tt, cer, header, db))
                    return name + QStringLiteral("不存在！");
                if (CVoucherRecord::ClosedMonth(db) >= tt.toInt())
                    return name + QStringLiteral("已被月结，不能删除！");
                if (!header.OPN.isEmpty())
                    return name + QStringLiteral("已被复核登账，不能删除！\n\t若真的要删除，请先取消复核。");
                if (header.OPP != operatorNo)
                    return name + QStringLiteral("不能被") + operatorNo + QLatin1Char('(') + operatorName +
                           QStringLiteral(")操作员删除！");
                return shown.Check(db, name, ShownRowAct::Delete);
            };
            // The generator's links of the voucher are cleared in the same transaction and carried into
            // the documents' file once it committed.
            const auto write = [&]() -> CWriteRefusal {
                if (!CVoucherRecord::Delete(tt, cer, db, true, operatorNo, modules))
                    return name + QStringLiteral("无法被删除！");
                if (links && IsGeneratedMark(header.LY))
                    links->ClearSourceLinks(header.LY, header.TT, header.CER, db);
                return CWriteRefusal();
            };
            CWriteRefusal refusal;
            if (RunCheckedWrite(db, CWriteOutcome::InRun(VoucherRows(), {voucher.key}), check, write,
                                &refusal)) {
                deleted << voucher.key;
                run.Settle(i + 1, {voucher.key});
            } else {
                run.Settle(i + 1, {});
                if (!run.Refuse(refusal.text, i + 1 < listed.size()))
                    break;
            }
        }
    } catch (const platform::DbError &) {
        logDone();
        throw;
    }
    logDone();
    if (links && !deleted.isEmpty())
        links->ApplyPendingLinks(db);
    return run.Done();
}

// --- Paste ---

bool PasteVoucher(Database &source, Database &target, const QString &key, const QString &operatorNo,
                  QString &reason) {
    QString tt, cer;
    SplitVoucherKey(key, tt, cer);
    CVoucherRecord header;
    if (!CVoucherRecord::Load(tt, cer, header, source)) {
        reason = QStringLiteral("源数据库中没有这张凭证");
        return false;
    }
    CVoucherLineArray lines;
    // A voucher without lines would arrive as a header nobody can review or fill.
    if (LoadVoucherLines(tt, cer, lines, source) <= 0) {
        reason = QStringLiteral("为空凭证，不能粘贴");
        return false;
    }
    if (CheckDateText(header.T) != 0) {
        reason = QStringLiteral("凭证日期") + header.T + QStringLiteral("无效");
        return false;
    }
    const int month = GetBusinessMonthOfDate(header.T, &target);
    if (month < 1 || month > 12) {
        reason = QStringLiteral("凭证日期") + header.T + QStringLiteral("不在本年度的业务月内");
        return false;
    }
    // Only a voucher that could be reviewed here comes in: balanced to the cent, and every
    // subject a lowest-level subject of this file's chart. The chart is read first with no lock
    // held and again under the write lock of the insert: a subject another copy deleted, or gave
    // a child, while this one waited for the lock keeps the voucher out.
    const auto check = [&]() -> CWriteRefusal {
        for (const CVoucherLineRecord &line : lines) {
            const QString code = line.KNO.trimmed();
            if (!SubjectExists(target, 1, code))
                return QStringLiteral("科目") + code + QStringLiteral("不在本账套的会计科目中，不能粘贴");
            if (!IsLeafSubject(target, 1, code))
                return QStringLiteral("科目") + code + QStringLiteral("在本账套中不是最低级科目，不能粘贴");
        }
        return CWriteRefusal();
    };
    if (const CWriteRefusal early = check(); early.Refused()) {
        reason = early.text;
        return false;
    }
    Amount balance;
    for (const CVoucherLineRecord &line : lines)
        balance += line.F > 0 ? line.MY : -line.MY;
    if (!balance.IsZero()) {
        reason = QStringLiteral("借贷不平（相差%1），不能粘贴").arg(balance.Abs().Text());
        return false;
    }
    header.TT = VoucherListTwoDigits(month);
    header.OPP = operatorNo;
    header.OPN.clear();
    header.MK = QStringLiteral("0");
    // Header and lines in one unit: a refused number or a failed line leaves nothing behind. The
    // store refuses a month closed here, also when another copy closed it a moment ago.
    const auto write = [&]() -> CWriteRefusal {
        VoucherRefusal why = VoucherRefusal::None;
        if (CVoucherRecord::InsertVoucher(header, lines, target, false, &why))
            return CWriteRefusal();
        switch (why) {
        case VoucherRefusal::MonthClosed:
            return header.TT + QStringLiteral("月份已被月结，不能粘贴");
        case VoucherRefusal::NumberUsed:
            return header.TT + QStringLiteral("月份已有") + header.CER + QStringLiteral("号凭证");
        default:
            return QStringLiteral("凭证号") + header.CER + QStringLiteral("不符合本账套的凭证类别");
        }
    };
    CWriteRefusal refusal;
    if (!RunCheckedWrite(target, CWriteOutcome::InRun(VoucherRows(), {key}), check, write, &refusal)) {
        reason = refusal.text;
        return false;
    }
    return true;
}

QStringList PasteVouchers(const QStringList &keys, const QString &sourcePath, Database &target,
                          const QString &operatorNo, const CLoginSession &login, CLogWriter &log,
                          const VoucherStep &step) {
    QStringList pasted;
    if (keys.isEmpty() || !login.HasRight(QStringLiteral("0116")))
        return pasted;
    const QString targetPath = target.GetName();
    const QString sourceCanonical = QFileInfo(sourcePath).canonicalFilePath();
    if (sourcePath == targetPath ||
        (!sourceCanonical.isEmpty() && sourceCanonical == QFileInfo(targetPath).canonicalFilePath())) {
        Tell(QStringLiteral("不能在本账中粘贴凭证！"));
        return pasted;
    }
    Database source;
    try {
        source.Open(sourcePath, true);
    } catch (const platform::DbError &e) {
        Tell(DbFailureText(QStringLiteral("打开源数据库：") + sourcePath + QStringLiteral(" 失败！"), e));
        return pasted;
    }
    QStringList failures;
    for (int i = keys.size() - 1; i >= 0; --i) {
        if (step && !step())
            break;
        QString reason;
        bool ok = false;
        try {
            ok = PasteVoucher(source, target, keys.at(i), operatorNo, reason);
        } catch (const platform::DbError &error) {
            reason = QStringLiteral("数据库错误：") + error.Message();
        }
        if (ok)
            pasted.prepend(keys.at(i));
        else
            failures.prepend(keys.at(i) + QStringLiteral("：") + reason);
    }
    source.Close();
    if (!failures.isEmpty())
        Tell(QStringLiteral("下列凭证未能粘贴：\n") + failures.join(QLatin1Char('\n')));
    if (!pasted.isEmpty())
        log.Write(1, 5, QStringLiteral("粘贴凭证：") + pasted.join(QLatin1Char(' ')) + QLatin1Char(' '));
    return pasted;
}
