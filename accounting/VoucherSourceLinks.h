// The links between a voucher the voucher generator made and the documents of another data file
// it was made from. The voucher store knows nothing of that file: the generator installs itself
// here and the voucher save and the voucher list's delete call it.
//
// A voucher and its links change together. The three changes are recorded in the year file in
// the voucher's own transaction (its save or delete) and carried into the other file once that
// transaction committed (ApplyPendingLinks); what a failure or a killed process left recorded is
// carried over the next time the year file is opened.
#pragma once

#include <QList>
#include <QString>

namespace platform {
class Database;
}

class IVoucherSourceLinks {
public:
    virtual ~IVoucherSourceLinks() = default;
    // Before a voucher made from sources (the generator's document list) is stored: true when
    // none of them is linked to a voucher yet and each is stored as the generator read it
    // (sourcesRead, what the generator handed with the list: opaque here); mark gets the
    // generator's voucher mark. Tells the operator why not itself.
    // A true answer may keep the documents' file locked for the save (so that the links can
    // follow the voucher at once): ApplyPendingLinks or ReleaseSources gives the lock up.
    virtual bool CheckSourcesFree(int generator, const QString &sources, const QString &sourcesRead,
                                  QString &mark, platform::Database &yearDb) = 0;
    // After a true CheckSourcesFree whose save did not go on to ApplyPendingLinks.
    virtual void ReleaseSources() {}
    // What the last CheckSourcesFree that answered false told the operator; empty when it told
    // nothing.
    virtual QString SourcesRefusal() const { return QString(); }
    // Inside the transaction that stores, renumbers or deletes the voucher. sourcesRead as handed
    // to CheckSourcesFree: the links follow only documents that still hold it.
    virtual void WriteVoucherToSources(int generator, const QString &sources, const QString &sourcesRead,
                                       const QString &tt, const QString &cer, platform::Database &yearDb) = 0;
    virtual void RenumberSourceLinks(const QString &mark, const QString &oldTT, const QString &oldCer,
                                     const QString &newTT, const QString &newCer,
                                     platform::Database &yearDb) = 0;
    virtual void ClearSourceLinks(const QString &mark, const QString &tt, const QString &cer,
                                  platform::Database &yearDb) = 0;
    // After that transaction committed (outside any transaction).
    virtual void ApplyPendingLinks(platform::Database &yearDb) = 0;
    // Before a year file's content is replaced by other content (the standard-interface import):
    // the changes still recorded in from are recorded in to as well, in their order, so that they
    // are carried over once to is in place.
    virtual void CarryRecordedLinks(platform::Database & /*from*/, platform::Database & /*to*/) {}
};

class CTqDataType;

// The generator's links installed in the running program (among its services, by the command that
// makes vouchers from documents), found through the application of the modules at hand; none:
// vouchers carry no links.
IVoucherSourceLinks *FindVoucherSourceLinks(const QList<CTqDataType *> &modules);

// Whether a voucher mark names a generator ("0" and empty: made by hand).
inline bool IsGeneratedMark(const QString &mark) {
    const QString m = mark.trimmed();
    return !m.isEmpty() && m != QLatin1String("0");
}
