// The links of generated vouchers and their recorded changes.
#include "generator/PzMakerLinks.h"

#include "app/CheckedWrite.h"
#include "app/DbErrorText.h"
#include "generator/BookedLines.h"
#include "generator/PzMakerSettings.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QScopeGuard>
#include <QPair>
#include <QUuid>

#include <utility>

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

// The text of a recorded change's SRC column: the document list (or the month) as ever, then, each
// on a line of its own, "B" and what the voucher was made of (CPzMakerSettings::SourceDocumentsRead:
// the digest of the lines the builder books from each document) and "K" and a key no other row is
// given. A row recorded before these lines were kept (the list alone) reads as before: linked by
// number, and told apart by its columns only. So does a row of an earlier build whose "R" line holds
// a digest of the documents' columns, which this build no longer makes: compared with the builder's
// digest it would never match, and its bills would be held though nobody changed them.
//
// A link row whose carry-over found documents (or the month) no longer as the voucher was made of
// them, or the month's cost sheet gone, gains a last line "H" and those documents, six characters
// each (for a month's cost the month): the row is then held, not removed. Its other documents are
// linked in the related file; the held ones stay unlinked there and count as the voucher's (the
// lists, the picker, the free check) until the voucher is deleted (its clear removes the row) or
// renumbered (its move moves the row). A held row is carried over no more, counted among the rows
// still to write no more, and asks for no lock. An older build reads no "H": it carries a held row
// over once more and removes it, leaving its held documents free.
struct SourceText {
    QString sources, read, key;
    bool held = false;
    QString heldSources; // after "H"
};

SourceText ParseSourceText(const QString &text) {
    SourceText parsed;
    const QStringList lines = text.split(QLatin1Char('\n'));
    parsed.sources = lines.value(0);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.startsWith(QLatin1Char('B')))
            parsed.read = line.mid(1);
        else if (line.startsWith(QLatin1Char('K')))
            parsed.key = line.mid(1);
        else if (line.startsWith(QLatin1Char('H'))) {
            parsed.held = true;
            parsed.heldSources = line.mid(1);
        }
    }
    return parsed;
}

bool IsMonthGenerator(int g) {
    return g >= 1 && g <= 4;
}

// The documents (or the month) of a list as a link row names them.
QStringList SourcePieces(int generator, const QString &sources) {
    return IsMonthGenerator(generator) ? QStringList{sources.trimmed()}
                                       : CPzMakerSettings::SplitSources(sources);
}

// The documents a link row makes the voucher's while it waits: all of them, or the held ones alone.
QStringList WaitingPieces(int generator, const SourceText &text) {
    return SourcePieces(generator, text.held ? text.heldSources : text.sources);
}

// A new row's SRC text, under a key of its own.
QString MakeSourceText(const QString &sources, const QString &read) {
    return sources + (read.isEmpty() ? QString() : QStringLiteral("\nB") + read) + QStringLiteral("\nK") +
           QUuid::createUuid().toString(QUuid::Id128);
}

// A recorded change as read, every column of it: ids are given anew once the table is empty, so
// a row is the one read only while it holds all that was read, its own key among it (two copies
// may record the same change under the same id; their keys differ).
struct Pending {
    qint32 id = 0;
    QString op;
    int generator = -1;
    QString mark, text, tt, cer, tt1, cer1;
    bool operator==(const Pending &) const = default;
};

const QString kPendingColumns = QStringLiteral("Select ID,OP,GN,LY,SRC,TT,CER,TT1,CER1 From PzMakerLink");

Pending ReadPending(const platform::Recordset &rs) {
    return {rs.GetLong(0),           rs.GetText(1).trimmed(), int(rs.GetLong(2)),     rs.GetText(3).trimmed(),
            rs.GetText(4),           rs.GetText(5).trimmed(), rs.GetText(6).trimmed(), rs.GetText(7).trimmed(),
            rs.GetText(8).trimmed()};
}

