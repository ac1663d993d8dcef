// The payroll document windows' keys.
#include "payroll/widgets/PayrollAccelerators.h"

#include "platform/shell/ResourceRegistry.h"

#include <QKeySequence>

// Adds the key table 313 to the shared resource registry, pairing each key combination with one
// command id. Several commands have two keys: Ctrl+C and Ctrl+Insert both send 57634, Ctrl+X and
// Shift+Delete 57635, Ctrl+V and Shift+Insert 57637, Ctrl+Z and Alt+Backspace 57643, so a changed
// id has to be changed in both entries. The table knows nothing of the window that gets the
// command: 43012 and 43013 turn pages in the payslip window but change the person in the annual
// sheet. A combination may stand here only once, whereas an id may be repeated.
void RegisterPayrollAccelerators() {
    using resources::Accelerator;
    // Builds one entry, the key sequence first and the command id second, in the order of
    // Accelerator's fields. QKeyCombination accepts a bare key such as Qt::Key_F5 as well as a key
    // joined to a modifier, so both kinds go through the same helper. For example, Ctrl+PageUp
    // with 43012 gives a sequence of a single key press and the id that the annual sheet's view
    // knows as kCmdPrevious. The ids are plain numbers here, so the compiler does not notice when
    // a view's constant changes; the two must be kept equal by hand.
    const auto key = [](QKeyCombination k, int id) { return Accelerator{QKeySequence(k), id}; };
    // F5 computes the pay sheet; a second command on the same key could never be reached, so the
    // key has this one command only. Ctrl+F4 closes the window, as in every form window.
    resources::ResourceRegistry::Instance().AddAccelerators(313, {
                                                                     key(Qt::CTRL | Qt::Key_A, 57642),
                                                                     key(Qt::CTRL | Qt::Key_B, 43401),
                                                                     key(Qt::CTRL | Qt::Key_C, 57634),
                                                                     key(Qt::CTRL | Qt::Key_F, 57636),
                                                                     key(Qt::CTRL | Qt::Key_H, 57641),
                                                                     key(Qt::CTRL | Qt::Key_L, 43402),
                                                                     key(Qt::CTRL | Qt::Key_N, 57600),
                                                                     key(Qt::CTRL | Qt::Key_O, 57601),
                                                                     key(Qt::CTRL | Qt::Key_P, 57607),
                                                                     key(Qt::CTRL | Qt::Key_S, 57603),
                                                                     key(Qt::CTRL | Qt::Key_T, 43400),
                                                                     key(Qt::CTRL | Qt::Key_V, 57637),
                                                                     key(Qt::ALT | Qt::Key_Backspace, 57643),
                                                                     key(Qt::Key_Delete, 43007),
                                                                     key(Qt::SHIFT | Qt::Key_Delete, 57635),
                                                                     key(Qt::Key_F1, 57670),
                                                                     key(Qt::SHIFT | Qt::Key_F1, 57669),
                                                                     key(Qt::Key_F12, 43002),
                                                                     key(Qt::Key_F3, 57640),
                                                                     key(Qt::Key_F5, 44104),
                                                                     key(Qt::Key_F6, 57680),
                                                                     key(Qt::SHIFT | Qt::Key_F6, 57681),
                                                                     key(Qt::CTRL | Qt::Key_Insert, 57634),
                                                                     key(Qt::SHIFT | Qt::Key_Insert, 57637),
                                                                     key(Qt::CTRL | Qt::Key_PageDown, 43013),
                                                                     key(Qt::CTRL | Qt::Key_PageUp, 43012),
                                                                     key(Qt::CTRL | Qt::Key_Return, 43404),
                                                                     key(Qt::SHIFT | Qt::Key_Return, 43403),
                                                                     key(Qt::CTRL | Qt::Key_X, 57635),
                                                                     key(Qt::CTRL | Qt::Key_Y, 57644),
                                                                     key(Qt::CTRL | Qt::Key_Z, 57643),
                                                                     key(Qt::CTRL | Qt::Key_F4, 57602),
                                                                 });
}
