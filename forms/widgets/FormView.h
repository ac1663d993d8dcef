// The grid window of a grid document that has no view of its own: the grid view bound to the
// document (CForthView). Form kinds that bring a view of their own register it with
// RegisterFormView; every other form opens in a CFormView.
#pragma once

#include "forms/widgets/ForthView.h"

#include <functional>

class CFormView : public CForthView {
    Q_OBJECT
public:
    CFormView();

    CTqDoc *Model() const { return GetTqDoc(); }
};

using FormViewFactory = std::function<platform::View *()>;
// The view of a form kind; CFormView when none is registered.
void RegisterFormView(int nFlag, FormViewFactory factory);
platform::View *CreateFormView(int nFlag);
