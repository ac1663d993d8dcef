// The entry-template store on AUTDIR and AUTCER.
#include "accounting/EntryTemplates.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/ShownRow.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/SqlText.h"

#include <functional>

CRowName RowName(const CEntryTemplateRecord &row) {
    return {row.N, row.NA};
}

using platform::Database;

namespace {

// A template or line number the caller has checked to be one to three digits.
int Number(const QString &text) {
    return text.toInt();
}

int EntryTemplatesCountKey(Database &db, const QString &sql, const QVariantList &values) {
    return QueryIntValue(db, sql, values);
}

int TextToFlag(const QString &text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// "凭证分录模板3"
QString TemplateName(int n) {
    return QStringLiteral("凭证分录模板%1").arg(n);
}

// The template a window showed, found again by its number (gone is told by the number read back,
// not by the name: a template may be stored without one); same (when given) compares the columns a
// change goes by instead of the whole row.
CShownRow<CEntryTemplateRecord> ShownTemplate(const CEntryTemplateRecord &shown,
                                              CShownRow<CEntryTemplateRecord>::Same same = {}) {
    const QString n = shown.N;
    return CShownRow<CEntryTemplateRecord>(
        shown,
        [n](Database &db) -> std::optional<CEntryTemplateRecord> {
            CEntryTemplateRecord stored;
            GetEntryTemplate(stored, n, db);
            if (stored.N.isEmpty())
                return std::nullopt;
            stored.N = n; // the number as the window wrote it ("03" is template 3)
            return stored;
        },
        std::move(same));
}

} // namespace

bool CEntryLineRecord::operator==(const CEntryLineRecord &o) const {
    return RN == o.RN && MRY == o.MRY && KNO == o.KNO && nDirection == o.nDirection &&
           nChildChoice == o.nChildChoice && FML == o.FML && FMLNU == o.FMLNU;
}

void CEntryLineRecord::DecodeF(int f) {
    nDirection = f > 0 ? 1 : (f < 0 ? -1 : 0);
    nChildChoice = (f < 0 ? -f : f) - 1;
}

namespace {
constexpr platform::RowKind kEntryTemplateRows{u"分录模板"};
} // namespace

const platform::RowKind &EntryTemplateRows() {
    return kEntryTemplateRows;
}

namespace {
constexpr platform::RowKind kEntryLineRows{u"分录模板分录"};
} // namespace

const platform::RowKind &EntryLineRows() {
    return kEntryLineRows;
}

bool IsEntryNumber(const QString &text) {
    if (text.isEmpty() || text.size() > 3)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

int LoadEntryTemplates(CEntryTemplateArray &out, Database &db) {
    return int(
        platform::Recordset(&db).Scan(QStringLiteral("Select N,RTrim(NA),RTrim(bz) From AutDir Order By N"),
                                      [&out](const platform::RowView &row) {
                                          CEntryTemplateRecord rec;
                                          rec.N = QString::number(row.GetInt(0));
                                          rec.NA = row.GetTrimmedText(1);
                                          rec.bz = TextToFlag(row.GetTrimmedText(2));
                                          out << rec;
                                      }));
}

QString GetEntryTemplate(CEntryTemplateRecord &rec, const QString &n, Database &db) {
    if (!IsEntryNumber(n))
        return QString();
    QString name, flag;
    if (platform::Recordset(&db).Scan(QStringLiteral("Select RTrim(NA),RTrim(bz) From AutDir Where N=?"),
                                      {Number(n)}, [&](const platform::RowView &row) {
                                          name = row.GetTrimmedText(0);
                                          flag = row.GetTrimmedText(1);
                                      }) == 0)
        return QString();
    rec.N = QString::number(Number(n));
    rec.NA = name;
    rec.bz = TextToFlag(flag);
    return rec.NA;
}

int FindEntryTemplateIndex(const QString &n, const CEntryTemplateArray &templates) {
    for (int i = 0; i < templates.size(); ++i)
        if (templates.at(i).N == n)
            return i;
    return 0;
}

int NextEntryTemplateNumber(Database &db) {
    return QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(Val(N)),0) From AutDir")) + 1;
}

bool AddEntryTemplate(const CEntryTemplateRecord &rec, Database &db) {
    if (!IsEntryNumber(rec.N))
        return false;
    const int n = Number(rec.N);
    platform::ScopedTransaction transaction(&db);
    db.Execute(QStringLiteral("Insert Into AutDir(N,NA,bz) Values(?,?,?)"),
               {n, rec.NA, QString::number(qBound(0, rec.bz, 9))}, platform::dbFailOnError);
    if (EntryTemplatesCountKey(db, QStringLiteral("Select Count(*) From AutDir Where N=?"), {n}) >= 2)
        return false;
    transaction.Commit();
    return true;
}

EntryTemplateSave ModifyEntryTemplate(const CEntryTemplateRecord &loaded, const CEntryTemplateRecord &rec,
                                      Database &db, QString &refusal) {
    refusal.clear();
    if (!IsEntryNumber(loaded.N) || !IsEntryNumber(rec.N)) {
        refusal = QStringLiteral("模板序号已存在，请重输!");
        return EntryTemplateSave::Refused;
    }
    const int o = Number(loaded.N), n = Number(rec.N);
    const int flag = qBound(0, rec.bz, 9);
    if (n == o && rec.NA == loaded.NA && flag == loaded.bz)
        return EntryTemplateSave::Unchanged;
    // The template must still be stored under its number with the name the dialog loaded when the
    // write lock is taken: one another copy deleted meanwhile would change nothing and be reported
    // as saved, and one it renamed cannot be told from one made anew under the number. A flag it
    // set stays unless this change set one.
    const CShownRow<CEntryTemplateRecord> shown = ShownTemplate(loaded, SameRowName<CEntryTemplateRecord>);
    const auto check = [&] { return shown.Check(db, TemplateName(o), ShownRowAct::Save); };
    const auto write = [&]() -> CWriteRefusal {
        // Only what this change changed.
        platform::ChangedColumns changes;
        changes.Set("N", n, o);
        changes.Set("NA", rec.NA, loaded.NA);
        changes.Set("bz", QString::number(flag), QString::number(loaded.bz));
        changes.Update(db, "AutDir", "N=?", {o});
        if (EntryTemplatesCountKey(db, QStringLiteral("Select Count(*) From AutDir Where N=?"), {n}) > 1)
            return QStringLiteral("模板序号已存在，请重输!");
        // The lines follow their template in the same unit of work.
        if (n != o)
            db.Execute(QStringLiteral("Update AutCer Set N=? Where N=?"), {n, o}, platform::dbFailOnError);
        return CWriteRefusal();
    };
    CWriteRefusal refused;
    if (RunCheckedWrite(db,
                        CWriteOutcome(EntryTemplateRows(),
                                      {QString::number(Number(loaded.N)), QString::number(Number(rec.N))}),
                        check, write, &refused))
        return EntryTemplateSave::Saved;
    refusal = refused.text;
    return EntryTemplateSave::Refused;
}

QList<CRowName> EntryLinesBelow(const CEntryLineArray &lines) {
    QList<CRowName> names;
    for (const CEntryLineRecord &line : lines)
        names << CRowName(
            line.RN,
            QStringList{line.MRY, line.KNO, QString::number(line.EncodeF()), line.FML, line.FMLNU}.join(
                u'\t'));
    return names;
}

QList<CRowName> EntryLinesBelow(const QString &n, Database &db) {
    CEntryLineArray lines;
    LoadEntryLines(n, lines, db);
    return EntryLinesBelow(lines);
}

bool DeleteEntryTemplate(const CListedBranch<CEntryTemplateRecord> &shown, Database &db, QString &refusal) {
    refusal.clear();
    if (!IsEntryNumber(shown.row.N))
        return false;
    const int n = Number(shown.row.N);
    // The template must be the one the list showed with the lines read below it: another copy may
    // have deleted it and stored another under its number, or added or changed a line the user
    // never saw, while this one waited for the lock.
    const QString number = shown.row.N;
    const CShownBranch<CEntryTemplateRecord> listed(
        ShownTemplate(shown.row), shown.below,
        [number](Database &db) { return EntryLinesBelow(number, db); });
    const auto check = [&] { return listed.Check(db, TemplateName(n), ShownRowAct::Delete); };
    const auto write = [&] {
        db.Execute(QStringLiteral("Delete From AutDir Where N=?"), {n}, platform::dbFailOnError);
        db.Execute(QStringLiteral("Delete From AutCer Where N=?"), {n}, platform::dbFailOnError);
    };
    CWriteRefusal refused;
    if (RunCheckedWrite(db, CWriteOutcome(EntryTemplateRows(), {QString::number(n)}), check, write, &refused))
        return true;
    refusal = refused.text;
    return false;
}

void CopyEntryTemplate(const QString &n, Database &target, Database &source) {
    CEntryTemplateRecord rec;
    if (GetEntryTemplate(rec, n, source).isEmpty())
        return;
    CEntryLineArray lines;
    LoadEntryLines(rec.N, lines, source);
    platform::ScopedTransaction transaction(&target);
    if (!AddEntryTemplate(rec, target))
        return;
    for (const CEntryLineRecord &line : lines)
        AddEntryLine(rec.N, line, target);
    transaction.Commit();
}

namespace {

// The columns of a line, read by LineFromRow.
const QString kLineColumns =
    QStringLiteral("Select RN,RTrim(MRY),Trim(KNO),F,Trim(FML),Trim(FMLNU) From AutCer Where N=? ");

CEntryLineRecord LineFromRow(const platform::RowView &row) {
    CEntryLineRecord line;
    line.RN = QString::number(row.GetInt(0));
    line.DecodeF(qint32(row.GetInt(3)));
    line.MRY = row.GetTrimmedText(1);
    line.KNO = row.GetTrimmedText(2);
    line.FML = row.GetTrimmedText(4);
    line.FMLNU = row.GetTrimmedText(5);
    return line;
}

} // namespace

int LoadEntryLines(const QString &n, CEntryLineArray &out, Database &db) {
    if (!IsEntryNumber(n))
        return 0;
    return int(
        platform::Recordset(&db).Scan(kLineColumns + QStringLiteral("Order By RN"), {Number(n)},
                                      [&out](const platform::RowView &row) { out << LineFromRow(row); }));
}

namespace {
// The reader of line rn of template n (no line when there is none).
CLoadedEntryLine::Reader LineReader(const QString &n, const QString &rn) {
    return [n, rn](Database &file) {
        CEntryLineArray lines;
        if (IsEntryNumber(n) && IsEntryNumber(rn))
            platform::Recordset(&file).Scan(
                kLineColumns + QStringLiteral("And RN=?"), {Number(n), Number(rn)},
                [&lines](const platform::RowView &row) { lines << LineFromRow(row); });
        return lines;
    };
}
} // namespace

CLoadedEntryLine LoadEntryLineForSave(const QString &n, const QString &rn, Database &db) {
    return CLoadedEntryLine(db, LineReader(n, rn));
}

int FindEntryLineIndex(const QString &rn, const CEntryLineArray &lines) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).RN == rn)
            return i;
    return 0;
}

