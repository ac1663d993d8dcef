/*
 * Holds the one login services object, built on first use.
 */
#include "app/widgets/LoginServices.h"

CLoginServices &LoginServices() {
    static CLoginServices services;
    return services;
}
