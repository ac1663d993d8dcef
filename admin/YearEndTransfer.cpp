// The year-end transfer's items, the previous year file and the run of the items.
#include "admin/YearEndTransfer.h"

#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "app/TqDataType.h"
#include "app/YearCarryForward.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

CPreviousYearFile FindPreviousYearFile(const QString &folder, int nYear, const QString &extension) {
    CPreviousYearFile found;
    for (int year = nYear - 1; year >= nYear - 10; --year) {
        const QString path = QDir(folder).filePath(QString::number(year) + QLatin1Char('.') + extension);
        if (!QFileInfo::exists(path))
            continue;
        CLoginSession probe;
        QString why;
        try {
            if (probe.Open(path, QStringLiteral("101"), false, extension)) {
                probe.CloseDatabase();
                found.path = path;
                return found;
            }
            why = probe.GetOpenFailure();
        } catch (const platform::DbError &e) {
            why = DbFailureText(LoginErrorText(-13, year, extension), e);
        }
        probe.CloseDatabase();
        // A file that is there is never passed over unsaid: the operator decides whether an older
        // year may stand in for it.
        found.passedOver.append({path, why.isEmpty() ? LoginErrorText(-13, year, extension) : why});
    }
    return found;
}

QString ChoosePreviousYearFile(const QString &folder, int nYear, const QString &extension) {
    const CPreviousYearFile found = FindPreviousYearFile(folder, nYear, extension);
    QStringList unopened;
    for (const CUnopenedYearFile &file : found.passedOver)
        unopened << QStringLiteral("“%1”：%2").arg(QDir::toNativeSeparators(file.path), file.why);
    if (found.path.isEmpty()) {
        QString text = QStringLiteral("无最近十年内的年度数据文件，无法结转!");
        if (!unopened.isEmpty())
            text += QStringLiteral("\n\n下列年度数据文件无法打开：\n") + unopened.join(u'\n');
        platform::ReportError(text);
        return QString();
    }
    if (unopened.isEmpty())
        return found.path;
    const QString older = QFileInfo(found.path).fileName().left(4);
    const QString question = QStringLiteral("下列较近年度的数据文件无法打开：\n") + unopened.join(u'\n') +
                             QStringLiteral("\n\n要跳过无法打开的文件，从%1年度的数据文件结转到%2年度吗？"
                                            "（%1年的余额将作为%2年的年初余额）")
                                 .arg(older, QString::number(nYear));
    if (!platform::AskYesNo(question, platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2))
        return QString();
    return found.path;
}

QList<CTransferItem> CollectTransferItems(const QList<CTqDataType *> &modules) {
    QList<CTransferItem> items;
    QStringList sharedSeen;
    for (CTqDataType *module : modules) {
        QList<int> codes;
        QStringList names, tables;
        module->GetCopyableItems(codes, names, tables);
        for (qsizetype i = 0; i < codes.size(); ++i) {
            const int code = codes.at(i);
            if (code >= 100) {
                const QString shared = QString::number(code - 100);
                if (sharedSeen.contains(shared))
                    continue;
                sharedSeen << shared;
            }
            items.append(CTransferItem{module->GetModuleNo() * 1000 + code, names.value(i),
                                       tables.value(i).split(QLatin1Char(' '), Qt::SkipEmptyParts)});
        }
    }
    return items;
}

bool IsItemFilled(platform::Database &current, const CTransferItem &item) {
    for (const QString &table : item.tables)
        if (current.HasTable(table) &&
            QueryIntValue(current, QStringLiteral("Select Count(*) From [%1]").arg(table)) > 0)
            return true;
    return false;
}

