// The voucher list's logic: its eight filters and the query they make, and the batch work on
// the chosen vouchers (review and its cancel, delete, paste from another year file), each told
// to the operator through the message service and written to the operation log.
//
// The filters live in the voucher form's open parameters, so they outlive the list, the
// document and the program. Every filter value reaches SQL as a bound value.
//
// A voucher is named in the list by its key: month, "_" and number ("03_A001"). The list keeps
// each voucher as it read it (CListedVoucher), and its review and delete act on a voucher only
// while the one stored under the key is still that voucher: another copy may have deleted it and
// entered a new one under the same number meanwhile.
#pragma once

#include "accounting/VoucherRecord.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"

#include <QHash>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class CLogWriter;
class CLoginSession;
namespace platform {
class Database;
}

// The open-parameter slots of the voucher form that the list reads and writes.
namespace VoucherListParam {
enum : int {
    Month = 0,
    Number = 1,
    Date = 2,
    CanReview = 3,
    CanCancel = 4,
    Class = 5,
    Maker = 6,
    Reviewer = 7,
    Selection = 8,
    Unreviewed = 9,
    Reviewed = 10,
};
constexpr int kCount = 11;
} // namespace VoucherListParam

class CVoucherListFilter {
public:
    // The four check boxes, for Check.
    enum Box { CanReview, CanCancel, Unreviewed, Reviewed };

    QString m_strMonth;    // "" all months, "01" .. "12"
    QString m_strClass;    // class letters, "" any
    QString m_strMaker;    // operator number, "" any
    QString m_strReviewer; // operator number, "" any
    bool m_bCanReview = false;
    bool m_bCanCancel = false;
    bool m_bUnreviewed = false;
    bool m_bReviewed = false;

    // Reads the filters from the open parameters (missing slots read empty / unchecked).
    void Load(const QStringList &params);
    // Writes them back; the list grows to the slots it needs, other slots stay as they are.
    void Store(QStringList &params) const;
    // Checking a box clears the boxes that contradict it; unchecking clears nothing.
    void Check(Box box, bool checked);
    bool IsChecked(Box box) const;
};

// The condition of the filters for the logged-in operator; closedMonth is the last closed
// month as two digits (the 可取消复核 box lists only vouchers after it).
platform::SqlCondition BuildVoucherListCondition(const CVoucherListFilter &filter, const QString &operatorNo,
                                                 const QString &closedMonth);
// The vouchers the filters let through, in month and number order (the closed month read afresh).
int LoadVoucherList(const CVoucherListFilter &filter, const QString &operatorNo, CVoucherArray &out,
                    platform::Database &db);

// A voucher as a list read it: its key, its reviewer, and a digest of all else it holds (the header
// but its review marks, and every line with its line number: summary, subject, maker, side, amount
// and quantity as the stored REAL). Two are equal when the voucher is stored the same, its review
// included. The digest (platform::RowDigestPart) holds only within one run of the program: it is
// compared, never stored.
struct CListedVoucher {
    QString key;
    bool found = false; // a voucher was stored under the key when read
    QString reviewer;   // OPN, empty while unreviewed
    quint64 digest = 0;

    bool operator==(const CListedVoucher &) const = default;
    // Equal but for the review (its reviewer): the same voucher, reviewed or un-reviewed since.
    bool SameButReview(const CListedVoucher &other) const {
        return key == other.key && found == other.found && digest == other.digest;
    }
    // The voucher stored under key now; none while no voucher holds the key.
    static std::optional<CListedVoucher> Read(const QString &key, platform::Database &db);
};
// The vouchers a list read, found again by key; 32 bytes a voucher, for a list of a million. The
// texts of a voucher (its key, its reviewer's number) are in the list's rows and are not kept here.
class CListedVouchers {
public:
    void Clear();
    qsizetype Size() const { return m_entries.size(); }
    // The voucher listed under key; for a key the list did not read, one not found (which matches
    // no voucher stored: a command on it acts on nothing).
    CListedVoucher Find(const QString &key) const;
    // Forgets the vouchers of keys (the list shows them no more or reads them again).
    void Remove(const QStringList &keys);

private:
    friend class CVoucherListReading;
    struct Entry {
        quint64 high = 0, low = 0; // the month and number, packed
        quint64 digest = 0;
        qint32 reviewer = 0; // in m_reviewers (-1: being removed)
    };
    const Entry *Lookup(quint64 high, quint64 low) const;
    void Sort() const;

