// The grid window of a grid document: the grid view bound to the document's cells. It shows
// the form's title, the column captions, the head and foot cells and the table rows as the
// document's cell contract gives them, and edits them in place when the document is not read
// only. Form kinds that bring a view of their own register it with RegisterFormView.
#pragma once

#include "forms/widgets/TqFormView.h"

#include <functional>

class CTqDoc;

class CFormView : public CTqFormView {
    Q_OBJECT
public:
    CFormView();

    CTqDoc *Model() const;

    void OnInitialUpdate() override;
    void OnUpdate(platform::View *sender, long hint, QObject *hintObject) override;

    void DefineLayout() override;
    void GetCellInfo(int row, int col, const QString &region, QString &cellText, QString &pattern, int &size1,
                     int &size2, bool entering) override;
    void SetCellText(int row, int col, const QString &region, const QString &text) override;
    void AddRows(int n) override;
    void InsertDeleteRows(int row, int lastOldRow, int count) override;
    void DrawBody(CGridDC &dc) override;
    void DrawCell(CGridDC &dc, int row, int col, const QString &region) override;
};

using FormViewFactory = std::function<platform::View *()>;
// The view of a form kind; CFormView when none is registered.
void RegisterFormView(int nFlag, FormViewFactory factory);
platform::View *CreateFormView(int nFlag);
