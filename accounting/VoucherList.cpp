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
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"

#include <QFileInfo>
#include <QHashFunctions>
#include <QVarLengthArray>

#include <cstring>
#include <optional>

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

void Tell(const QString &text) {
    platform::ShowMessage(text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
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

namespace {

// The columns of a voucher's header that the list reads, and of its lines; the list's query and
// the reading of one voucher by its key both select them so, for one digest of the two.
const QString kListHeaderColumns = QStringLiteral("TT,CER,T,OPP,OPN,PN,bz,LY");
enum ListHeaderColumn { HeadTT, HeadCER, HeadT, HeadOPP, HeadOPN, HeadPN, HeadBz, HeadLY };
const QString kListLineColumns = QStringLiteral("TT,CER,RN,MRY,KNO,OPNO,F,MY,NU");
enum ListLineColumn { LineTT, LineCER, LineRN, LineMRY, LineKNO, LineOPNO, LineF, LineMY, LineNU };

// The digest of a voucher: two independent 64-bit hashes of each part (the header but its review
// marks; each line with its number), added up, so that the lines may come in any order and a
// voucher of 100,000 is digested as it is read. Texts go in as stored, each with its length before
// it; amounts and quantities as their exact units.
class ListedDigest {
public:
    void AddHeader(const platform::RowView &row) {
        Begin();
        for (int column : {HeadTT, HeadCER, HeadT, HeadOPP, HeadBz, HeadLY})
            Text(row.GetUtf8(column));
        Number(row.GetInt(HeadPN));
        End();
    }
    void AddLine(const platform::RowView &row) {
        Begin();
        Number(row.GetInt(LineRN));
        for (int column : {LineMRY, LineKNO, LineOPNO})
            Text(row.GetUtf8(column));
        Number(row.GetInt(LineF));
        Number(Amount::FromDouble(row.GetDouble(LineMY)).Cents());
        Number(Quantity::FromDouble(row.GetDouble(LineNU)).Units());
        End();
    }
    static void AddTo(std::array<quint64, 2> &sum, const std::array<quint64, 2> &part) {
        sum[0] += part[0];
        sum[1] += part[1];
    }
    const std::array<quint64, 2> &Part() const { return m_part; }

private:
    void Begin() { m_bytes.clear(); }
    void Number(qint64 value) { m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value); }
    void Text(QByteArrayView utf8) {
        Number(utf8.size());
        m_bytes.append(utf8.data(), utf8.size());
    }
    void End() {
        m_part = {quint64(qHashBits(m_bytes.constData(), size_t(m_bytes.size()), 0x5bd1e995u)),
                  quint64(qHashBits(m_bytes.constData(), size_t(m_bytes.size()), 0x9e3779b9u))};
    }

    QVarLengthArray<char, 256> m_bytes;
    std::array<quint64, 2> m_part{};
};

// The headers and the lines of vouchers read as of one moment, in one read transaction that
// takes no write lock (inside a caller's transaction, in that one): a voucher another copy
// changes between the two readings is kept as it was, never as an old header with new lines.
class ReadAsOfOneMoment {
public:
    explicit ReadAsOfOneMoment(Database &db) : m_deferred(db), m_transaction(&db) {}

private:
    platform::ScopedDeferredTransactions m_deferred;
    platform::ScopedTransaction m_transaction; // rolled back: it wrote nothing
};

} // namespace

std::optional<CListedVoucher> CListedVoucher::Read(const QString &key, Database &db) {
    QString tt, cer;
    SplitVoucherKey(key, tt, cer);
    const ReadAsOfOneMoment oneMoment(db);
    CListedVoucher voucher{key, false, QString(), {}};
    ListedDigest digest;
    platform::Recordset rs(&db);
    rs.Scan(QStringLiteral("Select ") + kListHeaderColumns +
                QStringLiteral(" From CerDir Where TT=? And CER=?"),
            {tt, cer}, [&](const platform::RowView &row) {
                voucher.found = true;
                voucher.reviewer = QString::fromUtf8(row.GetUtf8(HeadOPN)).trimmed();
                digest.AddHeader(row);
                ListedDigest::AddTo(voucher.digest, digest.Part());
            });
    if (!voucher.found)
        return std::nullopt;
    rs.Scan(QStringLiteral("Select ") + kListLineColumns + QStringLiteral(" From P0 Where TT=? And CER=?"),
            {tt, cer}, [&](const platform::RowView &row) {
                digest.AddLine(row);
                ListedDigest::AddTo(voucher.digest, digest.Part());
            });
    return voucher;
}

QList<CListedVoucher> ReadListedVouchers(const QStringList &keys, Database &db) {
    QList<CListedVoucher> listed;
    for (const QString &key : keys)
        listed << CListedVoucher::Read(key, db).value_or(CListedVoucher{key, false, QString(), {}});
    return listed;
}

void CListedVouchers::Clear() {
    m_vouchers.clear();
    m_index.clear();
}

void CListedVouchers::Append(CListedVoucher voucher) {
    m_vouchers.append(std::move(voucher));
    m_index.clear();
}

CListedVoucher CListedVouchers::Find(const QString &key) const {
    if (m_index.isEmpty() && !m_vouchers.isEmpty()) {
        m_index.reserve(m_vouchers.size());
        for (qsizetype i = 0; i < m_vouchers.size(); ++i)
            m_index.insert(m_vouchers.at(i).key, i);
    }
    const qsizetype i = m_index.value(key, -1);
    return i < 0 ? CListedVoucher{key, false, QString(), {}} : m_vouchers.at(i);
}

namespace {

// A voucher's month and number as stored, packed for a quick search among the vouchers of a list
// while their lines are read. They pack as the store compares them when it reads, deletes or
// reviews a voucher's lines (CListedVoucher::Read included): every blank counted, a Latin letter
// in either case (a number is at most four GBK characters, twelve bytes as stored). A longer one
// packs empty and finds none.
struct ListedVoucherKey {
    quint64 high = 0, low = 0;
    bool operator==(const ListedVoucherKey &) const = default;
};

size_t qHash(const ListedVoucherKey &key, size_t seed) {
    return qHashMulti(seed, key.high, key.low);
}

ListedVoucherKey PackVoucherKey(QByteArrayView tt, QByteArrayView cer) {
    if (tt.size() > 2 || cer.size() > 13)
        return {};
    unsigned char bytes[16] = {};
    const auto put = [&bytes](int at, QByteArrayView text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text.at(i);
            bytes[at + i] = uchar(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    };
    put(0, tt);
    bytes[2] = uchar(cer.size());
    put(3, cer);
    ListedVoucherKey key;
    std::memcpy(&key.high, bytes, 8);
    std::memcpy(&key.low, bytes + 8, 8);
    return key;
}

} // namespace

int ScanVoucherListRows(const CVoucherListFilter &filter, const QString &operatorNo,
                        const std::function<void(const QStringList &)> &visit, Database &db,
                        CListedVouchers *listed) {
    const ReadAsOfOneMoment oneMoment(db);
    const platform::SqlCondition condition = BuildVoucherListCondition(
        filter, operatorNo, filter.m_bCanCancel ? ReadClosedMonthText(db) : QString());
    if (listed)
        listed->Clear();
    ListedDigest digest;
    QHash<ListedVoucherKey, qsizetype> where; // a listed voucher's place in listed
    // The cells are read in place; only the six texts of each row are made.
    const auto text = [](QByteArrayView cell) { return QString::fromUtf8(cell).trimmed(); };
    QStringList texts(6);
    platform::Recordset rs(&db);
    const int count = int(rs.Scan(
        QStringLiteral("Select ") + kListHeaderColumns + QStringLiteral(" From CerDir") +
            (condition.text.isEmpty() ? QString() : QStringLiteral(" Where ") + condition.text) +
            QStringLiteral(" Order By TT,CER"),
        condition.values, [&](const platform::RowView &row) {
            const QString t = text(row.GetUtf8(HeadT));
            QString bz = QString::fromUtf8(row.GetUtf8(HeadBz));
            while (!bz.isEmpty() && bz.back().isSpace())
                bz.chop(1);
            texts[0] = VoucherKey(text(row.GetUtf8(HeadTT)), text(row.GetUtf8(HeadCER)));
            texts[1] = t.left(4) + QLatin1Char('.') + t.mid(4, 2) + QLatin1Char('.') + t.mid(6, 2);
            texts[2] = text(row.GetUtf8(HeadOPP));
            texts[3] = text(row.GetUtf8(HeadOPN));
            texts[4] = QString::number(row.GetInt(HeadPN));
            texts[5] = bz;
            if (listed) {
                digest.AddHeader(row);
                where.insert(PackVoucherKey(row.GetUtf8(HeadTT), row.GetUtf8(HeadCER)), listed->Size());
                listed->Append(CListedVoucher{texts[0], true, texts[3], digest.Part()});
            }
            visit(texts);
        }));
    if (!listed || listed->Size() == 0)
        return count;
    // The lines of every voucher listed, in one reading in the order they are stored: of the month
    // filtered, else of the year. A voucher whose number packs empty gets no lines and so matches no
    // voucher stored: a command on it is refused, never done on another.
    where.remove(ListedVoucherKey());
    const bool oneMonth = !filter.m_strMonth.isEmpty();
    rs.Scan(QStringLiteral("Select ") + kListLineColumns + QStringLiteral(" From P0") +
                (oneMonth ? QStringLiteral(" Where TT=?") : QString()),
            oneMonth ? QVariantList{filter.m_strMonth} : QVariantList{}, [&](const platform::RowView &row) {
                const qsizetype i =
                    where.value(PackVoucherKey(row.GetUtf8(LineTT), row.GetUtf8(LineCER)), -1);
                if (i >= 0) {
                    digest.AddLine(row);
                    ListedDigest::AddTo((*listed)[i].digest, digest.Part());
                }
            });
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

QStringList ReviewVouchers(const QList<CListedVoucher> &listed, bool bCancel, Database &db,
                           const QString &operatorNo, const CLoginSession &login, CLogWriter &log,
                           const QList<CTqDataType *> &modules, const VoucherStep &step) {
    QStringList done;
    if (listed.isEmpty() || !login.HasRight(bCancel ? QStringLiteral("0118") : QStringLiteral("0117")))
        return done;
    // What was committed is logged even when a database error ends the batch.
    const auto logDone = [&done, bCancel, &log] {
        if (!done.isEmpty())
            log.Write(1, 5,
                      (bCancel ? QStringLiteral("取消复核：") : QStringLiteral("复核：")) +
                          done.join(QLatin1Char(' ')) + QLatin1Char(' '));
    };
    const QString notDone = bCancel ? QStringLiteral("未取消复核！") : QStringLiteral("未复核！");
    try {
        for (int first = 0; first < listed.size(); first += kReviewRun) {
            QStringList refusals, passed;
            {
                platform::ScopedTransaction transaction(&db);
                for (int i = first; i < listed.size() && i < first + kReviewRun; ++i) {
                    if (step)
                        step();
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
            for (const QString &message : refusals)
                Tell(message);
        }
    } catch (const platform::DbError &) {
        logDone();
        throw;
    }
    logDone();
    return done;
}

// --- Delete ---

QStringList DeleteVouchers(const QList<CListedVoucher> &listed, Database &db, const QString &operatorNo,
                           const QString &operatorName, const CLoginSession &login, CLogWriter &log,
                           const QList<CTqDataType *> &modules, bool *asked) {
    QStringList deleted;
    if (asked)
        *asked = false;
    if (!login.HasRight(QStringLiteral("0116")) || listed.isEmpty())
        return deleted;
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
        return deleted;
    if (asked)
        *asked = true;
    const auto logDone = [&deleted, &log] {
        if (!deleted.isEmpty())
            log.Write(1, 5, QStringLiteral("删除凭证：") + deleted.join(QLatin1Char(' ')) + QLatin1Char(' '));
    };
    IVoucherSourceLinks *links = FindVoucherSourceLinks(modules);
    // Each delete is committed on its own, judged under its write lock from the voucher stored then;
    // what was deleted is logged even when an error ends the work.
    try {
        for (const CListedVoucher &voucher : listed) {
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
            if (RunCheckedWrite(db, check, write, &refusal))
                deleted << voucher.key;
            else
                platform::ShowMessage(refusal.text, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        }
    } catch (const platform::DbError &) {
        logDone();
        throw;
    }
    logDone();
    if (links && !deleted.isEmpty())
        links->ApplyPendingLinks(db);
    return deleted;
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
    if (!RunCheckedWrite(target, check, write, &refusal)) {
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
        if (step)
            step();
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
