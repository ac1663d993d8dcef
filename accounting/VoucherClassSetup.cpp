// The voucher-class dialogs' work on the year file; see the header.
#include "accounting/VoucherClassSetup.h"

#include "accounting/VoucherRecord.h"
#include "accounting/VoucherSourceLinks.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/ShownRow.h"
#include "app/VoucherLineStore.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"

#include <QFileInfo>

using platform::Database;

namespace {

// Operation 2 of the accounting module: 凭证分类设置.
constexpr int kModule = 1;
constexpr int kOperation = 2;

int VoucherCount(Database &db) {
    return QueryIntValue(db, QStringLiteral("Select Count(*) From CerDir"));
}

int ClassCount(Database &db) {
    return QueryIntValue(db, QStringLiteral("Select Count(*) From CerCls"));
}

bool ClassExists(Database &db, const QString &letters) {
    return QueryIntValue(db, QStringLiteral("Select Count(*) From CerCls Where Trim(CNO)=?"),
                         {letters.trimmed()}) > 0;
}

// A log note of at most 230 characters, else its first 230 and "……".
QString CutLogText(const QString &text) {
    return text.size() > 230 ? text.left(230) + QStringLiteral("……") : text;
}

// The class a window showed (its letters and name, all a class holds), found again by its letters.
CShownRow<CVoucherClassRecord> ShownClass(const CVoucherClassRecord &shown) {
    const QString letters = shown.CNO.trimmed();
    return CShownRow<CVoucherClassRecord>(
        shown,
        [letters](Database &db) -> std::optional<CVoucherClassRecord> {
            CVoucherClassRecord stored;
            if (!LoadVoucherClass(letters, stored, db))
                return std::nullopt;
            return stored;
        },
        SameRowName<CVoucherClassRecord>);
}

// Whether letters of length size break the length in force, set in requiredLength.
bool VoucherClassLengthWrong(Database &db, bool bAdd, qsizetype size, int &requiredLength) {
    const int v = VoucherCount(db);
    const int c = ClassCount(db);
    requiredLength = VoucherClassRequiredLength(db, bAdd);
    return size != requiredLength && (c > 1 || (c == 1 && bAdd) || (v > 0 && !bAdd));
}

} // namespace

bool VoucherClassLengthIsBound(Database &db, bool bAdd) {
    const int v = VoucherCount(db);
    const int c = ClassCount(db);
    return v > 0 || c > 1 || (c == 1 && bAdd);
}

int VoucherClassRequiredLength(Database &db, bool bAdd) {
    if (!VoucherClassLengthIsBound(db, bAdd))
        return 2;
    return QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(Len(Trim(CNO))),2) From CerCls"));
}

namespace {

// What a save says of a change's outcome.
VoucherClassSaveResult SaveResultOf(VoucherClassChange change) {
    switch (change) {
    case VoucherClassChange::Duplicate:
        return VoucherClassSaveResult::Duplicate;
    case VoucherClassChange::ClosedVouchers:
        return VoucherClassSaveResult::ClosedVouchers;
    case VoucherClassChange::NoSourceLinks:
        return VoucherClassSaveResult::NoSourceLinks;
    case VoucherClassChange::WrongLength:
        return VoucherClassSaveResult::WrongLength;
    case VoucherClassChange::Vanished:
        return VoucherClassSaveResult::Vanished;
    case VoucherClassChange::Done:
        break;
    }
    return VoucherClassSaveResult::Saved;
}

} // namespace

namespace {
constexpr platform::RowKind kVoucherClassRows{u"凭证类别"};
} // namespace

const platform::RowKind &VoucherClassRows() {
    return kVoucherClassRows;
}

