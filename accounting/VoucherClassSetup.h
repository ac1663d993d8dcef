// The work behind the voucher-class dialogs: the length the class letters must have, the save
// of one class with the real reason of a refusal, the delete of unused classes and the paste of
// classes from another year file, each logged with what it actually changed.
#pragma once

#include "accounting/VoucherClasses.h"
#include "platform/message/ActionReport.h"

#include <QString>
#include <QStringList>

class CLogWriter;
class IVoucherSourceLinks;
namespace platform {
class Database;
}

enum class VoucherClassChange {
    Done,
    Duplicate,      // the new letters exist already
    ClosedVouchers, // new letters while vouchers of the class lie in closed months
    NoSourceLinks,  // new letters for generated vouchers while no generator is installed
    WrongLength,    // the letters break the length in force (checked when asked for)
    Vanished,       // the class is no longer stored (another copy deleted or renamed it)
};
// Changes a class and renames its letters in the stored vouchers, all in one unit of work;
// nothing is written when it is refused. The numbers of vouchers in closed months are never
// rewritten: new letters are refused while the class has any there. The documents of vouchers a
// generator made follow their new numbers through links (recorded in the same unit of work,
// carried into the documents' file once it committed); without links new letters are refused
// while the class has such vouchers. The tables of modules that refer to vouchers
// (modules) follow in the same unit of work. Every check is made under the write lock of the
// change: the class must still be stored, and with requiredLength given the letters must keep the
// length in force (set there). loaded is the class as the dialog loaded it: only what differs from
// it is written (a name another copy gave the class meanwhile stays when only the letters change);
// nothing differs, nothing is written.
VoucherClassChange ModifyVoucherClass(const CVoucherClassRecord &loaded, const CVoucherClassRecord &rec,
                                      platform::Database &db, IVoucherSourceLinks *links,
                                      const QList<CTqDataType *> &modules = {},
                                      int *requiredLength = nullptr);
// The length class letters must have: the longest stored letters once vouchers exist, or more
// than one class, or one class while another is added; otherwise 2 (one or two letters).
int VoucherClassRequiredLength(platform::Database &db, bool bAdd);
// Whether the letters' length is bound to VoucherClassRequiredLength in this situation.
bool VoucherClassLengthIsBound(platform::Database &db, bool bAdd);

enum class VoucherClassSaveResult {
    Saved,
    EmptyLetters,
    EmptyName,
    WrongLength,
    Duplicate,
    VouchersPresent,
    ClosedVouchers,
    NoSourceLinks,
    Vanished
};
// Checks and writes one class (add, or change of the class as loaded); logs a saved one and says
// what it stored, or, for a change that changed nothing, that it stored nothing.
// requiredLength is set to the length in force. links (none: no generator installed) moves the
// documents of generated vouchers whose letters change; modules: those whose tables refer to
// vouchers, which follow renamed letters.
// The rows a voucher class's writes report their outcome on, keyed by the class's letters.
const platform::RowKind &VoucherClassRows();

VoucherClassSaveResult SaveVoucherClass(platform::Database &db, bool bAdd, const CVoucherClassRecord &loaded,
                                        const CVoucherClassRecord &rec, int &requiredLength, CLogWriter &log,
                                        IVoucherSourceLinks *links, const QList<CTqDataType *> &modules = {});
// The checks of a save that the counts of classes and vouchers decide (the letters' length, for
// an add a duplicate and vouchers present); Saved when they pass. requiredLength: as above.
VoucherClassSaveResult CheckVoucherClassSave(platform::Database &db, bool bAdd,
                                             const CVoucherClassRecord &rec, int &requiredLength);
// The operator's words for a refusal (empty for Saved).
QString VoucherClassSaveText(VoucherClassSaveResult result, int requiredLength);

// The number of vouchers whose number begins with the letters (compared with case).
int CountVouchersOfClass(platform::Database &db, const QString &letters);
enum class VoucherClassDeleteResult { Deleted, InUse, Changed };
// Deletes the class as the list showed it (letters and name), when no voucher carries its
// letters, in one unit of work; found under its write lock: InUse or Changed (another copy renamed
// or replaced it since the list read it) delete nothing.
VoucherClassDeleteResult DeleteVoucherClassAsListed(platform::Database &db,
                                                    const CVoucherClassRecord &listed);
// The refusal of a class that is no longer as listed.
QString VoucherClassChangedText(const CVoucherClassRecord &listed);
// The refusal of a class that has vouchers.
QString VoucherClassInUseText(const QString &letters);
// Logs the deleted classes (nothing when none went).
void LogVoucherClassesDeleted(const QStringList &deleted, CLogWriter &log);

enum class VoucherClassPasteResult { Pasted, Nothing, LengthDiffers, SamePlace };
// Whether classes copied from the file at sourcePath may be pasted: their letters must have the
// length of the first class listed ("" when none is listed) and come from another file.
VoucherClassPasteResult CheckVoucherClassPaste(platform::Database &db, const QStringList &letters,
                                               const QString &firstListed, const QString &sourcePath);
// Inserts the classes named by letters, with their names read from source. pasted lists the
// letters actually inserted (classes refused as duplicates or because vouchers exist are left
// out) and only those are logged; Nothing when none went in, LengthDiffers when the stored classes'
// letters, read under the write lock of each insert, have another length. The status bar and the
// information box say what was pasted and what was not: "已粘贴：凭证类别 Y 银行；未粘贴：凭证类别 X".
VoucherClassPasteResult PasteVoucherClasses(platform::Database &db, platform::Database &source,
                                            const QStringList &letters, QStringList &pasted, CLogWriter &log);
QString VoucherClassPasteText(VoucherClassPasteResult result);