int NextEntryLineNumber(const QString &n, Database &db) {
    if (!IsEntryNumber(n))
        return 1;
    return QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,Max(Val(RN)),0) From AutCer Where N=?"),
                         {Number(n)}) +
           1;
}

namespace {

// The values of a line's texts and direction, in the order MRY, KNO, F, FML, FMLNU.
QVariantList LineValues(const CEntryLineRecord &line) {
    return {line.MRY, line.KNO, line.EncodeF(), line.FML, line.FMLNU};
}

} // namespace

namespace {

// Adds the line to template n while check, run under the write lock, finds nothing against it.
bool AddEntryLineWhile(const QString &n, const CEntryLineRecord &line, Database &db, QString *refusal,
                       const std::function<CWriteRefusal(int tn)> &check) {
    if (refusal)
        refusal->clear();
    if (!IsEntryNumber(n) || !IsEntryNumber(line.RN))
        return false;
    const int tn = Number(n), rn = Number(line.RN);
    const auto write = [&]() -> CWriteRefusal {
        db.Execute(QStringLiteral("Insert Into AutCer(N,RN,MRY,KNO,F,FML,FMLNU) Values(?,?,?,?,?,?,?)"),
                   QVariantList{tn, rn} + LineValues(line), platform::dbFailOnError);
        if (EntryTemplatesCountKey(db, QStringLiteral("Select Count(*) From AutCer Where N=? And RN=?"),
                                   {tn, rn}) >= 2)
            return QStringLiteral("分录序号已存在，请重输!");
        return CWriteRefusal();
    };
    CWriteRefusal refused;
    if (RunCheckedWrite(
            db, CWriteOutcome(EntryLineRows(), {QString::number(Number(n))}), [&] { return check(tn); },
            write, &refused))
        return true;
    if (refusal)
        *refusal = refused.text;
    return false;
}

} // namespace

