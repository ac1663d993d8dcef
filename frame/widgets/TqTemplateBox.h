// The template box: one tab per module (in module-list order), each showing that module's list
// of forms (the report module its report tree). Selecting a tab shows that module's window and
// installs the module's menu "设置(&S)" in the main menu.
#pragma once

#include "frame/widgets/TqBar.h"

#include <QList>
#include <QPointer>
#include <functional>

class CTqDataType;
class QTabWidget;

class CTqTemplateBox : public CTqBar {
    Q_OBJECT
public:
    enum { IDC_TAB = 1300, ID_RENAME_MODULE = 43122 };

    explicit CTqTemplateBox(QWidget *parent = nullptr);

    // Creates one tab per module; false when a module's list window cannot be created.
    bool CreateTabs(const QList<CTqDataType *> &modules);

    // Shows the module tab with that index and installs its menu.
    void SelectModuleTab(int nIndex);
    int GetSelectedTab() const;
    int GetTabCount() const;
    QString TabText(int nIndex) const;
    QTabWidget *TabControl() const { return m_pTab; }
    QWidget *ModuleWindow(int nIndex) const;

    // Command 43122: the rename dialog for the selected module's tab label.
    void OnRenameModule();

    // Installs the module menu; set by the main frame.
    std::function<void(CTqDataType *)> m_installModuleMenu;

private:
    QTabWidget *m_pTab;
    QList<CTqDataType *> m_modules;
    QList<QPointer<QWidget>> m_windows;
    int m_nSelected = 0;
    bool m_bSelecting = false;
};
