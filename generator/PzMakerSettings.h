// The voucher generator's settings: its built-in data source with the relation categories, the
// nine generators and the seven ways of marking source documents with a voucher; the stored
// data-file pattern (SysCsTab 9130) and generator in use (9131) of the year file; the finding
// of the related data file; and the link operations on an open related file.
//
// The related file is another application's file: it is found by its title (the year) through
// a pattern resolved against the year file's folder, opened as a connection of its own, and
// only the rows the link operations name are changed, each operation in one transaction.
// Values reach SQL bound; table and column names come from the built-in definitions only.
#pragma once

#include "app/Money.h"
#include "generator/DataRelationTypes.h"
#include "platform/message/ActionReport.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// The data relations, keyed by category.
inline constexpr platform::RowKind kDataRelationRows{u"数据关联"};

class CWindowServices;

namespace platform {
class Database;
struct RowDigest;
} // namespace platform

struct CWriteBackDef {
    int dataSource = 0;
    QChar mark;
    QStringList tables, monthColumns, numberColumns;
};

struct CGeneratorDef {
    QString name;
    int writeBack = 0;
    int dataSource = 0;
};

struct CRelationCategory {
    QString name;
    QChar opMark;
    QStringList keyLabels;
};

struct CDataSourceDef {
    QString name;
    QString path; // a pattern; after OpenRelatedDataFile the file found, or empty
    QString keyTable;
    QList<CRelationCategory> categories;
};

class CPzMakerSettings : public CDataRelationSource {
public:
    static constexpr int kGeneratorCount = 9;
    static constexpr int kPathCs = 9130;
    static constexpr int kInUseCs = 9131;

    CPzMakerSettings() = default;
    virtual ~CPzMakerSettings() = default;

    // Binds the year file and fills the definitions, with the stored data-file patterns.
    void Load(platform::Database &yearDb);
    platform::Database *YearDb() const { return m_pDb; }
    // The year of the year file (its header row).
    int Year() const { return m_nYear; }

    // Finds the data file of a data source beside the year file (its title the year) and opens it
    // in related; true when opened and holding the key table and every table and column this
    // system reads. The source's path becomes the file found, or empty. A file that was found but
    // refused leaves why in RelatedFileFault().
    bool OpenRelatedDataFile(int source, platform::Database &related);
    // Why the last OpenRelatedDataFile refused the file it found, in the operator's words (the
    // tables or columns it lacks); empty when it opened or no file was found.
    QString RelatedFileFault() const { return m_strRelatedFault; }
    // "打开关联数据文件失败！" followed by the fault, when there is one.
    QString OpenFailureText() const;
    // Whether the last OpenRelatedDataFile found the file held by another program (or the
    // operator stopped waiting for it); RelatedFileFault() then says so.
    bool RelatedFileBusy() const { return m_bRelatedBusy; }
    // The fault of a busy related file with refused in place of "请稍后再试！".
    QString RelatedBusyFault(const QString &refused) const {
        return RelatedBusyText(m_strBusyFile, m_bRelatedCancelled, refused);
    }
    // The running program's window services, where the wait for a related file another program
    // holds is shown; none: the wait is neither shown nor cancellable, and still short.
    void SetWindowServices(const CWindowServices *windows) { m_pWindows = windows; }
    // Runs work on the open related file. Every statement on it waits only a moment for another
    // program's lock; while the file stays held, work runs again for a few seconds, visibly and
    // cancellably, and then "存货数据文件“…”正被其他程序使用，" with refused after it is reported
    // and false answered. Work must start afresh each time. Other database errors pass through.
    bool RunOnRelatedFile(platform::Database &related, const std::function<void()> &work,
                          const QString &refused);
    // The refusal for a related file another program holds (cancelled: the operator stopped
    // waiting), refused after it.
    static QString RelatedBusyText(const QString &path, bool cancelled, const QString &refused);
    // Whether the operator holds right (a four-character code; none set: no right). The changes
    // of the set-up and of the relations refuse, telling why, without it.
    void SetOperatorRights(const QString &rights) { m_strRights = rights; }
    bool CheckRight(const QString &code) const;
    static inline const QString kSourcesRight = QStringLiteral("0126");
    static inline const QString kRelationsRight = QStringLiteral("0127");
    static inline const QString kInUseRight = QStringLiteral("0128");
    // After an OpenRelatedDataFile that found no file of the year: where it looked (the file the
    // pattern names for the year, in full); empty after one that found a file.
    QString MissingFileText() const { return m_strMissingFile; }
    // -1 when none is stored (or a value that names no generator).
    int ReadGeneratorInUse() const;
    void WriteGeneratorInUse(int generator);
    bool OpenGeneratorInUse(platform::Database &related);

