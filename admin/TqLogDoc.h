// The operation-log viewer's document "操作日志" (form kind 990): the entries of one task of the
// operation log as a read-only grid of fourteen possible columns (date and time parts, operator,
// operation id and name, note), with the task's number, thread, computer, user and time span in
// its head lines.
//
// The rows are kept compactly (the time as 14 bytes, operator and operation as indexes into
// small tables, the notes in one shared buffer) and the cells are made when the view asks for
// them, so a task of a hundred thousand entries opens quickly and stays small.
#pragma once

#include "app/LogTask.h"
#include "app/OperationLog.h"
#include "forms/TqDoc.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class CTqLogDoc : public CTqDoc {
public:
    // Shows the tasks of pLog, the running program's log; without one there is no log to show.
    explicit CTqLogDoc(COperationLog *pLog = nullptr) : m_pLog(pLog) {}

    // The query that picks the task: the chosen task number and the four filters (date,
    // computer, operator, operation) in and out; false when the operator cancelled.
    using ConditionsAsker = WindowHook<CTqLogDoc, bool(int &nTask, QStringList &filters)>;
    // Year files whose log form was stored before the viewer had its line of column headings
    // keep that form: it gets the line when it is still the default in every other respect (a
    // form the operator changed stays as it is). True when the form was given its headings.
    static bool GiveStoredFormItsHeadings(platform::Database &yearDb);

    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    void LoadFormDefinition() override;
    bool AskConditions(int openMode) override;
    void LoadRows() override;
    bool HasPropertiesSheet() override { return true; }

    // Read only: the cells of the table, head and foot are never changed from outside, nor is
    // the row count.
    bool IsReadOnly() override { return true; }
    void SetCellText(int row, int column, const QString &region, QString text) override;
    void AddRows(int n) override;
    void InsertDeleteRows(int position, int row, int n) override;
    void GetCellInfo(int row, int column, const QString &region, QString &text, QString &type, int &size1,
                     int &size2, bool entering = false) override;
    int RowCount() const override;

    // Reads the entries of the task into the rows (one query); the number of entries.
    int LoadEntries(int nTask, platform::Database &logDb);
    // The text of a head or foot item the log supplies ("操作时间", "任务号", "线程号", "机器名",
    // "用户名"); empty for any other.
    QString GetHeadFootText(const QString &note) const;
    // The text of an entry's cell of data code code (kind code modulo 100).
    QString EntryText(int row, int code) const;
    int EntryCount() const { return int(m_entries.size()); }

    CLogTask m_task;
    QString m_strDate, m_strComputer, m_strOperator, m_strOperation;

private:
    COperationLog *m_pLog;
    struct Entry {
        std::array<char, 14> time{}; // yyyymmddhhmmss, blank-padded
        qint32 nTaskID = 0;
        quint32 nOp = 0;        // index into m_operators
        quint32 nNoteStart = 0; // into m_notes
        quint32 nNoteLength = 0;
    };
    void FillHeadTexts();
    QString TimePart(const Entry &e, int from, int length) const;

    std::vector<Entry> m_entries;
    QStringList m_operators;
    QHash<QString, quint32> m_operatorIndex;
    QHash<int, QString> m_operationNames;
    QString m_notes;
    QList<int> m_displayCodes; // per displayed column: its data code
};
