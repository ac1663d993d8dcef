// One row of the parameter table SysCsTab, and the accessor bound to a database through
// which settings are read and written.
//
// A row is (Cs, CsN, CsNa, CsVal): the code, the item within the code, a name or second key,
// and the value as text. The table has no key: a single value is replaced by Delete followed
// by Insert. The accessor never opens or closes its database.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

class CSysCsRecord {
public:
    CSysCsRecord() = default;
    explicit CSysCsRecord(platform::Database *db) : m_db(db) {}
    // A copy carries the row only, never the binding.
    CSysCsRecord(const CSysCsRecord &other);
    CSysCsRecord &operator=(const CSysCsRecord &other);

    void Set(int cs, int csn, const QString &csna, const QString &csval);
    void Clear();
    bool operator==(const CSysCsRecord &other) const;
    bool operator!=(const CSysCsRecord &other) const { return !(*this == other); }

    platform::Database *GetDatabase() const { return m_db; }
    void SetDatabase(platform::Database *db) { m_db = db; }

    // Reads on the bound database.
    QString GetValue(int cs, int csn) const;
    // -1.0 when the value is empty or missing, else the text's leading number (0.0 for none).
    double GetNumber(int cs, int csn) const;
    // A list whose length is stored under (5, cs); missing entries read "未定义".
    int GetCountedList(int cs, QStringList &out) const;

    // Reads on db, or on the bound database when db is null.
    int Find(int cs, int csn, CSysCsRecord &out, platform::Database *db = nullptr) const;
    QString GetValueByName(int cs, int csn, const QString &csna, platform::Database *db = nullptr) const;
    int LoadGroup(int cs, QList<CSysCsRecord> &out, platform::Database *db = nullptr) const;
    int LoadValuesByName(int cs, int csn, QStringList &out, platform::Database *db = nullptr) const;
    int LoadRowsByName(int cs, int csn, QList<CSysCsRecord> &out, platform::Database *db = nullptr);
    int LoadOrderedList(int cs, int csn, int key, QStringList &out, platform::Database *db = nullptr) const;

    // Writes. Database errors reach the caller.
    void Delete(int cs, int csn, platform::Database *db = nullptr) const;
    void DeleteGroup(int cs, platform::Database *db = nullptr) const;
    void Insert(const CSysCsRecord &row, platform::Database *db = nullptr, int options = 0) const;
    void InsertAll(const QList<CSysCsRecord> &rows, platform::Database *db, int options) const;
    void SetValue(int cs, int csn, const QString &value, platform::Database *db = nullptr) const;
    // Inserts items under (cs, csn, key) with a three-character index prefix that keeps their
    // order (up to 1000 items); the caller deletes the old list first.
    void SaveOrderedList(int cs, int csn, int key, const QStringList &items, platform::Database *db) const;
    void DeleteOrderedList(int cs, int csn, int key, platform::Database *db = nullptr) const;

    int Cs = 0;
    int CsN = 0;
    QString CsNa;
    QString CsVal;

private:
    platform::Database *Db(platform::Database *db) const { return db ? db : m_db; }
    platform::Database *m_db = nullptr;
};

using CSysCsRecordArray = QList<CSysCsRecord>;

// The value text of one byte 0xFF that GetValueByName answers without a database.
QString SysCsNoDatabaseText();
