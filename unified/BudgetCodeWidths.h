// The widths of the five budget subject code levels 类, 款, 项 (the codes of Lkx and of
// P1.KNO1) and 目, 节 (Mujie and P1.KNO2).
//
// A budget code is plain digits: a level's code is its parent's code followed by that level's
// digits, so the widths alone tell the levels apart. The widths that count are those stored in
// the central account set's SysCsTab 9105 (row CsN = level, CsVal = width); 2 each where none is
// stored.
#pragma once

#include <QStringList>
#include <array>
#include <initializer_list>

namespace platform {
class Database;
}

class CBudgetCodeWidths {
public:
    static constexpr int kLevels = 5;
    static constexpr int kDefaultWidth = 2;
    // The KNO columns hold ten characters: the widths of one table add up to at most this.
    static constexpr int kMaxCodeLength = 10;

    CBudgetCodeWidths() { SetDefaultCodeWidths(); }

    void SetDefaultCodeWidths() { m_widths.fill(kDefaultWidth); }
    // Reads the 9105 rows of the central year data file: each row of a level 0 to 4 sets that
    // level's width (a value that is no number gives 0); other rows are ignored and levels
    // without a row keep their width.
    void LoadCodeWidths(platform::Database &centralDb);
    static void GetCodeLevelNames(QStringList &names);
    static QString LevelName(int level);

    int Width(int level) const { return level >= 0 && level < kLevels ? m_widths[size_t(level)] : 0; }
    void SetWidth(int level, int width) {
        if (level >= 0 && level < kLevels)
            m_widths[size_t(level)] = width;
    }
    // The sum of the widths of the given levels; levels outside 0 to 4 add nothing.
    int SumCodeWidths(std::initializer_list<int> levels) const;

    // Code lengths of a table (kind 0 Lkx: 类, 款, 项; kind 1 Mujie: 目, 节), from its first level
    // down: {w0, w0+w1, w0+w1+w2} or {w3, w3+w4}.
    QList<int> LevelLengths(int kind) const;
    // The length of the table's longest codes.
    int MaxLength(int kind) const { return LevelLengths(kind).constLast(); }
    // Length of the code before the level's own digits: 0 for 类 and 目, w0 for 款, w0+w1 for 项,
    // w3 for 节.
    int PrefixLength(int level) const;
    // The largest width the level may take with the other widths of its table as they are.
    int MaxWidth(int level) const;

    bool operator==(const CBudgetCodeWidths &o) const { return m_widths == o.m_widths; }

private:
    std::array<int, kLevels> m_widths{};
};
