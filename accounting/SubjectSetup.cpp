// The chart-of-accounts dialogs' work on the year file; see the header.
#include "accounting/SubjectSetup.h"

#include "accounting/Currencies.h"
#include "accounting/OpeningBalance.h"
#include "app/AmountText.h"
#include "app/ChartStore.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/ModuleBroadcasts.h"
#include "app/Money.h"
#include "app/ShownRow.h"
#include "platform/db/BusyTimeout.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"

#include <QScopeGuard>

#include <cmath>
#include <optional>

using platform::Database;
using platform::SqlNumber;

namespace {

// The code and the codes below it, its values bound.
platform::SqlCondition CodeAndBelow(const QString &code) {
    return platform::CodeAndBelow(QStringLiteral("KNO"), code);
}

// A number for editing and lists: no thousands separators.
QString Plain(const QString &text) {
    return ReplaceAll(text, QStringLiteral(","), QString());
}

// The name of the subject stored under code (none when no subject is): what names the subject to
// its user beside its code.
// Two names of a subject or a currency, one as stored and one as a list showed it, name the same
// row while they differ only in blanks at either end.
bool SameName(const QString &stored, const QString &shown) {
    return CRowName(QString(), stored) == CRowName(QString(), shown);
}

CShownRow<QString>::Loader SubjectNameReader(int nTableFlag, const QString &code) {
    return [nTableFlag, code](Database &db) -> std::optional<QString> {
        CZwSubt subject(nTableFlag);
        subject.SetCode(code);
        if (subject.LoadFirst(&db, CTqData::ExactRecord, false) == 0)
            return std::nullopt;
        return subject.Text(CZwSubt::NA);
    };
}

QString ParentNoun(int nTableFlag) {
    return QStringLiteral("上级") + SubjectNoun(nTableFlag);
}

// Under the write lock of an add or a paste: the parent a subject is stored under must be the
// parent its window showed (its code and name), not one another copy deleted or made anew under
// the code meanwhile. Empty while it is; a top-level subject has no parent to look at.
QString ParentRefusal(Database &db, int nTableFlag, const QString &code, const QString &shownParentName) {
    const QString parent = CTqData::ParentCode(code);
    if (parent.isEmpty())
        return QString();
    const CShownRow<QString> shown(shownParentName, SubjectNameReader(nTableFlag, parent), SameName);
    return shown.Check(db, ParentNoun(nTableFlag) + parent, ShownRowAct::Save).text;
}

} // namespace

QString SubjectTableName(int nTableFlag) {
    return nTableFlag == 1 ? QStringLiteral("Subt") : QStringLiteral("XM");
}

int SubjectLogModule(int nTableFlag) {
    return nTableFlag == 1 ? 1 : 2;
}

QString SubjectNoun(int nTableFlag) {
    return nTableFlag == 1 ? QStringLiteral("科目") : QStringLiteral("账户");
}

