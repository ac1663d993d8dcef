// A change of one budget code level's width, with the recoding of every stored code of that
// level in the central account set's year data file and in those of all its sub-ledger units.
//
// Codes are plain digits told apart only by the widths, so every code reaching the level is
// rewritten: its digits of the level keep their value in the new width, with leading zeros
// added or dropped. The tables are Lkx (levels 0-2) or Mujie (3-4), P1.KNO1 or KNO2, P2 where a
// file has it, and the item links (SysCsTab 9104) for levels 0-2.
//
// The change is safe to stop at any point:
// - every file is checked before any is changed: each unit's file must open, a shrink must
//   not drop a digit other than a leading zero anywhere (codes would collide), and a grown code
//   must fit its column;
// - the change is noted in the central file (SysCsTab 9110, row 0) before the first file is
//   recoded; each unit file is recoded in one transaction that also marks it done for this
//   change (9110, row 1 of that file); the central file is recoded last, in one transaction
//   with the new width and the removal of the note; each file's check is made again in its
//   transaction, under the write lock, for another copy may store a code meanwhile;
// - what the change started from (the widths, and no other change under way) is looked at again
//   under the central file's write lock when the change is noted and when the width is stored: a
//   width another copy changed, or a change it began, while the question was open refuses the
//   change, so that two copies never recode the codes twice; a file another copy going on with
//   the same change marked done meanwhile is not recoded again;
// - when a file fails, the files already done keep their mark: the same change asked for again
//   goes on with the files not yet done, and no other width change is accepted until it has.
#pragma once

#include "platform/message/ActionReport.h"
#include "unified/BudgetCodeWidths.h"

#include <QString>

// The rows of the budget subjects' code widths, keyed by level.
inline constexpr platform::RowKind kBudgetCodeWidthRows{u"预算科目代码长度"};

namespace platform {
class Database;
}

class CCodeWidthChange {
public:
    enum Result {
        kUnchanged,  // the width asked for is the current one
        kOutOfRange, // outside 1 to the largest width the level may take: the field stays
        kRefused,    // a check or the operator said no; nothing was changed
        kFailed,     // a file could not be recoded; the files done are recorded
        kDone,       // every file recoded and the width stored
    };

    // The central account set's year data file, open.
    explicit CCodeWidthChange(platform::Database &centralDb);

    // The widths stored in the central file (2 where none is stored).
    CBudgetCodeWidths LoadWidths() const;
    // The level's width becomes newWidth, with the questions and messages of the change.
    Result Change(int level, int newWidth);

    // "“<name>”科目代码长度：", the text stored with a level's width.
    static QString LevelLabel(int level);

private:
    platform::Database &m_central;
};
