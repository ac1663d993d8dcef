// The links of generated vouchers, kept together with the vouchers.
//
// The voucher lives in the year file, its links in the related file, and no commit spans both
// files. So the save or delete of a voucher records the change of its links (link, move,
// clear) as a row of PzMakerLink in the year file, in the voucher's own transaction; once that
// committed, ApplyPendingLinks carries each recorded change into the related file in one
// transaction there and only then removes the row. Every change is written so that doing it
// again changes nothing more, so a failure or a killed process at any point leaves rows that the
// next application (after the next save, delete or login) completes: a recorded row proves the
// voucher's change was committed.
#pragma once

#include "accounting/VoucherSourceLinks.h"

class CPzMakerLinks : public IVoucherSourceLinks {
public:
    bool CheckSourcesFree(int generator, const QString &sources, QString &mark,
                          platform::Database &yearDb) override;
    void WriteVoucherToSources(int generator, const QString &sources, const QString &tt, const QString &cer,
                               platform::Database &yearDb) override;
    void RenumberSourceLinks(const QString &mark, const QString &oldTT, const QString &oldCer,
                             const QString &newTT, const QString &newCer,
                             platform::Database &yearDb) override;
    void ClearSourceLinks(const QString &mark, const QString &tt, const QString &cer,
                          platform::Database &yearDb) override;
    // Answers the number of recorded changes left (0 when all were carried over).
    void ApplyPendingLinks(platform::Database &yearDb) override;
    int PendingCount(platform::Database &yearDb) const;
    enum class Stage { BeforeRelatedCommit, AfterRelatedCommit };

protected:
    // Called at each stage of carrying one recorded change over (for tests of failures).
    virtual void OnStage(Stage) {}

private:
    void Record(platform::Database &yearDb, const QString &op, int generator, const QString &mark,
                const QString &sources, const QString &tt, const QString &cer, const QString &tt1,
                const QString &cer1);
};