VoucherClassSaveResult SaveVoucherClass(Database &db, bool bAdd, const CVoucherClassRecord &loaded,
                                        const CVoucherClassRecord &rec, int &requiredLength, CLogWriter &log,
                                        IVoucherSourceLinks *links, const QList<CTqDataType *> &modules) {
    if (rec.CNO.isEmpty())
        return VoucherClassSaveResult::EmptyLetters;
    if (rec.NA.isEmpty())
        return VoucherClassSaveResult::EmptyName;
    const QString &oldLetters = loaded.CNO;
    if (!bAdd && rec == loaded) {
        platform::ReportAction(QStringLiteral("未存盘：凭证类别 %1 %2（未修改）").arg(rec.CNO, rec.NA));
        return VoucherClassSaveResult::Saved;
    }
    // Told first from a reading with no lock held, then checked again under the write lock with
    // the change: another copy may add a class or a voucher, or delete this class, meanwhile.
    VoucherClassSaveResult early = CheckVoucherClassSave(db, bAdd, rec, requiredLength);
    if (early != VoucherClassSaveResult::Saved)
        return early;
    if (bAdd) {
        VoucherClassSaveResult refused = VoucherClassSaveResult::Saved;
        const auto check = [&]() -> CWriteRefusal {
            refused = CheckVoucherClassSave(db, bAdd, rec, requiredLength);
            return VoucherClassSaveText(refused, requiredLength);
        };
        const auto write = [&]() -> CWriteRefusal {
            if (InsertVoucherClass(rec, db))
                return CWriteRefusal();
            // The store refuses both a duplicate and any class added while vouchers exist; the
            // operator is told which of the two it was.
            refused = VoucherCount(db) > 0 ? VoucherClassSaveResult::VouchersPresent
                                           : VoucherClassSaveResult::Duplicate;
            return VoucherClassSaveText(refused, requiredLength);
        };
        CWriteRefusal refusal;
        if (!RunCheckedWrite(db, CWriteOutcome(VoucherClassRows(), {rec.CNO.trimmed()}), check, write,
                             &refusal))
            return refused;
    } else {
        if (const VoucherClassSaveResult changed =
                SaveResultOf(ModifyVoucherClass(loaded, rec, db, links, modules, &requiredLength));
            changed != VoucherClassSaveResult::Saved)
            return changed;
    }
    log.Write(kModule, kOperation,
              (bAdd ? QStringLiteral("增加") : QStringLiteral("修改")) + QStringLiteral("凭证类别：") +
                  rec.NA + QLatin1Char('(') + rec.CNO + QLatin1Char(')'));
    // The status bar and the information box name the stored class, and its old letters when
    // they changed.
    QString saved = QStringLiteral("已存盘：凭证类别 %1 %2").arg(rec.CNO, rec.NA);
    if (!bAdd && oldLetters != rec.CNO)
        saved += QStringLiteral("（原 %1）").arg(oldLetters);
    platform::ReportAction(saved);
    return VoucherClassSaveResult::Saved;
}

VoucherClassSaveResult CheckVoucherClassSave(Database &db, bool bAdd, const CVoucherClassRecord &rec,
                                             int &requiredLength) {
    if (VoucherClassLengthWrong(db, bAdd, rec.CNO.size(), requiredLength))
        return VoucherClassSaveResult::WrongLength;
    if (bAdd && ClassExists(db, rec.CNO))
        return VoucherClassSaveResult::Duplicate;
    if (bAdd && VoucherCount(db) > 0)
        return VoucherClassSaveResult::VouchersPresent;
    return VoucherClassSaveResult::Saved;
}

