// Formula variables: named expressions ("#" and a name) with a note and a type, kept in sets.
//
// Each module has a default set and owners such as reports, entry templates and data checks
// keep sets of their own; a set is stored in the table TQVAR of the year data file, keyed by
// the owning module (nSoft, 0 for the system's own set) and a set number (nNo).
#pragma once

#include "app/LoadedRows.h"

#include <QList>
#include <QString>

class CTqDataType;

namespace platform {
class Database;
}

class CVarItem {
public:
    CVarItem() = default;
    CVarItem(const QString &name, const QString &expression, int type, const QString &note)
        : m_strVar(name), m_strExp(expression), m_nType(type), m_strNote(note) {}
    virtual ~CVarItem() = default;
    CVarItem(const CVarItem &) = default;
    CVarItem &operator=(const CVarItem &) = default;

    // All four fields equal, texts compared exactly.
    bool operator==(const CVarItem &other) const;
    bool operator!=(const CVarItem &other) const { return !(*this == other); }

    QString m_strVar;  // SVAR: the name with its leading "#", at most 10 bytes
    QString m_strExp;  // SEXP: the expression, at most 200 bytes
    int m_nType = 4;   // NTYPE: 4 number, 5 text, 100 any
    QString m_strNote; // SNOTE: shown to the operator, at most 60 bytes
};

// The variables of a set in insertion order.
class CVarItemArray {
public:
    int GetSize() const { return int(m_items.size()); }
    CVarItem GetAt(int index) const { return m_items.at(index); }
    CVarItem &ElementAt(int index) { return m_items[index]; }
    const CVarItem &operator[](int index) const { return m_items.at(index); }
    void SetAt(int index, const CVarItem &item) { m_items[index] = item; }
    int Add(const CVarItem &item) {
        m_items.append(item);
        return int(m_items.size()) - 1;
    }
    void RemoveAt(int index) { m_items.removeAt(index); }
    void RemoveAll() { m_items.clear(); }

private:
    QList<CVarItem> m_items;
};

class CVarSet {
public:
    CVarSet() { Clear(); }
    virtual ~CVarSet() = default;
    CVarSet(const CVarSet &) = default;
    CVarSet &operator=(const CVarSet &) = default;

    // Keys and flag 0, no variables.
    void Clear();
    // The first variable named exactly name (case-sensitive); copied to *out when out is given.
    bool Lookup(const QString &name, CVarItem *out) const;
    // Appends the built-in variables of the set's owner: the system's own for nSoft 0 (which
    // also sets nNo and the flag to 0), otherwise those the owning module's descriptor adds
    // (none without one).
    void AddDefaults(CTqDataType *owner);
    // Appends the stored rows of (nSoft, nNo), ordered by name. Does not clear the set first.
    // Database errors reach the caller (platform::DbError).
    void Load(platform::Database *db);
    // Replaces the stored rows of (nSoft, nNo) by the set's variables, in one transaction (or
    // within the caller's). Texts longer than their columns make it fail; nothing is cut. It looks
    // at nothing stored: for a set written whole (a new file, an import, the defaults of an empty
    // set); a window's edit of a stored set saves through the guarded Save below.
    void Save(platform::Database *db) const;
    // The stored set (nSoft, nNo) as a window loads it to edit: what its guarded Save may replace.
    static CLoadedRows<CVarSet> LoadStored(platform::Database &db, int nSoft, int nNo);
    // Replaces the stored rows of loaded's key by this set's variables only while they are still
    // stored as loaded (or as this window last stored them); otherwise writes nothing and tells
    // refusal, or, with reason, hands it back untold (CLoadedRows::Save: inside a caller's
    // transaction the caller rolls back and tells). The set's own keys are not looked at.
    bool Save(platform::Database &db, const CWriteOutcome &outcome, CLoadedRows<CVarSet> &loaded,
              const QString &refusal, QString *reason = nullptr) const;
    // Same variables in the same order; keys and flag are not compared.
    bool IsEqual(const CVarSet &other) const;
    // Same keys and the same variables in the same order; the flag, which is not stored, is not
    // compared.
    bool operator==(const CVarSet &other) const;

    int m_nSoft = 0;
    int m_nNo = 0;
    int m_nFlag = 0; // kept for the owner; travels with the set
    CVarItemArray m_vars;
};