    // The mark of a generator's write-back ("1" to "7"); empty for no generator.
    QString GeneratorMark(int generator) const;
    // The write-back definition of a mark; -1 for none.
    int WriteBackOfMark(const QString &mark) const;
    // The whole six-character pieces of a document list.
    static QStringList SplitSources(const QString &sources);

    // --- On an open related file ---
    // True when every document of the list exists and has no voucher; else tells the operator,
    // naming the voucher a document has. Only with no transaction open on related: under its
    // write lock, SourceDocumentsRefusal answers and the caller tells once it rolled back.
    bool CheckSourceDocuments(int generator, const QString &sources, platform::Database &related);
    // Why the documents of the list cannot take a voucher (the first that does not exist or has
    // one, or the cost sheet's month); empty when they all can. Tells nothing.
    QString SourceDocumentsRefusal(int generator, const QString &sources, platform::Database &related);
    // The voucher ("TT_CER") a document of the generator has in the related file; empty when
    // none, exists false when there is no such document.
    QString SourceDocumentVoucher(int generator, const QString &piece, platform::Database &related,
                                  bool &exists);
    // What the voucher is made of, as stored now, for the save to compare: for each document of the
    // list its number and the digest of the voucher lines the generator books from it alone through
    // the data relations under the related file's options (CVoucherBooking); for a cost generator
    // the digest of what it books from the month's lines of its kind. Empty for no generator.
    QString SourceDocumentsRead(int generator, const QString &sources, platform::Database &related);
    // One document's entry in that text.
    static QString SourceReadEntry(const QString &piece, const platform::RowDigest &booked);
    // Why the documents of the list no longer hold what the voucher was made of (sourcesRead, as
    // SourceDocumentsRead gave it when the voucher was generated), each read once: "单据“<number>”
    // 已被修改，凭证未存盘！请重新生成凭证。" for the first bill whose booked lines changed
    // ("结算单“<number>”…" for a settlement sheet), "<month>月份的<bills>已有修改或增减，…" for a
    // month's cost; empty when each is as read. A change after which the builder would book the
    // same lines from the document is none. Tells nothing.
    QString SourceDocumentsChangedRefusal(int generator, const QString &sources, const QString &sourcesRead,
                                          platform::Database &related);
    // How many header rows a document of a per-document generator has in the related file: the
    // other application writes it, and a header that stands twice makes the document damaged.
    int SourceDocumentHeaders(int generator, const QString &piece, platform::Database &related);
    // Writes the voucher's month and number into the documents (those still free or already
    // this voucher's). One transaction. What the operator must learn (documents another voucher
    // took, a missing cost sheet) is told after the commit; a caller whose transaction on related
    // is still open hands notes, gets it there and tells it once that transaction ended. With
    // sourcesRead (what the voucher was made of, as SourceDocumentsRead gave it) a document that no
    // longer holds it is not linked, nor a month's cost whose lines changed (no bill, no slot of the
    // cost sheet): returned (the documents, or the month), for the caller to hold with the voucher
    // and tell in HeldSourcesNote's words. A month whose cost sheet is gone is returned too, with
    // or without sourcesRead, and heldNote gets what to tell in their place. Nothing else is
    // returned.
    QStringList LinkSourceDocuments(int generator, const QString &sources, const QString &tt,
                                    const QString &cer, platform::Database &related,
                                    QStringList *notes = nullptr, const QString &sourcesRead = QString(),
                                    QString *heldNote = nullptr);
    // What the operator learns of documents (or a month) that LinkSourceDocuments left unlinked
    // and that stay held by voucher tt_cer until it is deleted: that they are not linked, and to
    // delete the voucher and generate it again.
    static QString HeldSourcesNote(int generator, const QStringList &held, const QString &tt,
                                   const QString &cer);
    // Moves the links of mark from (tt0, cer0) to (tt1, cer1), or clears them when tt1 and cer1
    // are empty. One transaction; notes as for LinkSourceDocuments. A cost voucher no sheet names
    // is told of, unless monthHeld (the voucher held its month unlinked).
    void MoveSourceLinks(const QString &mark, const QString &tt0, const QString &cer0, const QString &tt1,
                         const QString &cer1, platform::Database &related, QStringList *notes = nullptr,
                         bool monthHeld = false);

