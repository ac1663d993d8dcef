// Base of every module descriptor: the object through which one business module plugs into the
// application.
//
// The application keeps the descriptors in its module list and, whenever all modules must act,
// calls the same virtual operation on each in list order. Every operation has a neutral default so
// that a module overrides only what concerns it.
//
// The interface sits in the application layer (app/), which walks the module list and calls
// these operations, while the descriptors themselves live in forms/ and the business folders
// above it: dependencies point down only. The application hands each descriptor itself when it
// takes it (SetApplication), and a descriptor reaches the running program only through that.
#pragma once

#include "app/FetchFunctionTable.h"
#include "app/WindowServices.h"
#include "platform/message/MessageService.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QWidget;
class CCaculateChild;
class CFormPageSettings;
class CFrameworkApp;
class CTqDataType;
class CVarSet;

namespace platform {
class Database;
class DocTemplate;
} // namespace platform

// Defined in app/ (FrameworkApp.cpp and TabLabels.cpp). The application takes ownership of the
// template; without an application it is reported and left alone.
void AddDataTypeTemplate(CFrameworkApp *pApp, CTqDataType *pDataType, platform::DocTemplate *pTemplate);
bool ReadTabLabel(const QString &programKey, int nModuleNo, QString &strLabel);
bool WriteTabLabel(const QString &programKey, int nModuleNo, const QString &strLabel);

// What a module's standard-interface export or import works on: the year file, the folder of
// the exchange files, the account set's year and the operator who makes imported rows. An
// import also names the open year file its result replaces, so that a module can carry over
// what must outlive that file's content, and gathers what the operator should weigh before he
// confirms it.
struct CExchangeContext {
    platform::Database &db;
    QString strFolder;
    int nYear = 0;
    QString strOperatorNo;
    platform::Database *pReplaced = nullptr;
    // Doubts an import found in data it took (figures of one file that another contradicts):
    // each a paragraph of the question before the open file is replaced, whose first answer is
    // then no. nullptr: nobody asks.
    QStringList *pCautions = nullptr;
};

class CTqDataType {
public:
    CTqDataType() = default;
    virtual ~CTqDataType() = default;
    CTqDataType(const CTqDataType &) = delete;
    CTqDataType &operator=(const CTqDataType &) = delete;

    // Lists this descriptor in the module list and hands the template (a CTqDocTemplate) to
    // the application's document manager, which owns it from then on. A module calls it once,
    // for its first template; further templates go to the application's AddDocTemplate.
    void AddDocTemplate(platform::DocTemplate *pTemplate) { AddDataTypeTemplate(m_pApp, this, pTemplate); }
    // The application that lists this descriptor (not owned); it sets itself when it takes the
    // descriptor, before Initialize. nullptr for a descriptor no application took.
    void SetApplication(CFrameworkApp *pApp) { m_pApp = pApp; }
    CFrameworkApp *GetApplication() const { return m_pApp; }
    // The window services of that application, where the windows install what the module asks
    // them for (its tab's list window), or those handed in instead (a test's); nullptr without
    // either.
    const CWindowServices *GetWindowServices() const;
    void SetWindowServices(const CWindowServices *pServices) { m_pWindowServices = pServices; }
    // Remembers the tab label for this user, keyed by module number (not by tab position).
    void SaveTabLabel() { WriteTabLabel(m_strProgramKey, m_nModuleNo, m_strTabLabel); }
    // The running program's registry key, under which the user's tab label is kept; the
    // application sets it when it takes the descriptor.
    void SetProgramKey(const QString &key) { m_strProgramKey = key; }
    QWidget *GetTemplateCtrl() const { return m_pTemplateCtrl; }

    int GetModuleNo() const { return m_nModuleNo; }
    int GetResourceId() const { return m_nResourceId; }
    const QString &GetTabLabel() const { return m_strTabLabel; }
    void SetTabLabel(const QString &strLabel) { m_strTabLabel = strLabel; }

