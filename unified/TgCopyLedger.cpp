// The copy of the units' ledgers into the central ledger.
#include "unified/TgCopyLedger.h"

#include "app/BusyFileWait.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/Money.h"
#include "app/SysCsRecord.h"
#include "app/VoucherLineStore.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "unified/TgLedgerTools.h"

#include <QDir>

#include <memory>
#include <vector>

namespace {
// The central ledger's vouchers copied from a unit, keyed by unit number.
constexpr platform::RowKind kLedgerVoucherRows{u"统管账凭证"};
} // namespace

using platform::Database;

namespace {

// The condition of the subject and the subjects below it, its values appended to values.
QString SubjectTree(const QString &code, QVariantList &values) {
    const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), code);
    values << tree.values;
    return tree.text;
}

bool IsLowestSubject(Database &db, const QString &code) {
    QVariantList values;
    const QString where = SubjectTree(code, values);
    return !code.isEmpty() &&
           QueryIntValue(db, QStringLiteral("Select Count(*) From SUBT Where ") + where, values) == 1;
}

struct UnitToCopy {
    int no = 0;
    std::unique_ptr<Database> db;
    QList<CSysCsRecord> links; // those whose subjects are both lowest-level
};

// What a copy is made of in the central file: the chosen units with a folder (number, name,
// folder), the subject links of each and whether each link's central subject is lowest-level.
struct CopySetup {
    QList<CSysCsRecord> units;
    QList<QList<CSysCsRecord>> links; // by unit, in the order of units
    QList<bool> lowestCentral;        // by link, unit after unit
    bool operator==(const CopySetup &other) const = default;
};

CopySetup ReadCopySetup(Database &central, int nUnit) {
    CopySetup setup;
    QList<CSysCsRecord> units;
    CSysCsRecord(&central).LoadGroup(9101, units);
    for (const CSysCsRecord &unit : units) {
        if ((nUnit != 0 && unit.CsN != nUnit) || unit.CsVal.trimmed().isEmpty())
            continue;
        setup.units << unit;
        QList<CSysCsRecord> links;
        CSysCsRecord(&central).LoadRowsByName(9108, unit.CsN, links);
        for (const CSysCsRecord &link : links)
            setup.lowestCentral << IsLowestSubject(central, link.CsNa.trimmed());
        setup.links << links;
    }
    return setup;
}

// Opens every chosen unit's file, in the order of setup.units: one that cannot be read stops the
// copy before any change (said; false).
bool OpenChosenUnits(const CWindowServices *windows, Database &central, const CopySetup &setup,
                     std::vector<UnitToCopy> &chosen) {
    const CTgLedgerTools tools = CTgLedgerTools::ForYearFile(central);
    QStringList failures;
    for (const CSysCsRecord &unit : setup.units) {
        const QString folder = unit.CsVal.trimmed();
        UnitToCopy u;
        u.no = unit.CsN;
        u.db = std::make_unique<Database>();
        const auto state = tools.ReadUnitFile(windows, folder, *u.db, [](Database &db) {
            QueryIntValue(db, QStringLiteral("Select Count(*) From P0"));
        });
        if (state == CTgLedgerTools::UnitFileState::Cancelled) {
            platform::ShowMessage(QStringLiteral("已取消拷贝，没有拷贝任何数据！"));
            return false;
        }
        if (state != CTgLedgerTools::UnitFileState::Read)
            failures << tools.UnitFileProblem(unit.CsN, unit.CsNa, folder, state);
        else
            chosen.push_back(std::move(u));
    }
    if (!failures.isEmpty()) {
        platform::ReportError(QStringLiteral("下列分户账套打不开，没有拷贝任何数据：\n") +
                              failures.join(u'\n'));
        return false;
    }
    return true;
}