    // --- Data relations (PzMakerKno of the year file) ---
    int LoadDataRelations(int source, int category, CDataRelationArray &out) const override;
    QString RelationCategoryName(int source, int category) const override;
    // What an insert or update also asks under its write lock, before it writes: why not (empty:
    // go on). The relation dialog hands the subject's check (SubjectRefusal) it made before, so
    // that a subject another copy marked, split or deleted meanwhile takes no relation.
    using RelationCheck = std::function<QString()>;
    bool InsertDataRelation(int source, int category, const CDataRelation &relation,
                            const RelationCheck &check = nullptr);
    bool UpdateDataRelation(int source, int category, const CDataRelation &oldRelation,
                            const CDataRelation &newRelation, const RelationCheck &check = nullptr);
    // The three changes refuse, telling why and changing nothing, without the operator's right
    // 0127 or with a text longer than its column; insert and update also for keys another relation
    // of the category holds, or when their check refuses, both found under the write lock.
    bool DeleteDataRelation(int source, int category, const CDataRelation &relation);
    // Why subject cannot take a relation of category: unless the subject exists and it alone, among
    // itself and its sub-subjects, is free for the category (mark "0" or the category's own),
    // "符合条件的会计科目不存在！"; empty when it can.
    QString SubjectRefusal(int category, const QString &subject) const;
    bool RelatedItemExists(int source, int category, int key, const QString &code,
                           platform::Database &related);
    bool CheckRelationCompleteness(int source, int category, platform::Database &related);
    // The statement that reads the related lines of one relation up to a business month, for the
    // related file (F and the amount columns its category sums); values gets what its "?" marks
    // stand for. Empty for a data source other than 0 or a category above 10.
    QString BuildRelatedBalanceQuery(int source, int category, const QString &month,
                                     const CDataRelation &relation, QVariantList &values) const;
    // The related balance of one relation up to a business month: each line's amount in cents as
    // the voucher builder books it, times its direction F, summed exactly. False with fault set
    // when a line holds no valid amount.
    bool RelatedBalance(int source, int category, const QString &month, const CDataRelation &relation,
                        platform::Database &related, Amount &balance, QString &fault) const;

    int m_nGeneratorInUse = -1;
    QList<CWriteBackDef> m_writeBacks;
    QList<CGeneratorDef> m_generators;
    QList<CDataSourceDef> m_dataSources;

private:
    void DefineWriteBacks();
    void DefineDataSources();
    void DefineGenerators();
    void SetSubjectMark(const QString &subject, QChar mark);
    void ResetSubjectMarkIfUnused(int source, int category, const QString &subject);
    bool CheckRelationLengths(int category, const CDataRelation &relation) const;
    // The documents of sources (firstOnly: the first) from which the voucher would no longer book
    // what sourcesRead says it booked (through the relations and the inventory file's options as
    // they are now), each read once.
    QStringList ChangedDocuments(int generator, const QString &sources, const QString &sourcesRead,
                                 platform::Database &related, bool firstOnly = false) const;

    platform::Database *m_pDb = nullptr;
    const CWindowServices *m_pWindows = nullptr;
    int m_nYear = 0;
    QString m_strRelatedFault;
    bool m_bRelatedBusy = false, m_bRelatedCancelled = false;
    QString m_strBusyFile;
    QString m_strRights;
    QString m_strMissingFile;
};

// The refusal of a change the operator has no right to: "您没有“设置凭证生成器的数据关联”的权限！".
QString GeneratorRightRefusal(const QString &code);
// The longest subject code and key of a data relation (ZWNO, FNO1 to FNO5 are CHAR(25)).
constexpr int kRelationKeySize = 25;
// The field-length refusal of the first text of a relation longer than its column (field gets
// its index: 0 the subject, i key i), the keys named by keyLabels; empty when all fit.
QString RelationLengthRefusal(const CDataRelation &relation, const QStringList &keyLabels,
                              int *field = nullptr);
