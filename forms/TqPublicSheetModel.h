// What the document properties sheet does without its windows: it builds a working copy of a
// document's form definition, which every page edits, and on OK checks the header blocks and a
// new form number, then stores the copy.
//
// Nothing reaches the year data file before the operator's OK; then the move of the form to a
// new number and the parts of its definition the operator changed are written in one transaction
// of the year data file. The documents' saved open parameters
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
    // Moves the form of a new form number (its definition's rows and print settings) and stores
    // the parts of the working copy the operator changed (the list row's title, marks and
    // head-line count field by field; the columns, the blocks and the notes each whole), in one
    // transaction (see the top of the file); the parts left alone keep what is stored under the
    // write lock, another copy's change included. A form never stored is stored whole. paramDb
    // may be none. False when the columns changed were changed elsewhere since the sheet loaded
    // them, or the form was deleted meanwhile: nothing is stored, and the operator is told once the
    // transactions are rolled back.
    bool Store(platform::Database *paramDb);
    // Whether the working copy differs from the definition as the sheet loaded it.
    bool Changed();
    // The refusal of a save over columns changed elsewhere.
    QString ColumnsChangedText() const;

    CTqDoc *Document() const { return m_pDoc; }
    CFormDataType *Module() const;

    CFormDefinition m_working;
    // Set when Commit stored the definition.
    bool m_bStored = false;

private:
    // "“汇总表”的文档属性", as the lines of a save name it.
    QString ReportedName() const;

    CTqDoc *m_pDoc;
    // The definition as the sheet loaded it (the document's own for a form never stored), and
    // whether the form was stored then.
    CFormDefinition m_loaded;
    bool m_bLoadedStored = false;
    // The form's columns as stored when the sheet loaded them, for a form whose codes name stored
    // data; none for other forms, whose definition the last save decides.
    std::optional<CLoadedRows<QList<CFormColumn>>> m_loadedColumns;
};
