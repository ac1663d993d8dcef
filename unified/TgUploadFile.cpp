// Writing and receiving upload files.
#include "unified/TgUploadFile.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "app/ShownRow.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "unified/BudgetCodeWidths.h"
#include "unified/ListedParamRows.h"
#include "unified/P1Store.h"
#include "unified/Tqsx.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>

#include <algorithm>
#include <tuple>

using platform::Database;
using platform::dbFailOnError;

namespace {

struct Group {
    QString kno1, kno2;
    int pno = 0, f = 0;
    Amount amount;
};

// The groups of P1 by item and codes, amounts summed in cents.
QList<Group> LoadGroups(Database &db, const QString &where, const QVariantList &values) {
    QList<Group> groups;
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select Trim(KNO1),Trim(KNO2),PNO,Max(F),Sum(Money_Cents(My)) From P1") +
                     where + QStringLiteral(" Group By PNO,KNO1,KNO2"),
                 values);
         !rs.IsEOF(); rs.MoveNext())
        groups.append({rs.GetText(0).trimmed(), rs.GetText(1).trimmed(), rs.GetLong(2), rs.GetLong(3),
                       Amount::FromCents(qRound64(rs.GetDouble(4)))});
    return groups;
}

void InsertP1(Database &db, int dw, const QString &tt, const Group &g, Amount amount) {
    InsertP1Row(db, {dw, tt, g.pno, g.kno1, g.kno2, g.f, amount});
}

} // namespace

CTgUploadFile::CTgUploadFile(Database &centralDb, CLogWriter *pLog) : m_central(centralDb), m_pLog(pLog) {}

QStringList CTgUploadFile::ScaleNames() {
    return {QStringLiteral("百万分之一"), QStringLiteral("十万分之一"), QStringLiteral("万分之一"),
            QStringLiteral("千分之一"),   QStringLiteral("百分之一"),   QStringLiteral("十分之一"),
            QStringLiteral("原数"),       QStringLiteral("十倍"),       QStringLiteral("百倍"),
            QStringLiteral("千倍"),       QStringLiteral("万倍"),       QStringLiteral("十万倍"),
            QStringLiteral("百万倍")};
}

Amount CTgUploadFile::Scale(Amount amount, int scaleIndex) {
    if (scaleIndex < 0 || scaleIndex > 12)
        scaleIndex = kUnchanged;
    __int128 power = 1;
    for (int i = 0; i < std::abs(scaleIndex - kUnchanged); ++i)
        power *= 10;
    std::int64_t cents = 0;
    if (scaleIndex >= kUnchanged) {
        const __int128 product = __int128(amount.Cents()) * power;
        return Amount::FromCents(product > INT64_MAX    ? INT64_MAX
                                 : product < -INT64_MAX ? -INT64_MAX
                                                        : std::int64_t(product));
    }
    DivideRoundingHalfAway(amount.Cents(), power, cents);
    return Amount::FromCents(cents);
}

void CTgUploadFile::WriteUploadRow(Database &file, const QString &tt, int pno, const QString &kno1,
                                   const QString &kno2, int f, Amount amount) {
    InsertP1(file, 0, tt, {kno1, kno2, pno, f, amount}, amount);
}

bool CTgUploadFile::Write(const QString &path, const QString &tt, const QList<int> &units, int scaleIndex) {
    QString where = QStringLiteral(" Where TT=?");
    QVariantList values{tt};
    if (!units.isEmpty()) {
        QStringList any;
        for (int unit : units) {
            any << QStringLiteral("Dw=?");
            values << unit;
        }
        where += QStringLiteral(" And (") + any.join(QStringLiteral(" Or ")) + u')';
    }
    const QList<Group> groups = LoadGroups(m_central, where, values);
    const QFileInfo target(path);
    const QString creating = QStringLiteral("创建数据文件：") + path + QStringLiteral("失败！");
    // A folder that is not there is said as such, before any file is tried in it.
    if (!QFileInfo(target.absolutePath()).isDir()) {
        const QString text =
            creating +
            QStringLiteral("\n文件夹“%1”不存在！").arg(QDir::toNativeSeparators(target.absolutePath()));
        platform::ReportError(text);
        platform::ReportAction(platform::RefusalLine(text));
        return false;
    }
    const QString work = TemporaryDatabasePath(target.absolutePath(), target.fileName());
    // Creating the file and its tables and writing its rows fail with messages of their own.
    bool created = false, done = false;
    QString why;
    try {
        Database file;
        file.Create(work);
        platform::ScopedTransaction transaction(&file);
        file.Execute(QStringLiteral(
                         "CREATE TABLE SYSTAB(NA CHAR(40),KJ CHAR(8),AN CHAR(10),PY LONG,MM LONG,JT CHAR(3),"
                         "T1 CHAR(8),T13 CHAR(8))"),
                     dbFailOnError);
        file.Execute(
            QStringLiteral("CREATE TABLE P1(Dw Long,TT CHAR(2),PNO Long,KNO1 CHAR(10),KNO2 CHAR(10),F Long,"
                           "My double)"),
            dbFailOnError);
        created = true;
        if (!CopyTableRows(&m_central, &file, QStringLiteral("SYSTAB")))
            throw platform::DbError(QStringLiteral("SYSTAB"));
        for (const Group &g : groups) {
            const Amount amount = Scale(g.amount, scaleIndex);
            if (!amount.IsZero())
                WriteUploadRow(file, tt, g.pno, g.kno1, g.kno2, g.f, amount);
        }
        transaction.Commit();
        file.Close();
        created = false;
        done = MoveDatabaseIntoPlace(work, path);
    } catch (const platform::DbError &e) {
        done = false;
        why = QLatin1Char('\n') + DbErrorText(e);
    }
    if (!done) {
        RemoveDatabaseFile(work);
        const QString text = (created ? QStringLiteral("写数据失败！") : creating) + why;
        platform::ReportError(text);
        platform::ReportAction(platform::RefusalLine(text));
        return false;
    }
    if (m_pLog)
        m_pLog->Write(4, kLogWrite, tt + QStringLiteral("月：") + QFileInfo(path).fileName());
    platform::ReportAction(
        QStringLiteral("上报表文件已生成：%1月 → %2").arg(tt, QDir::toNativeSeparators(path)));
    return true;
}

