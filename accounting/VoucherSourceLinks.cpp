// Finds the generator's links among the running program's services.
#include "accounting/VoucherSourceLinks.h"

#include "app/FrameworkApp.h"
#include "app/TqDataType.h"

#include <QList>

IVoucherSourceLinks *FindVoucherSourceLinks(const QList<CTqDataType *> &modules) {
    for (const CTqDataType *module : modules)
        if (CFrameworkApp *app = module ? module->GetApplication() : nullptr)
            return app->GetWindowServices().Get<IVoucherSourceLinks>();
    return nullptr;
}