// Whether the row read is still recorded as it was read (not carried over and removed by another
// copy, nor replaced by a row another copy recorded under its id since).
bool StillPending(Database &yearDb, const Pending &read) {
    platform::Recordset rs(&yearDb);
    rs.Open(kPendingColumns + QStringLiteral(" Where ID=?"), {read.id});
    for (; !rs.IsEOF(); rs.MoveNext())
        if (ReadPending(rs) == read)
            return true;
    return false;
}

// Carries a move or clear of a voucher (read as p, removed in the caller's transaction) over to
// the held rows of that voucher recorded before it: a clear removes them, freeing their documents;
// a move gives them the voucher's new month and number. A row recorded after it is a newer
// voucher's.
// The held rows of the voucher a move or clear p names, recorded before it: id and text as read.
QList<QPair<qint32, QString>> HeldRowsOf(Database &yearDb, const Pending &p) {
    QList<QPair<qint32, QString>> held;
    platform::Recordset rs(&yearDb);
    rs.Open(QStringLiteral("Select ID,SRC From PzMakerLink Where ID<? And OP=? And Trim(LY)=? And "
                           "Trim(TT)=? And Trim(CER)=?"),
            {p.id, QStringLiteral("L"), p.mark, p.tt, p.cer});
    for (; !rs.IsEOF(); rs.MoveNext())
        if (ParseSourceText(rs.GetText(1)).held)
            held.append({rs.GetLong(0), rs.GetText(1)});
    return held;
}

void FollowHeldRows(Database &yearDb, const Pending &p) {
    // Each held row is removed or moved only as read, its key among its text.
    const QList<QPair<qint32, QString>> held = HeldRowsOf(yearDb, p);
    for (const auto &[id, text] : held)
        if (p.op == QLatin1String("C"))
            yearDb.Execute(QStringLiteral("Delete From PzMakerLink Where ID=? And SRC=?"), {id, text},
                           platform::dbFailOnError);
        else
            yearDb.Execute(QStringLiteral("Update PzMakerLink Set TT=?,CER=? Where ID=? And SRC=?"),
                           {p.tt1, p.cer1, id, text}, platform::dbFailOnError);
}

} // namespace

void CPzMakerLinks::Record(Database &yearDb, const QString &op, int generator, const QString &mark,
                           const QString &text, const QString &tt, const QString &cer, const QString &tt1,
                           const QString &cer1) {
    EnsureTable(yearDb);
    yearDb.Execute(
        QStringLiteral("Insert Into PzMakerLink(OP,GN,LY,SRC,TT,CER,TT1,CER1) Values(?,?,?,?,?,?,?,?)"),
        {op, generator, mark.left(1), text, tt, cer, tt1, cer1}, platform::dbFailOnError);
}

CPzMakerLinks::CPzMakerLinks() = default;

CPzMakerLinks::~CPzMakerLinks() {
    ReleaseSources();
}

namespace {

// Whether the file may be written at all: SQLite opens a file it may not write without saying so,
// and an administrator may write a file marked read-only all the same.
bool MarkedWritable(const QString &path) {
    const QFileInfo file(path);
    return file.isWritable() && (file.permissions() & QFileDevice::WriteOwner);
}

// Takes the write lock of related, waiting a short, cancellable while for another program that
// holds it; then proves the file can be written by a statement that changes nothing. Empty when
// the lock is held, else why not (nothing held).
QString TakeWriteLock(const CWindowServices *windows, Database &related, int waitMs, const QString &refused) {
    const QString name = QDir::toNativeSeparators(related.GetName());
    if (!MarkedWritable(related.GetName()))
        return QStringLiteral("存货数据文件“%1”是只读文件，不能写入凭证与单据的关联，%2").arg(name, refused);
    FileWaitResult state = FileWaitResult::InUse;
    try {
        // The connection keeps the short wait for its life: none of its statements waits long.
        related.SetBusyTimeout(kFileWaitStepMs);
        state = RunWhenFileFree(
            windows, related.GetName(),
            [&] {
                related.BeginTrans();
                try {
                    related.Execute(QStringLiteral("Update GdDir Set Yw=Yw Where 1=0"),
                                    platform::dbFailOnError);
                } catch (...) {
                    related.Rollback();
                    throw;
                }
            },
            waitMs);
    } catch (const platform::DbError &e) {
        return QStringLiteral("存货数据文件“%1”不能写入：%2\n%3").arg(name, e.Message(), refused);
    }
    if (state == FileWaitResult::Cancelled)
        return QStringLiteral("已取消等待存货数据文件，") + refused;
    if (state == FileWaitResult::InUse)
        return QStringLiteral("存货数据文件“%1”正被其他程序使用，%2").arg(name, refused);
    return QString();
}

} // namespace

