// The summary of the sub-ledger units into P1.
#include "unified/TgSummary.h"

#include "app/BusinessMonths.h"
#include "app/BusyFileWait.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/LineSummary.h"
#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "app/Money.h"
#include "app/ProcessMemory.h"
#include "app/SysCsRecord.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"
#include "unified/P1Store.h"
#include "unified/TgLedgerTools.h"
#include "unified/Tqsx.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <bit>
#include <tuple>

#include <vector>

using platform::Database;
using platform::dbFailOnError;

namespace {

QString Key(int item, int unit) {
    return QString::number(item) + u':' + QString::number(unit);
}

// "1-3,5": the numbers, runs of consecutive ones shortened.
QString Ranges(const QList<int> &numbers) {
    QStringList parts;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        parts << (j > i ? QString::number(numbers[i]) + u'-' + QString::number(numbers[j])
                        : QString::number(numbers[i]));
        i = j + 1;
    }
    return parts.join(u',');
}

} // namespace

CTgSummary::CTgSummary(Database &centralDb, const CBudgetCodeWidths &widths, CLogWriter *pLog)
    : m_central(centralDb), m_widths(widths), m_pLog(pLog) {}

QString CTgSummary::FailureText(const QString &month, const platform::DbError &e) {
    return DbFailureText(QStringLiteral("汇总未能完成，%1月的汇总数据未作任何改变。").arg(month), e);
}

QString CTgSummary::LoadRange(Database &centralDb) {
    const QString range = CSysCsRecord(&centralDb).GetValue(9106, 1);
    return range == u"4" ? range : QStringLiteral("0");
}

int CTgSummary::ProposedMonth(Database &centralDb, const QDate &today) {
    const int month = GetBusinessMonthOfDate(today.toString(QStringLiteral("yyyyMMdd")), &centralDb);
    if (month >= 1 && month <= 12)
        return month;
    const int closed =
        QueryIntValue(centralDb, QStringLiteral("Select iif(Count(*)>0,Max(MM),0) From SysTab"));
    return std::clamp(closed + 1, 1, 12);
}

void CTgSummary::SaveRange(Database &centralDb, const QString &range) {
    platform::ScopedTransaction transaction(&centralDb);
    const CSysCsRecord access(&centralDb);
    access.Delete(9106, 1);
    CSysCsRecord row;
    row.Set(9106, 1, QString(), range);
    access.Insert(row, nullptr, dbFailOnError);
    transaction.Commit();
}

void CTgSummary::LoadSetup() {
    m_items.clear();
    m_subjects.clear();
    m_lkxCodes.clear();
    for (QHash<QString, int> &sizes : m_treeSizes)
        sizes.clear();
    const CSysCsRecord access(&m_central);
    QList<CSysCsRecord> rows;
    access.LoadGroup(9102, rows);
    for (const CSysCsRecord &row : rows) {
        Item item;
        item.no = row.CsN;
        item.name = row.CsNa;
        item.kind = row.CsVal.size() > 0 ? row.CsVal[0] : QChar(u'0');
        item.depth = row.CsVal.size() > 1 ? row.CsVal[1] : QChar(u'0');
        m_items << item;
    }
    for (const auto &[cs, links] : {std::pair{9103, &m_subjects}, std::pair{9104, &m_lkxCodes}}) {
        rows.clear();
        access.LoadGroup(cs, rows);
        for (const CSysCsRecord &row : rows)
            links->insert(Key(row.CsN, row.CsNa.trimmed().toInt()), row.CsVal.trimmed());
    }
}

QList<CSysCsRecord> CTgSummary::SetupRows() const {
    QList<CSysCsRecord> rows;
    const CSysCsRecord access(&m_central);
    for (int cs : {9101, 9102, 9103, 9104}) {
        QList<CSysCsRecord> group;
        access.LoadGroup(cs, group);
        rows += group;
    }
    return rows;
}