namespace {

// Runs items from the one at from on, adding to failures what each that failed or was refused
// says, and to notes what each committed item was carried past (the module's carry notes). A file
// another program holds (still busy when the connection's wait ended) stops the run there: the
// answer is the index of that item, its failure in busy; else items.size().
qsizetype RunItemsUntilBusy(const QList<CTqDataType *> &modules, const QList<CTransferItem> &items,
                            qsizetype from, platform::Database &previous, platform::Database &current,
                            const std::function<void(const QString &)> &status, QStringList &failures,
                            QStringList &notes, std::optional<platform::DbError> &busy) {
    busy.reset();
    for (qsizetype i = from; i < items.size(); ++i) {
        const CTransferItem &item = items.at(i);
        CTqDataType *module = nullptr;
        for (CTqDataType *m : modules)
            if (m->GetModuleNo() == item.nCode / 1000)
                module = m;
        if (!module)
            continue;
        if (status)
            status(item.strName);
        try {
            platform::ScopedTransaction transaction(&current);
            module->CopyItemFrom(item.nCode / 100 % 10, item.nCode % 100, previous, current, status);
            transaction.Commit();
            for (const QString &note : module->TakeCarryNotes())
                notes << item.strName + QStringLiteral("：") + note;
        } catch (const CCarryForwardRefused &e) {
            failures << item.strName + QStringLiteral("：") + e.Message();
        } catch (const platform::DbError &e) {
            if (IsDbBusy(e)) {
                busy = e;
                return i;
            }
            failures << item.strName + QStringLiteral("：") + DbErrorText(e);
        }
    }
    return items.size();
}

// What the committed items were carried past, told once the run is over: no lock is held then.
void TellCarryNotes(const QStringList &notes) {
    if (!notes.isEmpty())
        platform::Warn(QStringLiteral("下列记录未能结转，所在项目的其余数据已结转：\n") + notes.join(u'\n'));
}

// The items from the one at from on, as not carried because the file is in use.
void AddNotCarried(const QList<CTransferItem> &items, qsizetype from, QStringList &failures) {
    for (qsizetype i = from; i < items.size(); ++i)
        failures << items.at(i).strName + QStringLiteral("：") + DbBusyText();
}

} // namespace

QStringList RunTransferItems(const QList<CTqDataType *> &modules, const QList<CTransferItem> &items,
                             platform::Database &previous, platform::Database &current,
                             const std::function<void(const QString &)> &status) {
    QStringList failures, notes;
    std::optional<platform::DbError> busy;
    AddNotCarried(items,
                  RunItemsUntilBusy(modules, items, 0, previous, current, status, failures, notes, busy),
                  failures);
    TellCarryNotes(notes);
    return failures;
}

QString UnfinishedYearQuestion(platform::Database &previous, const QString &previousYear) {
    const QStringList notes = UnfinishedYearNotes(previous);
    if (notes.isEmpty())
        return QString();
    return QStringLiteral("上年度（%1）的账务尚未处理完毕：\n\n").arg(previousYear) + notes.join(u'\n') +
           QStringLiteral("\n\n结转后上年度再有变动，本年度的年初余额不会随之改变。仍要结转吗？");
}

bool TransferYearEndItems(const CLoginSession &login, const QList<CTqDataType *> &modules,
                          const QList<CTransferItem> &items, platform::Database &previous,
                          platform::Database &current, QStringList &failures,
                          const std::function<void(const QString &)> &status) {
    failures.clear();
    if (!login.IsOpen() || login.GetOperatorNo() != QLatin1String("101")) {
        platform::ReportError(QStringLiteral("只有系统管理员才能进行年末转账！"));
        return false;
    }
    const QString question =
        UnfinishedYearQuestion(previous, QFileInfo(previous.GetName()).fileName().left(4));
    if (!question.isEmpty() &&
        !platform::AskYesNo(question, platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2))
        return false;
    // A held file is waited for once and asked about once for the whole transfer: 重试 goes on
    // from the item it stopped at, 取消 leaves that item and the rest uncarried.
    qsizetype from = 0;
    QStringList notes;
    for (;;) {
        std::optional<platform::DbError> busy;
        from = RunItemsUntilBusy(modules, items, from, previous, current, status, failures, notes, busy);
        if (!busy || !AskRetryWhenBusy(*busy))
            break;
    }
    AddNotCarried(items, from, failures);
    TellCarryNotes(notes);
    return true;
}

void LogTransfer(CLogWriter &log, const QString &previousYear, int nCurrentYear) {
    log.Write(6,
              QStringLiteral("转账：") + previousYear + QStringLiteral("到") + QString::number(nCurrentYear));
}