QHash<QString, QString> CPzMakerLinks::PendingDocumentVouchers(int generator, Database &yearDb) {
    QHash<QString, QString> vouchers;
    if (!yearDb.HasTable(kTable))
        return vouchers;
    CPzMakerSettings settings;
    settings.Load(yearDb);
    const QString mark = settings.GeneratorMark(generator);
    platform::Recordset rs(&yearDb);
    rs.Open(QStringLiteral("Select OP,GN,LY,SRC,TT,CER,TT1,CER1 From PzMakerLink Order By ID"));
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const QString op = rs.GetText(0).trimmed();
        const QString was = rs.GetText(4).trimmed() + QLatin1Char('_') + rs.GetText(5).trimmed();
        if (op == QLatin1String("L") && int(rs.GetLong(1)) == generator) {
            for (const QString &piece : WaitingPieces(generator, ParseSourceText(rs.GetText(3))))
                vouchers.insert(piece, was);
        } else if (rs.GetText(2).trimmed() == mark &&
                   (op == QLatin1String("M") || op == QLatin1String("C"))) {
            // A later move or deletion of a voucher whose links still wait moves them along.
            const QString now = op == QLatin1String("C")
                                    ? QString()
                                    : rs.GetText(6).trimmed() + QLatin1Char('_') + rs.GetText(7).trimmed();
            for (auto it = vouchers.begin(); it != vouchers.end();)
                if (it.value() != was)
                    ++it;
                else if (now.isEmpty())
                    it = vouchers.erase(it);
                else
                    (it++).value() = now;
        }
    }
    return vouchers;
}

bool CPzMakerLinks::CheckSourcesFree(int generator, const QString &sources, const QString &sourcesRead,
                                     QString &mark, Database &yearDb) {
    ReleaseSources();
    m_strRefusal.clear();
    const auto tell = [&](const QString &text) {
        m_strRefusal = text;
        platform::ReportError(text);
    };
    CPzMakerSettings settings;
    settings.Load(yearDb);
    settings.SetWindowServices(m_pWindows);
    if (generator < 0 || generator >= CPzMakerSettings::kGeneratorCount)
        return false;
    mark = settings.GeneratorMark(generator);
    // A voucher whose links could not be written yet has its documents all the same.
    const QStringList pieces = SourcePieces(generator, sources);
    const auto pendingRefusal = [&] {
        const QHash<QString, QString> pending = PendingDocumentVouchers(generator, yearDb);
        for (const QString &piece : pieces) {
            const QString voucher = pending.value(piece);
            if (!voucher.isEmpty())
                return IsMonthGenerator(generator)
                           ? QStringLiteral("%1月份的此类凭证已生成凭证%2！").arg(piece, voucher)
                           : QStringLiteral("单据：“%1”已生成凭证%2！").arg(piece, voucher);
        }
        return QString();
    };
    auto related = std::make_unique<Database>();
    const QString refused = QStringLiteral("凭证未存盘。");
    if (!settings.OpenRelatedDataFile(settings.m_generators.at(generator).dataSource, *related)) {
        const QString taken = pendingRefusal(); // a taken document says more than a file not opened
        tell(!taken.isEmpty()             ? taken
             : settings.RelatedFileBusy() ? settings.RelatedBusyFault(refused)
                                          : settings.OpenFailureText());
        return false;
    }
    // The voucher is stored only while its links can follow it at once: the file's write lock is
    // taken now and kept until they are written.
    QString why = TakeWriteLock(m_pWindows, *related, m_nWaitMs, refused);
    if (why.isEmpty() && PendingCount(yearDb) > 0 && !yearDb.InTransaction()) {
        // Changes recorded before are carried over first (each committed, and what they have to
        // tell told, with no lock held): a document linked by them is not free.
        CarryOver(yearDb, settings, *related);
        if (!related->InTransaction())
            why = TakeWriteLock(m_pWindows, *related, m_nWaitMs, refused);
    }
    if (!why.isEmpty()) {
        const QString taken = pendingRefusal(); // a taken document says more than a held file
        tell(taken.isEmpty() ? why : taken);
        return false;
    }
    // The documents are checked under the lock the links will be written under, so no other copy
    // can take one, nor the inventory program correct one, in between; a refusal is told once the
    // lock is given back, for a box that waits for the operator would keep the other application
    // from writing its own file.
    CWriteRefusal refusal;
    bool free = false;
    try {
        free = RunCheckedWrite(
            *related, CWriteOutcome::InRun(),
            [&]() -> QString {
                if (const QString taken = pendingRefusal(); !taken.isEmpty())
                    return taken;
                if (const QString why = settings.SourceDocumentsRefusal(generator, sources, *related);
                    !why.isEmpty())
                    return why;
                // A document corrected since it was read, or deleted and entered anew, is not
                // the one the voucher was made from.
                return settings.SourceDocumentsChangedRefusal(generator, sources, sourcesRead, *related);
            },
            [] {}, &refusal);
    } catch (...) {
        related->Rollback();
        throw;
    }
    if (!free) {
        related->Rollback();
        tell(refusal.text);
        return false;
    }
    m_held = std::move(related);
    m_nChecked = generator;
    m_strChecked = sources;
    m_strCheckedRead = sourcesRead;
    return true;
}

