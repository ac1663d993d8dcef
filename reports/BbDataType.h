// The descriptor of the report module: module number 3, menu 304, tab "报表". It creates and
// upgrades the report tables of every year file, writes the default report group formats of a
// new one, lists the module's rights, loggable operations and default report variables, and
// offers the report layouts and group formats for copying into a new year's file.
#pragma once

#include "app/TqDataType.h"
#include "ui/ReportCellSource.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class CTqbbDoc;
class CTqbbDocTemplate;
class CBbDataType;

// The list of reports on the module's tab of the template box, made by the report windows.
class IReportList {
public:
    virtual ~IReportList() = default;
    virtual QWidget *Window() = 0;
    // The same window as an object, watched so that a list the template box destroyed is not used.
    virtual QObject *WindowObject() = 0;
    // Lists the reports of the year file (none without one).
    virtual void Fill(platform::Database *yearDb) = 0;
    // The selected report's number and sub-table number; false when none is selected.
    virtual bool GetSelected(int &nNo, QString &subNo) const = 0;
    // A report or sub-table was stored in the year file: the list shows it, selected.
    virtual void ShowReport(int nNo, const QString &subNo) {
        Q_UNUSED(nNo);
        Q_UNUSED(subNo);
    }
};

// The report module's descriptor. It is also the loader of report cell tables that the
// evaluators it is handed to read report files and sub-tables through.
class CBbDataType : public CTqDataType, public IReportLoader {
public:
    CBbDataType();
    ~CBbDataType() override;
    void InitTemplates() override;
    ReportCellsPtr LoadReport(const QString &reference) override;

    void CreateOrUpgradeSchema(platform::Database &yearDb) override;
    void WriteDefaultRows(platform::Database &yearDb, int nYear) override;
    void GetRights(QStringList &codes, QStringList &names) override;
    void GetCopyableItems(QList<int> &codes, QStringList &names, QStringList &tables) override;
    void CopyItemFrom(int nGroup, int nItem, platform::Database &srcDb, platform::Database &newDb,
                      const std::function<void(const QString &)> &status) override;
    void GetFormulaVariables(CVarSet *pVarSet) override;
    // The report functions of formulas: dir, dirt, dirn, bbna, horz, vert, col, row, char, sum,
    // count, get, page and totalpage (BbFunctions.cpp).
    static void AddFetchFunctions(CFetchFunctionTable &table);
    void GetOperationNames(QList<int> &ids, QStringList &names) override;
    // Standard interface (ReportExchange.cpp): the section [报表] and the files 报表<n>.txt.
    QString GetExchangeDescription(platform::Database &db) override;
    bool ExportExchangeData(const CExchangeContext &context) override;
    bool ImportExchangeData(const QString &strDescription, const CExchangeContext &context) override;
    bool CreateTemplateList(QWidget *pTemplateBox) override;
    void FillTemplateList() override;
    // 新建: a new report of the year file; 打开: the report selected in the list.
    void NewSelected() override;
    void OpenSelected() override;

    // How the tab's report list is made, installed in the application's window services; without
    // one the module has no list.
    using ReportListFactory = WindowHook<CBbDataType, IReportList *(QWidget *box, CBbDataType *module)>;
    IReportList *GetReportList() const { return m_listWindow ? m_pList : nullptr; }
    // Tells the module's report list that a report was stored in the year file.
    void NotifyReportSaved(int nNo, const QString &subNo);
    // The year file of the running program (none before a login).
    platform::Database *GetYearDb() const;

    // The tables bbInfo to bbInfo7 with their indexes, for any database that keeps reports.
    static void CreateReportTables(platform::Database &db);

    // The template of report windows the module registered; none before InitTemplates.
    CTqbbDocTemplate *GetReportTemplate() const;
    // Opens a report window: storage 0 the report file at path, otherwise report nNo of yearDb
    // (below 0: a new report) with sub-table subNo (empty: the main table). The document, or
    // none when it was refused or no report template is installed (both said to the operator).
    CTqbbDoc *OpenReportDocument(platform::Database *yearDb, const QString &path, int storage, int nNo,
                                 const QString &subNo, bool readOnly);
    // How the operator picks report files: false when he cancels; paths in the order chosen and
    // whether they are to be opened read-only.
    using ReportFileChooser = std::function<bool(QStringList &paths, bool &readOnly)>;
    // 用文件对话框打开: opens every chosen file as a report window; a file that fails to open does
    // not stop the others. The number of windows opened.
    int OpenReportFiles(platform::Database *yearDb, const ReportFileChooser &choose);

private:
    std::unique_ptr<CTqbbDocTemplate> m_pTemplate;
    IReportList *m_pList = nullptr; // a child of the template box
    QPointer<QObject> m_listWindow;
};
