// A main frame for tests that start the application or open documents without real windows: it
// builds at once, keeps its selected tab where the test put it, counts how often the template box
// made room for a form, and says whether a document window is open as the test sets it.
#pragma once

#include "app/FrameworkApp.h"

#include <QSize>

namespace testsupport {

class StubMainFrame : public IMainFrame {
public:
    explicit StubMainFrame(QSize client = {1024, 768}, int nTabs = 5, int nSelectedTab = 0)
        : m_client(client), m_nTabs(nTabs), m_nTab(nSelectedTab) {}
    bool Create() override { return true; }
    void ShowMaximized() override {}
    void RebuildTitle() override {}
    QSize GetClientSize() const override { return m_client; }
    int GetTabCount() const override { return m_nTabs; }
    int GetSelectedTab() const override { return m_nTab; }
    void SelectTab(int) override {}
    void SetTemplateBoxPlacement(int, int, int) override {}
    void ShowTemplateBox() override {}
    void HideTemplateBox() override { ++m_hidden; }
    bool HasActiveMdiChild() const override { return m_bDocument; }

    QSize m_client;
    int m_nTabs;
    int m_nTab;
    bool m_bDocument = false;
    int m_hidden = 0;
};

} // namespace testsupport