    mutable QList<Entry> m_entries; // by key up to m_sortedEnd, the entries read since after them
    mutable qsizetype m_sortedEnd = 0;
    QStringList m_reviewers{QString()}; // each reviewer once, the empty one first
};
// The vouchers of keys as stored now (an entry not found for a key that holds none), for
// a caller that lists them itself.
QList<CListedVoucher> ReadListedVouchers(const QStringList &keys, platform::Database &db);

// A reading of the list, its rows first and the lines of their vouchers after, both as of one
// moment: it holds one read transaction (no write lock) from its first query to ReadLines or its
// end. A list shows its rows as soon as ReadRows has given them and reads the lines after; a
// voucher another copy changes meanwhile is kept as it was when the rows were read. db is a
// connection of the reading's own while the reading waits between the two (a transaction of the
// same connection would run inside it).
class CVoucherListReading {
public:
    // listed null: the rows only, nothing kept.
    CVoucherListReading(platform::Database &db, CListedVouchers *listed);
    ~CVoucherListReading();
    CVoucherListReading(const CVoucherListReading &) = delete;
    CVoucherListReading &operator=(const CVoucherListReading &) = delete;

    using Visit = std::function<void(const QStringList &)>;
    // The list's rows for the filters in month and number order, each handed to visit (key, date as
    // YYYY.MM.DD, maker, reviewer, attachments, fetch flag) in one text list reused for every row;
    // each voucher's header goes into listed, which is emptied first. The number of rows.
    int ReadRows(const CVoucherListFilter &filter, const QString &operatorNo, const Visit &visit);
    // The same for the rows of keys only, those the filters still let through; their vouchers go into
    // listed in place of what it held of them (the other keys are taken out of listed).
    int ReadRowsOf(const QStringList &keys, const CVoucherListFilter &filter, const QString &operatorNo,
                   const Visit &visit);
    // The lines of the vouchers whose rows were read, only theirs (under the same filters), into
    // listed; the reading ends.
    void ReadLines();
    bool Open() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The list's rows for the filters, read straight into texts (a list of 100,000 vouchers): key,
// date as YYYY.MM.DD, maker, reviewer, attachments, fetch flag. The number of rows.
int LoadVoucherListRows(const CVoucherListFilter &filter, const QString &operatorNo, QList<QStringList> &rows,
                        platform::Database &db);
// The same rows handed to visit one at a time, in one text list reused for every row. With listed,
// it receives every voucher listed as read, its lines read in the same reading.
int ScanVoucherListRows(const CVoucherListFilter &filter, const QString &operatorNo,
                        const std::function<void(const QStringList &)> &visit, platform::Database &db,
                        CListedVouchers *listed = nullptr);

// "03_A001" and back.
QString VoucherKey(const QString &tt, const QString &cer);
void SplitVoucherKey(const QString &key, QString &tt, QString &cer);
// The keys of a stored selection: seven characters each, without separator.
QStringList SplitVoucherSelection(const QString &selection);
// The last closed month of the file, two digits ("00" while none is closed).
QString ReadClosedMonthText(platform::Database &db);

// Called once per voucher before it is worked on (a progress box steps); false when the operator
// stopped the work: the batch ends before that voucher, what was done stays done.
using VoucherStep = std::function<bool()>;

// A review, its cancel or a delete of many vouchers as the window runs it, kept across tries: the
// work starts at Settled() (the first voucher neither done nor refused), so that after a database
// error the boundary's 重试 goes on from the voucher the error stopped, asking nothing again and
// working no voucher twice; Done() holds the keys done in every try, also in one an error ended.
// The operator stops the run at the progress box's 取消 (the step) or at a refusal box's 停止.
// The rows the voucher list's writes report their outcome on, keyed by the voucher's key
// ("03_0001", month and number).
const platform::RowKind &VoucherRows();

class CVoucherRun {
public:
    void SetStep(VoucherStep step) { m_step = std::move(step); }
    // Before each voucher: false once the run is stopped (that voucher and the rest are left).
    bool Step();
    // The vouchers up to count (exclusive) are settled; done: those of them done.
    void Settle(int count, const QStringList &done);
    // Tells a refusal in a box; with more to come (vouchers or boxes) the box offers 停止. False
    // when the operator stopped the run there.
    bool Refuse(const QString &text, bool more);
    // The delete's question was answered 是 (asked once for every try).
    void Confirm() { m_confirmed = true; }