// Keeps, for each chosen unit, the links whose subjects are lowest-level in both charts; the others
// are named.
void TakeSoundLinks(const CopySetup &setup, std::vector<UnitToCopy> &chosen) {
    qsizetype link = 0;
    for (qsizetype i = 0; i < setup.units.size(); ++i) {
        UnitToCopy &u = chosen[size_t(i)];
        for (const CSysCsRecord &row : setup.links[i]) {
            const QString central = row.CsNa.trimmed();
            const QString own = row.CsVal.trimmed();
            if (!setup.lowestCentral[link++])
                platform::ShowMessage(QStringLiteral("统管账会计科目：") + central +
                                      QStringLiteral("不存在或非最低级！"));
            else if (!IsLowestSubject(*u.db, own))
                platform::ShowMessage(QStringLiteral("分户账会计科目：") + own +
                                      QStringLiteral("不存在或非最低级！"));
            else
                u.links << row;
        }
    }
}

QString MonthText(int month) {
    return QString::number(month).rightJustified(2, u'0');
}

// Replaces the chosen units' lines of the linked central subjects in the months: all deletions
// before any insertion, since two units may be linked to one central subject. The number of
// lines written.
int CopyMonths(Database &centralDb, const std::vector<UnitToCopy> &chosen, const QList<int> &months) {
    for (const UnitToCopy &u : chosen)
        for (const CSysCsRecord &link : u.links) {
            const QString central = link.CsNa.trimmed();
            for (int m : months) {
                platform::SqlCondition filter{QStringLiteral("TT=? And Trim(CER)<>'' And "), {MonthText(m)}};
                filter.text += SubjectTree(central, filter.values);
                DeleteVoucherLineRows(centralDb, filter);
            }
        }
    // Each unit's lines of a link and month are read first and written in one run of the insert.
    int copied = 0;
    QList<CVoucherLineRow> rows;
    for (const UnitToCopy &u : chosen)
        for (const CSysCsRecord &link : u.links) {
            const QString central = link.CsNa.trimmed();
            const QString own = link.CsVal.trimmed();
            for (int m : months) {
                const QString tt = MonthText(m);
                QVariantList values{tt};
                const QString where = SubjectTree(own, values);
                rows.clear();
                platform::Recordset rs(u.db.get());
                for (rs.Open(QStringLiteral(
                                 "Select RTrim(T),RTrim(CER),RTrim(MK),RTrim(MRY),RTrim(OPNO),RTrim(LY),"
                                 "RTrim(bz),RN,F,MY,NU From P0 Where TT=? And Trim(CER)<>'' And ") +
                                 where,
                             values);
                     !rs.IsEOF(); rs.MoveNext()) {
                    CVoucherLineRow row;
                    row.TT = tt;
                    row.T = rs.GetText(0);
                    row.CER = rs.GetText(1);
                    row.MK = rs.GetText(2);
                    row.MRY = CTgCopyLedger::CopiedSummary(u.no, rs.GetText(3));
                    row.KNO = central;
                    row.OPNO = rs.GetText(4);
                    row.LY = rs.GetText(5);
                    row.bz = rs.GetText(6);
                    row.RN = rs.GetLong(7);
                    row.F = rs.GetLong(8);
                    row.MY = Amount::FromDouble(rs.GetDouble(9));
                    row.NU = Quantity::FromDouble(rs.GetDouble(10));
                    rows.append(row);
                }
                copied += InsertVoucherLineRows(
                    centralDb, rows.size(), [&rows](qsizetype i, CVoucherLineRow &row) { row = rows.at(i); });
            }
        }
    return copied;
}

} // namespace

CTgCopyLedger::CTgCopyLedger(Database &centralDb, CLogWriter *pLog) : m_central(centralDb), m_pLog(pLog) {}

bool CTgCopyLedger::HasOwnVouchers() const {
    return QueryIntValue(m_central, QStringLiteral("Select Count(*) From CerDir")) > 0;
}

QString CTgCopyLedger::CopiedSummary(int nUnit, const QString &summary) {
    const QString copied = QString::number(nUnit) + u':' + summary;
    return platform::GbkLength(copied) <= 40 ? copied : summary;
}

