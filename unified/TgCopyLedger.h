// The copy of sub-ledger units' book lines into the central account set's ledger P0.
//
// Each subject link of a unit (SysCsTab 9108: a central subject and a unit subject, both
// lowest-level) brings the unit's lines of its subject into P0 under the central subject, month
// by month, keeping every field of the line but the month, the subject and the summary, which
// gets the unit number in front ("12:收到拨款") when that still fits in 40 bytes.
//
// A copy replaces exactly what it copies again: the voucher lines of the linked central subjects
// for the chosen units and months. The central file's opening rows (lines without a voucher
// number) and its other subjects stay. Every chosen unit's file must open before anything
// changes, and the deletion and the new lines are one transaction, so a failure leaves the
// central ledger as it was. A central account set with voucher headers of its own is refused.
//
// Several copies of the program share the central file: whether it has vouchers of its own, the
// units and links the copy is made of and the closed months are read again under the copy's write
// lock, so that a voucher another copy saved while this one waited for the lock keeps its lines.
// Changed units or links start the copy over from what is stored then.
#pragma once

#include <QList>
#include <QString>

class CLogWriter;
class CWindowServices;

namespace platform {
class Database;
}

class CTgCopyLedger {
public:
    static constexpr int kLogOperation = 1; // 401 "从分户账中拷贝账"

    CTgCopyLedger(platform::Database &centralDb, CLogWriter *pLog);

    // True when the central file has voucher headers (CERDIR rows): the copy is then refused.
    bool HasOwnVouchers() const;
    // Copies unit nUnit (0: every unit with a folder) for month nMonth 1 to 12 (0: every month).
    // False when nothing was changed: a unit file that cannot be opened, or own vouchers (both
    // said). Links whose subjects are missing or not lowest-level are said and skipped.
    bool CopyLedger(int nUnit, int nMonth);
    // The number of lines written by the last copy.
    int CopiedLines() const { return m_nCopied; }

    // The copied summary: "<unit>:<summary>" when that has at most 40 bytes, else the summary.
    static QString CopiedSummary(int nUnit, const QString &summary);

    // The running program's window services, which show the wait for a file another program
    // holds; none: the wait is not shown.
    const CWindowServices *m_pWindows = nullptr;

private:
    platform::Database &m_central;
    CLogWriter *m_pLog;
    int m_nCopied = 0;
};
