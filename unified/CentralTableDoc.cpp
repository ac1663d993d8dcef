// A unified management table over the central account set; see the header.
#include "unified/CentralTableDoc.h"

#include "platform/db/Database.h"
#include "unified/TgLedgerTools.h"

CCentralTableDoc::CCentralTableDoc() = default;
CCentralTableDoc::~CCentralTableDoc() = default;

QString CCentralTableDoc::AmountText(Amount amount) {
    return amount.Format(0, 0).remove(u',');
}

void CCentralTableDoc::OpenCentral() {
    if (!m_pCentral && m_pDatabase) {
        m_ownCentral = std::make_unique<platform::Database>();
        // m_pCentral is set only once the opening succeeds, so after a failure the next call tries
        // again with a new Database.
        if (OpenCentralDatabase(*m_pDatabase, *m_ownCentral))
            m_pCentral = m_ownCentral.get();
    }
    // Without a central database the widths keep their defaults.
    if (m_pCentral)
        m_widths.LoadCodeWidths(*m_pCentral);
}
