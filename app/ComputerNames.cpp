/*
 * Reads the host name, cut to 15 characters, and the user name from USER, else USERNAME.
 */
#include "app/ComputerNames.h"

#include <QSysInfo>
#include <QtGlobal>

QString GetComputerNameText() {
    return QSysInfo::machineHostName().left(15);
}

QString GetUserNameText() {
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("USERNAME");
    return name;
}