bool CTgCopyLedger::CopyLedger(int nUnit, int nMonth) {
    m_nCopied = 0;
    const CWriteRefusal ownVouchers(QStringLiteral("本账套中您已用复式借贷记账法处理账务，不能执行此功能！"),
                                    platform::MB_OK | platform::MB_ICONERROR);
    // Said at once when the file already has vouchers; asked again under the write lock below.
    if (HasOwnVouchers()) {
        platform::ShowMessage(ownVouchers.text, ownVouchers.style);
        return false;
    }
    int closed = 0;
    QList<int> months;
    CWriteRefusal refusal;
    bool written = false;
    FileWaitResult state = FileWaitResult::Done;
    // The units and links the copy is made of are read, and their faults told, with no lock held;
    // when another copy changes them while this one waits for the write lock, the copy starts
    // over from what is stored then.
    do {
        const CopySetup setup = ReadCopySetup(m_central, nUnit);
        std::vector<UnitToCopy> chosen;
        if (!OpenChosenUnits(m_pWindows, m_central, setup, chosen))
            return false;
        TakeSoundLinks(setup, chosen);
        state = RunWhenFileFree(m_pWindows, m_central.GetName(), [&] {
            m_nCopied = 0;
            refusal = CWriteRefusal();
            ScopedShortBusyTimeout shortWait(m_central);
            written = RunCheckedWrite(
                m_central, CWriteOutcome(kLedgerVoucherRows, {QString::number(nUnit)}),
                [&]() -> CWriteRefusal {
                    // A voucher another copy saved while this one waited has lines in the linked
                    // subjects, which the copy would delete.
                    if (HasOwnVouchers())
                        return ownVouchers;
                    if (!(ReadCopySetup(m_central, nUnit) == setup))
                        return CWriteRefusal::AskAgain();
                    // A month closed by another running copy meanwhile keeps its lines: a closed
                    // month's lines are what its closed books were made of.
                    closed = QueryIntValue(m_central,
                                           QStringLiteral("Select iif(Count(*)>0,Max(MM),0) From SysTab"));
                    months.clear();
                    for (int m = 1; m <= 12; ++m)
                        if ((nMonth == 0 || nMonth == m) && m > closed)
                            months << m;
                    if (months.isEmpty())
                        return CWriteRefusal(MonthText(nMonth) +
                                                 QStringLiteral("月已结账，其账不能再从分户账中拷贝！"),
                                             platform::MB_OK | platform::MB_ICONERROR);
                    return {};
                },
                [&] { m_nCopied = CopyMonths(m_central, chosen, months); }, &refusal);
        });
    } while (state == FileWaitResult::Done && !written && refusal.askAgain);
    if (state != FileWaitResult::Done) {
        platform::ReportError(state == FileWaitResult::Cancelled
                                  ? QStringLiteral("已取消拷贝，没有拷贝任何数据！")
                                  : QStringLiteral("统管账套文件“%1”正被其他程序使用，没有拷贝任何数据！")
                                        .arg(QDir::toNativeSeparators(m_central.GetName())));
        return false;
    }
    if (!written) {
        m_nCopied = 0;
        platform::ShowMessage(refusal.text, refusal.style);
        return false;
    }
    if (nMonth == 0 && closed > 0)
        platform::ShowMessage(
            (closed == 1 ? MonthText(1) : MonthText(1) + QStringLiteral("至") + MonthText(closed)) +
            QStringLiteral("月已结账，这些月份的账未拷贝。"));
    QString note = nUnit ? QStringLiteral("单位 ") + QString::number(nUnit) : QStringLiteral("所有单位");
    note += nMonth ? QStringLiteral("，") + QString::number(nMonth) + QStringLiteral("月")
                   : QStringLiteral("，全年");
    note += QStringLiteral("，") + QString::number(m_nCopied) + QStringLiteral("行");
    if (m_pLog)
        m_pLog->Write(4, kLogOperation, note);
    platform::ReportAction(QStringLiteral("拷贝完毕：") + note);
    return true;
}
