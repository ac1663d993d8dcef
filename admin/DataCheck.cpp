// Data-relation check subjects, their clipboard text and the evaluation of a run.
#include "admin/DataCheck.h"

#include "app/DataAccess.h"
#include "app/LineSummary.h"
#include "app/LoginSession.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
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

bool SaveCheckVariables(const CVarSet &edited, CLoadedRows<CVarSet> &loaded, Database &db) {
    return edited.Save(db, loaded,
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

// Writes subject in place of subject oldNo (0: none), inside the caller's transaction; the
// refusal when its number is another subject's, then nothing is written.
QString WriteCheckSubject(Database &db, const CCheckSubject &subject, int oldNo) {
    if (subject.nNo != oldNo && CheckSubjectExists(db, subject.nNo))
        return QStringLiteral("此序号的主题已存在！");
    if (oldNo > 0)
        db.Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=?"), {kSubjectCode, oldNo},
                   platform::dbFailOnError);
    db.Execute(QStringLiteral("Insert Into SysCsTab (Cs,CsN,CsNa,CsVal) Values (?,?,?,?)"),
               {kSubjectCode, subject.nNo, subject.strTitle, subject.strFormula}, platform::dbFailOnError);
    return QString();
}

} // namespace

CLoadedCheckSubject LoadCheckSubject(Database &db, int nNo) {
    return CLoadedCheckSubject(db, [nNo](Database &from) -> std::optional<CCheckSubject> {
        if (nNo == kBooksSummaryCheck)
            return std::nullopt;
        platform::Recordset rs(&from);
        rs.Open(QStringLiteral("Select CsNa,CsVal From SysCsTab Where Cs=? And CsN=?"), {kSubjectCode, nNo});
        if (rs.IsEOF())
            return std::nullopt;
        return CCheckSubject{nNo, rs.GetText(0).trimmed(), rs.GetText(1).trimmed()};
    });
}

bool SaveCheckSubject(Database &db, const CCheckSubject &subject) {
    QString refusal = TypedSubjectRefusal(subject);
    if (refusal.isEmpty()) {
        platform::ScopedTransaction transaction(&db);
        refusal = WriteCheckSubject(db, subject, 0);
        if (refusal.isEmpty())
            transaction.Commit();
    }
    if (!refusal.isEmpty()) {
        platform::ReportError(refusal);
        return false;
    }
    return true;
}

bool SaveCheckSubject(Database &db, const CCheckSubject &subject, CLoadedCheckSubject &loaded) {
    if (!loaded.Get()) {
        platform::ReportError(QStringLiteral("无此主题！"));
        return false;
    }
    const int oldNo = loaded.Get()->nNo;
    QString refusal = TypedSubjectRefusal(subject);
    if (refusal.isEmpty()) {
        // A number another subject holds declines the write under the same lock.
        if (!loaded.Save(
                db,
                [&] {
                    refusal = WriteCheckSubject(db, subject, oldNo);
                    return refusal.isEmpty();
                },
                QStringLiteral("数据关系检测主题%1已被其他窗口或其他程序修改或删除，未存盘！"
                               "请关闭后重新打开该主题，再录入修改。")
                    .arg(oldNo)) &&
            refusal.isEmpty())
            return false;
    }
    if (!refusal.isEmpty()) {
        platform::ReportError(refusal);
        return false;
    }
    return true;
}

void DeleteCheckSubject(Database &db, int nNo) {
    db.Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=?"), {kSubjectCode, nNo});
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
