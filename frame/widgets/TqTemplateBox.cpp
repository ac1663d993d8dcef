/*
 * Shows one tab per module and keeps the module list, the window list and the tab pages in the
 * same order, so one index serves all three. CreateTabs fills them; after that a click and a
 * direct call both end in SelectModuleTab, which enables the chosen window, disables the others
 * and hands the module to the menu callback. While m_bSelecting is set, a tab change made by the
 * code itself starts no second selection.
 */
#include "frame/widgets/TqTemplateBox.h"

#include "app/TqDataType.h"
#include "frame/widgets/RenameModuleDlg.h"
#include "frame/widgets/TqMainFrm.h"
#include "platform/shell/DbErrorBoundary.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"

#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

CTqTemplateBox::CTqTemplateBox(QWidget *parent) : CTqBar(parent), m_pTab(new QTabWidget(this)) {
    m_pTab->setObjectName(QStringLiteral("TemplateTabs"));
    m_pTab->setTabPosition(QTabWidget::South);
    m_pTab->setDocumentMode(true);
    // Every module's tab stays in sight: the box is never narrower than its tabs, so none hides
    // behind scroll arrows.
    m_pTab->tabBar()->setUsesScrollButtons(false);
    m_pTab->tabBar()->setElideMode(Qt::ElideNone);
    m_pTab->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    setWidget(m_pTab);
    connect(m_pTab, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_bSelecting || index < 0)
            return;
        // The operator's click is a command of its own: a module's database error stops here.
        // A tab change is not a command: its database errors end here.
        platform::GuardDbErrors([this, index] { SelectModuleTab(index); });
    });
}

// Call it once per box: the module list is replaced but pages and windows are appended, so a
// second call would put the indexes out of step. On false the tabs made so far stay.
bool CTqTemplateBox::CreateTabs(const QList<CTqDataType *> &modules) {
    m_modules = modules;
    // Adding the first page makes it current and emits currentChanged; the flag keeps that from
    // installing a menu, which waits for SelectModuleTab.
    m_bSelecting = true;
    for (int i = 0; i < modules.size(); ++i) {
        CTqDataType *pType = modules[i];
        if (!pType->CreateTemplateList(this)) {
            m_bSelecting = false;
            return false;
        }
        QWidget *window = pType->GetTemplateCtrl();
        if (!window) {
            // A module whose list arrives later still gets its tab, with an empty page.
            window = new QWidget;
            window->setObjectName(QStringLiteral("ModulePage%1").arg(pType->GetModuleNo()));
        }
        m_pTab->addTab(window, resources::LoadIcon(pType->GetResourceId()), pType->GetTabLabel());
        m_windows << window;
        if (i > 0)
            window->setEnabled(false);
    }
    m_pTab->setCurrentIndex(modules.isEmpty() ? -1 : 0);
    m_bSelecting = false;
    return true;
}

void CTqTemplateBox::SelectModuleTab(int nIndex) {
    if (nIndex < 0 || nIndex >= m_windows.size())
        return;
    m_bSelecting = true;
    // A window destroyed elsewhere reads as null through its QPointer and is passed over.
    for (int i = 0; i < m_windows.size(); ++i)
        if (i != nIndex && m_windows[i])
            m_windows[i]->setEnabled(false);
    m_nSelected = nIndex;
    m_pTab->setCurrentIndex(nIndex);
    if (m_windows[nIndex])
        m_windows[nIndex]->setEnabled(true);
    m_bSelecting = false;
    // The menu comes last, when tab and windows already show the new choice.
    if (m_installModuleMenu)
        m_installModuleMenu(m_modules.value(nIndex));
}

int CTqTemplateBox::GetSelectedTab() const {
    return m_pTab->count() > 0 ? m_pTab->currentIndex() : -1;
}

int CTqTemplateBox::GetTabCount() const {
    return m_pTab->count();
}

QString CTqTemplateBox::TabText(int nIndex) const {
    return m_pTab->tabText(nIndex);
}

QWidget *CTqTemplateBox::ModuleWindow(int nIndex) const {
    return m_windows.value(nIndex);
}

void CTqTemplateBox::OnRenameModule() {
    const int index = GetSelectedTab();
    // With no tabs the index is -1 and value() gives null, so the command does nothing.
    CTqDataType *pType = m_modules.value(index);
    if (!pType)
        return;
    CRenameModuleDlg dlg(this);
    dlg.m_strName = pType->GetTabLabel();
    if (platform::RunModalDialog(dlg) != platform::IDOK)
        return;
    pType->SetTabLabel(dlg.m_strName);
    m_pTab->setTabText(index, dlg.m_strName);
    pType->SaveTabLabel();
}