namespace {

// The quantity, unit price or rate, direction and amount texts of an opening balance.
QStringList BalanceTexts(Quantity q, Amount m) {
    QString price;
    if (q.Sign() * m.Sign() > 0)
        price = Plain(FormatAmount(m.ToDouble() / q.ToDouble(), 0, 2, 4));
    const QString side = m.Sign() > 0   ? QStringLiteral("借")
                         : m.Sign() < 0 ? QStringLiteral("贷")
                                        : QStringLiteral("平");
    const QString text = m.IsZero() ? QStringLiteral("0.00") : m.Abs().Format();
    return QStringList{Plain(q.Format(0, 0, 4)), price, side, text};
}

// The totals count each balance as it is shown, to the cent.
void AddToTotals(CSubjectListPage &page, Amount m) {
    if (m.Sign() > 0)
        page.debit += m;
    else
        page.credit -= m;
}

// The names of the currencies page.subjects keep their accounts in.
void ReadCurrencyNames(Database &db, CSubjectListPage &page) {
    for (const CTqData &s : page.subjects) {
        const QString currency = s.m_texts.value(CZwSubt::FZN).trimmed();
        if (s.m_texts.value(CZwSubt::FZ).trimmed() != QLatin1String("2") || currency.isEmpty() ||
            page.currencyNames.contains(currency))
            continue;
        QString name, subject;
        if (LookupCurrency(currency, name, subject, db))
            page.currencyNames.insert(currency, name);
    }
}

// Balance layout: the opening row the parent keeps of its own, when it keeps one.
void ReadParentOwnRow(Database &db, int nTableFlag, const QString &parent, CSubjectListPage &page) {
    COpeningBalance own(nTableFlag);
    if (parent.isEmpty() || !own.LoadOwnOpeningRows(parent, db))
        return;
    if (page.parent.Text(CZwSubt::FZ) == QLatin1String("0"))
        own.m_quantity = Quantity();
    page.parentOwnRow = QStringList{parent, QStringLiteral("本级自身的余额（重复计算，应清除）")} +
                        BalanceTexts(own.m_quantity, own.m_amount);
    page.ownAmount = own.m_amount;
    AddToTotals(page, own.m_amount);
}

// The rows of page.subjects as the layout shows them; balances (balance layout) holds each
// subject's opening balance, its own and its descendants'.
void AppendSubjectRows(Database &db, CSubjectListPage &page, bool bBalanceLayout,
                       const QList<COpeningBalance> &balances) {
    if (bBalanceLayout) {
        for (int i = 0; i < page.subjects.size(); ++i) {
            const CTqData &s = page.subjects.at(i);
            const Quantity q = balances.value(i).m_quantity;
            const Amount m = balances.value(i).m_amount;
            page.rows << QStringList{s.m_texts.value(CZwSubt::KNO), s.m_texts.value(CZwSubt::NA)} +
                             BalanceTexts(q, m);
            page.amounts << m;
            AddToTotals(page, m);
        }
        return;
    }
    const bool columns = page.parent.m_texts.value(CZwSubt::DL) == QLatin1String("1");
    for (const CTqData &s : page.subjects) {
        const QString fz = s.m_texts.value(CZwSubt::FZ);
        const QString fzn = s.m_texts.value(CZwSubt::FZN);
        QString aux;
        if (fz == QLatin1String("1"))
            aux = QStringLiteral("数量(") + fzn + QLatin1Char(')');
        else if (!fz.isEmpty() && fz != QLatin1String("0"))
            aux = QStringLiteral("外币(") + CZwSubt::GetCurrencyName(fzn, &db) + QLatin1Char(')');
        const QString dl = s.m_texts.value(CZwSubt::DL);
        const QString multi = dl.isEmpty() || dl == QLatin1String("0") ? QString() : QStringLiteral("多栏账");
        QString side, width;
        if (columns) {
            side = s.m_ints.value(CZwSubt::DLF) == -1 ? QStringLiteral("贷方") : QStringLiteral("借方");
            const int dlw = s.m_ints.value(CZwSubt::DLW);
            if (dlw != 0)
                width = QStringLiteral("%1个汉字").arg(dlw);
        }
        page.rows << QStringList{
            s.m_texts.value(CZwSubt::KNO), s.m_texts.value(CZwSubt::NA), aux, multi, side, width};
    }
}

void LoadParent(Database &db, int nTableFlag, const QString &parent, CSubjectListPage &page) {
    page.parent = CZwSubt(nTableFlag);
    if (!parent.isEmpty()) {
        page.parent.SetCode(parent);
        page.parent.LoadFirst(&db, CTqData::ExactRecord, false);
    }
}

} // namespace

CSubjectListPage LoadSubjectListPage(Database &db, int nTableFlag, const QString &parent,
                                     bool bBalanceLayout) {
    CSubjectListPage page;
    // The subjects and those below them as of one moment: a read transaction that takes no lock.
    const platform::ScopedReadMoment oneMoment(db);
    LoadParent(db, nTableFlag, parent, page);
    CZwSubt reader(nTableFlag);
    reader.SetCode(parent);
    reader.LoadAll(&db, page.subjects, CTqData::DirectChildren);
    CZwSubt belowReader(nTableFlag);
    belowReader.SetCode(parent);
    belowReader.LoadAll(&db, page.below, CTqData::CodeAndBelow);
    ReadCurrencyNames(db, page);
    QList<COpeningBalance> balances;
    if (bBalanceLayout) {
        if (!page.subjects.isEmpty())
            ReadParentOwnRow(db, nTableFlag, parent, page);
        COpeningBalance(nTableFlag).SumOpeningBalances(parent, page.subjects, balances, db);
    }
    AppendSubjectRows(db, page, bBalanceLayout, balances);
    return page;
}