QString VoucherClassSaveText(VoucherClassSaveResult result, int requiredLength) {
    switch (result) {
    case VoucherClassSaveResult::EmptyLetters:
        return QStringLiteral("类别字不能为空，请重输!");
    case VoucherClassSaveResult::EmptyName:
        return QStringLiteral("类别名称不能为空，请重输!");
    case VoucherClassSaveResult::WrongLength:
        return QStringLiteral("类别字应为%1个字符，请重输!").arg(requiredLength);
    case VoucherClassSaveResult::Duplicate:
        return QStringLiteral("类别字已存在，请重输!");
    case VoucherClassSaveResult::VouchersPresent:
        return QStringLiteral("本年度已有记账凭证，不能再增加凭证类别!");
    case VoucherClassSaveResult::ClosedVouchers:
        return QStringLiteral("该类别在已结账的月份中有凭证，不能修改类别字!");
    case VoucherClassSaveResult::NoSourceLinks:
        return QStringLiteral("该类别有凭证生成器生成的凭证，未装入凭证生成器时不能修改类别字!");
    case VoucherClassSaveResult::Vanished:
        return ChangedElsewhere(QStringLiteral("该凭证类别"), ShownRowAct::Save);
    case VoucherClassSaveResult::Saved:
        break;
    }
    return QString();
}

int CountVouchersOfClass(Database &db, const QString &letters) {
    return QueryIntValue(db, QStringLiteral("Select Count(*) From CerDir Where strcomp(LEFT(CER,?),?,0)=0"),
                         {int(letters.size()), letters});
}

VoucherClassDeleteResult DeleteVoucherClassAsListed(Database &db, const CVoucherClassRecord &listed) {
    // Read again, counted and deleted under one lock: a voucher saved meanwhile by another running
    // copy cannot lose its class, and a class another copy renamed, or deleted and made anew under
    // the same letters, since the list read it is not deleted in its place.
    VoucherClassDeleteResult result = VoucherClassDeleteResult::Deleted;
    CWriteRefusal refused;
    const CShownRow<CVoucherClassRecord> shown = ShownClass(listed);
    RunCheckedWrite(
        db, CWriteOutcome(VoucherClassRows(), {listed.CNO.trimmed()}),
        [&]() -> CWriteRefusal {
            if (!shown.StillShown(db)) {
                result = VoucherClassDeleteResult::Changed;
                return VoucherClassChangedText(listed);
            }
            if (CountVouchersOfClass(db, listed.CNO.trimmed()) > 0) {
                result = VoucherClassDeleteResult::InUse;
                return VoucherClassInUseText(listed.CNO);
            }
            return CWriteRefusal();
        },
        [&] {
            db.Execute(QStringLiteral("Delete From CerCls Where Trim(CNO)=?"), {listed.CNO.trimmed()},
                       platform::dbFailOnError);
        },
        &refused);
    return result;
}

QString VoucherClassChangedText(const CVoucherClassRecord &listed) {
    return ChangedElsewhere(QStringLiteral("凭证类别“") + listed.CNO.trimmed() + QStringLiteral("”"),
                            ShownRowAct::Delete);
}

QString VoucherClassInUseText(const QString &letters) {
    return QStringLiteral("类别字“") + letters + QStringLiteral("”已存在记账凭证，不能删除！");
}

void LogVoucherClassesDeleted(const QStringList &deleted, CLogWriter &log) {
    if (deleted.isEmpty())
        return;
    QString text = QStringLiteral("删除凭证类别：");
    for (const QString &letters : deleted)
        text += letters + QLatin1Char(' ');
    log.Write(kModule, kOperation, CutLogText(text));
}

VoucherClassPasteResult CheckVoucherClassPaste(Database &db, const QStringList &letters,
                                               const QString &firstListed, const QString &sourcePath) {
    if (letters.isEmpty())
        return VoucherClassPasteResult::Nothing;
    if (!firstListed.isEmpty() && firstListed.size() != letters.first().size())
        return VoucherClassPasteResult::LengthDiffers;
    const QFileInfo own(db.GetName());
    const QFileInfo other(sourcePath);
    if (sourcePath == db.GetName() ||
        (other.exists() && own.canonicalFilePath() == other.canonicalFilePath()))
        return VoucherClassPasteResult::SamePlace;
    return VoucherClassPasteResult::Pasted;
}

