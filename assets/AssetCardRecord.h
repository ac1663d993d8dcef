// One fixed-asset card: a row of AST, keyed by the asset's own lowest-level subject, with the
// full names of its three subjects and two balances read from the posted books for display.
// The card form loads, compares, stores and deletes cards through it; the depreciation run reads
// AST itself with the column meanings kept here.
#pragma once

#include "app/LoadedRows.h"
#include "app/Money.h"
#include "assets/CardMeasure.h"
#include "platform/message/ActionReport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class CLoginSession;

namespace platform {
class Database;
}

// The depreciation methods (column K), in the order of the card's method list.
enum AssetMethod { kStraightLine = 0, kWorkload = 1, kSumOfYears = 2, kDoubleDeclining = 3 };

// The method names of the card's list, and the shorter ones its printout shows; "" outside 0..3.
QString AssetMethodName(int method);
QString AssetMethodPrintName(int method);

class CAssetCardRecord {
public:
    int method = 0; // K
    CardMeasure uy; // life in years, or the total workload
    CardMeasure nu; // quantity
    Amount mmy;     // purchase price
    Amount Amy;     // installation cost
    Amount zy;      // residual value
    CardMeasure zt; // months of one run, or the workload of the period
    double my = 0;  // carried unchanged: read, compared and written back as it was stored
    QString KNO, ggtz, cfdd, sybm, dw, MO, ZO, BT, gb, bz;
    QString fullNameKNO, fullNameMO, fullNameZO;
    Amount value;                   // posted balance of KNO
    Amount accumulatedDepreciation; // posted credit balance of MO

    CAssetCardRecord() = default;
    void Clear() { *this = CAssetCardRecord(); }
    void CopyFields(const CAssetCardRecord &other) { *this = other; }
    // Every field exactly: the measures to the millionth, texts with case counting, amounts.
    bool IsEqual(const CAssetCardRecord &other) const;
    bool operator!=(const CAssetCardRecord &other) const { return !IsEqual(other); }

    // Reads the card of code; false (an empty record) when AST has none. withBooks reads the
    // three full names and the two balances too. A figure the card cannot show reads as zero
    // (ReadStoredCard names it).
    bool Load(bool withBooks, const QString &code, platform::Database &db);
    // Reads the full names and balances of the card's codes again (codes typed on the card).
    void LoadBooks(platform::Database &db);
    // Appends the card as a new AST row; the caller removes the code's row first. Raises
    // platform::DbError; UnstorableValueError for an amount of 10^13 yuan or more.
    void Insert(platform::Database &db) const;
};

// The full name of a subject (every level's name joined), empty for an empty or unknown code.
QString SubjectFullName(const QString &code, platform::Database &db);
// The posted balance of a subject (debit positive) over the whole year.
Amount PostedBalance(const QString &code, platform::Database &db);

// Removes the card of code. Raises platform::DbError.
void DeleteAssetCard(const QString &code, platform::Database &db);
// The card codes strictly below group (all cards when group is empty), ordered, with each
// subject's own name ("" for a code the chart does not hold); the number of codes.
int LoadAssetCodes(const QString &group, QStringList &codes, QStringList &names, platform::Database &db);

// The checks a card passes before it is stored, in order (first every text against the length
// of its column, in the field-length refusal; after the signs, the method and the unit, each amount
// below the 10^13 yuan the file keeps to the cent, and each quantity, life and period one the file
// keeps below 10^14, so that the card shows it again when read back). The first that fails gives its message
// and the input it concerns (the card form's control id); 0 when the card may be stored. The workload unit of
// a method other than the workload method is emptied on the way.
int ValidateAssetCard(CAssetCardRecord &card, platform::Database &db, QString &message);

// Whether the login may change cards (the right 0130, 固定资产卡片编辑); when not, says so
// through the message service. The save and the delete below ask it themselves, whoever calls
// them.
bool MayEditAssetCards(const CLoginSession &login);

