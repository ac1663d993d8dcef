// Module broadcasts over the descriptor interface.
#include "app/ModuleBroadcasts.h"

#include "app/DataAccess.h"
#include "app/DatabaseCopy.h"
#include "app/LoginSession.h"
#include "app/PxLineStore.h"
#include "app/SystemTables.h"
#include "app/TqDataType.h"
#include "app/VoucherLineStore.h"
#include "platform/db/Database.h"

namespace broadcast {

// The system tables are created before any module's schema step runs, so a module can build on
// them. One transaction spans both, and it is committed only after the last module has returned.
void CreateSystemTables(platform::Database &db, const ModuleList &modules) {
    ScopedTransaction trans(&db);
    CreateSystemTableSet(db);
    for (CTqDataType *m : modules)
        m->CreateOrUpgradeSchema(db);
    trans.Commit();
}

// The rights are gathered before the transaction starts, since the system's default rows are
// written from the codes of all modules; the names are not needed here. Each module then adds its
// own rows for the year.
void InsertDefaultRows(platform::Database &db, int year, const ModuleList &modules) {
    QStringList codes, names;
    GetRights(codes, names, modules);
    ScopedTransaction trans(&db);
    InsertSystemDefaultRows(db, year, codes);
    for (CTqDataType *m : modules)
        m->WriteDefaultRows(db, year);
    trans.Commit();
}

// Appends to codes and names without clearing them, so codes the caller already holds stay and
// count as duplicates. The order is the system's rights, then the system rights added by modules,
// then the modules' own rights.
void GetRights(QStringList &codes, QStringList &names, const ModuleList &modules) {
    QStringList allCodes, allNames;
    GetSystemRights(allCodes, allNames);
    for (CTqDataType *m : modules) {
        QStringList c, n;
        m->AddSystemRights(c, n);
        allCodes += c;
        // The loop runs over the codes, and value(i) yields an empty text where a name is lacking.
        // This keeps allNames as long as allCodes, which the indexing at the end relies on.
        for (int i = 0; i < c.size(); ++i)
            allNames.append(n.value(i));
    }
    for (CTqDataType *m : modules) {
        QStringList c, n;
        m->GetRights(c, n);
        for (int i = 0; i < c.size(); ++i) {
            // A module's own codes are made distinct by its number: module 3 with right "07" gives
            // "10307", of which the last four characters, "0307", are kept.
            allCodes.append(ModuleRightCode(m->GetModuleNo(), c[i]));
            allNames.append(n.value(i));
        }
    }
    // The first occurrence of a code wins, so the system's name for it stands over a module's.
    for (int i = 0; i < allCodes.size(); ++i) {
        if (codes.contains(allCodes[i]))
            continue;
        codes.append(allCodes[i]);
        names.append(allNames[i]);
    }
}

// True when no module's table holds the value in a column registered for key; the first hit ends
// the search. With no modules the answer is true.
bool IsValueUnreferenced(platform::Database &db, const QString &key, const QString &value, const int *number,
                         const ModuleList &modules) {
    // A given number is bound as an integer and value is then ignored.
    const QVariant bound = number ? QVariant(*number) : QVariant(value);
    for (CTqDataType *m : modules) {
        QStringList tables, columns;
        m->GetReferencingFields(key, tables, columns);
        for (int i = 0; i < tables.size() && i < columns.size(); ++i) {
            // A file without the module's table holds no references there.
            if (!db.HasTable(tables[i]))
                continue;
            // Table and column names cannot be bound as parameters, so they are put into the text;
            // the value itself is bound.
            const QString sql =
                QStringLiteral("SELECT COUNT(*) from %1 where %2=?").arg(tables[i], columns[i]);
            if (QueryIntValue(db, sql, {bound}) > 0)
                return false;
        }
    }
    return true;
}

void UpdateValueReferences(platform::Database &db, const QString &key, const QString &oldValue,
                           const QString &newValue, const int *oldNumber, const int *newNumber,
                           const ModuleList &modules) {
    const QVariant oldBound = oldNumber ? QVariant(*oldNumber) : QVariant(oldValue);
    // oldNumber alone decides whether both values are numbers or texts. With oldNumber given and
    // newNumber null, the references are set to 0; newNumber without oldNumber is ignored.
    const QVariant newBound = oldNumber ? QVariant(newNumber ? *newNumber : 0) : QVariant(newValue);
    // One transaction covers the tables of all modules, so the new value is committed for all of
    // them together.
    ScopedTransaction trans(&db);
    for (CTqDataType *m : modules) {
        QStringList tables, columns;
        m->GetReferencingFields(key, tables, columns);
        for (int i = 0; i < tables.size() && i < columns.size(); ++i) {
            if (!db.HasTable(tables[i]))
                continue;
            // The lines' operators are renumbered by the lines' stores.
            const bool operatorColumn = columns[i].compare(QLatin1String("OPNO"), Qt::CaseInsensitive) == 0;
            // Only the OPNO columns of P0 and PX take this way; operator columns of other tables
            // get the plain update. The new value comes before the old one in all three calls.
            if (operatorColumn && tables[i].compare(QLatin1String("P0"), Qt::CaseInsensitive) == 0)
                ReplaceVoucherLineOperator(db, newBound, oldBound);
            else if (operatorColumn && tables[i].compare(QLatin1String("PX"), Qt::CaseInsensitive) == 0)
                ReplacePxOperator(db, newBound, oldBound);
            else
                db.Execute(QStringLiteral("update %1 set %2=? where %2=?").arg(tables[i], columns[i]),
                           {newBound, oldBound}, platform::dbFailOnError);
        }
    }
    trans.Commit();
}

void GetDefaultPageSettings(int nFlag, const QString &fieldMode, CFormPageSettings *settings,
                            const ModuleList &modules) {
    for (CTqDataType *m : modules)
        m->GetDefaultPageSettings(nFlag, fieldMode, settings);
}

// The system tables are copied before the modules copy theirs. No transaction is opened here.
void CopySystemTables(platform::Database &source, platform::Database &dest, const ModuleList &modules) {
    for (const QString &table : SystemCopyTables())
        CopyTableRows(&source, &dest, table);
    for (CTqDataType *m : modules)
        m->CopyTablesToNewYear(source, dest);
}

void GetOperationNames(QList<int> &ids, QStringList &names, const ModuleList &modules) {
    GetSystemOperationNames(ids, names);
    for (CTqDataType *m : modules)
        m->AddSharedOperationNames(ids, names);
    // Keeps the first entry of each id, so the system's name stands over a module's: ids 5, 7, 5
    // become 5, 7.
    for (int i = 0; i < ids.size(); ++i) {
        // Running from the end means a removal shifts only entries already compared.
        for (int j = int(ids.size()) - 1; j > i; --j) {
            if (ids[j] == ids[i]) {
                ids.removeAt(j);
                // names may be shorter than ids, so an id without a name is removed alone.
                if (j < names.size())
                    names.removeAt(j);
            }
        }
    }
}

// Accepts every code; no module is asked.
bool AllowSubjectCode(const QString &, const QString &) {
    return true;
}

// Each module has a veto: the first one that objects ends the loop, and without modules the change
// is allowed.
bool CanChangeBusinessMonths(int month, const QString &newDate, const QString &oldDate,
                             const ModuleList &modules) {
    for (CTqDataType *m : modules)
        if (!m->CanChangeBusinessMonths(month, newDate, oldDate))
            return false;
    return true;
}

QString BusinessMonthsRefusal(int month, const QString &newDate, const QString &oldDate,
                              const ModuleList &modules) {
    // The first non-empty text is returned and later modules are not asked; an empty result means
    // that none gave a reason.
    for (CTqDataType *m : modules)
        if (const QString refusal = m->BusinessMonthsRefusal(month, newDate, oldDate); !refusal.isEmpty())
            return refusal;
    return QString();
}

void OnBusinessMonthsChanged(int month, const QString &newDate, const QString &oldDate,
                             const ModuleList &modules) {
    for (CTqDataType *m : modules)
        m->OnBusinessMonthsChanged(month, newDate, oldDate);
}

int EvaluateFetchFunction(CCaculateChild *evaluator, const QString &name, const QString &args,
                          QString &result, int *type, const ModuleList &modules) {
    for (CTqDataType *m : modules) {
        // An answer of 0 passes the call on to the next module. Any other, negative ones included,
        // ends the search and is returned as it is: with answers 0 and -1, the result is -1 and a
        // third module is never called.
        const int answer = m->GetFetchFunctions().Call(evaluator, name, args, result, type);
        if (answer != 0)
            return answer;
    }
    return 0;
}

void CollectPrintFields(int reserved, int form, QList<int> &ids, QStringList &names, platform::Database &db,
                        const ModuleList &modules) {
    // Unlike GetRights and GetOperationNames, this starts from empty lists, so the caller's
    // earlier entries are lost.
    ids.clear();
    names.clear();
    for (CTqDataType *m : modules)
        m->CollectPrintFields(reserved, form, ids, names, db);
}

QString GetExchangeDescription(platform::Database &db, const ModuleList &modules) {
    QString text;
    // The texts are joined in module order with nothing put between them.
    for (CTqDataType *m : modules)
        text += m->GetExchangeDescription(db);
    return text;
}

} // namespace broadcast
