// The links of generated vouchers, kept together with the vouchers.
//
// The voucher lives in the year file, its links in the related file, and no commit spans both
// files. So a voucher made from documents is stored only while the related file can be written:
// the free check waits a short, cancellable while for the file's write lock (another program may
// hold it), refuses when the file stays in use or cannot be written, and otherwise keeps the lock
// until the links are written, so nothing can come between the two commits but a crash. The save
// or delete of a voucher records the change of its links (link, move, clear) as a row of
// PzMakerLink in the year file, in the voucher's own transaction; once that committed,
// ApplyPendingLinks carries each recorded change into the related file in one transaction there
// and only then removes the row. Every change is written so that doing it again changes nothing
// more, so a killed process at any point leaves rows that the next application (after the next
// save, delete or login) completes: a recorded row proves the voucher's change was committed, and
// until it is carried over its documents count as taken. A link row whose documents changed since
// the voucher was made of them stays, held: those documents stay the voucher's, unlinked, until its
// delete or renumbering is carried over.
#pragma once

#include "accounting/VoucherSourceLinks.h"
#include "app/BusyFileWait.h"

#include <QHash>
#include <memory>

class CPzMakerSettings;

class CPzMakerLinks : public IVoucherSourceLinks {
public:
    CPzMakerLinks();
    ~CPzMakerLinks() override;
    // On true the related file's write lock stays taken until ApplyPendingLinks or
    // ReleaseSources. The documents are checked under that lock, each free and stored as the
    // generator read it (sourcesRead: CPzMakerSettings::SourceDocumentsRead); a refusal is told
    // once the lock was given back, so that no box keeps the other application from writing its
    // file.
    bool CheckSourcesFree(int generator, const QString &sources, const QString &sourcesRead, QString &mark,
                          platform::Database &yearDb) override;
    void ReleaseSources() override;
    QString SourcesRefusal() const override { return m_strRefusal; }
    // Records the link with what the voucher booked from each document (sourcesRead; empty: the
    // documents are linked by number alone) and a key of the row's own, so that another copy's
    // row of the same change under the same id is never taken for it.
    void WriteVoucherToSources(int generator, const QString &sources, const QString &sourcesRead,
                               const QString &tt, const QString &cer, platform::Database &yearDb) override;
    void RenumberSourceLinks(const QString &mark, const QString &oldTT, const QString &oldCer,
                             const QString &newTT, const QString &newCer,
                             platform::Database &yearDb) override;
    void ClearSourceLinks(const QString &mark, const QString &tt, const QString &cer,
                          platform::Database &yearDb) override;
    void ApplyPendingLinks(platform::Database &yearDb) override;
    void CarryRecordedLinks(platform::Database &from, platform::Database &to) override;
    // The recorded changes still to carry over; a held link (see PzMakerLinks.cpp) is none.
    int PendingCount(platform::Database &yearDb) const;
    // The vouchers recorded for documents of generator whose links are not yet written into the
    // related file, or that a voucher holds unlinked: document (or the month of a cost generator)
    // -> "TT_CER".
    static QHash<QString, QString> PendingDocumentVouchers(int generator, platform::Database &yearDb);
    // A subject's code changed from oldCode to newCode (with the codes below it), in the change's
    // open transaction on yearDb, the data relations already moved: what each waiting link row
    // says its voucher booked from a document (or a month) follows, where the document still books
    // that under the old codes, so that a voucher the builder still gives is linked, not held.
    // Reads the related file; tells nothing, and leaves a row it cannot follow as it was (its
    // documents are then held at the carry-over, as changed).
    static void FollowSubjectCode(platform::Database &yearDb, const QString &newCode, const QString &oldCode);
    // How long the related file is waited for when another program holds it.
    void SetFileWaitMs(int ms) { m_nWaitMs = ms; }
    // The running program's window services, which show the wait for the related file; none:
    // the wait is not shown.
    void SetWindowServices(const CWindowServices *pWindows) { m_pWindows = pWindows; }
    enum class Stage { BeforeRelatedCommit, AfterRelatedCommit };

protected:
    // Called at each stage of carrying one recorded change over (for tests of failures).
    virtual void OnStage(Stage) {}

private:
    // Carries every recorded change into related (its write lock taken), one transaction each;
    // what fails stays recorded and is told. A link is written only to the documents that still
    // hold what the voucher booked from them; the others stay held by the voucher (its row kept,
    // marked held, passed over from then on) and are named with it once, by the copy that held them.
    void CarryOver(platform::Database &yearDb, CPzMakerSettings &settings, platform::Database &related);
    void Record(platform::Database &yearDb, const QString &op, int generator, const QString &mark,
                const QString &text, const QString &tt, const QString &cer, const QString &tt1,
                const QString &cer1);

    // The related file opened by the last successful free check, its write lock held.
    std::unique_ptr<platform::Database> m_held;
    // What the last successful free check compared under that lock, and the text of the row the
    // save then recorded for it.
    int m_nChecked = -1;
    QString m_strChecked, m_strCheckedRead, m_strCheckedText;
    QString m_strRefusal; // what the last refused free check told
    int m_nWaitMs = kFileWaitMs;
    const CWindowServices *m_pWindows = nullptr;
};