CSubjectListPage LoadSubjectListRows(Database &db, int nTableFlag, const QString &parent,
                                     const QStringList &codes, bool bBalanceLayout) {
    CSubjectListPage page;
    const platform::ScopedReadMoment oneMoment(db);
    LoadParent(db, nTableFlag, parent, page);
    QList<COpeningBalance> balances;
    for (const QString &code : codes) {
        if (code.isEmpty() || CTqData::ParentCode(code) != parent)
            continue;
        CZwSubt reader(nTableFlag);
        reader.SetCode(code);
        QList<CTqData> subject;
        if (reader.LoadAll(&db, subject, CTqData::ExactRecord) == 0)
            continue;
        // A row whose level field does not match its code is none of the level's, as in a whole
        // reading.
        const CDataFieldInfo info = reader.DescriptorFieldInfo();
        if (info.nLevelField >= 0 && info.nLevelField < info.nIntCount &&
            subject.first().m_ints.value(info.nLevelField) != CTqData::CodeLevel(code))
            continue;
        page.subjects << subject.first();
        CZwSubt belowReader(nTableFlag);
        belowReader.SetCode(code);
        belowReader.LoadAll(&db, page.below, CTqData::CodeAndBelow);
        if (bBalanceLayout) {
            // Only the opening rows at and below the subject are scanned.
            QList<COpeningBalance> one;
            COpeningBalance(nTableFlag).SumOpeningBalances(code, subject.mid(0, 1), one, db);
            balances << one.value(0, COpeningBalance(nTableFlag));
        }
    }
    ReadCurrencyNames(db, page);
    if (bBalanceLayout)
        ReadParentOwnRow(db, nTableFlag, parent, page);
    AppendSubjectRows(db, page, bBalanceLayout, balances);
    return page;
}

bool ClearParentOpeningBalance(Database &db, int nTableFlag, const QString &code, QString &message,
                               CLogWriter &log) {
    message.clear();
    int removed = 0;
    // Whether the subject still has children is asked under the write lock of the delete.
    CWriteRefusal refusal;
    if (!RunCheckedWrite(
            db, CWriteOutcome(SubjectRows(nTableFlag), {code}),
            [&]() -> QString {
                if (code.isEmpty() || IsLeafSubject(db, nTableFlag, code))
                    return QStringLiteral("科目%1没有下级科目，它的期初余额不能在这里清除！").arg(code);
                return QString();
            },
            [&] { removed = COpeningBalance(nTableFlag).ClearOwnOpeningRows(code, db); }, &refusal)) {
        message = refusal.text;
        return false;
    }
    if (removed > 0) {
        log.Write(SubjectLogModule(nTableFlag), 1,
                  QStringLiteral("清除上级科目(") + code + QStringLiteral(")自身的期初余额"));
        platform::ReportAction(QStringLiteral("已清除上级科目 %1 自身的期初余额").arg(code));
    }
    return true;
}

QStringList SubjectTotalsTexts(const CSubjectListPage &page) {
    return {page.debit.Format(17, 2, 2), page.credit.Format(17, 2, 2),
            (page.debit - page.credit).Format(17, 2, 2)};
}

bool SubjectExists(Database &db, int nTableFlag, const QString &code) {
    return QueryIntValue(
               db, QStringLiteral("Select Count(*) From %1 Where KNO=?").arg(SubjectTableName(nTableFlag)),
               {code}) > 0;
}

bool IsLeafSubject(Database &db, int nTableFlag, const QString &code) {
    const platform::SqlCondition own = CodeAndBelow(code);
    return QueryIntValue(db,
                         QStringLiteral("Select Count(*) From %1 Where ").arg(SubjectTableName(nTableFlag)) +
                             own.text,
                         own.values) == 1;
}

