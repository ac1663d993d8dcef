// The stored definition of one form: its name, its columns (caption, input pattern, alignment,
// widths, decimals, computed formulas), the blocks of its column-header rows and the head and
// foot notes around the table.
//
// A definition lives in four tables of the year data file keyed by (nFlag, nForm): TqFormList
// (one row per form), TqFormFormula (one per column), TqFormTopWord (one per header block) and
// TqFormHeadNote (one per head or foot note). nFlag is the form kind of a document template,
// nForm the form number within the kind: 0 for the kind's built-in form, further numbers for the
// copies an operator makes. The page settings, fonts and column widths of a form live beside it
// (FormPageSettings.h) under the same nFlag with the form number as text.
//
// TqFormList.nOpen carries two independent marks as bits: kOpenUserForm (the form is one of the
// operator's own copies, listed in the template list after the registered forms) and
// kOpenDefault (the form the kind opens by default, at most one per kind). Keeping them apart
// lets a default be chosen without hiding the operator's other copies from the list.
#pragma once

#include <QList>
#include <QString>

namespace platform {
class Database;
}
struct CRowName;

inline constexpr int kOpenUserForm = 1;
inline constexpr int kOpenDefault = 2;

// One column: a row of TqFormFormula.
class CFormColumn {
public:
    virtual ~CFormColumn() = default;
    void Set(int type, int fact, int less, int more, const QString &descriptor);
    bool operator==(const CFormColumn &other) const;
    bool operator!=(const CFormColumn &other) const { return !(*this == other); }

    // Splits the descriptor "caption/pattern/alignment/totals+kind/scale/formula"; parts that are
    // missing or empty keep their defaults (empty caption, "MDBSTRING", "LEFT", kind 0, scale 0,
    // empty formula, totals 1). The totals flag only counts for "NUMBER" patterns.
    void ParseDescriptor(QString &name, QString &pattern, QString &alignment, int &kind, QString &formula,
                         int &scale, int &totals) const;
    // Builds the descriptor from its parts; a computed or formula column (kind 1 or 2) has no
    // data of its own, so its data code is cleared from nType.
    void ComposeDescriptor(const QString &name, const QString &pattern, const QString &alignment, int kind,
                           const QString &formula, int scale, int totals);

    int nType = 0;    // data code, + 100 when displayed
    int nFact = 0;    // display width * 100 + maximum input length
    int nLess = 0;    // least decimals
    int nMore = 0;    // greatest decimals
    QString sFormula; // the descriptor
};

// One column-header block: a rectangle of header cells (columns and rows from 1).
class CFormTopWord {
public:
    virtual ~CFormTopWord() = default;
    void Set(int col1, int row1, int col2, int row2, const QString &words);
    bool operator==(const CFormTopWord &other) const;
    bool operator!=(const CFormTopWord &other) const { return !(*this == other); }

    int nCol1 = 0, nRow1 = 0, nCol2 = 0, nRow2 = 0;
    QString sWords;
};

// One head or foot note.
class CFormHeadNote {
public:
    virtual ~CFormHeadNote() = default;
    void Set(int isTail, int row, int colPecent, int isUse, int isSystem, const QString &note,
             const QString &words);
    bool operator==(const CFormHeadNote &other) const;
    bool operator!=(const CFormHeadNote &other) const { return !(*this == other); }

    int bIsTail = 0;    // 0 head note, nonzero foot note
    int nRow = 0;       // line within the head or foot lines, from 0
    int nColPecent = 0; // cell width in characters * 100 + position across the page in percent
    int bIsUse = 0;     // printed also onto pre-printed forms
    int bIsSystem = 0;  // a cell whose text the document supplies
    QString sNote;      // the note's name
    QString sWords;     // its words
};

class CFormDefinition {
public:
    CFormDefinition() = default;
    virtual ~CFormDefinition() = default;
    CFormDefinition(const CFormDefinition &) = default;
    CFormDefinition &operator=(const CFormDefinition &) = default;

    // The database is not compared.
    bool operator==(const CFormDefinition &other) const;
    bool operator!=(const CFormDefinition &other) const { return !(*this == other); }

    void SetKeys(platform::Database *db, int flag, int form);
    platform::Database *GetDatabase() const { return m_db; }

    // The name as stored: a leading tab marks the page-totals flag.
    QString GetStoredName() const;
    void SetStoredName(const QString &stored);

    // Reads the TqFormList row; false (name, flag and numbers cleared) when there is none.
    bool LoadListRow();
    void InsertListRow();
    int LoadColumns();
    int LoadTopWords();
    int LoadHeadNotes();
    // Each replaces the form's rows of its table. Database errors reach the caller; the caller
    // that writes several tables holds the transaction (Store does).
    void SaveColumns();
    void SaveTopWords();
    void SaveHeadNotes();
    // The list row, the columns, the blocks and the notes; false when there is no list row.
    bool LoadAll();
    // Replaces the whole stored definition (list row, columns, blocks, notes) in one
    // transaction: a failure leaves the old rows as they were.
    void Store();

    // Among the head (side 0) or foot (side 1) notes in use (or all of them with all): the
    // greatest nRow + 1, 0 when there is none.
    int CountNoteLines(int side, bool all) const;

    // Picks the form of the kind that opens by default into nForm (creating form 0 when the kind
    // has no stored form) and leaves the default mark on that form only.
    void SelectOpenForm();
    bool LoadOpenForm();

    // Removes the stored form and its page settings, fonts and column widths, in one
    // transaction; the other forms keep their numbers.
    static void Delete(int flag, int form, platform::Database *db);
    // What such a delete takes with the form besides its own name: every stored row of its
    // columns, header blocks, notes, page settings, fonts and column widths, and its list row's
    // length of header, each named by its table and its values. A delete compares this, read
    // under its write lock, with what its list read: a form another copy changed meanwhile is not
    // the one the user chose to delete.
    static QList<CRowName> StoredRows(int flag, int form, platform::Database &db);
    // The stored rows of the form's columns of the given types (TqFormFormula.nType), named so,
    // each whatever its place among the columns.
    static QList<CRowName> ColumnRows(int flag, int form, const QList<int> &types, platform::Database &db);
    // Removes the form for good and moves every later form of the kind down by one number,
    // with its page settings, fonts and column widths, in one transaction on the year data
    // file. The saved open parameters of the kind's forms (SysCsTab 9000 of the parameter
    // database paramDb, when given) move with them in a second transaction of that database.
    void DeleteAndRenumber(int form, platform::Database *paramDb = nullptr);

    platform::Database *m_db = nullptr;
    int nFlag = 0;
    int nForm = 0;
    QString sFna; // the name, without the page-totals marker
    int nOpen = 0;
    int nTopNum = 0;
    int bPageTotals = 0;
    QList<CFormColumn> m_columns;
    QList<CFormTopWord> m_topWords;
    QList<CFormHeadNote> m_headNotes;
};
