// The year-end transfer's items, the previous year file and the run of the items.
#include "admin/YearEndTransfer.h"

#include "app/DatabaseCopy.h"
#include "app/DbErrorText.h"
#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "app/TqDataType.h"
#include "app/TqDbset.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/ScopedTransaction.h"

#include <QDir>
#include <QFileInfo>

QString FindPreviousYearFile(const QString &folder, int nYear, const QString &extension) {
    for (int year = nYear - 1; year >= nYear - 10; --year) {
        const QString path = QDir(folder).filePath(QString::number(year) + QLatin1Char('.') + extension);
        if (!QFileInfo::exists(path))
            continue;
        CLoginSession probe;
        try {
            if (probe.Open(path, QStringLiteral("101"), false, extension)) {
                probe.CloseDatabase();
                return path;
            }
        } catch (const platform::DbError &) {
            // A damaged file is passed over like a missing one.
        }
        probe.CloseDatabase();
    }
    return QString();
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
            QueryIntValue(&current, QStringLiteral("Select Count(*) From [%1]").arg(table)) > 0)
            return true;
    return false;
}

QStringList RunTransferItems(const QList<CTqDataType *> &modules, const QList<CTransferItem> &items,
                             platform::Database &previous, platform::Database &current,
                             const std::function<void(const QString &)> &status) {
    QStringList failures;
    for (const CTransferItem &item : items) {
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
            module->CopyItemFrom(item.nCode / 100 % 10, item.nCode % 100, previous, current, nullptr);
            transaction.Commit();
        } catch (const platform::DbError &e) {
            failures << item.strName + QStringLiteral("：") + DbErrorText(e);
        }
    }
    return failures;
}

void LogTransfer(CLogWriter &log, const QString &previousYear, int nCurrentYear) {
    log.Write(6,
              QStringLiteral("转账：") + previousYear + QStringLiteral("到") + QString::number(nCurrentYear));
}