bool CanEnterSubject(Database &db, int nTableFlag, const QString &code) {
    if (code.isEmpty())
        return false;
    const platform::SqlCondition own = CodeAndBelow(code);
    const int rows = QueryIntValue(
        db, QStringLiteral("Select Count(*) From %1 Where ").arg(SubjectTableName(nTableFlag)) + own.text,
        own.values);
    if (rows > 1)
        return true;
    if (rows == 0 || code.size() >= 25)
        return false;
    if (nTableFlag == 1 &&
        QueryIntValue(db, QStringLiteral("Select Count(*) From AST Where KNO=?"), {code}) > 0)
        return false;
    CZwSubt subject(nTableFlag);
    subject.SetCode(code);
    if (subject.LoadFirst(&db, CTqData::ExactRecord, false) == 0)
        return false;
    const QString fz = subject.Text(CZwSubt::FZ);
    const QString op = subject.Text(CZwSubt::OP);
    if (!(fz.isEmpty() || fz == QLatin1String("0")) || !(op.isEmpty() || op == QLatin1String("0")))
        return false;
    return broadcast::AllowSubjectCode(SubjectTableName(nTableFlag), code);
}

QString ProposeSubjectCodePart(Database &db, int nTableFlag, const QString &prefix, int maxDigits) {
    const QString table = SubjectTableName(nTableFlag);
    long long largest = 0;
    if (prefix.isEmpty()) {
        largest = qint64(QueryDoubleValue(
            db, QStringLiteral("Select iif(Count(*)>0,Max(Val(KNO)),0) From %1 Where CLAS=1").arg(table)));
    } else {
        const int level = int(prefix.count(QLatin1Char('-'))) + 1;
        const platform::SqlCondition under = platform::CodesStartingWith(QStringLiteral("KNO"), prefix);
        largest = qint64(QueryDoubleValue(
            db,
            QStringLiteral("Select iif(Count(*)>0,Max(Val(Mid(KNO,?))),0) From %1 Where ").arg(table) +
                under.text + QStringLiteral(" And CLAS=?"),
            QVariantList{int(prefix.size()) + 1} + under.values + QVariantList{level}));
    }
    QString proposal = QString::number(largest + 1);
    if (maxDigits > 0 && proposal.size() > maxDigits)
        proposal = QString(maxDigits, QLatin1Char('9'));
    return proposal;
}

bool NewSubjectMayTakeBalance(Database &db, int nTableFlag, const QString &parent) {
    if (parent.isEmpty())
        return true;
    const QString table = SubjectTableName(nTableFlag);
    const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), parent);
    if (QueryIntValue(db, QStringLiteral("Select Count(*) From %1 Where ").arg(table) + below.text,
                      below.values) > 0)
        return true;
    const QString lines = nTableFlag == 1 ? QStringLiteral("P0") : QStringLiteral("PX");
    return QueryIntValue(db, QStringLiteral("Select Count(*) From %1 Where KNO=? And CER=''").arg(lines),
                         {parent}) == 0;
}

QString SubjectVanishedText() {
    return QStringLiteral("被选择对象已被删除，无法更新设置！");
}

QString NoBusinessMonthsText() {
    return QStringLiteral("请先设置业务月，否则不能保存期初余额。");
}

