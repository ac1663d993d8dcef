// The statement a trigger was made with, for an upgrade that must tell which rule an older
// file's triggers follow.
#pragma once

#include <QString>

namespace platform {

class Database;

// The CREATE TRIGGER statement of the trigger of that name (case ignored); empty when the file
// has none or no file is open.
QString TriggerSql(const Database &db, const QString &trigger);

} // namespace platform
