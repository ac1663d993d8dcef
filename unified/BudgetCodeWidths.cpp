/*
 * Turns the width of each budget code level into code lengths and limits. The levels form two
 * separate chains, 0 to 2 and 3 to 4, and the length methods add widths within one chain only.
 * Widths start at the default, and LoadCodeWidths overwrites those that have a stored row.
 */
#include "unified/BudgetCodeWidths.h"

#include "app/GeneralTools.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

void CBudgetCodeWidths::LoadCodeWidths(platform::Database &centralDb) {
    platform::Recordset rs(&centralDb);
    for (rs.Open(QStringLiteral("Select CsN,CsVal From SysCsTab Where Cs=9105")); !rs.IsEOF();
         rs.MoveNext()) {
        const int level = rs.GetLong(0);
        if (level >= 0 && level < kLevels)
            m_widths[size_t(level)] = TextToInt(rs.GetText(1).trimmed());
    }
}

void CBudgetCodeWidths::GetCodeLevelNames(QStringList &names) {
    names.clear();
    for (int level = 0; level < kLevels; ++level)
        names << LevelName(level);
}

QString CBudgetCodeWidths::LevelName(int level) {
    static const char16_t *const names[kLevels] = {u"类", u"款", u"项", u"目", u"节"};
    return level >= 0 && level < kLevels ? QString::fromUtf16(names[level]) : QString();
}

int CBudgetCodeWidths::SumCodeWidths(std::initializer_list<int> levels) const {
    int sum = 0;
    for (int level : levels)
        sum += Width(level);
    return sum;
}

QList<int> CBudgetCodeWidths::LevelLengths(int kind) const {
    // Widths 3, 2, 2 give {3, 5, 7}.
    if (kind == 0)
        return {SumCodeWidths({0}), SumCodeWidths({0, 1}), SumCodeWidths({0, 1, 2})};
    return {SumCodeWidths({3}), SumCodeWidths({3, 4})};
}

int CBudgetCodeWidths::PrefixLength(int level) const {
    switch (level) {
    case 1:
        return Width(0);
    case 2:
        return SumCodeWidths({0, 1});
    case 4:
        return Width(3);
    default:
        return 0;
    }
}

int CBudgetCodeWidths::MaxWidth(int level) const {
    // Subtracting the whole table's sum cancels the level's own width: with 3, 2, 2, level 1 may
    // take 2 - 7 + 10 = 5, which is 10 less the other two.
    const int tableSum = level <= 2 ? SumCodeWidths({0, 1, 2}) : SumCodeWidths({3, 4});
    return Width(level) - tableSum + kMaxCodeLength;
}
