// The grid window of a grid document.
#include "forms/widgets/FormView.h"

#include <QHash>

namespace {
// The table is created on first use, so a registration works however early it runs. Registering a
// flag again replaces its factory.
QHash<int, FormViewFactory> &ViewFactories() {
    static QHash<int, FormViewFactory> factories;
    return factories;
}
} // namespace

CFormView::CFormView() {
    setObjectName(QStringLiteral("FormView"));
}

void RegisterFormView(int nFlag, FormViewFactory factory) {
    ViewFactories().insert(nFlag, std::move(factory));
}

platform::View *CreateFormView(int nFlag) {
    // An unregistered flag yields an empty function, which selects the default view.
    const FormViewFactory factory = ViewFactories().value(nFlag);
    return factory ? factory() : new CFormView();
}
