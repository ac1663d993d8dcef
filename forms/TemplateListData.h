// What the template list does to the stored forms of a module: copies of a form, deletion of
// the operator's own forms, and pasting a form from this or another year data file. The list
// window (forms/widgets) calls these and shows the result; messages and questions go through
// the message service.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class CFormDataType;
class CTqDataType;
class CTqDocTemplate;

class CLogWriter;

namespace platform {
class Database;
}

namespace templatelist {

// Stores a copy of the template's last form under a new number (name prefixed "复件_"), with
// its page settings, logs it and reports the line that says what was stored. The new form number,
// -1 when nothing was stored.
// A page row the form lacks is made from the defaults with the changes of modules.
int AddCopy(CTqDocTemplate &tpl, platform::Database &db, CLogWriter &log,
            const QList<CTqDataType *> *modules);

// Deletes the stored rows of the user forms among the rows (after the operator confirmed), in one
// write transaction, each only while it is still stored as the list showed it with its columns,
// page and the rest of its layout as stored when the delete was asked for (compared under the
// write lock), and logs each deleted. The forms found changed or gone are named once the lock is
// given back. keptForms: the registered forms that were selected (nFlag, nForm), to be selected
// again once the list is filled; false when the operator said no.
bool DeleteRows(CFormDataType &module, const QList<int> &rows, platform::Database &db,
                QList<QPair<int, int>> &keptForms, CLogWriter &log);

// Pastes the one form named by keys ("nFlag nForm") from the source file into the module's
// stored forms and reports what was stored. A form of another file whose number a listed form
// has replaces the form stored under it after the operator agreed, only while that form is stored
// as it was when asked (compared under the write lock); otherwise the operator is asked again. On
// success nFlag and nForm name the pasted form.
bool Paste(CFormDataType &module, const QStringList &keys, const QString &sourcePath, platform::Database &db,
           int &nFlag, int &nForm, CLogWriter &log);

// Writes the stored forms of the rows (with their page settings) into a document structure
// file: a database of the form tables whose header row names the product and the year. Rows
// without a stored definition are skipped. The path is remembered (SysCsTab 9009/10 of the
// parameter database) whatever happened.
bool ExportForms(CFormDataType &module, const QList<int> &rows, platform::Database &db, const QString &path,
                 int productNo, int year);
// Reads the forms of a structure file of this product and year into the year data file,
// asking for each form that exists already (a Yes replaces it only while it is stored as it was
// when asked, and asks again otherwise), and reports the forms stored. The file is untrusted: a file that is
// not a structure file, one of another product or year, or one whose tables, rows or form keys are not what
// an export writes loads nothing, and a message says why. The path is remembered as SysCsTab 9009/11.
bool ImportForms(CFormDataType &module, platform::Database &db, const QString &path, int productNo, int year);
// The remembered export (10) or import (11) path in the parameter database, empty when none.
QString RememberedStructurePath(platform::Database *params, int which);

// The highest number a stored form may have.
inline constexpr int kMaxFormNumber = 9999;

// One above the highest form number stored for the kind (at least after); -1 when that would
// be above kMaxFormNumber.
int NextFreeForm(platform::Database &db, int nFlag, int after);

} // namespace templatelist