QList<int> CTgSummary::SummariseMonth() {
    m_bSucceeded = false;
    if (!m_pLogin || !m_pLogin->IsOpen() || !m_pLogin->HasRight(m_strRight)) {
        platform::ReportError(QStringLiteral("您没有从分户账中汇总收支表的权限！"));
        return {};
    }
    // Units, items or links another copy changed while this one read the units' files (or waited
    // for the write lock) make the month summarised again from what is there now: rows written by
    // a link no longer stored would put amounts back where that copy moved them from, or under an
    // item or unit it deleted. A file that keeps changing is left as it was after a few rounds.
    constexpr int kRounds = 3;
    for (int round = 1;; ++round) {
        bool setupChanged = false;
        const QList<int> done = SummariseOnce(setupChanged);
        if (!setupChanged)
            return done;
        if (round == kRounds) {
            platform::ReportError(QStringLiteral("分户账套、收支项目或其关联正被其他窗口或其他程序修改，"
                                                 "%1月的汇总数据未作任何改变。请稍后再汇总。")
                                      .arg(m_strMonth));
            return {};
        }
    }
}

QList<int> CTgSummary::SummariseOnce(bool &setupChanged) {
    setupChanged = false;
    const QList<CSysCsRecord> setup = SetupRows();
    LoadSetup();
    QList<CSysCsRecord> units;
    CSysCsRecord(&m_central).LoadGroup(9101, units);
    const CTgLedgerTools tools = CTgLedgerTools::ForYearFile(m_central);

    // Every unit's file is read first; the month changes only when all of them could be.
    std::vector<UnitData> read;
    QList<int> replaced; // units whose rows are replaced: every unit with a folder
    QStringList failures, notes;
    QHash<QString, int> owners; // a file's canonical path -> the first unit on it
    for (const CSysCsRecord &unit : units) {
        const QString folder = unit.CsVal.trimmed();
        // A unit without a folder delivers upload files instead: its rows stay.
        if (folder.isEmpty())
            continue;
        if (m_onUnit)
            m_onUnit(unit.CsN, folder, unit.CsNa.trimmed());
        replaced << unit.CsN;
        const QString path = tools.YearFilePath(folder);
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (const auto owner = owners.constFind(canonical); !canonical.isEmpty() && owner != owners.cend()) {
            notes
                << QStringLiteral(
                       "序号为 %1 的单位与序号为 %2 的单位同用一个账套文件“%3”，该文件只按序号 %2 汇总一次。")
                       .arg(QString::number(unit.CsN), QString::number(*owner),
                            QDir::toNativeSeparators(path));
            continue;
        }
        UnitData data;
        data.no = unit.CsN;
        Database unitDb;
        const auto state =
            tools.ReadUnitFile(m_pWindows, folder, unitDb, [&](Database &db) { ReadUnit(db, data); });
        if (state == CTgLedgerTools::UnitFileState::Cancelled) {
            platform::ShowMessage(QStringLiteral("已取消汇总，%1月的汇总数据未作任何改变。").arg(m_strMonth));
            return {};
        }
        if (state != CTgLedgerTools::UnitFileState::Read) {
            failures << tools.UnitFileProblem(unit.CsN, unit.CsNa, folder, state);
            continue;
        }
        owners.insert(canonical, unit.CsN);
        read.push_back(std::move(data));
    }
    if (!failures.isEmpty()) {
        platform::ReportError(
            QStringLiteral("下列分户账套的数据未能读取，%1月的汇总数据未作任何改变：\n").arg(m_strMonth) +
            failures.join(u'\n'));
        return {};
    }

    // Writing the month's rows fills the central file's page cache with the pages of P1 and its
    // two indexes: the heap is mapped for them in one go, not page by page as they are first
    // written (about 150 bytes a row, for the row and its two index entries).
    size_t lines = 0;
    for (const UnitData &data : read)
        lines += size_t(data.sums.size());
    MapHeapAhead(lines * 150);

    // One transaction replaces the month's rows of every unit with a folder, and of units no
    // longer listed, which have nobody to replace them. A unit whose rows would be written again
    // as they are keeps them: summarising a month again rewrites only what changed.
    const FileWaitResult state = RunWhenFileFree(m_pWindows, m_central.GetName(), [&] {
        m_messages.clear();
        ScopedShortBusyTimeout shortWait(m_central);
        CWriteRefusal refused;
        RunCheckedWrite(
            m_central, CWriteOutcome(kSummaryDataRows, {m_strMonth}),
            [&] { return SetupRows() == setup ? CWriteRefusal() : CWriteRefusal::AskAgain(); },
            [&] { WriteMonth(read, replaced); }, &refused);
        setupChanged = refused.askAgain;
    });
    if (setupChanged)
        return {};
    if (state != FileWaitResult::Done) {
        platform::ReportError(
            state == FileWaitResult::Cancelled
                ? QStringLiteral("已取消汇总，%1月的汇总数据未作任何改变。").arg(m_strMonth)
                : QStringLiteral("统管账套文件“%1”正被其他程序使用，%2月的汇总数据未作任何改变。")
                      .arg(QDir::toNativeSeparators(m_central.GetName()), m_strMonth));
        return {};
    }
    m_bSucceeded = true;
    for (const QString &text : std::as_const(m_messages) + notes)
        platform::ShowMessage(text);
    QList<int> done;
    for (const UnitData &data : read)
        done << data.no;
    if (m_pLog)
        m_pLog->Write(4, kLogOperation, LogNote(done, {}));
    return done;
}