SubjectSaveResult SaveSubjectWithBalance(Database &db, const CSubjectSave &save,
                                         CLoadedOpeningRows *loadedBalance, QString &message, CLogWriter &log,
                                         const QList<CTqDataType *> &modules) {
    message.clear();
    const int module = SubjectLogModule(save.nTableFlag);
    const COpeningBalance balance(save.nTableFlag);
    QString oldName, newName = save.strName;
    bool changed = true;
    QStringList removedAncestors;
    // The opening rows the dialog loaded take what the balance save read back only when the whole
    // save commits: a subject refused after the balance was written leaves them as loaded.
    std::optional<CLoadedOpeningRows> loadedBefore;
    if (loadedBalance)
        loadedBefore = *loadedBalance;
    bool committed = false;
    const auto keepLoaded = qScopeGuard([&] {
        if (!committed && loadedBalance)
            *loadedBalance = *loadedBefore;
    });
    // Writes the balance of code with the rows as loaded; false, message set, when refused.
    const auto saveBalance = [&](const QString &code, CLoadedOpeningRows &loaded, SubjectSaveResult &result) {
        switch (balance.SaveOpeningBalance(code, save.nDirection, save.quantity, save.amount,
                                           save.strOperatorNo, loaded, db, message, &removedAncestors)) {
        case OpeningSaveResult::Saved:
            return true;
        case OpeningSaveResult::NoBusinessMonths:
            message = NoBusinessMonthsText();
            result = SubjectSaveResult::NoBusinessMonths;
            return false;
        case OpeningSaveResult::ChangedElsewhere:
            result = SubjectSaveResult::BalanceChanged;
            return false;
        }
        return false;
    };
    // The subject changed must still be there, its new code free and its opening rows as loaded:
    // all of it is found under the save's write lock, and a refusal writes nothing and is told by
    // the dialog once the lock is given back.
    SubjectSaveResult result = SubjectSaveResult::Refused;
    const auto refuse = [&](SubjectSaveResult why) {
        result = why;
        return CWriteRefusal(message.isEmpty() ? QStringLiteral("未存盘！") : message);
    };
    CZwSubt old(save.nTableFlag);
    old.SetReferencingModules(modules);
    CWriteOutcome outcome(SubjectRows(save.nTableFlag), {save.strGivenCode, save.strFullCode});
    const auto check = [&]() -> CWriteRefusal {
        if (save.bAdd) {
            // What the new subject is stored under and refers to must be what the dialog showed.
            message = ParentRefusal(db, save.nTableFlag, save.strFullCode, save.strParentName);
            if (message.isEmpty() && save.strFz.trimmed() == QLatin1String("2") &&
                !save.strFzn.trimmed().isEmpty()) {
                const QString currency = save.strFzn.trimmed();
                const CShownRow<QString> shown(
                    save.strFznName,
                    [currency](Database &file) {
                        QString name, subject;
                        return LookupCurrency(currency, name, subject, file) ? std::optional<QString>(name)
                                                                             : std::nullopt;
                    },
                    SameName);
                message = shown.Check(db, QStringLiteral("外币") + currency, ShownRowAct::Save).text;
            }
            if (message.isEmpty())
                return CWriteRefusal();
            // The parent or the currency is no longer as shown, beside rows the save does not
            // name: the lists read every row again.
            outcome.keys.clear();
            return refuse(SubjectSaveResult::Refused);
        }
        old.SetCode(save.strGivenCode);
        if (old.LoadFirst(&db, CTqData::ExactRecord, false) == 0) {
            message = QStringLiteral("源对象“") + save.strGivenCode + QStringLiteral("”已不存在，不能修改！");
            return refuse(SubjectSaveResult::Refused);
        }
        // A subject renamed meanwhile cannot be told from one deleted and made anew under the
        // code: the change is for the subject the dialog loaded, its code and name.
        if (CRowName(save.strGivenCode, old.Text(CZwSubt::NA)) !=
            CRowName(save.strGivenCode, save.strLoadedName)) {
            message = ChangedElsewhere(SubjectNoun(save.nTableFlag) + save.strGivenCode, ShownRowAct::Save);
            return refuse(SubjectSaveResult::Refused);
        }
        return CWriteRefusal();
    };
    const auto write = [&]() -> CWriteRefusal {
        SubjectSaveResult refused = SubjectSaveResult::Refused;
        if (save.bAdd) {
            // A new subject has no opening rows of its own: the first child of a parent takes over
            // the parent's, which its balance must not delete (a balance another window gave the
            // parent since the dialog offered one).
            std::optional<CLoadedOpeningRows> none;
            if (save.bSaveBalance)
                none.emplace(balance.LoadOpeningRowsForSave(save.strFullCode, db));
            CZwSubt subject(save.nTableFlag);
            // The first child of a parent takes over the parent's references, the modules' too.
            subject.SetReferencingModules(modules);
            subject.Text(CZwSubt::KNO) = save.strFullCode;
            subject.Text(CZwSubt::NA) = save.strName;
            subject.Int(CZwSubt::CLAS) = CTqData::CodeLevel(save.strFullCode);
            subject.Text(CZwSubt::OP) = QStringLiteral("0");
            subject.Text(CZwSubt::FZ) = save.strFz.isEmpty() ? QStringLiteral("0") : save.strFz;
            subject.Text(CZwSubt::FZN) = save.strFzn;
            subject.Text(CZwSubt::DL) = QStringLiteral("0");
            if (!subject.InsertRecord(&db)) {
                message = subject.LastMessage();
                return refuse(SubjectSaveResult::Refused);
            }
            if (none && !saveBalance(save.strFullCode, *none, refused)) {
                const qsizetype at = save.strFullCode.lastIndexOf(QLatin1Char('-'));
                if (refused == SubjectSaveResult::BalanceChanged && at > 0) {
                    const QString parent = save.strFullCode.left(at);
                    message =
                        (save.nTableFlag == 1 ? QStringLiteral("上级科目") : QStringLiteral("上级账户")) +
                        parent +
                        QStringLiteral("的年初余额已被其他窗口或其他程序修改，未存盘！请关闭本窗口，"
                                       "重新增加该") +
                        (save.nTableFlag == 1 ? QStringLiteral("科目。") : QStringLiteral("账户。"));
                }
                return refuse(refused);
            }
            return CWriteRefusal();
        }
        oldName = old.Text(CZwSubt::NA);
        // The balance goes first, under the code its rows were loaded with; a new code then
        // carries it with the subject's other lines.
        if (save.bSaveBalance) {
            if (!loadedBalance) {
                message = balance.ChangedElsewhereText(save.strGivenCode);
                return refuse(SubjectSaveResult::BalanceChanged);
            }
            if (!saveBalance(save.strGivenCode, *loadedBalance, refused))
                return refuse(refused);
        }
        // The other fields stay as stored: what another copy set meanwhile is kept.
        CZwSubt subject(old);
        subject.Text(CZwSubt::KNO) = save.strFullCode;
        subject.Text(CZwSubt::NA) = save.strName;
        newName = subject.Text(CZwSubt::NA);
        changed = save.strFullCode != save.strGivenCode || newName != oldName;
        if (changed && !subject.ModifyRecord(&db, old)) {
            message = subject.LastMessage();
            return refuse(SubjectSaveResult::Refused);
        }
        return CWriteRefusal();
    };
    CWriteRefusal refusal;
    if (!RunCheckedWrite(db, outcome, check, write, &refusal))
        return result;
    committed = true;
    if (!removedAncestors.isEmpty())
        message = QStringLiteral("已删除上级科目%1自身的期初余额：上级科目的余额是其下级科目余额的合计。")
                      .arg(removedAncestors.join(QStringLiteral("、")));
    if (save.bAdd) {
        log.Write(module, 0,
                  QStringLiteral("增加科目：") + save.strName + QLatin1Char('(') + save.strFullCode +
                      QLatin1Char(')'));
        if (save.bSaveBalance)
            log.Write(module, 1,
                      QStringLiteral("录入科目") + save.strName + QLatin1Char('(') + save.strFullCode +
                          QStringLiteral(")的期初余额：") + save.strAmountText);
    } else {
        log.Write(module, 0,
                  QStringLiteral("修改科目：") + oldName + QLatin1Char('(') + save.strGivenCode +
                      QStringLiteral(")成") + newName + QLatin1Char('(') + save.strFullCode +
                      QLatin1Char(')'));
        if (save.bSaveBalance)
            log.Write(module, 1,
                      QStringLiteral("将(") + save.strFullCode + QStringLiteral(")的期初余额修改成：") +
                          save.strAmountText);
    }
    // The status bar and the information box name what was stored, the balance with its side; a
    // change that changed nothing says that nothing was stored.
    if (!save.bAdd && !changed && !save.bSaveBalance) {
        platform::ReportAction(QStringLiteral("未存盘：科目 %1 %2（未修改）").arg(save.strFullCode, newName));
        return SubjectSaveResult::Saved;
    }
    QString saved = QStringLiteral("已存盘：科目 %1 %2").arg(save.strFullCode, newName);
    if (save.bSaveBalance)
        saved += save.amount.IsZero()
                     ? QStringLiteral(" 期初余额 平")
                     : QStringLiteral(" 期初余额 %1 %2")
                           .arg(save.nDirection < 0 ? QStringLiteral("贷") : QStringLiteral("借"),
                                save.amount.Format());
    platform::ReportAction(saved);
    return SubjectSaveResult::Saved;
}