// The AST row of one code as the file holds it: what a card window loaded, and what its save may
// replace. The card is read without names and balances; its six figures are kept besides as the
// double columns hold them, compared bit for bit (so that a change another program made below the
// millionth or the cent counts) and written back as they were wherever the window left a figure
// as loaded.
struct CStoredCard {
    QString code;
    bool held = false;               // whether AST holds a card of code
    CAssetCardRecord card;           // the row, texts without trailing blanks; empty when not held
    std::array<double, 6> figures{}; // uy, nu, mmy, Amy, zy, zt as stored
    // The first figure the card cannot show (more than 14 integer digits, or no number), named
    // with its stored value ("数量1e+20"), which the card holds as zero; empty when it shows all.
    // (An amount the card shows may still be one it cannot store: ValidateAssetCard says so.)
    QString unshown;
    // Each figure the card cannot show, named so, in the order of figures; the others empty.
    std::array<QString, 6> unshownFigures;
    bool operator==(const CStoredCard &other) const;
};
// Reads the card of code as stored. Raises platform::DbError.
CStoredCard ReadStoredCard(const QString &code, platform::Database &db);
// The card of code as a window keeps it: read now, and read again by each of its saves.
using CLoadedCard = CLoadedRows<CStoredCard>;
CLoadedCard LoadStoredCard(const QString &code, platform::Database &db);
// What the card says of a stored figure it cannot show: the card of code, the figure, and that the
// card is stored only once a figure it can show is typed in its place.
QString UnshownFigureText(const CStoredCard &stored);
// Whether card, saved under the code loaded, would store over a figure loaded holds and the card
// cannot show: the first such figure the card still holds as loaded (as zero) is named
// (UnshownFigureText) and its control (the card form's id) goes into control; empty when the code
// is another, or every such figure was typed over.
QString UnshownLeftText(const CAssetCardRecord &card, const CStoredCard &loaded, int *control = nullptr);

enum class AssetCardSave {
    Stored,
    Unchanged, // stored as loaded, and the card would store the same: nothing written, nothing asked
    Refused,   // the login may not change cards (said): nothing written
    Taken,     // another card holds the code typed (said): nothing written
    Changed,   // changed elsewhere, or deleted and not made anew (said): nothing written
    Unshown,   // the card loaded holds a figure it cannot show (said): nothing written over it
    Invalid, // under the write lock a subject of the card is no lowest-level subject (said): nothing written
};
// Whether the AST row stored holds what card would store: the row's fields, texts without the
// trailing blanks the row drops. Names and balances read from the books do not count.
bool IsStoredAs(const CAssetCardRecord &stored, const CAssetCardRecord &card);
// Stores card in one unit of work, through the card its window loaded (or stored last). Under the
// loaded code the card replaces the row only while that row is still stored as loaded (a code
// loaded without card: while it still holds none); a card another window or copy changed since
// stays, and one it deleted is offered to be stored anew, asked with no lock held. Under any other
// code that code must hold no card; the card made there becomes the loaded one, and the card of
// the old code stays as it is. A figure left as loaded is written back as the file held it.
// The card's three subjects are found lowest-level subjects of the chart under the write lock,
// whatever a look before it found (Invalid, said, when one is not).
// Stored, loaded holds the row as the file now holds it: a quantity or life of many digits comes
// back a little other than typed, and a window that shows it finds the row as it left it.
// Raises platform::DbError (nothing written), UnstorableValueError for an amount of 10^13 yuan or
// more, which the file would not keep to the cent.
// The rows a card's save or delete reports its outcome on, keyed by the card's code.
const platform::RowKind &AssetCardRows();

AssetCardSave SaveAssetCard(const CAssetCardRecord &card, CLoadedCard &loaded, const CLoginSession &login,
                            platform::Database &db);
// The cards of codes as stored now, each read as ReadStoredCard reads it: what a list of them
// shows, and what its delete may remove.
QHash<QString, CStoredCard> ReadStoredCards(const QStringList &codes, platform::Database &db);
// Deletes the cards listed (as a window's list read them, ReadStoredCard), in one unit of work,
// each only while it is still stored as listed: a card another window or copy changed or deleted
// since, or made anew under the code meanwhile, stays. False, with nothing deleted, when the login
// may not change cards (said), or when under the write lock a listed card is no longer stored so:
// the refusal names the first such card and is told once the lock is given back, or, with refusal
// given, handed back there untold (inside a transaction the caller began, give refusal: the
// caller's lock is still held). Raises platform::DbError (nothing deleted).
bool DeleteAssetCards(const QList<CStoredCard> &listed, const CLoginSession &login, platform::Database &db,
                      QString *refusal = nullptr);
