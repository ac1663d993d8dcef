// What opening the form "记账凭证" does while the voucher document is not part of the program:
// the voucher list runs on the form's open parameters, its filters and selection are kept for
// the next opening, and the chosen vouchers go to the installed voucher opener (which says
// that the function is not available while there is none). A new voucher opens the form's
// empty grid, as every form without its document does.
#pragma once

#include "forms/TqDoc.h"

class CVoucherListLauncherDoc : public CTqDoc {
public:
    // The form's fourteen open parameters, set to their defaults unless all are stored.
    void InitParameters() override;
    // Opening: the voucher list, then false (no document window of its own is opened).
    bool AskConditions(int openMode) override;
};

// The defaults of the voucher form's open parameters for the year file's year.
QStringList DefaultVoucherFormParameters(int year);