bool DeleteSubject(Database &db, int nTableFlag, const CTqData &shown, QString &message, CLogWriter &log,
                   const QList<CTqDataType *> &modules, const QList<CTqData> &listedBelow) {
    CZwSubt subject(nTableFlag);
    subject.SetReferencingModules(modules);
    const QString code = shown.m_texts.value(CZwSubt::KNO);
    subject.SetCode(code);
    // The subject goes only while it is stored as the list showed it, and the subjects under it
    // as the list read them, read under the delete's write lock.
    if (!subject.DeleteRecord(&db, shown, subject.NamesOf(listedBelow),
                              ChangedElsewhere(SubjectNoun(nTableFlag) + code, ShownRowAct::Delete))) {
        message = subject.LastMessage();
        return false;
    }
    log.Write(SubjectLogModule(nTableFlag), 0, QStringLiteral("删除科目：") + code);
    return true; // the list that deleted it names what went, once for all rows
}

bool PasteSubject(Database &db, Database &source, int nTableFlag, const QString &oldCode, QString &newCode,
                  bool bMove, QString &message, CLogWriter &log, const QList<CTqDataType *> &modules,
                  const QString &shownParentName, const std::optional<QString> &cutName) {
    message.clear();
    CZwSubt original(nTableFlag);
    original.SetReferencingModules(modules);
    original.SetCode(oldCode);
    CZwSubt target(nTableFlag);
    target.SetReferencingModules(modules);
    CWriteOutcome outcome(SubjectRows(nTableFlag), {oldCode, newCode});
    // The subject is read under the write lock of the paste: a move writes what is stored now (a
    // name another copy gave it meanwhile stays), and a subject another copy deleted is neither
    // moved back nor copied from an earlier reading.
    const auto check = [&]() -> CWriteRefusal {
        if (original.LoadFirst(&source, CTqData::ExactRecord, false) == 0)
            return QStringLiteral("源对象“") + oldCode + QStringLiteral("”已不存在，不能粘贴！");
        // A move takes only the subject the cut read (its code and name): one another copy
        // renamed, or deleted and made anew under the code since, stays where it is.
        if (bMove && cutName && original.Text(CZwSubt::NA).trimmed() != cutName->trimmed())
            return ChangedElsewhere(SubjectNoun(nTableFlag) + oldCode + u' ' + cutName->trimmed(),
                                    QStringLiteral("未粘贴！"));
        // The subject the list pastes under must be the one it showed.
        const QString parentRefusal = ParentRefusal(db, nTableFlag, newCode, shownParentName);
        // The parent is no longer as shown: the lists read every row again.
        if (!parentRefusal.isEmpty())
            outcome.keys.clear();
        return parentRefusal;
    };
    const auto write = [&]() -> CWriteRefusal {
        bool done = false;
        if (bMove) {
            target = original;
            target.SetCode(newCode);
            done = target.ModifyRecord(&db, original);
        } else {
            target.SetCode(newCode);
            done = target.PasteRecord(&db, &source, original);
            if (done && nTableFlag == 1)
                ResetChartSubjectMarks(db, CodeAndBelow(target.GetCode()));
        }
        if (done) {
            // A copy pasted onto itself goes under the next free code: the outcome names it.
            if (!outcome.keys.contains(target.GetCode()))
                outcome.keys << target.GetCode();
            return CWriteRefusal();
        }
        return target.LastMessage().isEmpty() ? QStringLiteral("未存盘！") : target.LastMessage();
    };
    CWriteRefusal refusal;
    if (!RunCheckedWrite(db, outcome, check, write, &refusal)) {
        message = refusal.text;
        return false;
    }
    newCode = target.GetCode();
    message = target.LastMessage(); // a copy's rows below that were left out, for the caller to tell
    log.Write(SubjectLogModule(nTableFlag), 0,
              (bMove ? QStringLiteral("移动：") : QStringLiteral("复制：")) + QStringLiteral("科目：") +
                  oldCode + QStringLiteral("->") + newCode);
    return true;
}