VoucherClassPasteResult PasteVoucherClasses(Database &db, Database &source, const QStringList &letters,
                                            QStringList &pasted, CLogWriter &log) {
    pasted.clear();
    bool lengthDiffers = false;
    QStringList done, left; // "Y 银行" of each class pasted, the letters of each not pasted
    for (const QString &cno : letters) {
        CVoucherClassRecord rec;
        rec.CNO = cno;
        rec.NA = GetVoucherClassName(cno, source);
        // The length of the stored letters is read under the write lock of the insert: a class
        // another copy added since the list was shown binds it as well.
        const auto check = [&]() -> CWriteRefusal {
            const int stored =
                QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(Len(Trim(CNO))),0) From CerCls"));
            if (stored > 0 && stored != cno.trimmed().size()) {
                lengthDiffers = true;
                return VoucherClassPasteText(VoucherClassPasteResult::LengthDiffers);
            }
            return CWriteRefusal();
        };
        // Classes refused as duplicates or because vouchers exist are left out.
        const auto write = [&]() -> CWriteRefusal {
            return InsertVoucherClass(rec, db) ? QString() : QStringLiteral("未存盘！");
        };
        CWriteRefusal refusal;
        if (RunCheckedWrite(db, CWriteOutcome::InRun(VoucherClassRows(), {cno.trimmed()}), check, write,
                            &refusal)) {
            pasted << cno;
            done << (rec.NA.trimmed().isEmpty() ? cno.trimmed()
                                                : cno.trimmed() + QLatin1Char(' ') + rec.NA.trimmed());
        } else {
            left << cno.trimmed();
        }
    }
    // The status bar and the information box name what went in, and what did not.
    const QString notPasted = QStringLiteral("未粘贴：凭证类别 ") + left.join(QStringLiteral("、"));
    if (done.isEmpty()) {
        if (!left.isEmpty())
            platform::ReportAction(notPasted);
    } else {
        platform::ReportAction(QStringLiteral("已粘贴：凭证类别 ") + done.join(QStringLiteral("、")) +
                               (left.isEmpty() ? QString() : QStringLiteral("；") + notPasted));
    }
    if (pasted.isEmpty())
        return lengthDiffers ? VoucherClassPasteResult::LengthDiffers : VoucherClassPasteResult::Nothing;
    QString text = QStringLiteral("从") + source.GetName() + QStringLiteral("粘贴凭证类别：");
    for (const QString &cno : pasted)
        text += cno + QLatin1Char(' ');
    log.Write(kModule, kOperation, CutLogText(text));
    return VoucherClassPasteResult::Pasted;
}

QString VoucherClassPasteText(VoucherClassPasteResult result) {
    switch (result) {
    case VoucherClassPasteResult::LengthDiffers:
        return QStringLiteral("类别字长度不相等，不能粘贴！");
    case VoucherClassPasteResult::SamePlace:
        return QStringLiteral("不能就地粘贴！");
    default:
        break;
    }
    return QString();
}

