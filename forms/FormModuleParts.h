// What the descriptors of the form modules (accounting, single-entry books, payroll) do alike,
// written once: the documents of their form kinds, the text columns their schema upgrades add,
// the formula variables and print defaults they store in a new year file and the tables of their
// rights.
#pragma once

#include "forms/FormDataType.h"
#include "forms/TqDocTemplate.h"

#include <QStringList>
#include <initializer_list>
#include <memory>

class CTqDoc;

namespace platform {
class Database;
}

namespace formmodule {

// Every template of module whose form kind is among flags makes documents of class Doc.
template <class Doc> void UseDocument(const CFormDataType &module, std::initializer_list<int> flags) {
    for (CTqDocTemplate *tpl : module.GetTemplates())
        for (int flag : flags)
            if (tpl->m_nFlag == flag)
                tpl->SetDocumentFactory([]() -> std::unique_ptr<CTqDoc> { return std::make_unique<Doc>(); });
}

// Adds the text column field CHAR(size) to table unless the table has it; true when it was
// added. Raises platform::DbError.
bool AddTextColumn(platform::Database &db, const char *table, const char *field, int size);

// Stores the print settings of each form kind (field mode "0") in a new year file: the built-in
// values, the changes the modules make to them (when modules is given), then the module's own
// (applied again for a file made without the application; applying them twice changes nothing).
// Joins the caller's transaction.
void SaveDefaultPageSettings(CTqDataType &module, platform::Database &yearDb,
                             std::initializer_list<int> kinds, const QList<CTqDataType *> *modules = nullptr);

// Saves the module's set of formula variables (module number soft, set 0) in a new year file.
void SaveFormulaVariables(CTqDataType &module, platform::Database &yearDb, int soft);

// A module's rights as a table of two-digit codes and names, appended to codes and names.
struct RightEntry {
    const char *code;
    const char *name; // UTF-8
};
void AppendRights(std::initializer_list<RightEntry> rights, QStringList &codes, QStringList &names);

} // namespace formmodule
