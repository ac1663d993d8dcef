/*
 * Builds the one slot table on first call, empty until filled.
 */
#include "frame/widgets/LoginServices.h"

CLoginServices &LoginServices() {
    static CLoginServices services;
    return services;
}
