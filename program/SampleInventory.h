// A small sample of the related inventory data file that another application (a purchase, sales
// and stock program) keeps beside a year data file, for trying the voucher generator, the bill
// lists and the book comparison without that program: <year>.CHD next to the year file, with
// class groups of goods with tax rates and reference costs, two warehouses with opening stock,
// suppliers, customers and using units in class groups, cash accounts, operators, the
// business-month calendar of the year file, the options that give purchase and sales vouchers
// their tax lines, and purchase and sales bills (most of them confirmed) of the first two months.
//
// The file is written as that application leaves it: with the rollback journal (no WAL beside
// it), dated in the year of the year file, and linked back to the year file's folder as the
// generator's set-up links it. An existing file is never overwritten.
#pragma once

#include <QString>

// Writes the sample beside yearFile; the path written, or empty with why in error.
QString WriteSampleInventory(const QString &yearFile, QString &error);
