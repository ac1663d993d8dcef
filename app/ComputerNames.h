// The names the operation log records: this computer's and the user's.
#pragma once

#include <QString>

QString GetComputerNameText();
QString GetUserNameText();
