// The desktop's own look of the program: Qt's own dialogs and standard buttons (print, page
// set-up, file, colour, font; OK, Cancel) in Chinese as every text of the program is, and the
// program's icon on every window.
#pragma once

#include <QIcon>
#include <QLocale>

class QApplication;
class QCoreApplication;
class QTranslator;

// Loads Qt's own translations into app: the system's language when it is Chinese, simplified
// Chinese otherwise. The translator belongs to app; nullptr when no translation was found.
QTranslator *InstallQtTranslations(QCoreApplication &app, const QLocale &system = QLocale::system());

// The program's icon, drawn at the sizes window managers ask for.
QIcon ProgramIcon();

// Both of the above, and window titles that are each window's own caption.
void SetUpProgramLook(QApplication &app);
