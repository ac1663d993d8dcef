// A table of the unified management module that reads the central account set: the database
// handed in, or else the central account set the open year file names, which the table opens
// and keeps for its life; and the budget code widths stored there.
#pragma once

#include "app/Money.h"
#include "forms/TqDoc.h"
#include "unified/BudgetCodeWidths.h"

#include <memory>

class CCentralTableDoc : public CTqDoc {
public:
    CCentralTableDoc();
    ~CCentralTableDoc() override;

    // The central account set's database; nullptr when it could not be opened.
    platform::Database *Central() const { return m_pCentral; }
    // Uses db as the central account set instead of opening it (set before InitParameters).
    void UseCentral(platform::Database *db) { m_pCentral = db; }
    const CBudgetCodeWidths &Widths() const { return m_widths; }
    // Plain text of an amount as a cell shows it: no separators, no trailing zeros, empty for 0.
    static QString AmountText(Amount amount);

protected:
    // Opens the central account set of the year file unless one was handed in (a failure is
    // reported by the opening and leaves Central() null), then reads its code widths.
    void OpenCentral();

    platform::Database *m_pCentral = nullptr;
    CBudgetCodeWidths m_widths;

private:
    std::unique_ptr<platform::Database> m_ownCentral;
};