void CTgSummary::WriteMonth(const std::vector<UnitData> &read, const QList<int> &replaced) {
    DeleteP1SummarisedRowsOfUnlistedUnits(m_central, m_strMonth);
    auto next = read.cbegin();
    for (int unit : replaced) {
        m_rows.clear();
        const bool wasRead = next != read.cend() && next->no == unit;
        if (wasRead) {
            SummariseUnitData(*next++);
            if (HoldsRows(unit))
                continue;
        }
        DeleteP1SummarisedRows(m_central, unit, m_strMonth);
        WriteRows();
    }
    m_rows.clear();
}

QString CTgSummary::LogNote(const QList<int> &done, const QList<int> &kept) const {
    QString note = m_strMonth + QStringLiteral("月，已汇总单位：") +
                   (done.isEmpty() ? QStringLiteral("无") : Ranges(done));
    if (!kept.isEmpty())
        note += QStringLiteral("；未能汇总：") + Ranges(kept);
    return note;
}

void CTgSummary::Say(const QString &fileName, const QString &what, const QString &sentence) {
    m_messages << fileName + QStringLiteral("：\n\t") + what + QStringLiteral("：\n\t") + sentence;
}

CTgSummary::MonthSums CTgSummary::LoadMonthSums(Database &unitDb) const {
    MonthSums sums;
    const bool posted = m_strRange == u"4";
    QString sql;
    // The per-month summary holds one row per subject, month and kind of row, kept by the file's
    // triggers: read by month through its index, it gives the lines' own sums without reading
    // every line. A file without the triggers or the index is read from its lines. Rows whose
    // lines all went, or none of them posted, are no subject with a line in the month.
    if (unitDb.HasIndex(QStringLiteral("P0$Sum"), QLatin1String(kLineSummaryMonthIndex)) &&
        HasLineSummary(unitDb)) {
        sql = QStringLiteral("Select KNO,Sum(%1) From [P0$Sum] Where TT=? And %2<>0 Group By KNO")
                  .arg(LineSummaryFigure("SMY", posted), LineSummaryFigure("N", posted));
    } else {
        sql = QStringLiteral("Select RTrim(KNO),Sum(F*Money_Cents(MY)) From P0 Where TT=?");
        if (posted)
            sql += QStringLiteral(" And MK='4'");
        sql += QStringLiteral(" Group By RTrim(KNO)");
    }
    platform::Recordset rs(&unitDb);
    rs.Scan(sql, {m_strMonth}, [&](const platform::RowView &row) {
        sums.emplace_back(row.GetTrimmedText(0).trimmed(), qRound64(row.GetDouble(1)));
    });
    // Mostly in order already (grouped by code); of codes equal once trimmed the last one read
    // counts.
    const auto byCode = [](const auto &a, const auto &b) { return a.first < b.first; };
    std::stable_sort(sums.begin(), sums.end(), byCode);
    const auto last = std::unique(sums.rbegin(), sums.rend(),
                                  [](const auto &a, const auto &b) { return a.first == b.first; });
    sums.erase(sums.begin(), last.base());
    return sums;
}