void CPzMakerLinks::ReleaseSources() {
    m_nChecked = -1;
    m_strChecked.clear();
    m_strCheckedRead.clear();
    m_strCheckedText.clear();
    std::unique_ptr<Database> held = std::move(m_held);
    if (held && held->InTransaction()) {
        try {
            held->Rollback();
        } catch (const platform::DbError &) {
            // Closing the connection ends the transaction in any case.
        }
    }
}

void CPzMakerLinks::WriteVoucherToSources(int generator, const QString &sources, const QString &sourcesRead,
                                          const QString &tt, const QString &cer, Database &yearDb) {
    CPzMakerSettings settings;
    settings.Load(yearDb);
    const QString text = MakeSourceText(sources, sourcesRead);
    Record(yearDb, QStringLiteral("L"), generator, settings.GeneratorMark(generator), text, tt, cer,
           QString(), QString());
    // The documents were compared under the inventory file's lock, which is still held: the row
    // recorded now needs no second comparison while that lock lasts.
    if (m_held && m_held->InTransaction() && generator == m_nChecked && sources == m_strChecked &&
        sourcesRead == m_strCheckedRead)
        m_strCheckedText = text;
}

void CPzMakerLinks::RenumberSourceLinks(const QString &mark, const QString &oldTT, const QString &oldCer,
                                        const QString &newTT, const QString &newCer, Database &yearDb) {
    if (IsGeneratedMark(mark))
        Record(yearDb, QStringLiteral("M"), -1, mark.trimmed(), MakeSourceText(QString(), QString()), oldTT,
               oldCer, newTT, newCer);
}

void CPzMakerLinks::ClearSourceLinks(const QString &mark, const QString &tt, const QString &cer,
                                     Database &yearDb) {
    if (IsGeneratedMark(mark))
        Record(yearDb, QStringLiteral("C"), -1, mark.trimmed(), MakeSourceText(QString(), QString()), tt, cer,
               QString(), QString());
}

void CPzMakerLinks::CarryRecordedLinks(Database &from, Database &to) {
    if (!from.HasTable(kTable))
        return;
    platform::Recordset rs(&from);
    rs.Open(QStringLiteral("Select OP,GN,LY,SRC,TT,CER,TT1,CER1 From PzMakerLink Order By ID"));
    for (; !rs.IsEOF(); rs.MoveNext())
        Record(to, rs.GetText(0).trimmed(), int(rs.GetLong(1)), rs.GetText(2).trimmed(), rs.GetText(3),
               rs.GetText(4).trimmed(), rs.GetText(5).trimmed(), rs.GetText(6).trimmed(),
               rs.GetText(7).trimmed());
}