    // 1. Once, right after construction.
    virtual void Initialize() { InitTemplates(); }
    // 2. Modules set their number, resource and label, register templates, then call the base
    //    last so that a label the user gave the tab wins.
    virtual void InitTemplates() {
        QString strLabel;
        if (ReadTabLabel(m_strProgramKey, m_nModuleNo, strLabel))
            m_strTabLabel = strLabel;
    }
    // 3. false makes the template box's creation fail.
    virtual bool CreateTemplateList(QWidget * /*pTemplateBox*/) { return true; }
    // 4.-6. Template list contents and its remembered style.
    virtual void FillTemplateList() {}
    virtual void RestoreListStyle() {}
    virtual void SaveListStyle() {}
    // 7. A year data file was created or opened: create tables, add columns of older files.
    virtual void CreateOrUpgradeSchema(platform::Database & /*yearDb*/) {}
    // 8. A year data file was created: default rows of the module.
    virtual void WriteDefaultRows(platform::Database & /*yearDb*/, int /*nYear*/) {}
    // 9. Two-digit right codes of the module and their names.
    virtual void GetRights(QStringList & /*codes*/, QStringList & /*names*/) {}
    // 10. Four-character right codes that belong to no module.
    virtual void AddSystemRights(QStringList & /*codes*/, QStringList & /*names*/) {}
    // 11. (table, column) pairs whose column holds values of the key column.
    virtual void GetReferencingFields(QString /*strKey*/, QStringList & /*tables*/,
                                      QStringList & /*columns*/) {}
    // 12. Module's changes to the built-in page settings of its own form kinds.
    virtual void GetDefaultPageSettings(int /*nFlag*/, QString /*strFieldMode*/,
                                        CFormPageSettings * /*pSettings*/) {}
    // 13. After the system tables were copied into a new year data file.
    virtual void CopyTablesToNewYear(platform::Database & /*srcDb*/, platform::Database & /*newDb*/) {}
    // 14. Items the year-end carry-over may copy: code = group * 100 + item.
    virtual void GetCopyableItems(QList<int> & /*codes*/, QStringList & /*names*/, QStringList & /*tables*/) {
    }
    // 15. Copies one chosen item; an unknown item is skipped. status, when given, is told what
    //     the copy works on now (the status line of the transfer).
    virtual void CopyItemFrom(int /*nGroup*/, int /*nItem*/, platform::Database & /*srcDb*/,
                              platform::Database & /*newDb*/,
                              const std::function<void(const QString &)> & /*status*/) {}
    // 15a. What the last CopyItemFrom carried its item past (rows the new file could not take,
    //     each named), for the transfer to tell once the item is committed: the copy runs in the
    //     transfer's write transaction, where no box may wait. Taking them empties them.
    virtual QStringList TakeCarryNotes() { return {}; }
    // 16. A module that refuses shows its own message first. By default it shows the reason
    // BusinessMonthsRefusal gives.
    virtual bool CanChangeBusinessMonths(int nMonth, QString strNew, QString strOld) {
        const QString refusal = BusinessMonthsRefusal(nMonth, strNew, strOld);
        if (!refusal.isEmpty())
            platform::Warn(refusal);
        return refusal.isEmpty();
    }
    // Why the module cannot let a business month's first day move from strOld to strNew (lines
    // already dated in between), said by nobody; empty: it can. The change asks it again under its
    // write lock, where a line another copy dated in between meanwhile is found.
    virtual QString BusinessMonthsRefusal(int /*nMonth*/, QString /*strNew*/, QString /*strOld*/) {
        return QString();
    }
    // 17.
    virtual void OnBusinessMonthsChanged(int /*nMonth*/, QString /*strNew*/, QString /*strOld*/) {}
    // 18. The module's fetch functions, which it registers in its table when it is made; the
    //     evaluator asks the tables of its modules in order.
    const CFetchFunctionTable &GetFetchFunctions() const { return m_fetchFunctions; }
    //     One call through the table: 0: not this module's function; 1: evaluated; other:
    //     evaluation failed (error code set in the evaluator).
    int FetchFunction(CCaculateChild *pEval, const QString &strName, const QString &strArgs,
                      QString &strResult, int *pnType) const {
        return m_fetchFunctions.Call(pEval, strName, strArgs, strResult, pnType);
    }
    // 19. nForm -1 lists the printable forms; otherwise writes that form's default field rows.
    virtual void CollectPrintFields(int /*nReserved*/, int /*nForm*/, QList<int> & /*ids*/,
                                    QStringList & /*names*/, platform::Database & /*db*/) {}
    // 20.-22. Standard-interface exchange: the module's sections of the description file (lines
    //     ended by "\n"), the writing of its data files and their reading into a new year file.
    //     False stops the exchange; the module has told the operator why.
    virtual QString GetExchangeDescription(platform::Database & /*db*/) { return QString(); }
    virtual bool ExportExchangeData(const CExchangeContext & /*context*/) { return true; }
    virtual bool ImportExchangeData(const QString & /*strDescription*/,
                                    const CExchangeContext & /*context*/) {
        return true;
    }
    // 23. Built-in variables of a formula variable set owned by this module.
    virtual void GetFormulaVariables(CVarSet * /*pVarSet*/) {}
    // 24. The module's "设置(&S)" menu; the caller owns the returned menu. nullptr: none.
    virtual QMenu *CreateModuleMenu() { return nullptr; }
    // 25. true ends the search for a module that shows the operation log.
    virtual bool OpenLogView() { return false; }
    // 26.-27. New and Open on the template list's selection.
    virtual void NewSelected() {}
    virtual void OpenSelected() {}
    // 28. System-level loggable operations (id, name).
    virtual void AddSharedOperationNames(QList<int> & /*ids*/, QStringList & /*names*/) {}
    // 29. The module's own loggable operations, numbered from 0.
    virtual void GetOperationNames(QList<int> & /*ids*/, QStringList & /*names*/) {}
    // 30. Tables of the module that a formula's own query (sql()) may read only for an operator
    //     holding rightCode (four characters, named rightName); none by default.
    virtual void GetConfidentialTables(QString & /*rightCode*/, QString & /*rightName*/,
                                       QStringList & /*tables*/) {}
    // A code of the key column (as GetReferencingFields names it) moved from strOld to strNew, with
    // the codes below it, inside the change's own transaction on db and after the referencing
    // columns moved: what the module keeps of the code in another form follows it there. It tells
    // nothing (the transaction is open) and leaves what it cannot follow as it was.
    virtual void FollowCodeChange(QString /*strKey*/, platform::Database & /*db*/, QString /*strNew*/,
                                  QString /*strOld*/) {}

public:
    QWidget *m_pTemplateCtrl = nullptr; // not owned: a child of the template box
    QString m_strProgramKey;
    int m_nModuleNo = -1;  // 1 accounting, 2 books, 3 reports, 4 unified, 6 payroll
    int m_nResourceId = 0; // icon and menu resource of the module
    QString m_strTabLabel; // label of the module's tab in the template box

protected:
    CFetchFunctionTable m_fetchFunctions;

private:
    const CWindowServices *m_pWindowServices = nullptr;
    CFrameworkApp *m_pApp = nullptr;
};

// The descriptor with this module number in a module list; nullptr when none.
inline CTqDataType *FindDataType(const QList<CTqDataType *> &modules, int nModuleNo) {
    for (CTqDataType *pType : modules)
        if (pType->m_nModuleNo == nModuleNo)
            return pType;
    return nullptr;
}