QStringList CTgSummary::LinkedSubjects(int nUnit) const {
    QStringList subjects;
    for (const Item &item : m_items) {
        const QString subject = m_subjects.value(Key(item.no, nUnit));
        if (item.kind != u'2' && !subject.isEmpty() && !subjects.contains(subject))
            subjects << subject;
    }
    return subjects;
}

void CTgSummary::ReadUnit(Database &unitDb, UnitData &data) const {
    data.file = unitDb.GetName();
    data.sums = LoadMonthSums(unitDb);
    data.trees.clear();
    // Only the linked subjects' subtrees are looked up, each through the chart's index by code:
    // the subject and the codes below it. Two rows are all the checks ask about.
    platform::Recordset rs(&unitDb);
    for (const QString &subject : LinkedSubjects(data.no)) {
        const QString below = subject + u'-';
        int rows = 0;
        const platform::SqlCondition tree = platform::CodeAndBelow(QStringLiteral("KNO"), subject);
        for (rs.Open(QStringLiteral("Select RTrim(KNO) From SUBT Where ") + tree.text, tree.values);
             !rs.IsEOF() && rows < 2; rs.MoveNext()) {
            const QString code = rs.GetText(0).trimmed();
            if (code == subject || code.startsWith(below))
                ++rows;
        }
        rs.Close();
        data.trees.insert(subject, rows);
    }
}

void CTgSummary::SummariseUnit(int nUnit, Database &unitDb) {
    UnitData data;
    data.no = nUnit;
    ReadUnit(unitDb, data);
    m_rows.clear();
    SummariseUnitData(data);
    WriteRows();
    for (const QString &text : std::as_const(m_messages))
        platform::ShowMessage(text);
    m_messages.clear();
}

void CTgSummary::SummariseUnitData(const UnitData &data) {
    const int nUnit = data.no;
    const QString &unitFile = data.file;
    const MonthSums &sums = data.sums;
    for (const Item &item : std::as_const(m_items)) {
        if (item.kind == u'2')
            continue;
        const QString subject = m_subjects.value(Key(item.no, nUnit));
        const QString lkx = m_lkxCodes.value(Key(item.no, nUnit));
        if (subject.isEmpty() && lkx.isEmpty())
            continue;
        const int tree = subject.isEmpty() ? 0 : data.trees.value(subject);
        if (tree == 0) {
            Say(unitFile, item.name, QStringLiteral("此会计科目不存在！"));
            continue;
        }
        if (tree > 1 && item.depth == u'0') {
            Say(unitFile, item.name, QStringLiteral("此会计科目非最低级！"));
            continue;
        }
        const int lkxRows = lkx.isEmpty() ? 0 : CountTree(0, lkx);
        if (lkxRows == 0) {
            Say(unitFile, lkx, QStringLiteral("此类款项科目不存在！"));
            continue;
        }
        if (lkxRows > 1) {
            Say(unitFile, lkx, QStringLiteral("此类款项科目非最低级！"));
            continue;
        }
        SummariseItem(nUnit, item, subject, lkx, item.kind == u'0' ? -1 : 1, sums, unitFile);
    }
}

void CTgSummary::SummariseItem(int nUnit, const Item &item, const QString &subject, const QString &lkx, int f,
                               const MonthSums &sums, const QString &unitFile) {
    const QString below = subject + u'-';
    // The sums are ordered by code: the subject's own lines, then its sub-subjects.
    const auto first =
        std::lower_bound(sums.cbegin(), sums.cend(), subject,
                         [](const auto &sum, const QString &code) { return sum.first < code; });
    for (auto it = first; it != sums.cend(); ++it) {
        const QString &line = it->first;
        if (!line.startsWith(subject))
            break;
        if (line != subject && !line.startsWith(below))
            continue;
        QString mujie;
        if (!DeriveMujieCode(subject, line, mujie)) {
            Say(unitFile, line, QStringLiteral("此会计科目无法生成目节科目！"));
            return;
        }
        if (!mujie.isEmpty() && CountTree(1, mujie) != 1) {
            Say(unitFile, line, QStringLiteral("此会计科目生成的目节科目不存在！"));
            return;
        }
        if (it->second == 0)
            continue;
        m_rows.push_back(Row{nUnit, item.no, f, lkx, mujie, f * it->second});
    }
}