int CPzMakerLinks::PendingCount(Database &yearDb) const {
    if (!yearDb.HasTable(kTable))
        return 0;
    // A held row is written no more: not counted.
    int count = 0;
    platform::Recordset rs(&yearDb);
    rs.Open(QStringLiteral("Select SRC From PzMakerLink"));
    for (; !rs.IsEOF(); rs.MoveNext())
        count += ParseSourceText(rs.GetText(0)).held ? 0 : 1;
    return count;
}

void CPzMakerLinks::ApplyPendingLinks(Database &yearDb) {
    // The lock a free check took is given up when this ends, whatever happens.
    std::unique_ptr<Database> held = std::move(m_held);
    const auto release = qScopeGuard([&] {
        m_held = std::move(held);
        ReleaseSources();
    });
    if (yearDb.InTransaction() || PendingCount(yearDb) == 0)
        return;
    CPzMakerSettings settings;
    settings.Load(yearDb);
    settings.SetWindowServices(m_pWindows);
    Database local;
    Database *related = held.get();
    if (!related || !related->InTransaction()) {
        m_strCheckedText.clear(); // the lock of the check is gone: every row is compared
        const QString later =
            QStringLiteral("尚有%1项凭证与单据的关联未写入，将在下次存盘、删除凭证或登录时补写。")
                .arg(PendingCount(yearDb));
        if (!settings.OpenRelatedDataFile(0, local)) {
            // Kept recorded: the links are written once the file can be opened again.
            if (settings.RelatedFileBusy()) {
                platform::ReportError(settings.RelatedBusyFault(later));
                return;
            }
            platform::ReportError(settings.OpenFailureText() +
                                  (settings.RelatedFileFault().isEmpty() ? QString() : QStringLiteral("\n")) +
                                  later);
            return;
        }
        related = &local;
        const QString why = TakeWriteLock(m_pWindows, local, m_nWaitMs, later);
        if (!why.isEmpty()) {
            platform::ReportError(why);
            return;
        }
    }
    CarryOver(yearDb, settings, *related);
}

