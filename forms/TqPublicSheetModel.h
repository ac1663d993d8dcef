// What the document properties sheet does without its windows: it builds a working copy of a
// document's form definition, which every page edits, and on OK checks the header blocks and a
// new form number, then stores the copy.
//
// Nothing reaches the year data file before the operator's OK; then the move of the form's
// print settings to a new number (TQPAGESET, TQFONT, FIELDWIDTH) and the rewrite of the whole
// definition run in one transaction of the year data file. The documents' saved open parameters
// (SysCsTab 9000 of the parameter database, a file of its own) move in a transaction of that
// database which commits right after the year data file's, and is rolled back when the year
// data file's fails.
//
// A form whose column codes name stored data (CTqDoc::ColumnsNameStoredData: a pay column's code
// is its pay item's number) has its columns replaced only while they are stored as the sheet
// loaded them: a sheet opened before another window or copy changed them (an item renumbered)
// stores nothing and says so, and the operator opens the sheet again on what is stored now.
#pragma once

#include "app/LoadedRows.h"
#include "forms/FormDefinition.h"

#include <optional>

class CTqDoc;
class CFormDataType;

namespace platform {
class Database;
}

class CTqPublicSheetModel {
public:
    // The answer of Commit.
    enum CommitResult {
        kStay,             // a check failed or the operator declined: the sheet stays open
        kStayOnFormNumber, // the new form number is taken: the focus goes to it
        kClosed,           // stored, or nothing to store
    };

    explicit CTqPublicSheetModel(CTqDoc *doc);

    // The header-block check of the working copy (formedit::CheckHeaderBlocks).
    bool CheckHeaderBlocks(QString &warning) const;
    // Whether a form number other than the document's is taken by a stored form of the kind or
    // a form the module registers.
    bool IsFormNumberTaken(int form) const;
    // Steps of OK after the general page's own checks: the header-block question, the new
    // form number, storing, and the template list. Database errors reach the caller; nothing
    // has been written then.
    CommitResult Commit();
    // Moves the print settings of a new form number and stores the working copy, in one
    // transaction (see the top of the file). paramDb may be none. False when the columns were
    // changed elsewhere since the sheet loaded them: nothing is stored, and the operator is told
    // once the transactions are rolled back.
    bool Store(platform::Database *paramDb);
    // The refusal of a save over columns changed elsewhere.
    QString ColumnsChangedText() const;

    CTqDoc *Document() const { return m_pDoc; }
    CFormDataType *Module() const;

    CFormDefinition m_working;
    // Set when Commit stored the definition.
    bool m_bStored = false;

private:
    CTqDoc *m_pDoc;
    // The form's columns as stored when the sheet loaded them, for a form whose codes name stored
    // data; none for other forms, whose definition the last save decides.
    std::optional<CLoadedRows<QList<CFormColumn>>> m_loadedColumns;
};
