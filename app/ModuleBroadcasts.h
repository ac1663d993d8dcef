// The work that reaches all modules at once: the system's own part first, then the matching
// operation of every module descriptor, in module-list order.
//
// The application object's virtual operations of the same names call these with its module
// list; tests call them with descriptors of their own.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CCaculateChild;
class CFormPageSettings;
class CTqDataType;

namespace platform {
class Database;
}

namespace broadcast {

using ModuleList = QList<CTqDataType *>;

// System tables, page-settings tables, then every module's CreateOrUpgradeSchema, in one
// transaction: a failing statement (a table that exists already) raises platform::DbError and
// leaves the file as it was.
void CreateSystemTables(platform::Database &db, const ModuleList &modules);
// The system's default rows, then every module's WriteDefaultRows, in one transaction.
void InsertDefaultRows(platform::Database &db, int year, const ModuleList &modules);
// System rights, then each module's AddSystemRights, then each module's rights as four-character
// codes (module number + 100, then the two digits; last four characters). Duplicates dropped.
void GetRights(QStringList &codes, QStringList &names, const ModuleList &modules);
// FALSE as soon as a referencing column of some module holds the value (tables the file does
// not have are skipped, here and in UpdateValueReferences). number given: the
// value is compared as that number, otherwise as a quoted text.
bool IsValueUnreferenced(platform::Database &db, const QString &key, const QString &value, const int *number,
                         const ModuleList &modules);
// Rewrites every referencing column from the old value to the new one, in one transaction.
void UpdateValueReferences(platform::Database &db, const QString &key, const QString &oldValue,
                           const QString &newValue, const int *oldNumber, const int *newNumber,
                           const ModuleList &modules);
void GetDefaultPageSettings(int nFlag, const QString &fieldMode, CFormPageSettings *settings,
                            const ModuleList &modules);
// Copies the system tables (each table on its own; a failing one does not stop the others),
// then every module's CopyTablesToNewYear.
void CopySystemTables(platform::Database &source, platform::Database &dest, const ModuleList &modules);
// System operations, then every module's shared ones; the first entry of each number stays.
void GetOperationNames(QList<int> &ids, QStringList &names, const ModuleList &modules);
bool AllowSubjectCode(const QString &table, const QString &code);
// FALSE at the first module that refuses; the later ones are not asked.
bool CanChangeBusinessMonths(int month, const QString &newDate, const QString &oldDate,
                             const ModuleList &modules);
// The first module's reason not to, said by nobody (for the check under the change's write lock);
// empty when every module lets the change go.
QString BusinessMonthsRefusal(int month, const QString &newDate, const QString &oldDate,
                              const ModuleList &modules);
void OnBusinessMonthsChanged(int month, const QString &newDate, const QString &oldDate,
                             const ModuleList &modules);
// The first nonzero answer of a module; 0 when no module knows the function.
int EvaluateFetchFunction(CCaculateChild *evaluator, const QString &name, const QString &args,
                          QString &result, int *type, const ModuleList &modules);
// Empties both lists, then asks every module.
void CollectPrintFields(int reserved, int form, QList<int> &ids, QStringList &names, platform::Database &db,
                        const ModuleList &modules);
// Every module's sections of the standard-interface description, in list order.
QString GetExchangeDescription(platform::Database &db, const ModuleList &modules);

} // namespace broadcast
