// The unified-management environment (统管账务环境): what one central account set hands to another
// in an environment file ("*.tgj"): its income and expenditure items with their links (SysCsTab
// 9102 to 9104), its budget subjects with their code widths (9105, Lkx, Mujie) and the structure of
// its income and expenditure table forms (forms of kind 140 with their page settings, 9107). A
// 收支表 form never opened in the set is exported as it is first opened, and the report says so.
//
// The file is an SQLite database, written under a temporary name and moved into place when
// complete. The import overwrites the chosen parts in the central account set (and the table
// forms also in every unit's file). An import of items or budget subjects imports nothing while a
// unit's year data file does not open (it might hold vouchers); an import of the table structure
// alone passes over such a unit after saying so. Items and budget subjects are refused when a
// unit already has vouchers, and when the file's code widths differ from the central account
// set's while its income and expenditure table holds rows coded with the present widths; those
// checks are made and said first, with no lock held, and again under the central file's write
// lock, where a refusal writes nothing and is said once the lock is given back.
#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace platform {
class Database;
}

class CTgEnvironment {
public:
    enum Part { kItems = 1, kBudgetSubjects = 2, kTableStructure = 4 };

    explicit CTgEnvironment(platform::Database &centralDb);

    // Writes the chosen parts into a new file at path (an existing file is replaced), and reports
    // what it wrote where. False with the reason said; nothing is left at path then, and an
    // earlier file there stays.
    bool Export(const QString &path, int parts);
    // Imports the chosen parts from the file at path. False when the file is missing or cannot be
    // opened, or, with items or budget subjects chosen, a unit's year data file does not open
    // (said, naming every such unit; nothing is imported then); refused parts are said, the others
    // are imported and reported by name, with the number of units passed over.
    bool Import(const QString &path, int parts);

private:
    // The parts of items and budget subjects imported (kItems, kBudgetSubjects); refusals said.
    int ImportItemsAndSubjects(platform::Database &file, int parts);
    // Why items and budget subjects may not be imported from file now: a unit's file that does not
    // open, a unit with vouchers, other code widths while P1 has rows. Empty: they may. Shows
    // nothing, so that it also runs under the central file's write lock.
    QString ItemsAndSubjectsRefusal(platform::Database &file, bool hasP2);
    // False when the file has no table forms (said). Units in passedOver, and units that do not
    // open (said, and added), are passed over.
    bool ImportTableStructure(platform::Database &file, QSet<int> &passedOver);

    platform::Database &m_central;
};

// The form numbers of the income and expenditure table forms (kind 140) of a year data file.
QList<int> TableForms(platform::Database &db);
// The forms and their page settings from source into dest in one transaction of dest, each
// replacing dest's form of its number; withTypes: dest's row-and-column types (9107) too. Forms of
// dest that source does not list keep their rows.
void CopyForms(const QList<int> &forms, platform::Database &source, platform::Database &dest, bool withTypes);
