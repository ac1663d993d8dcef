// The check of one unit's item links against the unit's chart of accounts, before a summary:
// items linked down to the 项 level need a linked subject without sub-subjects; items linked
// down to the 节 level need their subject, and every detail subject below it must map to a code
// of the 目节 table whose structure it matches (a leaf for a leaf, a code with sub-codes for a
// subject with sub-subjects). Balance items and items without a link for the unit are not
// checked. Nothing is written.
#pragma once

#include "unified/BudgetCodeWidths.h"

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

struct CItemLinkCheckResult {
    QStringList itemLevel; // subjects of 到项 items that do not fit (与类款项不能对应的会计科目)
    QStringList detailLevel; // subjects of 到节 items and their detail subjects that do not fit
                             // (与目节不能对应的会计科目)
    bool IsClean() const { return itemLevel.isEmpty() && detailLevel.isEmpty(); }
};

// The 目节 code a subject below the linked subject s stands for: s-m gives m with w3 digits,
// s-m-j m with w3 and j with w4 digits (leading zeros added). s itself gives an empty code and
// true; false when the subject lies deeper, is not below s, or a part is too long or no number.
bool DeriveMujieCode(const QString &s, const QString &subject, const CBudgetCodeWidths &widths,
                     QString &code);

// Checks the links of unit (the central file's 9102/9103 rows) against unitDb's chart and the
// central file's 目节 table.
CItemLinkCheckResult CheckItemLinks(platform::Database &centralDb, platform::Database &unitDb, int unit,
                                    const CBudgetCodeWidths &widths);
