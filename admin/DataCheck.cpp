// Data-relation check subjects, their clipboard text and the evaluation of a run.
#include "admin/DataCheck.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/LineSummary.h"
#include "app/LoginSession.h"
#include "app/ShownRow.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"
#include "platform/text/DecimalRounding.h"
#include "ui/CaculateChild.h"
#include "ui/VarSet.h"

#include <cmath>
#include <cstdint>

using platform::Database;

namespace {

constexpr int kSubjectCode = 9005;
constexpr int kLongestText = 200;

} // namespace

bool CCheckSubject::IsBuiltIn() const {
    return nNo == kBooksSummaryCheck;
}

void EnsureDefaultCheckVariables(Database &db) {
    if (QueryIntValue(db, QStringLiteral("Select Count(*) From TqVar Where nSoft=0")) >= 1)
        return;
    // Looked at again under the write lock: a set another copy stored meanwhile is kept.
    platform::ScopedTransaction transaction(&db);
    if (QueryIntValue(db, QStringLiteral("Select Count(*) From TqVar Where nSoft=0")) >= 1)
        return;
    CVarSet vars;
    vars.m_nSoft = 0;
    vars.m_nNo = 0;
    vars.AddDefaults(nullptr);
    vars.Save(&db);
    transaction.Commit();
}

CLoadedRows<CVarSet> LoadCheckVariables(Database &db) {
    return CVarSet::LoadStored(db, 0, 0);
}

namespace {
constexpr platform::RowKind kCheckVariableRows{u"数据关系检测变量"};
} // namespace

const platform::RowKind &CheckVariableRows() {
    return kCheckVariableRows;
}

namespace {
constexpr platform::RowKind kCheckSubjectRows{u"数据关系检测主题"};
} // namespace

const platform::RowKind &CheckSubjectRows() {
    return kCheckSubjectRows;
}

bool SaveCheckVariables(const CVarSet &edited, CLoadedRows<CVarSet> &loaded, Database &db) {
    return edited.Save(db, CWriteOutcome(CheckVariableRows(), {QStringLiteral("0")}), loaded,
                       QStringLiteral("数据关系检测的变量表已被其他窗口或其他程序修改，未存盘！"
                                      "请关闭后重新打开变量表，再录入修改。"));
}

QList<CCheckSubject> LoadCheckSubjects(Database &db) {
    QList<CCheckSubject> subjects{CCheckSubject{kBooksSummaryCheck, QStringLiteral("账簿月汇总与凭证行一致"),
                                                QStringLiteral("（系统检测）")}};
    platform::Recordset rs(&db);
    for (rs.Open(QStringLiteral("Select CsN,CsNa,CsVal From SysCsTab Where Cs=? Order By CsN"),
                 {kSubjectCode});
         !rs.IsEOF(); rs.MoveNext()) {
        // A number 0 someone stored by hand would be taken for the built-in check.
        if (rs.GetLong(0) == kBooksSummaryCheck)
            continue;
        subjects << CCheckSubject{int(rs.GetLong(0)), rs.GetText(1).trimmed(), rs.GetText(2).trimmed()};
    }
    return subjects;
}

int NextCheckSubjectNumber(Database &db) {
    return QueryIntValue(db, QStringLiteral("Select iif(Count(*)>0,max(CsN),0) From SysCsTab Where Cs=?"),
                         {kSubjectCode}) +
           1;
}

bool CheckSubjectExists(Database &db, int nNo) {
    return QueryIntValue(db, QStringLiteral("Select Count(*) From SysCsTab Where Cs=? And CsN=?"),
                         {kSubjectCode, nNo}) > 0;
}

namespace {

// Why a subject cannot be stored as typed; empty when it can.
QString TypedSubjectRefusal(const CCheckSubject &subject) {
    if (subject.nNo < 1 || subject.nNo > 9999)
        return QStringLiteral("序号应为1至9999！");
    if (subject.strTitle.size() > kLongestText || subject.strFormula.size() > kLongestText)
        return QStringLiteral("主题和公式均不能超过200个字符！");
    return QString();
}

// "数据关系检测主题3": a subject as the lines and refusals name it.
QString SubjectLabel(int nNo) {
    return QStringLiteral("数据关系检测主题%1").arg(nNo);
}

// "数据关系检测主题3 资产平衡": a stored subject as its line names it.
QString SubjectLine(const CCheckSubject &subject) {
    return SubjectLabel(subject.nNo) + QLatin1Char(' ') + subject.strTitle;
}

// Stored subject nNo as read now; none for the built-in check's number or a number not stored.
std::optional<CCheckSubject> ReadCheckSubject(Database &from, int nNo) {
    if (nNo == kBooksSummaryCheck)
        return std::nullopt;
    platform::Recordset rs(&from);
    rs.Open(QStringLiteral("Select CsNa,CsVal From SysCsTab Where Cs=? And CsN=?"), {kSubjectCode, nNo});
    if (rs.IsEOF())
        return std::nullopt;
    return CCheckSubject{nNo, rs.GetText(0).trimmed(), rs.GetText(1).trimmed()};
}

std::function<std::optional<CCheckSubject>(Database &)> CheckSubjectReader(int nNo) {
    return [nNo](Database &from) { return ReadCheckSubject(from, nNo); };
}

} // namespace

