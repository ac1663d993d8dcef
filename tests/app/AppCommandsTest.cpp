// Which system commands an operator may use: by operator number, right and open documents.
#include "app/AppCommands.h"

#include <QStringList>
#include <gtest/gtest.h>

// Operator 101 passes most of these rules without holding a right, but the data relation check and
// special print refuse even 101 without a fitting code. The number must match as a whole: 1010 is
// refused where 101 passes.
TEST(AppCommandsTest, EnableRulesByOperatorRightAndDocument) {
    struct Case {
        int command;
        const char *opno;
        // A right opens its own commands only: 0006 lets operator 102 back up but not restore. The
        // relation check accepts either 0003 or 0004.
        QStringList rights;
        // An open document blocks backup, restore, relogin, SQL maintenance and data file
        // compaction even for an operator who may use them, while log compaction, the password
        // change and the relation check stay enabled.
        bool document;
        bool enabled;
    } cases[] = {
        {ID_VIEW_LOG, "101", {}, false, true},
        {ID_VIEW_LOG, "102", {"0001", "0007"}, false, false},
        {ID_COMPACT_LOG_FILE, "101", {}, true, true},
        {ID_COMPACT_LOG_FILE, "102", {"0001"}, false, false},
        {ID_SQL_MAINTENANCE, "101", {}, false, true},
        {ID_SQL_MAINTENANCE, "101", {}, true, false},
        {ID_SQL_MAINTENANCE, "102", {"0007"}, false, true},
        {ID_SQL_MAINTENANCE, "102", {"0007"}, true, false},
        {ID_SQL_MAINTENANCE, "102", {"0006"}, false, false},
        {ID_BACKUP, "102", {"0006"}, false, true},
        {ID_BACKUP, "102", {"0006"}, true, false},
        {ID_BACKUP, "101", {}, false, true},
        {ID_RESTORE, "102", {"0006"}, false, false},
        {ID_RESTORE, "101", {}, false, true},
        {ID_RESTORE, "101", {}, true, false},
        {ID_RELOGIN, "102", {}, false, true},
        {ID_RELOGIN, "101", {}, true, false},
        {ID_CHANGE_PASSWORD, "102", {}, true, true},
        {ID_DATA_RELATION_CHECK, "102", {"0004"}, false, true},
        {ID_DATA_RELATION_CHECK, "102", {"0003"}, true, true},
        {ID_DATA_RELATION_CHECK, "101", {"0001"}, false, false},
        {ID_SPECIAL_PRINT, "102", {"0005"}, false, true},
        {ID_SPECIAL_PRINT, "101", {}, false, false},
        {ID_OPERATORS, "101", {}, false, true},
        {ID_OPERATORS, "1010", {}, false, false},
        {ID_NEW_YEAR_FILE, "102", {"0001"}, false, false},
        {ID_YEAR_FILE_INFO, "101", {}, false, true},
        {ID_YEAR_END_TRANSFER, "101", {}, false, true},
        {ID_BUSINESS_MONTHS, "102", {}, false, false},
        {ID_COMPACT_DATA_FILE, "101", {}, false, true},
        {ID_COMPACT_DATA_FILE, "101", {}, true, false},
        {ID_IMPORT_STANDARD, "102", {}, false, false},
        {ID_IMPORT_STANDARD, "101", {}, true, false},
        {ID_EXPORT_STANDARD, "101", {}, false, true},
        {57664, "", {}, true, true}, // About has no rule
    };
    for (const Case &c : cases) {
        // A new state for each row keeps one operator's rights from reaching the next.
        CAppCommandState state;
        state.strOperatorNo = QString::fromLatin1(c.opno);
        const QStringList rights = c.rights;
        // The lambda holds its own copy of the list, so the state does not depend on the table
        // row.
        state.hasRight = [rights](const QString &code) { return rights.contains(code); };
        state.bActiveMdiChild = c.document;
        EXPECT_EQ(IsAppCommandEnabled(c.command, state), c.enabled)
            << c.command << " " << c.opno << " " << rights.join(',').toStdString() << " doc=" << c.document;
    }
}