QString CTgUploadFile::Check(Database &file, QString &month) {
    month.clear();
    if (!file.HasTable(QStringLiteral("P1")))
        return QStringLiteral("无有效数据库表！");
    if (QueryIntValue(file, QStringLiteral("Select Count(*) From P1")) <= 0)
        return QStringLiteral("上报表文件中无记录！");
    if (QueryIntValue(file, QStringLiteral("Select max(Dw)-min(Dw) From P1")) != 0)
        return QStringLiteral("上报表文件中有多个核算单位的记录！");
    if (QueryIntValue(file, QStringLiteral("Select Count(*) From (Select Distinct TT From P1)")) != 1)
        return QStringLiteral("上报表文件中有多个月的记录！");
    platform::Recordset rs(&file);
    rs.Open(QStringLiteral("Select Max(TT) From P1"));
    month = QString::number(rs.GetText(0).trimmed().toInt()).rightJustified(2, u'0');
    return QString();
}

int CTgUploadFile::ProposedUnit(Database &file) const {
    if (!file.HasTable(QStringLiteral("SYSTAB")))
        return -1;
    platform::Recordset rs(&file);
    rs.Open(QStringLiteral("Select AN From SYSTAB"));
    const QString an = rs.IsEOF() ? QString() : rs.GetText(0).trimmed();
    if (an.isEmpty())
        return -1;
    return QueryIntValue(
        m_central,
        QStringLiteral("Select iif(Count(*)>0,Max(CsN),-1) From SysCsTab Where Cs=9109 And RTrim(CsVal)=?"),
        {an});
}

QString CTgUploadFile::UnitName(int nUnit) const {
    CSysCsRecord unit;
    if (CSysCsRecord(&m_central).Find(9101, nUnit, unit) <= 0)
        return QString();
    return unit.CsNa.trimmed();
}

int CTgUploadFile::ExistingRows(int nUnit, const QString &tt) const {
    return QueryIntValue(m_central, QStringLiteral("Select Count(*) From P1 Where Dw=? And TT=?"),
                         {nUnit, tt});
}

QString CTgUploadFile::MonthReading(int nUnit, const QString &tt) const {
    QStringList rows;
    platform::Recordset rs(&m_central);
    for (rs.Open(QStringLiteral("Select PNO,Trim(KNO1),Trim(KNO2),F,Money_Cents(My) From P1 Where Dw=? And "
                                "TT=? Order By PNO,KNO1,KNO2,F,My"),
                 {nUnit, tt});
         !rs.IsEOF(); rs.MoveNext())
        rows << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(QString::number(rs.GetLong(0)), rs.GetText(1).trimmed(), rs.GetText(2).trimmed(),
                         QString::number(rs.GetLong(3)), QString::number(qRound64(rs.GetDouble(4))));
    return rows.join(u'|');
}

namespace {

// Why a row of an upload file cannot be taken into the central file: a budget code that is not
// there or not of the lowest level, or an item that is not there; empty when it can. item gets the
// item as stored.
QString RowRefusal(Database &central, const CBudgetCodeWidths &widths, const Group &g, CSysCsRecord &item) {
    for (const auto &[kind, code, label] : {std::tuple{0, g.kno1, QStringLiteral("上报表中类款项科目：")},
                                            std::tuple{1, g.kno2, QStringLiteral("上报表中目节科目：")}}) {
        if (kind == 1 && code.isEmpty())
            continue;
        const qsizetype rows =
            code.isEmpty() ? 0 : CTqsx(widths, kind, code).LoadList(central, CTqsx::kSubtree).size();
        if (rows != 1)
            return label + code + (rows == 0 ? QStringLiteral("不存在！") : QStringLiteral("非最低级！"));
    }
    if (CSysCsRecord(&central).Find(9102, g.pno, item) <= 0)
        return QStringLiteral("上报表中收支项目") + QString::number(g.pno) + QStringLiteral("：不存在！");
    return QString();
}

} // namespace