CLoadedCheckSubject LoadCheckSubject(Database &db, int nNo) {
    return CLoadedCheckSubject(db, CheckSubjectReader(nNo));
}

bool SaveCheckSubject(Database &db, const CCheckSubject &subject) {
    QString refusal = TypedSubjectRefusal(subject);
    if (refusal.isEmpty()) {
        platform::ScopedTransaction transaction(&db);
        if (CheckSubjectExists(db, subject.nNo)) {
            refusal = QStringLiteral("此序号的主题已存在！");
        } else {
            db.Execute(QStringLiteral("Insert Into SysCsTab (Cs,CsN,CsNa,CsVal) Values (?,?,?,?)"),
                       {kSubjectCode, subject.nNo, subject.strTitle, subject.strFormula},
                       platform::dbFailOnError);
            transaction.Commit();
        }
    }
    if (!refusal.isEmpty()) {
        platform::ReportError(refusal);
        return false;
    }
    platform::ReportAction(QStringLiteral("已存盘：") + SubjectLine(subject));
    return true;
}

bool SaveCheckSubject(Database &db, const CCheckSubject &subject, CLoadedCheckSubject &loaded) {
    if (!loaded.Get()) {
        platform::ReportError(QStringLiteral("无此主题！"));
        return false;
    }
    const CCheckSubject &was = *loaded.Get();
    if (subject == was) {
        platform::ReportAction(QStringLiteral("未存盘：") + SubjectLine(was) + QStringLiteral("（未修改）"));
        return true;
    }
    QString refusal = TypedSubjectRefusal(subject);
    if (!refusal.isEmpty()) {
        platform::ReportError(refusal);
        return false;
    }
    // Under the write lock the subject must still be the one the dialog loaded: its number and
    // title, which name it (another copy's subject made under a number it freed is not this one),
    // and the formula when this OK changes it, since the last save of a formula would put back one
    // another window stored since. A field this OK leaves alone keeps what another copy stored.
    const CShownRow<CCheckSubject> shown(
        was, CheckSubjectReader(was.nNo), [&](const CCheckSubject &stored, const CCheckSubject &shownRow) {
            return stored.strTitle == shownRow.strTitle &&
                   (subject.strFormula == shownRow.strFormula || stored.strFormula == shownRow.strFormula);
        });
    std::optional<CCheckSubject> stored;
    CWriteOutcome outcome(CheckSubjectRows(), {QString::number(was.nNo), QString::number(subject.nNo)});
    const bool saved = RunCheckedWrite(
        db, outcome,
        [&]() -> CWriteRefusal {
            if (!shown.StillShown(db))
                return CWriteRefusal(
                    ChangedElsewhere(SubjectLabel(was.nNo),
                                     QStringLiteral("未存盘！请关闭后重新打开该主题，再录入修改。")),
                    platform::MB_OK | platform::MB_ICONERROR);
            if (subject.nNo != was.nNo && CheckSubjectExists(db, subject.nNo))
                return CWriteRefusal(QStringLiteral("此序号的主题已存在！"),
                                     platform::MB_OK | platform::MB_ICONERROR);
            return CWriteRefusal();
        },
        [&] {
            platform::ChangedColumns changes;
            changes.Set("CsN", subject.nNo, was.nNo);
            changes.Set("CsNa", subject.strTitle, was.strTitle);
            changes.Set("CsVal", subject.strFormula, was.strFormula);
            changes.Update(db, "SysCsTab", "Cs=? And CsN=?", {kSubjectCode, was.nNo});
            stored = ReadCheckSubject(db, subject.nNo);
            outcome.done = QStringLiteral("已存盘：") + SubjectLine(stored.value_or(subject));
        });
    if (!saved)
        return false;
    // The dialog's next save replaces what this one stored, under the number it went to.
    loaded = CLoadedCheckSubject(CheckSubjectReader(subject.nNo), stored);
    return true;
}

