// The links of generated vouchers and their recorded changes.
#include "generator/PzMakerLinks.h"

#include "generator/PzMakerSettings.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"

#include <QList>

using platform::Database;

namespace {

const QString kTable = QStringLiteral("PzMakerLink");

// LONGTEXT, not MEMO: a document list such as "000001" stays a text.
void EnsureTable(Database &db) {
    if (!db.HasTable(kTable))
        db.Execute(
            QStringLiteral("Create Table PzMakerLink (ID COUNTER,OP CHAR(1),GN LONG,LY CHAR(1),SRC LONGTEXT,"
                           "TT CHAR(2),CER CHAR(10),TT1 CHAR(2),CER1 CHAR(10))"),
            platform::dbFailOnError);
}

struct Pending {
    qint32 id = 0;
    QString op;
    int generator = -1;
    QString mark, sources, tt, cer, tt1, cer1;
};

} // namespace

void CPzMakerLinks::Record(Database &yearDb, const QString &op, int generator, const QString &mark,
                           const QString &sources, const QString &tt, const QString &cer, const QString &tt1,
                           const QString &cer1) {
    EnsureTable(yearDb);
    yearDb.Execute(
        QStringLiteral("Insert Into PzMakerLink(OP,GN,LY,SRC,TT,CER,TT1,CER1) Values(?,?,?,?,?,?,?,?)"),
        {op, generator, mark.left(1), sources, tt, cer, tt1, cer1}, platform::dbFailOnError);
}

bool CPzMakerLinks::CheckSourcesFree(int generator, const QString &sources, QString &mark, Database &yearDb) {
    // Changes recorded before count: a document linked by them is not free.
    ApplyPendingLinks(yearDb);
    CPzMakerSettings settings;
    settings.Load(yearDb);
    if (generator < 0 || generator >= CPzMakerSettings::kGeneratorCount)
        return false;
    Database related;
    if (!settings.OpenRelatedDataFile(settings.m_generators.at(generator).dataSource, related)) {
        platform::ReportError(QStringLiteral("打开关联数据文件失败！"));
        return false;
    }
    mark = settings.GeneratorMark(generator);
    return settings.CheckSourceDocuments(generator, sources, related);
}

void CPzMakerLinks::WriteVoucherToSources(int generator, const QString &sources, const QString &tt,
                                          const QString &cer, Database &yearDb) {
    CPzMakerSettings settings;
    settings.Load(yearDb);
    Record(yearDb, QStringLiteral("L"), generator, settings.GeneratorMark(generator), sources, tt, cer,
           QString(), QString());
}

void CPzMakerLinks::RenumberSourceLinks(const QString &mark, const QString &oldTT, const QString &oldCer,
                                        const QString &newTT, const QString &newCer, Database &yearDb) {
    if (IsGeneratedMark(mark))
        Record(yearDb, QStringLiteral("M"), -1, mark.trimmed(), QString(), oldTT, oldCer, newTT, newCer);
}

void CPzMakerLinks::ClearSourceLinks(const QString &mark, const QString &tt, const QString &cer,
                                     Database &yearDb) {
    if (IsGeneratedMark(mark))
        Record(yearDb, QStringLiteral("C"), -1, mark.trimmed(), QString(), tt, cer, QString(), QString());
}

int CPzMakerLinks::PendingCount(Database &yearDb) const {
    if (!yearDb.HasTable(kTable))
        return 0;
    platform::Recordset rs(&yearDb);
    rs.Open(QStringLiteral("Select Count(*) From PzMakerLink"));
    return rs.IsEOF() ? 0 : int(rs.GetLong(0));
}

void CPzMakerLinks::ApplyPendingLinks(Database &yearDb) {
    if (yearDb.InTransaction() || !yearDb.HasTable(kTable))
        return;
    QList<Pending> rows;
    {
        platform::Recordset rs(&yearDb);
        rs.Open(QStringLiteral("Select ID,OP,GN,LY,SRC,TT,CER,TT1,CER1 From PzMakerLink Order By ID"));
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.append({rs.GetLong(0), rs.GetText(1).trimmed(), int(rs.GetLong(2)), rs.GetText(3).trimmed(),
                         rs.GetText(4), rs.GetText(5).trimmed(), rs.GetText(6).trimmed(),
                         rs.GetText(7).trimmed(), rs.GetText(8).trimmed()});
    }
    if (rows.isEmpty())
        return;
    CPzMakerSettings settings;
    settings.Load(yearDb);
    Database related;
    if (!settings.OpenRelatedDataFile(0, related)) {
        // Kept recorded: the links are written once the file can be opened again.
        platform::ReportError(
            QStringLiteral(
                "打开关联数据文件失败！尚有%1项凭证与单据的关联未写入，将在下次存盘、删除凭证或登录时补写。")
                .arg(rows.size()));
        return;
    }
    try {
        for (const Pending &p : rows) {
            {
                platform::ScopedTransaction transaction(&related);
                if (p.op == QLatin1String("L"))
                    settings.LinkSourceDocuments(p.generator, p.sources, p.tt, p.cer, related);
                else if (p.op == QLatin1String("M"))
                    settings.MoveSourceLinks(p.mark, p.tt, p.cer, p.tt1, p.cer1, related);
                else if (p.op == QLatin1String("C"))
                    settings.MoveSourceLinks(p.mark, p.tt, p.cer, QString(), QString(), related);
                OnStage(Stage::BeforeRelatedCommit);
                transaction.Commit();
            }
            OnStage(Stage::AfterRelatedCommit);
            yearDb.Execute(QStringLiteral("Delete From PzMakerLink Where ID=?"), {p.id},
                           platform::dbFailOnError);
        }
    } catch (const platform::DbError &e) {
        // What is left stays recorded and is carried over the next time.
        platform::ReportError(QStringLiteral("写入关联数据文件失败，将在下次打开账套时补写：\n") +
                              QString::fromUtf8(e.what()));
    }
}