VoucherClassChange ModifyVoucherClass(const CVoucherClassRecord &loaded, const CVoucherClassRecord &rec,
                                      Database &db, IVoucherSourceLinks *links,
                                      const QList<CTqDataType *> &modules, int *requiredLength) {
    const QString o = loaded.CNO.trimmed();
    const QString k = rec.CNO;
    const int n = int(o.size());
    // Only what this change changed.
    platform::ChangedColumns changes;
    changes.Set("CNO", k, o);
    changes.Set("NA", rec.NA, loaded.NA);
    if (changes.IsEmpty())
        return VoucherClassChange::Done;
    VoucherClassChange result = VoucherClassChange::Done;
    // The refusal's box is the caller's, from the result; its line is the outcome's.
    const auto refuse = [&result, requiredLength](VoucherClassChange why) {
        result = why;
        const QString text = VoucherClassSaveText(SaveResultOf(why), requiredLength ? *requiredLength : 0);
        return CWriteRefusal(text.isEmpty() ? QStringLiteral("未存盘！") : text);
    };
    // Read under the write lock: a class another copy deleted, renamed, or deleted and made anew
    // under the letters meanwhile is not changed (its letters and name are what the dialog
    // loaded), a class or voucher it added binds the letters' length, and a month it closed keeps
    // its numbers.
    const CShownRow<CVoucherClassRecord> shown = ShownClass(loaded);
    const auto check = [&]() -> CWriteRefusal {
        if (!shown.StillShown(db))
            return refuse(VoucherClassChange::Vanished);
        if (requiredLength && VoucherClassLengthWrong(db, false, k.size(), *requiredLength))
            return refuse(VoucherClassChange::WrongLength);
        if (k != o) {
            platform::Recordset rs(&db);
            rs.Open(QStringLiteral("Select Count(*) From CerDir Where Left(Trim(CER),?)=? And Val(TT)<=?"),
                    {n, o, CVoucherRecord::ClosedMonth(db)});
            if (rs.GetLong(0) > 0)
                return refuse(VoucherClassChange::ClosedVouchers);
        }
        return CWriteRefusal();
    };
    bool linksRecorded = false;
    const auto write = [&]() -> CWriteRefusal {
        changes.Update(db, "CerCls", "Trim(CNO)=?", {o});
        if (QueryIntValue(db, QStringLiteral("Select Count(*) From CerCls Where Trim(CNO)=?"),
                          {k.trimmed()}) > 1)
            return refuse(VoucherClassChange::Duplicate);
        if (k == o)
            return CWriteRefusal();
        // Generated vouchers take their documents along: each move is recorded in this unit of
        // work, before the numbers change.
        struct Moved {
            QString mark, tt, was, now;
        };
        QList<Moved> moved;
        {
            platform::Recordset rs(&db);
            rs.Open(QStringLiteral("Select LY,TT,CER,?+Right(CER,Len(CER)-?) From CerDir Where "
                                   "Left(Trim(CER),?)=?"),
                    {k, n, n, o});
            for (; !rs.IsEOF(); rs.MoveNext())
                if (IsGeneratedMark(rs.GetText(0)))
                    moved.append({rs.GetText(0).trimmed(), rs.GetText(1).trimmed(), rs.GetText(2).trimmed(),
                                  rs.GetText(3).trimmed()});
        }
        if (!moved.isEmpty() && !links)
            return refuse(VoucherClassChange::NoSourceLinks);
        for (const Moved &m : moved)
            links->RenumberSourceLinks(m.mark, m.tt, m.was, m.tt, m.now, db);
        linksRecorded = !moved.isEmpty();
        // The modules' tables that refer to the vouchers follow in the same unit of work.
        {
            QList<QPair<QString, QString>> renamed;
            platform::Recordset rs(&db);
            for (rs.Open(QStringLiteral("Select TT,CER From CerDir Where Left(Trim(CER),?)=?"), {n, o});
                 !rs.IsEOF(); rs.MoveNext())
                renamed.append({rs.GetText(0), rs.GetText(1)});
            rs.Close();
            for (const auto &[tt, cer] : renamed)
                CVoucherRecord::MoveReferences(tt, cer, tt, k + cer.mid(n), db, modules);
        }
        // The stored vouchers follow in the same unit of work: a failure leaves the class and
        // every voucher as they were.
        db.Execute(QStringLiteral("Update CerDir Set CER=?+Right(CER,Len(CER)-?) Where Left(Trim(CER),?)=?"),
                   {k, n, n, o}, platform::dbFailOnError);
        RenameVoucherLineClass(db, k, o);
        return CWriteRefusal();
    };
    CWriteRefusal refusal;
    if (!RunCheckedWrite(db, CWriteOutcome(VoucherClassRows(), {loaded.CNO.trimmed(), rec.CNO.trimmed()}),
                         check, write, &refusal))
        return result;
    if (linksRecorded)
        links->ApplyPendingLinks(db);
    return VoucherClassChange::Done;
}
