// Find and replace in grid views: the request the find dialog hands to a view, the interface a
// view offers the dialog, and the histories of typed texts.
//
// The histories live in SysCsTab of the year data file, shared by every grid view of the
// account set and year: one row per text (CsNa empty, CsVal the text, CsN its age, 0 the
// newest), Cs 1000 the find dialog's texts, 1001 the replace dialog's texts to find, 1002 the
// replacements; row (1003, 0) holds "1" or "0" for the whole-cell option. A new text ages the
// others by one and the history keeps ages 0 to 50, so at most 51 texts; a text the history
// already holds (compared without regard to case) changes nothing.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

// What the operator asked for.
struct CFindRequest {
    bool bReplace = false; // false: find only
    QString strFind;
    QString strReplace;
    bool bWholeCell = false; // the cell must equal the text, not only contain it

    // Whether a cell's text matches: contains the text, or equals it with the whole-cell flag.
    bool Matches(const QString &cellText) const;
    // The cell's text with every occurrence replaced (left to right, inserted text not scanned
    // again); false and the text unchanged when the cell does not match.
    bool ReplaceIn(const QString &cellText, QString &result) const;
};

// What the find dialog needs of the view it works for. The grid views implement it: they keep
// the request and walk their cells with it (find, find next, replace).
class IFindReplaceTarget {
public:
    virtual ~IFindReplaceTarget() = default;
    // The text that seeds the dialog: the selected part of the current cell when the selection
    // lies within it, else the current cell's whole text.
    virtual QString GetSeedText() const = 0;
    // The year data file that holds the histories.
    virtual platform::Database *GetHistoryDatabase() const = 0;
    // After OK: find mode sets the view's find text, replace mode its replace-find text and
    // replacement; both set the whole-cell flag. The view then runs the command.
    virtual void TakeFindRequest(const CFindRequest &request) = 0;
};

class CFindHistory {
public:
    static constexpr int kCsFind = 1000;
    static constexpr int kCsReplaceFind = 1001;
    static constexpr int kCsReplacement = 1002;
    static constexpr int kCsWholeCell = 1003;
    static constexpr int kOldest = 50;

    // The texts of one history, newest first.
    static QStringList Load(platform::Database *db, int cs);
    // The whole-cell option; false when never stored.
    static bool LoadWholeCell(platform::Database *db);
    // Adds a text unless the history holds it already; returns whether it was added.
    static bool Add(platform::Database *db, int cs, const QString &text);
    static void SaveWholeCell(platform::Database *db, bool wholeCell);
    // Everything OK of the dialog stores for a request, in one transaction: find mode adds to
    // history 1000, replace mode to 1001 and 1002; then the whole-cell option.
    static void Store(platform::Database *db, const CFindRequest &request);
};