void CPzMakerLinks::CarryOver(Database &yearDb, CPzMakerSettings &settings, Database &related) {
    QList<Pending> rows;
    {
        platform::Recordset rs(&yearDb);
        rs.Open(kPendingColumns + QStringLiteral(" Order By ID"));
        for (; !rs.IsEOF(); rs.MoveNext()) {
            // A held row waits for its voucher's delete or move, not for the related file.
            const Pending p = ReadPending(rs);
            if (!ParseSourceText(p.text).held)
                rows.append(p);
        }
    }
    // The row this copy's save recorded after comparing its documents under the lock it still
    // holds: linked as compared, as long as that lock was not given up in between.
    const QString checkedText = std::exchange(m_strCheckedText, QString());
    bool lockSinceCheck = !checkedText.isEmpty() && related.InTransaction();
    // The row being carried over, and whether its links are already in the inventory file.
    qsizetype at = 0;
    bool written = false;
    // What the committed rows have to tell, told once no transaction is open on the file.
    QStringList told;
    QString failure;
    try {
        for (; at < rows.size(); ++at) {
            const Pending &p = rows.at(at);
            written = false;
            if (!related.InTransaction()) {
                related.SetBusyTimeout(kFileWaitStepMs);
                related.BeginTrans();
            }
            // Under the inventory file's write lock, which every copy carries a change over under:
            // a row another copy carried over and removed since it was read is not written again
            // (a move or clear of a month and number a newer voucher holds by now would reach
            // that voucher's bills), and one recorded under its id since is that copy's own.
            if (!StillPending(yearDb, p))
                continue;
            QStringList notes;
            const SourceText text = ParseSourceText(p.text);
            // A link is written only to documents that still hold what the voucher booked from
            // them (a row that kept no such digest links by number); the others are held.
            const bool compared = lockSinceCheck && p.text == checkedText;
            QStringList held;
            QString heldNote;
            // A cost voucher that holds its month unlinked is named by no cost sheet: its move or
            // clear finds none, as it should.
            const bool monthHeld = p.op != QLatin1String("L") && !HeldRowsOf(yearDb, p).isEmpty();
            if (p.op == QLatin1String("L"))
                held = settings.LinkSourceDocuments(p.generator, text.sources, p.tt, p.cer, related, &notes,
                                                    compared ? QString() : text.read, &heldNote);
            else if (p.op == QLatin1String("M"))
                settings.MoveSourceLinks(p.mark, p.tt, p.cer, p.tt1, p.cer1, related, &notes, monthHeld);
            else if (p.op == QLatin1String("C"))
                settings.MoveSourceLinks(p.mark, p.tt, p.cer, QString(), QString(), related, &notes,
                                         monthHeld);
            OnStage(Stage::BeforeRelatedCommit);
            related.CommitTrans();
            lockSinceCheck = false;
            told += notes;
            written = true;
            OnStage(Stage::AfterRelatedCommit);
            // Removed (or held) only as read, under the year file's write lock: a row another
            // copy recorded under the id meanwhile waits to be carried over, and one another copy
            // carried over or held since was told by that copy.
            platform::ScopedTransaction removal(&yearDb);
            const bool mine = StillPending(yearDb, p);
            if (mine && !held.isEmpty())
                yearDb.Execute(QStringLiteral("Update PzMakerLink Set SRC=? Where ID=? And SRC=?"),
                               {p.text + QStringLiteral("\nH") + held.join(QString()), p.id, p.text},
                               platform::dbFailOnError);
            else if (mine)
                yearDb.Execute(QStringLiteral("Delete From PzMakerLink Where ID=?"), {p.id},
                               platform::dbFailOnError);
            if (mine && (p.op == QLatin1String("M") || p.op == QLatin1String("C")))
                FollowHeldRows(yearDb, p);
            removal.Commit();
            if (mine && !held.isEmpty())
                told << (heldNote.isEmpty()
                             ? CPzMakerSettings::HeldSourcesNote(p.generator, held, p.tt, p.cer)
                             : heldNote);
        }
    } catch (const platform::DbError &e) {
        if (related.InTransaction()) {
            try {
                related.Rollback();
            } catch (const platform::DbError &) {
                // The failure reported below is the one the operator needs. A rollback that
                // fails as well leaves the transaction to the database, which drops it when the
                // connection closes or the file is next opened; the links stay recorded here.
            }
        }
        // What is left stays recorded and is carried over the next time, in the order recorded.
        // A row whose links were written but which could not be removed from the year file is
        // carried over again then: written once more, its links come out the same (the rows
        // after it, a later move of the same voucher among them, wait behind it), and it goes.
        // Rows another copy carried over meanwhile are not left: only those still recorded as
        // read are told.
        qsizetype left = rows.size() - at - (written ? 1 : 0);
        bool writtenLeft = written;
        try {
            left = 0;
            for (qsizetype i = at + (written ? 1 : 0); i < rows.size(); ++i)
                left += StillPending(yearDb, rows.at(i)) ? 1 : 0;
            writtenLeft = written && at < rows.size() && StillPending(yearDb, rows.at(at));
        } catch (const platform::DbError &) {
            // Unread, the rows read before are told as left: they may be.
            left = rows.size() - at - (written ? 1 : 0);
        }
        written = writtenLeft;
        const QString later = QStringLiteral("下次存盘、删除凭证或登录时");
        const QString what =
            written ? QStringLiteral(
                          "凭证与单据的关联已写入存货数据文件，但本年度数据文件中的这项待写记录未能删除，"
                          "将在%1再写一遍（结果不变）后删除。")
                              .arg(later) +
                          (left > 0 ? QStringLiteral("其余%1项关联尚未写入，将在那时补写。").arg(left)
                                    : QString())
                    : QStringLiteral("写入关联数据文件失败，%1项凭证与单据的关联尚未写入，将在%2补写！")
                          .arg(QString::number(left), later);
        // Nothing of this copy's left (another copy carried it all over): nothing to tell.
        if (written || left > 0)
            failure = DbFailureText(what, e);
    }
    for (const QString &note : std::as_const(told))
        platform::ReportError(note);
    if (!failure.isEmpty())
        platform::ReportError(failure);
}

