// The 报表 tab of the template box: a tree of the reports of the open year file ("我的报表", each
// report "(number)name", its sub-tables "(level)name" level by level). From its context menu and
// keys the operator creates, opens, renames, deletes, copies and pastes reports and sub-tables,
// generates month, quarter and unit sub-tables, opens report files and report groups, edits the
// groups and their formats, and exports and loads report data.
#pragma once

#include "reports/BbDataType.h"
#include "reports/ReportTree.h"
#include "ui/widgets/TqTreeCtrl.h"

#include <functional>

class CFrameworkApp;
class CTqbbTree : public CTqTreeCtrl, public IReportList {
    Q_OBJECT
public:
    enum { IDC_TREE = 2003 };
    CTqbbTree(QWidget *parent, CBbDataType *module);
    ~CTqbbTree() override;

    // IReportList.
    QWidget *Window() override { return this; }
    QObject *WindowObject() override { return this; }
    // Shows the reports of yearDb (none without one) and selects the remembered item.
    void Fill(platform::Database *yearDb) override;
    bool GetSelected(int &nNo, QString &subNo) const override;
    void ShowReport(int nNo, const QString &subNo) override;

    // Rebuilds the tree from the year file and selects the remembered item.
    virtual void LoadTree();
    // Shows reports below the root "我的报表" and selects the remembered item.
    void ShowTree(const QList<CBbTreeNode> &reports);
    // The item to select after the next reload.
    void RememberPath(const QStringList &path) { m_rememberedPath = path; }
    void RememberSelected();
    static void ParseItemPath(const QStringList &path, int &nNo, QString &subNo) {
        reporttree::ParseItemPath(path, nNo, subNo);
    }
    static void BuildItemPath(QStringList &path, int nNo, const QString &subNo) {
        reporttree::BuildItemPath(path, nNo, subNo);
    }

    // Who is logged in, for the enabling rules: the operator's number and his rights of the
    // report module. The program installs the running application's; tests their own.
    using OperatorNumber = std::function<QString()>;
    using ModuleRight = std::function<bool(const QString &)>;
    void SetOperator(OperatorNumber number, ModuleRight right);
    // Operator "101" manages operators and files, not reports: the trees offer him nothing else.
    bool IsAdministrator() const { return m_operatorNumber && m_operatorNumber() == QStringLiteral("101"); }

    // Runs a command of the context menu (as a click on it does).
    virtual void RunCommand(int id);
    platform::Database *YearDb() const { return m_pDb; }

    // The tree's hooks.
    unsigned GetClipboardFormat() override { return reporttree::kClipboardFormat; }
    QString GetDatabasePath() override;
    void GetIconIds(QList<unsigned> &first, QList<unsigned> &second) override;
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    // Report number, then the sub-table levels; -1 without a selection or for a text that
    // carries no number, 0 for the root.
    int GetItemPath(QStringList &path, QTreeWidgetItem *item = nullptr) override;
    void OnDeleteItem() override;
    void OnNewItem() override;
    void OnModifyItem() override;
    void OnOpenItem() override;
    void PasteItems() override;
    void PasteStructure();
    void GenerateSubTables(reporttree::SubTableKind kind);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    // Coming back to the tab shows the reports as the year file holds them now.
    void showEvent(QShowEvent *event) override;

private:
    // The application of the report module the tree shows; else the one of its window.
    CFrameworkApp *ModuleApp() const;
    // Asks for the selected report's modify password when it has one; false when not given.
    bool CheckModifyPassword(int nNo);
    // The selected report or sub-table as the tree listed it: its catalogue row. False without one.
    bool ShownSelected(CBbCatalogRecord &shown) const;
    // What the selected item held when the tree listed it (not read: matches nothing).
    CBbListedContents ListedContents() const;
    void Guarded(const std::function<void()> &action);

    CBbDataType *m_pModule;
    platform::Database *m_pDb = nullptr;
    QStringList m_rememberedPath;
    OperatorNumber m_operatorNumber;
    ModuleRight m_moduleRight;
};
