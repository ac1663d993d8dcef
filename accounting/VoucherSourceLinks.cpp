// The installed links of generated vouchers.
#include "accounting/VoucherSourceLinks.h"

namespace {
IVoucherSourceLinks *g_links = nullptr;
}

void SetVoucherSourceLinks(IVoucherSourceLinks *links) {
    g_links = links;
}

IVoucherSourceLinks *GetVoucherSourceLinks() {
    return g_links;
}