namespace {

// The relations as they were before a subject's code moved from oldCode to newCode: each subject
// at or below the new code read back under the old one.
class CRelationsBeforeCodeChange : public CDataRelationSource {
public:
    CRelationsBeforeCodeChange(const CDataRelationSource &now, const QString &newCode, const QString &oldCode)
        : m_now(now), m_strNew(newCode), m_strOld(oldCode) {}
    int LoadDataRelations(int source, int category, CDataRelationArray &out) const override {
        const qsizetype first = out.size();
        const int n = m_now.LoadDataRelations(source, category, out);
        for (qsizetype i = first; i < out.size(); ++i)
            if (!out[i].isEmpty() && IsCodeWithin(out[i][0], m_strNew))
                out[i][0] = m_strOld + out[i][0].mid(m_strNew.size());
        return n;
    }
    QString RelationCategoryName(int source, int category) const override {
        return m_now.RelationCategoryName(source, category);
    }

private:
    const CDataRelationSource &m_now;
    QString m_strNew, m_strOld;
};

// The row's text with its "B" line replaced by read.
QString WithReadLine(const QString &text, const QString &read) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.startsWith(QLatin1Char('B')))
            line = QLatin1Char('B') + read;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void CPzMakerLinks::FollowSubjectCode(Database &yearDb, const QString &newCode, const QString &oldCode) {
    if (newCode.isEmpty() || oldCode.isEmpty() || newCode == oldCode || !yearDb.HasTable(kTable))
        return;
    // The link rows still to be compared at their carry-over: neither held nor without a digest.
    QList<Pending> rows;
    {
        platform::Recordset rs(&yearDb);
        rs.Open(kPendingColumns + QStringLiteral(" Where OP=? Order By ID"), {QStringLiteral("L")});
        for (; !rs.IsEOF(); rs.MoveNext()) {
            const Pending p = ReadPending(rs);
            const SourceText text = ParseSourceText(p.text);
            if (!text.held && !text.read.isEmpty())
                rows.append(p);
        }
    }
    if (rows.isEmpty())
        return;
    CPzMakerSettings settings;
    settings.Load(yearDb);
    const CRelationsBeforeCodeChange before(settings, newCode, oldCode);
    QList<QPair<const Pending *, QString>> followed; // each row and its new text
    try {
        Database related;
        if (!settings.OpenRelatedDataFile(0, related))
            return;
        const platform::ScopedReadMoment oneMoment(related);
        for (const Pending &p : std::as_const(rows)) {
            const SourceText text = ParseSourceText(p.text);
            CVoucherBooking then(p.generator, before, related), now(p.generator, settings, related);
            QString read;
            if (IsMonthGenerator(p.generator)) {
                const QString month = text.sources.trimmed();
                read = text.read == BookedDigestText(then.StoredDigest(month, related))
                           ? BookedDigestText(now.StoredDigest(month, related))
                           : text.read;
            } else {
                // Entry by entry: a document changed since stays as read, to be held.
                constexpr qsizetype kEntry = 6 + 32;
                for (qsizetype at = 0; at < text.read.size(); at += kEntry) {
                    const QString entry = text.read.mid(at, kEntry);
                    const QString piece = entry.left(6);
                    const bool asBooked =
                        entry.size() == kEntry &&
                        entry == CPzMakerSettings::SourceReadEntry(piece, then.StoredDigest(piece, related));
                    read += asBooked
                                ? CPzMakerSettings::SourceReadEntry(piece, now.StoredDigest(piece, related))
                                : entry;
                }
            }
            if (read != text.read)
                followed.append({&p, WithReadLine(p.text, read)});
        }
    } catch (const platform::DbError &) {
        // The related file could not be read: the rows stay as they were, and what the carry-over
        // finds changed is held and told then.
        return;
    }
    // Each row changed only as read.
    for (const auto &[p, text] : std::as_const(followed))
        yearDb.Execute(QStringLiteral("Update PzMakerLink Set SRC=? Where ID=? And SRC=?"),
                       {text, p->id, p->text}, platform::dbFailOnError);
}
