// Commands, keys and outside services shared by the list control, the tree control and the list view.
//
// Message boxes and modal runs go through platform/shell, popup menus and the calculator through
// the dialog base's services (WidgetServices.h). The further services lists and trees need
// (help, icons, printing) are hooks here, so that the application plugs its own in without the
// controls depending on it. The defaults work without any set-up.
#pragma once

#include <QString>
#include <functional>

class QIcon;
class QMenu;
class QWidget;

// The command set that lists and trees share (ids of menus 300 and 302).
namespace ListCmd {
enum : int {
    Calculator = 43002,
    New = 43004,
    Open = 43005,
    Modify = 43006,
    Delete = 43007,
    ViewLargeIcon = 43008,
    ViewSmallIcon = 43009,
    ViewList = 43010,
    ViewReport = 43011,
    Up = 43012,
    Down = 43013,
    Invert = 43025,
    PageSetup = 57605,
    PrintSetup = 57606,
    Print = 57607,
    Copy = 57634,
    Cut = 57635,
    Find = 57636,
    Paste = 57637,
    FindNext = 57640,
    SelectAll = 57642,
    Help = 57670,
};
}

// First private clipboard format number; each list kind owns one number of this range.
constexpr unsigned kFirstPrivateClipFormat = 0x200;

struct ListServices {
    // The application's help in its contents mode.
    std::function<void(QWidget *parent)> help;
    // Program icon by resource id.
    std::function<QIcon(unsigned id)> loadIcon;
    // List printing and list page setup; while unset the print commands are disabled.
    std::function<void(QWidget *list, int key, const QString &title, const QString &dbPath)> printList;
    std::function<void(QWidget *list, int key, const QString &title, const QString &dbPath)> pageSetup;
    std::function<void(QWidget *parent)> printSetup;
};

// The process-wide services; tests and the application replace members as they need.
ListServices &GetListServices();
// Puts every member back to its default.
void ResetListServices();
