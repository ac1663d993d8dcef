// Resources of the administration and the login dialogs: the pictures of the account-set
// search (bitmaps 405 to 407), the account-set icon of the login list (608) and the calendar
// icon of the business-month list (609).
#pragma once

namespace resources {

void RegisterAdminResources();

} // namespace resources
