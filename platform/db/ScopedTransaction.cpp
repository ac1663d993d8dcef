#include "platform/db/ScopedTransaction.h"

#include "platform/db/Database.h"

namespace platform {

ScopedTransaction::ScopedTransaction(Database *db) : m_db(db), m_owner(!db->InTransaction()) {
    if (m_owner)
        m_db->BeginTrans();
}

ScopedTransaction::~ScopedTransaction() {
    if (m_owner && !m_done) {
        try {
            m_db->Rollback();
        } catch (...) {
            // A destructor must not throw; the database rolls an unfinished transaction back
            // when it closes in any case.
        }
    }
}

void ScopedTransaction::Commit() {
    if (m_owner && !m_done)
        m_db->CommitTrans();
    m_done = true;
}

} // namespace platform
