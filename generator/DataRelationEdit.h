// Adding or changing one data relation as the operator typed it: the subject must exist in the
// chart of accounts and be the only one, among itself and its sub-subjects, free for the
// category (mark "0" or the category's own); each key that is not empty must be an item of the
// related file; then the relation is stored (the store looks at the subject again and refuses a
// duplicate, both under its write lock) and the change logged and the information box told what
// was saved. Nothing is written when a check fails or a changed
// relation is confirmed unchanged.
#pragma once

#include "generator/PzMakerSettings.h"

class CLogWriter;

namespace platform {
class Database;
}

class CDataRelationEdit {
public:
    static constexpr int kModule = 1;
    static constexpr int kRelationsOp = 10;

    CDataRelationEdit(CPzMakerSettings &settings, platform::Database &related, CLogWriter &log, int source,
                      int category)
        : m_settings(settings), m_related(related), m_log(log), m_nSource(source), m_nCategory(category) {}

    // The number of keys the category has (its key labels).
    int KeyCount() const;
    // -1 when the relation passes; else the field to correct (0 the subject, i key i), after the
    // operator was told why.
    int Check(const CDataRelation &relation);
    // Checks, then stores: in add mode a new relation; otherwise the change from unchanged
    // (nothing, and nothing logged, when they are equal). -1 when stored or unchanged, the field to correct
    // when a check failed, and the subject field (0) when the store refused a duplicate.
    int Store(bool add, const CDataRelation &unchanged, const CDataRelation &relation);
    // The relation as the information box names it after a save or a deletion: its category,
    // its subject and the keys that are not empty, e.g. "存货入库 1211 A 01".
    QString Describe(const CDataRelation &relation) const;

private:
    CPzMakerSettings &m_settings;
    platform::Database &m_related;
    CLogWriter &m_log;
    int m_nSource, m_nCategory;
};