bool DeleteCheckSubject(Database &db, const CCheckSubject &listed) {
    // Only the subject as the list showed it, looked at under the write lock: another copy may have
    // deleted it and stored a new subject under its number.
    const CShownRow<CCheckSubject> shown(listed, CheckSubjectReader(listed.nNo));
    const CWriteOutcome outcome(CheckSubjectRows(), {QString::number(listed.nNo)},
                                QStringLiteral("已删除：") + SubjectLine(listed));
    if (!RunWhileShown(db, outcome, shown, SubjectLabel(listed.nNo), ShownRowAct::Delete, [&] {
            db.Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=?"),
                       {kSubjectCode, listed.nNo}, platform::dbFailOnError);
        }))
        return false;
    return true;
}

QString CheckSubjectsClipboardText(const QList<CCheckSubject> &subjects) {
    QString text;
    for (const CCheckSubject &s : subjects) {
        if (!s.IsBuiltIn())
            text += s.strTitle + QLatin1Char('\n') + s.strFormula + QLatin1Char('\n');
    }
    return text;
}

QList<int> PasteCheckSubjects(Database &db, const QString &text) {
    QList<int> numbers;
    QString rest = text;
    rest.remove(QLatin1Char('\r'));
    platform::ScopedTransaction transaction(&db);
    int next = NextCheckSubjectNumber(db);
    while (rest.size() > 1) {
        const int titleEnd = int(rest.indexOf(QLatin1Char('\n')));
        if (titleEnd < 0)
            break;
        const QString title = rest.left(titleEnd);
        rest.remove(0, titleEnd + 1);
        int formulaEnd = int(rest.indexOf(QLatin1Char('\n')));
        if (formulaEnd < 0)
            formulaEnd = int(rest.size());
        const QString formula = rest.left(formulaEnd);
        rest.remove(0, std::min<int>(formulaEnd + 1, int(rest.size())));
        if (next > 9999)
            break;
        db.Execute(QStringLiteral("Insert Into SysCsTab (Cs,CsN,CsNa,CsVal) Values (?,?,?,?)"),
                   {kSubjectCode, next, title.left(kLongestText), formula.left(kLongestText)});
        numbers << next++;
    }
    transaction.Commit();
    return numbers;
}

CheckState CheckStateOfValue(double value) {
    if (!std::isfinite(value))
        return kFailed;
    // The value itself, not its cents, is held against 0.1: 0.0999 and -0.095 pass. It is compared
    // as the decimal a formula's result stands for, to nine places, so that 0.3-0.2, the double a
    // hair below 0.1, fails as 0.10 does; a value too large for that fails.
    constexpr int kPlaces = 9;
    constexpr std::int64_t kLimit = 100000000; // 0.1 in units of 10^-9
    std::int64_t units = 0;
    if (!RoundToUnits(value, kPlaces, units))
        return kFailed;
    return units > -kLimit && units < kLimit ? kPassed : kFailed;
}

CheckState RunBooksSummaryCheck(Database &db, int nMonth) {
    // A file without the accounting tables has no summary to compare.
    if (!HasLineSummary(db))
        return kNotANumber;
    const QString tt = QString::number(nMonth).rightJustified(2, QLatin1Char('0'));
    for (const LineSummaryDifference &d : CheckLineSummary(db)) {
        if (d.tt.trimmed() == tt)
            return kFailed;
    }
    return kPassed;
}

struct CDataCheckRun::Impl {
    CLoginSession &login;
    int nMonth;
    CCaculateChild eval;
    Impl(CLoginSession &l, int month) : login(l), nMonth(month) {}
};

CDataCheckRun::CDataCheckRun(CLoginSession &login, const QList<CTqDataType *> &modules, int nMonth)
    : m_pImpl(std::make_unique<Impl>(login, nMonth)) {
    CCaculateChild &eval = m_pImpl->eval;
    eval.SetContext(&login, &modules);
    // Fetch functions read the login's open year file: no further file is selected.
    eval.m_voucher.nYear = login.GetYear();
    eval.m_voucher.nMonth = nMonth;
    eval.m_voucher.nDay = 1;
    eval.m_vars.m_nSoft = 0;
    eval.m_vars.m_nNo = 0;
    eval.m_vars.Load(&login.m_database);
    eval.m_bStripComments = true;
    eval.m_bLabelFilter = false;
    eval.Prepare();
}

CDataCheckRun::~CDataCheckRun() = default;

CheckState CDataCheckRun::Check(const CCheckSubject &subject) {
    if (subject.IsBuiltIn())
        return RunBooksSummaryCheck(m_pImpl->login.m_database, m_pImpl->nMonth);
    double value = 0.0;
    m_pImpl->eval.m_nError = 0;
    if (!m_pImpl->eval.EvaluateNumber(&value, subject.strFormula))
        return kNotANumber;
    return CheckStateOfValue(value);
}
