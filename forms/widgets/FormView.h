// The plain window of a grid document: the displayed columns under their captions and the
// table rows as the document's cell contract gives them, read only. Form kinds that bring a
// view of their own register it with RegisterFormView.
#pragma once

#include "platform/shell/View.h"

#include <functional>

class QTableWidget;

class CFormView : public platform::View {
    Q_OBJECT
public:
    CFormView();

    void OnInitialUpdate() override;
    void OnUpdate(platform::View *sender, long hint, QObject *hintObject) override;
    QTableWidget *Table() const { return m_pTable; }

private:
    void Reload();
    QTableWidget *m_pTable;
};

using FormViewFactory = std::function<platform::View *()>;
// The view of a form kind; CFormView when none is registered.
void RegisterFormView(int nFlag, FormViewFactory factory);
platform::View *CreateFormView(int nFlag);
