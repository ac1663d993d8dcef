// Facts of the product itself that more than one layer shows: its title.
#pragma once

#include <QString>

// The product title: the application's caption and string resources 128 and 57344.
QString ProductTitle();