bool KeepChangedProperties(CZwSubt &mask, const CZwSubt &values, const CZwSubt &loaded) {
    const QString one = QStringLiteral("1"), zero = QStringLiteral("0");
    const auto marked = [&](CZwSubt::TextField f) { return mask.Text(f) == one; };
    // The subsidiary accounting is one setting, its kind with its unit or currency: either changed
    // writes both (where the mask lets them), so that a unit never lands on another copy's currency.
    const bool accountingChanged =
        (marked(CZwSubt::FZ) && values.Text(CZwSubt::FZ) != loaded.Text(CZwSubt::FZ)) ||
        (marked(CZwSubt::FZN) && values.Text(CZwSubt::FZN) != loaded.Text(CZwSubt::FZN));
    if (!accountingChanged)
        mask.Text(CZwSubt::FZ) = mask.Text(CZwSubt::FZN) = zero;
    if (values.Text(CZwSubt::DL) == loaded.Text(CZwSubt::DL))
        mask.Text(CZwSubt::DL) = zero;
    for (const CZwSubt::IntField f : {CZwSubt::DLF, CZwSubt::DLW}) {
        if (values.m_ints.value(f) == loaded.m_ints.value(f))
            mask.Int(f) = 0;
    }
    return marked(CZwSubt::FZ) || marked(CZwSubt::FZN) || marked(CZwSubt::DL) ||
           mask.Int(CZwSubt::DLF) == 1 || mask.Int(CZwSubt::DLW) == 1;
}

