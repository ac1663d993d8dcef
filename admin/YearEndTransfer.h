// The year-end transfer: the items the modules can carry from the previous year data file into
// the open one (the chart, balances as opening rows, rates, templates, report formats …), the
// search for that previous file, and the run of the chosen items, each as one unit of work.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CTqDataType;
class CLogWriter;
class CLoginSession;

namespace platform {
class Database;
}

struct CTransferItem {
    int nCode = 0; // module number x 1000 + the module's code (100 and above: shared items)
    QString strName;
    QStringList tables;
};

// A year data file that is there but does not open as one (damaged, held, of another year ...).
struct CUnopenedYearFile {
    QString path;
    QString why; // as the login says it
};
struct CPreviousYearFile {
    QString path;                        // empty when none opens
    QList<CUnopenedYearFile> passedOver; // nearer years' files that are there but do not open
};
// The first year data file of the ten years before nYear in folder ("<year>.<extension>") that
// opens as a year data file, with the nearer ones that are there but do not open.
CPreviousYearFile FindPreviousYearFile(const QString &folder, int nYear, const QString &extension);

// The previous year file the transfer carries from, as the command chooses it: the nearest that
// opens; when a nearer year's file is there but does not open, it is named with why and the older
// year is taken only when the operator says so (the default answer is no), for its balances would
// become the opening balances of nYear. Empty when there is none (said) or the operator declined.
QString ChoosePreviousYearFile(const QString &folder, int nYear, const QString &extension);

// Every module's items in module order; a shared item (code 100 and above) offered by an
// earlier module is not offered again.
QList<CTransferItem> CollectTransferItems(const QList<CTqDataType *> &modules);

// Whether any table of the item holds rows in the year file (the item was carried or entered).
bool IsItemFilled(platform::Database &current, const CTransferItem &item);

// Carries the items in order from previous into current. Each item is one transaction: an item
// that fails or is refused (a balance the new chart cannot take, a closed first month) leaves
// current as it was before it, is reported in the result ("name：why") and the next item still
// runs. A file another program holds (busy after the connection's wait) stops the run: that item
// and the ones after it are reported as not carried, each with DbBusyText(), and none of them
// waits again. A repeated item replaces what an earlier run carried. status is told each item's
// name before it runs, and then what the item works on. Rows a committed item was carried past
// (an employee the new year's first month cannot take) are named in one box once the run is over.
QStringList RunTransferItems(const QList<CTqDataType *> &modules, const QList<CTransferItem> &items,
                             platform::Database &previous, platform::Database &current,
                             const std::function<void(const QString &)> &status = {});

// The transfer as the command runs it: only the system administrator (operator "101") may
// carry a year, and a previous year that is not finished (UnfinishedYearNotes) is carried only
// when the operator says so (the default answer is no). False when refused or declined: nothing
// was changed, and a refusal was said. Otherwise failures lists the items RunTransferItems could
// not carry. A file another program holds is asked about once for the whole transfer, after the
// connection's wait (AskRetryWhenBusy): 重试 carries on from the item that found it held, 取消
// reports that item and the rest as not carried.
bool TransferYearEndItems(const CLoginSession &login, const QList<CTqDataType *> &modules,
                          const QList<CTransferItem> &items, platform::Database &previous,
                          platform::Database &current, QStringList &failures,
                          const std::function<void(const QString &)> &status = {});

// The question asked before an unfinished year is carried; empty when the year is finished.
QString UnfinishedYearQuestion(platform::Database &previous, const QString &previousYear);

// The log row of a transfer: operation 6, "转账：<previous year>到<current year>".
void LogTransfer(CLogWriter &log, const QString &previousYear, int nCurrentYear);