namespace {

// A row of P1 as stored: the amount's bits, so that only the very value the summary writes
// counts as equal.
using StoredRow = std::tuple<int, QString, QString, int, quint64>;

} // namespace

bool CTgSummary::HoldsRows(int nUnit) const {
    std::vector<StoredRow> held;
    bool complete = true;
    platform::Recordset rs(&m_central);
    rs.Scan(QStringLiteral("Select PNO,KNO1,KNO2,F,My From P1 Where TT=? And Dw=?") +
                P1NotBalanceItemCondition(),
            {m_strMonth, nUnit}, [&](const platform::RowView &r) {
                if (r.IsNull(0) || r.IsNull(1) || r.IsNull(2) || r.IsNull(3) || r.IsNull(4) ||
                    !r.HoldsInteger(0) || !r.HoldsInteger(3))
                    complete = false;
                held.emplace_back(int(r.GetInt(0)), QString::fromUtf8(r.GetUtf8(1)),
                                  QString::fromUtf8(r.GetUtf8(2)), int(r.GetInt(3)),
                                  std::bit_cast<quint64>(r.GetDouble(4)));
            });
    // A month summarised for the first time holds nothing: told by the count alone.
    if (!complete || held.size() != m_rows.size())
        return false;
    std::vector<StoredRow> wanted;
    wanted.reserve(m_rows.size());
    for (const Row &row : m_rows)
        wanted.emplace_back(row.item, row.lkx, row.mujie, row.f,
                            std::bit_cast<quint64>(Amount::FromCents(row.cents).ToDouble()));
    std::sort(held.begin(), held.end());
    std::sort(wanted.begin(), wanted.end());
    return held == wanted;
}

void CTgSummary::WriteRows() {
    if (m_rows.empty())
        return;
    // Many rows to a statement: a month of a hundred units is tens of thousands of rows, each
    // entered in P1 and its two indexes.
    InsertP1Rows(m_central, qsizetype(m_rows.size()), [&](qsizetype i, CP1Row &p1) {
        const Row &row = m_rows[size_t(i)];
        p1 = {row.unit, m_strMonth, row.item, row.lkx, row.mujie, row.f, Amount::FromCents(row.cents)};
    });
    m_rows.clear();
}

int CTgSummary::CountTree(int nKind, const QString &code) {
    QHash<QString, int> &sizes = m_treeSizes[size_t(nKind)];
    const auto found = sizes.constFind(code);
    if (found != sizes.cend())
        return *found;
    const int rows = int(CTqsx(m_widths, nKind, code).LoadList(m_central, CTqsx::kSubtree).size());
    sizes.insert(code, rows);
    return rows;
}

bool CTgSummary::DeriveMujieCode(const QString &linked, const QString &line, QString &code) const {
    code.clear();
    if (line == linked)
        return true;
    const QString rest = line.mid(linked.size() + 1);
    const qsizetype dash = rest.indexOf(u'-');
    QString mu = dash < 0 ? rest : rest.left(dash);
    QString jie = dash < 0 ? QString() : rest.mid(dash + 1);
    if (jie.contains(u'-'))
        return false;
    const int w3 = m_widths.SumCodeWidths({3});
    const int w4 = m_widths.SumCodeWidths({4});
    if (mu.size() > w3 || jie.size() > w4)
        return false;
    if (!mu.isEmpty())
        ZeroPadNumberText(mu, w3, false);
    if (!jie.isEmpty())
        ZeroPadNumberText(jie, w4, false);
    code = mu + jie;
    return true;
}
