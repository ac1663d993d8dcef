// A stand-in for a grid view in tests of the find and replace dialog.
#pragma once

#include "forms/FindReplace.h"

#include <QList>

// Stands in for a grid view: a seed text, the histories' file, and the requests it was given.
class FindTargetDouble : public IFindReplaceTarget {
public:
    explicit FindTargetDouble(platform::Database *db) : m_db(db) {}
    QString GetSeedText() const override { return m_seed; }
    platform::Database *GetHistoryDatabase() const override { return m_db; }
    void TakeFindRequest(const CFindRequest &request) override { m_requests.append(request); }

    QString m_seed;
    platform::Database *m_db;
    QList<CFindRequest> m_requests;
};