bool AddEntryLine(const CEntryTemplateRecord &shown, const CEntryLineRecord &line, Database &db,
                  QString *refusal) {
    // The template the line goes into must be the one the window showed: another copy may have
    // deleted it and stored another under its number while this one waited for the lock, and a
    // template renamed meanwhile cannot be told from one made anew.
    const CShownRow<CEntryTemplateRecord> shownTemplate =
        ShownTemplate(shown, SameRowName<CEntryTemplateRecord>);
    return AddEntryLineWhile(shown.N, line, db, refusal, [&](int tn) {
        return shownTemplate.Check(db, TemplateName(tn), ShownRowAct::Save);
    });
}

bool AddEntryLine(const QString &n, const CEntryLineRecord &line, Database &db, QString *refusal) {
    // The template must still be stored when the write lock is taken: a line added to one deleted
    // meanwhile would be stored under no template.
    return AddEntryLineWhile(n, line, db, refusal, [&](int tn) -> CWriteRefusal {
        if (EntryTemplatesCountKey(db, QStringLiteral("Select Count(*) From AutDir Where N=?"), {tn}) == 0)
            return ChangedElsewhere(TemplateName(tn), ShownRowAct::Save);
        return CWriteRefusal();
    });
}

EntryLineSave ModifyEntryLine(const QString &n, const QString &oldRn, const CEntryLineRecord &line,
                              CLoadedEntryLine &loaded, Database &db, QString &refusal) {
    if (!IsEntryNumber(n) || !IsEntryNumber(oldRn) || !IsEntryNumber(line.RN))
        return EntryLineSave::NumberTaken;
    const int tn = Number(n), rn = Number(line.RN), old = Number(oldRn);
    const QString changed =
        ChangedElsewhere(TemplateName(tn) + QStringLiteral("的第%1号分录").arg(old),
                         QStringLiteral("未存盘！请关闭本窗口，重新打开该分录后再录入。"));
    // A line gone when it was loaded has nothing the save may replace.
    if (loaded.Get().isEmpty()) {
        refusal = changed;
        return EntryLineSave::ChangedElsewhere;
    }
    // A line number another line holds is found under the same write lock, after the comparison.
    bool numberTaken = false;
    const auto write = [&] {
        if (rn != old &&
            EntryTemplatesCountKey(db, QStringLiteral("Select Count(*) From AutCer Where N=? And RN=?"),
                                   {tn, rn}) > 0) {
            numberTaken = true;
            return false;
        }
        db.Execute(
            QStringLiteral("Update AutCer Set N=?,RN=?,MRY=?,KNO=?,F=?,FML=?,FMLNU=? Where N=? And RN=?"),
            QVariantList{tn, rn} + LineValues(line) + QVariantList{tn, old}, platform::dbFailOnError);
        return true;
    };
    if (!loaded.Save(db, CWriteOutcome(EntryLineRows(), {QString::number(Number(n))}), write, changed,
                     &refusal))
        return numberTaken ? EntryLineSave::NumberTaken : EntryLineSave::ChangedElsewhere;
    return EntryLineSave::Saved;
}

