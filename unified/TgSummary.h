// The summary of the sub-ledger units' book lines into the central account set's table P1, one
// month at a time.
//
// Each income and expenditure item (SysCsTab 9102) that is linked for a unit to a subject of the
// unit's chart (9103) and to a 类款项 code (9104) receives the month's movement of that subject
// and its sub-subjects, split by the 目节 codes read from the sub-subjects' levels (DeriveMujieCode)
// and signed so that it is positive on the item's usual side: credit for income (F -1), debit for
// the others (F 1). Balance items (kind "2") are never summarised and their rows never touched.
//
// A month is summarised whole or not at all. Every unit's year data file is opened read-only and
// read before anything is written; when one is missing, damaged or held by another program the
// month's rows stay as they were and the message names each such unit and why. Otherwise the
// month's rows of every unit are replaced in one transaction of the central file, once the units,
// items and links the files were read by are found unchanged under its write lock (changed by
// another copy meanwhile, the month is summarised again from what is there now). Two units whose
// folders name one file are that file once, under the first unit's number. A file another
// program holds is waited for briefly (app/BusyFileWait.h). Link messages are shown after the
// commit, never while the central file is locked. Sums are taken in whole cents, so they equal
// the lines' own figures exactly.
#pragma once

#include "app/SysCsRecord.h"
#include "unified/BudgetCodeWidths.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <array>
#include <functional>
#include <vector>

class CLogWriter;
class CWindowServices;
class CLoginSession;

namespace platform {
class Database;
class DbError;
} // namespace platform

class CTgSummary {
public:
    static constexpr int kLogOperation = 9; // 409 "从分户账中汇总收支表"

    // centralDb: the central account set's year data file; widths: its budget code widths.
    // pLog, when given, receives the run's log row.
    CTgSummary(platform::Database &centralDb, const CBudgetCodeWidths &widths, CLogWriter *pLog);

    // The range of vouchers kept in SysCsTab 9106/1: "0" all vouchers, "4" only those reviewed
    // and posted (mark "4"); an empty or missing value reads "0".
    static QString LoadRange(platform::Database &centralDb);
    static void SaveRange(platform::Database &centralDb, const QString &range);
    // The month the dialog proposes (1 to 12): the business month today falls in, when today
    // lies in the central file's year; else the first month not yet closed.
    static int ProposedMonth(platform::Database &centralDb, const QDate &today);

    // What the operator is told when the summary of month (two digits) ended in the database
    // error e: the month was left as it was, and why. Not for a busy file, which is offered to
    // be run again.
    static QString FailureText(const QString &month, const platform::DbError &e);

    // The month as two digits ("01" to "12") and the range, set before SummariseMonth.
    QString m_strMonth;
    QString m_strRange = QStringLiteral("0");
    // The operator's login and the right the summary needs: "0411" from its own command, "0412"
    // when it runs as the first step of writing an upload file. Without the right nothing runs.
    const CLoginSession *m_pLogin = nullptr;
    QString m_strRight = QStringLiteral("0411");
    // Told of each unit before it is read (number, folder, name); none when nothing listens.
    std::function<void(int, const QString &, const QString &)> m_onUnit;
    // The running program's window services, which show the wait for a file another program
    // holds; none: the wait is not shown.
    const CWindowServices *m_pWindows = nullptr;

    // The whole summary of the month over every unit. Returns the numbers of the units whose
    // rows were replaced; empty, with Succeeded() false, when nothing was changed (no right, a
    // unit file that could not be read, the central file in use; each said).
    QList<int> SummariseMonth();
    bool Succeeded() const { return m_bSucceeded; }
    // The unit's month from its open year data file into P1 (the caller holds the transaction
    // and has deleted the unit's old rows).
    void SummariseUnit(int nUnit, platform::Database &unitDb);
    // The 目节 code of the line subject below the linked subject: empty for the linked subject
    // itself, the 目 part and the 节 part (the first and second level below it) zero-padded to
    // their widths. False for a subject more than two levels below or a part wider than its
    // level.
    bool DeriveMujieCode(const QString &linked, const QString &line, QString &code) const;

private:
    struct Item {
        int no = 0;
        QString name;
        QChar kind;  // '0' income, '1' expenditure, '2' balance
        QChar depth; // '0' to the 项, '1' to the 节
    };
    // A unit's month sums by subject (trimmed code -> cents), ordered by code, each code once: a
    // subject's sub-subjects follow it.
    using MonthSums = std::vector<std::pair<QString, qint64>>;
    // What the summary takes from one unit's file, read before anything is written.
    struct UnitData {
        int no = 0;
        QString file;   // the unit file's name, for the messages
        MonthSums sums; // LoadMonthSums
        // Each subject linked for the unit: the rows of its subtree in the unit's chart (itself
        // and the codes below it), counted up to 2, which tells all the checks need.
        QHash<QString, int> trees;
    };
    // A P1 row to write.
    struct Row {
        int unit = 0, item = 0, f = 0;
        QString lkx, mujie;
        qint64 cents = 0;
    };
    void LoadSetup();
    // The rows of units, items and links (SysCsTab 9101 to 9104) the summary goes by.
    QList<CSysCsRecord> SetupRows() const;
    // One round of SummariseMonth; setupChanged when those rows, read before the units' files,
    // were no longer so under the write lock (nothing written, nothing said).
    QList<int> SummariseOnce(bool &setupChanged);
    // Replaces the month's rows of the units listed (read: the data of those read), in the
    // caller's transaction.
    void WriteMonth(const std::vector<UnitData> &read, const QList<int> &replaced);
    // The month's movement of every subject of the unit with a line in the month (in the range),
    // in cents of Sum(F*MY): from the unit's per-month summary where it is kept and indexed by
    // month, else from the lines.
    MonthSums LoadMonthSums(platform::Database &unitDb) const;
    // The subjects linked for the unit, to be looked up in its chart.
    QStringList LinkedSubjects(int nUnit) const;
    void ReadUnit(platform::Database &unitDb, UnitData &data) const;
    void SummariseUnitData(const UnitData &data);
    // Writes the rows gathered by SummariseUnitData, inside the caller's transaction.
    void WriteRows();
    // Whether the unit's rows of the month in P1 (but the balance items') are already those
    // gathered, to the bits of each amount.
    bool HoldsRows(int nUnit) const;
    void Say(const QString &fileName, const QString &what, const QString &sentence);
    void SummariseItem(int nUnit, const Item &item, const QString &subject, const QString &lkx, int f,
                       const MonthSums &sums, const QString &unitFile);
    int CountTree(int nKind, const QString &code);
    QString LogNote(const QList<int> &done, const QList<int> &kept) const;

    platform::Database &m_central;
    CBudgetCodeWidths m_widths;
    CLogWriter *m_pLog;
    QList<Item> m_items;
    QHash<QString, QString> m_subjects, m_lkxCodes; // "item:unit" -> the linked code
    std::array<QHash<QString, int>, 2> m_treeSizes; // by kind: code -> rows in its subtree
    QStringList m_messages;                         // link messages, shown after the commit
    std::vector<Row> m_rows;                        // rows to write, gathered unit by unit
    bool m_bSucceeded = false;
};