int CTgUploadFile::Receive(Database &file, int nUnit, const QString &unitName, int scaleIndex,
                           const std::optional<QString> &askedAbout) {
    QString tt;
    if (!Check(file, tt).isEmpty())
        return 0;
    const QList<Group> groups = LoadGroups(file, QString(), {});
    // Every row is checked, and a row left out is said, before the central file is written: no
    // other window or copy waits for the file while a message is open.
    QList<QPair<Group, Amount>> rows;
    // Each item as read here, number and name: the rows go only under these items.
    QList<CSysCsRecord> items;
    int leftOut = 0;
    {
        CBudgetCodeWidths widths;
        widths.LoadCodeWidths(m_central);
        for (const Group &g : groups) {
            const Amount amount = Scale(g.amount, scaleIndex);
            if (amount.IsZero())
                continue;
            CSysCsRecord item;
            if (const QString refusal = RowRefusal(m_central, widths, g, item); !refusal.isEmpty()) {
                // The receipt comes after every such box: 停止 (Esc, the close button) receives
                // nothing and leaves the month as it was.
                if (!platform::TellAndGoOn(refusal, 0)) {
                    platform::ReportAction(
                        QStringLiteral("上报数据未接受：单位 %1，%2月").arg(QString::number(nUnit), tt));
                    return -1;
                }
                ++leftOut;
                continue;
            }
            rows.append({g, amount});
            if (std::none_of(items.cbegin(), items.cend(),
                             [&](const CSysCsRecord &read) { return read.CsN == item.CsN; }))
                items.append(item);
        }
    }
    // One transaction: the unit's month is replaced by the rows checked above, checked again under
    // the write lock. A code or item another window or copy changed since stops the receipt, with
    // nothing written.
    CSysCsRecord unit;
    unit.Set(9101, nUnit, unitName, QString());
    CWriteRefusal changed;
    if (!RunCheckedWrite(
            m_central, CWriteOutcome(kSummaryDataRows, {tt}),
            [&]() -> CWriteRefusal {
                // The operator agreed to go on for the month as it was read for the question:
                // rows another copy received or changed meanwhile are asked about again, never
                // replaced unasked.
                if (askedAbout && MonthReading(nUnit, tt) != *askedAbout)
                    return CWriteRefusal::AskAgain();
                // The month goes only under the unit its window showed beside the number: one
                // another copy deleted, renamed, or made anew under the number, is not it.
                if (const CWriteRefusal gone = NamedParamRow(unit).Check(
                        m_central,
                        ChangedElsewhere(ParamRowNoun(unit), QStringLiteral("没有接受任何数据！")));
                    gone.Refused())
                    return gone;
                CBudgetCodeWidths widths;
                widths.LoadCodeWidths(m_central);
                for (const auto &[g, amount] : std::as_const(rows)) {
                    CSysCsRecord item;
                    if (const QString refusal = RowRefusal(m_central, widths, g, item); !refusal.isEmpty())
                        return CWriteRefusal(
                            refusal + u'\n' +
                            ChangedByOthers(QStringLiteral("预算科目或收支项目"),
                                            QStringLiteral("没有接受任何数据！请重新接受。")));
                }
                // Each item as read before the question: one another copy renamed, or deleted and
                // made anew under its number, takes no rows.
                for (const CSysCsRecord &item : std::as_const(items))
                    if (const CWriteRefusal changed = NamedParamRow(item).Check(
                            m_central, ChangedElsewhere(ParamRowNoun(item),
                                                        QStringLiteral("没有接受任何数据！请重新接受。")));
                        changed.Refused())
                        return changed;
                return CWriteRefusal();
            },
            [&] {
                DeleteP1RowsOfUnitMonth(m_central, nUnit, tt);
                for (const auto &[g, amount] : std::as_const(rows))
                    InsertP1(m_central, nUnit, tt, g, amount);
            },
            &changed)) {
        if (changed.askAgain)
            return kAskAgain;
        platform::ReportError(changed.text);
        platform::ReportAction(
            QStringLiteral("上报数据未接受：单位 %1，%2月").arg(QString::number(nUnit), tt));
        return -1;
    }
    const int taken = int(rows.size());
    const QString note = QStringLiteral("单位 ") + QString::number(nUnit) + QStringLiteral("，") + tt +
                         QStringLiteral("月，") + QString::number(taken) + QStringLiteral("行");
    if (m_pLog)
        m_pLog->Write(4, kLogReceive, note);
    platform::ReportAction(QStringLiteral("上报数据接受完毕：") + note +
                           (leftOut ? QStringLiteral("，%1行未接受").arg(leftOut) : QString()));
    return taken;
}
