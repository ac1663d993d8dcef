// Item links of a central account set: for one item and one unit, the subject of the unit's
// chart that carries the item (SysCsTab 9103; for a balance item a ";" list of last year's item
// numbers) and the 类款项 budget code its amounts are summarised under (9104). Their save (which
// moves the unit's P1 rows of the item when the budget code changes), deletion, copy, cut and
// paste between units and account sets, and the 目节 detail subjects that items linked down to
// the 节 level get below their subject in the units' charts.
//
// Works on the central account set's year data file handed in, and on a unit's file where the
// unit's chart is consulted. Refusals go through the message service. Each change is one
// transaction; a database error rolls it back and reaches the caller as platform::DbError,
// except in a paste, which reports it and keeps everything (the cut's source too) as it was.
#pragma once

#include "app/LoadedRows.h"
#include "platform/message/ActionReport.h"
#include "unified/BudgetCodeWidths.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}
class CLogWriter;
class CSysCsRecord;
class CTgLedgerTools;

// The links of some items for one unit as stored, each item's subject (9103) and budget code
// (9104), empty without a row: what the link dialog shows, and what its save may replace. Beside
// them the items' names and the unit's name as the dialog read them (empty when gone): a link is
// stored only under the items and the unit shown, which the save compares on its own, so that its
// refusal names the item or unit that is no longer so.
struct CItemLinkRows {
    int unit = -1;
    QList<int> items;
    QStringList subjects;
    QStringList budgetCodes;
    QStringList itemNames;
    QString unitName;
    // The links alone.
    bool operator==(const CItemLinkRows &other) const {
        return unit == other.unit && items == other.items && subjects == other.subjects &&
               budgetCodes == other.budgetCodes;
    }
};
using CLoadedItemLinks = CLoadedRows<CItemLinkRows>;

class CItemLinks {
public:
    enum Field { kNoField = 0, kSubjectField = 1005, kBudgetField = 1008 };
    static constexpr int kLogLinks = 404;
    // The private clipboard format of copied links.
    static constexpr unsigned kClipboardFormat = 529;

    // A copied or cut set of links as the clipboard carries it.
    struct Clip {
        bool cut = false;
        QString sourceFile;
        QList<int> items;
        int sourceUnit = -1;
    };

    CItemLinks(platform::Database &centralDb, const CBudgetCodeWidths &widths, CLogWriter *log);

    // The item's 9103 (subject) or 9104 (budget code) value for the unit; empty without a link.
    QString SubjectOf(int item, int unit) const { return Value(9103, item, unit); }
    QString BudgetCodeOf(int item, int unit) const { return Value(9104, item, unit); }
    // The item's CsVal (kind and depth digits); empty when the item does not exist.
    QString ItemKind(int item) const;
    // The unit number of an account set that lists exactly one unit (its own), else -1.
    static int OwnUnitNumber(platform::Database &yearDb);

    // The links of the items for the unit as stored now, for the dialog that changes them.
    CLoadedItemLinks LoadLinks(const QList<int> &items, int unit) const;
    // Saves the link of the one item loaded, for its unit (unitDb: the unit's file, whose chart
    // the subject must be in; not consulted for a balance item), only while the item's link is
    // stored as loaded: a new budget code moves the item's summarised amounts, and a dialog that
    // loaded an older link would move them back. A refusal is shown (that of a link changed since,
    // once the write lock is given up), focus names the control and the result is false. A link
    // typed as loaded writes nothing and gives true; stored (when given) says whether it wrote.
    bool SaveLink(CLoadedItemLinks &loaded, const QString &subject, const QString &budgetCode,
                  platform::Database *unitDb, int *focus = nullptr, bool *stored = nullptr);
    // Sets the budget code of those of the loaded items that have a link for the unit, only while
    // their links are stored as loaded; changed gets the items changed. False, nothing written,
    // when refused (shown; focus names the control).
    bool SaveBudgetCodes(CLoadedItemLinks &loaded, const QString &budgetCode, QList<int> &changed,
                         int *focus = nullptr);
    // Removes the link of the item for the unit as the list showed them (the unit's number and
    // name, the link's subject and budget code) and says so, unless under the write lock the unit
    // or the link is stored otherwise now or the unit has P1 rows of the item (said). Done or
    // refused, the outcome is reported on LinkRows(), whose lists read the links again.
    static const platform::RowKind &LinkRows();
    bool DeleteLink(int item, const CSysCsRecord &unitShown, const QString &subject,
                    const QString &budgetCode);

    // The clipboard text of the links of items for unit: "复制" or "剪切", the file, "\n", each
    // item and "\n", the unit and "\n".
    static QString ClipText(const Clip &clip);
    // Reads a clipboard text back; false when it holds no items and unit.
    static bool ParseClipText(const QString &text, Clip &clip);
    // Pastes the links into the current unit (a paste from another file is a copy); the item
    // numbers pasted, as texts to select. The items are looked at first and the refusals of
    // single items shown with no write lock held; the others are then written in one
    // transaction, each looked at again there (one another copy changed meanwhile is left out
    // and said after). A database failure is reported and leaves every link as it was.
    QStringList Paste(const Clip &clip, int currentUnit, const CTgLedgerTools &tools);

    // Adds the 目节 detail subjects below the subjects of the unit's items of depth 到节 in the
    // unit's chart; the number of subjects added. Subjects with book lines get none.
    int GenerateDetailSubjects(int unit, platform::Database &unitDb);
    // The same for every unit whose file opens (a unit whose file does not is reported).
    int GenerateDetailSubjectsForAllUnits(const CTgLedgerTools &tools);

private:
    QString Value(int cs, int item, int unit) const;
    // Why links cannot be stored under the items and the unit of rows now: one of them gone, or
    // not stored under its number with the name the dialog read. Empty when they are as shown.
    QString OwnersRefusal(const CItemLinkRows &rows) const;
    bool IsLeafBudgetCode(const QString &code) const;
    // The checks of a kind 0/1 item's subject in the unit's chart; the refusal text, or empty. A
    // subject held by one of the items rewritten (whose links a paste writes anew before this
    // one) counts as free.
    QString CheckSubject(int item, int unit, const QString &subject, const QString &csVal,
                         platform::Database &unitDb, bool quoted, const QList<int> &rewritten = {}) const;
    void WriteLink(platform::Database &db, int item, int unit, const QString &subject,
                   const QString &code) const;
    int DetailSubjectsBelow(const QString &subject, platform::Database &unitDb);

    platform::Database &m_db;
    CBudgetCodeWidths m_widths;
    CLogWriter *m_log;
};

// Whether text is a ";" list of item numbers: digits and ";", no empty number, none with a
// leading "0".
bool IsItemNumberList(const QString &text);