bool DeleteEntryLine(const QString &n, const CEntryLineRecord &shown, Database &db, QString &refusal) {
    refusal.clear();
    if (!IsEntryNumber(n) || !IsEntryNumber(shown.RN))
        return false;
    // The line as the list read it, compared with what is stored under the delete's write lock.
    CLoadedEntryLine loaded(LineReader(n, shown.RN), CEntryLineArray{shown});
    const auto write = [&] {
        db.Execute(QStringLiteral("Delete From AutCer Where N=? And RN=?"), {Number(n), Number(shown.RN)},
                   platform::dbFailOnError);
    };
    return loaded.Save(
        db, CWriteOutcome(EntryLineRows(), {QString::number(Number(n))}), write,
        ChangedElsewhere(TemplateName(Number(n)) + QStringLiteral("的第%1号分录").arg(Number(shown.RN)),
                         ShownRowAct::Delete),
        &refusal);
}

QString CopyEntryLine(const CEntryTemplateRecord &shown, Database &target, const QString &m,
                      const QString &rn, Database &source) {
    if (!IsEntryNumber(m) || !IsEntryNumber(rn))
        return QString();
    CEntryLineRecord line;
    line.RN = QString::number(Number(rn));
    if (platform::Recordset(&source).Scan(
            QStringLiteral(
                "Select RTrim(MRY),Trim(KNO),F,Trim(FML),Trim(FMLNU) From AutCer Where N=? And RN=?"),
            {Number(m), Number(rn)}, [&line](const platform::RowView &row) {
                line.MRY = row.GetTrimmedText(0);
                line.KNO = row.GetTrimmedText(1);
                line.DecodeF(qint32(row.GetInt(2)));
                line.FML = row.GetTrimmedText(3);
                line.FMLNU = row.GetTrimmedText(4);
            }) == 0)
        return QString();
    // A line the target already has keeps its own.
    if (!IsEntryNumber(shown.N) ||
        EntryTemplatesCountKey(target, QStringLiteral("Select Count(*) From AutCer Where N=? And RN=?"),
                               {Number(shown.N), Number(rn)}) > 0)
        return QString();
    QString refusal;
    AddEntryLine(shown, line, target, &refusal);
    return refusal;
}
