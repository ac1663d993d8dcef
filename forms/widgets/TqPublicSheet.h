// The document properties sheet "文档属性": four pages over one working copy of a document's
// form definition (general settings, columns, column-header blocks, head and foot fields). OK
// checks the copy and stores it; Cancel leaves the year data file untouched.
#pragma once

#include "forms/TqPublicSheetModel.h"
#include "ui/widgets/TqDlg.h"

#include <QWidget>

class CTqDoc;
class CTqPublicSheet;
class CTqPublicPage1;
class QTabWidget;

// The base of the sheet's pages: each keeps the document and the working copy.
class CTqPublicPage : public QWidget {
    Q_OBJECT
public:
    CTqPublicPage(CTqPublicSheet *sheet, int templateId);

    // Once, before the page is first shown.
    virtual void OnInitDialog() {}
    // Each time the page becomes the shown one.
    virtual void OnSetActive() {}
    // save: the controls' data into the working copy.
    virtual bool DoDataExchange(bool save) {
        Q_UNUSED(save);
        return true;
    }

    CTqPublicSheet *m_pSheet;
    CTqDoc *m_pDoc;
    CFormDefinition *m_pDef;
    int m_nTemplateId;
    bool m_bInitDone = false;
};

class CTqPublicSheet : public CTqDlg {
    Q_OBJECT
public:
    CTqPublicSheet(CTqDoc *doc, const QString &caption, QWidget *parent = nullptr, int firstPage = 0);
    ~CTqPublicSheet() override;

    void OnOK() override;
    bool CheckHeaderBlocks(QString &warning) const { return m_model.CheckHeaderBlocks(warning); }

    CTqPublicSheetModel &Model() { return m_model; }
    CFormDefinition &Working() { return m_model.m_working; }
    CTqDoc *Document() const { return m_model.Document(); }
    QTabWidget *Tabs() const { return m_pTabs; }
    CTqPublicPage *Page(int index) const;
    void SetActivePage(int index);

private:
    void OnPageChanged(int index);
    CTqPublicSheetModel m_model;
    QTabWidget *m_pTabs;
    QList<CTqPublicPage *> m_pages;
    int m_nActive = -1;
};

// Runs the sheet for a document modally (the document's and the template list's properties
// command); database errors are shown and leave the sheet's work undone.
int RunPropertiesSheet(CTqDoc *doc, QWidget *parent = nullptr);