SubjectPropertiesSave ApplySubjectProperties(Database &db, int nTableFlag, const QStringList &codes,
                                             const QStringList &names, CZwSubt &mask, CZwSubt &values,
                                             const CZwSubt &loaded, QString &message) {
    message.clear();
    // Only what the dialog's user changed is written: a property another copy set meanwhile stays
    // where this OK left it as it was shown.
    if (!KeepChangedProperties(mask, values, loaded))
        return SubjectPropertiesSave::Unchanged;
    CZwSubt prototype(nTableFlag);
    QList<CTqData> items;
    prototype.MakeRecordsForCodes(&db, codes, items);
    // The first selected subject, whose settings the dialog showed, must still be there when the
    // write lock is taken; the others are reloaded under it, and one gone is left out. Each one
    // still stored must be the subject the list showed, its code and name: one renamed meanwhile
    // cannot be told from one another copy deleted and made anew under the code.
    CWriteRefusal refusal;
    const bool applied = RunCheckedWrite(
        db, CWriteOutcome(SubjectRows(nTableFlag), codes),
        [&]() -> QString {
            for (int i = 0; i < codes.size(); ++i) {
                const CShownRow<QString> listed(names.value(i), SubjectNameReader(nTableFlag, codes.at(i)),
                                                SameName);
                const CShownRowNow<QString> now = listed.Compare(db);
                if (now.Gone()) {
                    if (i == 0)
                        return SubjectVanishedText();
                    continue;
                }
                if (!now.Same())
                    return ChangedElsewhere(SubjectNoun(nTableFlag) + codes.at(i), ShownRowAct::Save);
            }
            // The currency chosen came from the list the dialog read when it opened: another copy
            // may have deleted it since, and the subjects would keep a currency with no rates.
            const bool setsCurrency = mask.Text(CZwSubt::FZN).trimmed() == QLatin1String("1") &&
                                      values.Text(CZwSubt::FZ).trimmed() == QLatin1String("2");
            const QString currency = values.Text(CZwSubt::FZN).trimmed();
            if (setsCurrency && !currency.isEmpty() &&
                QueryIntValue(db, QStringLiteral("Select Count(*) From WBT Where WNO=?"), {currency}) == 0)
                return QStringLiteral("外币%1已被其他窗口或其他程序删除，未存盘！").arg(currency);
            return QString();
        },
        [&]() -> CWriteRefusal {
            if (prototype.ApplyCommonChanges(&db, mask, values, items))
                return CWriteRefusal();
            const QString why = prototype.LastMessage();
            return CWriteRefusal(why.isEmpty() ? QStringLiteral("未存盘！") : why);
        },
        &refusal);
    if (!applied) {
        message = refusal.text;
        return SubjectPropertiesSave::Refused;
    }
    return SubjectPropertiesSave::Saved;
}