    int Settled() const { return m_settled; }
    const QStringList &Done() const { return m_done; }
    bool Stopped() const { return m_stopped; }
    bool Confirmed() const { return m_confirmed; }

private:
    VoucherStep m_step;
    QStringList m_done;
    int m_settled = 0;
    bool m_stopped = false;
    bool m_confirmed = false;
};

// Reviews (bCancel false) or takes back the review of (bCancel true) the vouchers listed, in
// order, as operatorNo, each only while the voucher stored under its key is the one listed, its
// review aside (compared under the write lock); otherwise "<name>已被其他窗口或其他程序修改或删除，
// 未复核！" (未取消复核！). Each refusal is shown (the store's words for the rest) and the batch goes
// on, unless the operator stops it at the box. Nothing happens without the right of the command
// (0117 review, 0118 cancel). Logs one operation with the keys done. Returns the keys done (in
// every try of run). The referring tables of modules follow.
QStringList ReviewVouchers(const QList<CListedVoucher> &listed, bool bCancel, platform::Database &db,
                           const QString &operatorNo, const CLoginSession &login, CLogWriter &log,
                           const QList<CTqDataType *> &modules, CVoucherRun *run = nullptr);

// Deletes the vouchers listed after asking; refuses (with a message each, told after the
// rollback, which can stop the run) a voucher that is gone, of a closed month, reviewed, or of
// another maker, and one that is no longer the voucher listed ("<name>已被其他窗口或其他程序修改或删除，
// 未删除！"), all judged under the delete's write lock. Needs right 0116. Logs one operation with
// the keys deleted. Returns the keys deleted (in every try of run); run->Confirmed() says whether
// the question was answered 是. The referring tables of modules follow.
QStringList DeleteVouchers(const QList<CListedVoucher> &listed, platform::Database &db,
                           const QString &operatorNo, const QString &operatorName, const CLoginSession &login,
                           CLogWriter &log, const QList<CTqDataType *> &modules, CVoucherRun *run = nullptr);

// Copies one voucher of the source file into the target as a new unreviewed voucher of
// operatorNo with the same number, dated as in the source and filed in the target's business
// month of that date. False with the reason when it cannot be pasted.
bool PasteVoucher(platform::Database &source, platform::Database &target, const QString &key,
                  const QString &operatorNo, QString &reason);
// Pastes the keys copied from the year file at sourcePath into target, last key first. Refuses
// the target's own file and a source that cannot be opened; reports every key that could not
// be pasted, with its reason. Returns the keys pasted. Needs right 0116.
QStringList PasteVouchers(const QStringList &keys, const QString &sourcePath, platform::Database &target,
                          const QString &operatorNo, const CLoginSession &login, CLogWriter &log,
                          const VoucherStep &step = {});
