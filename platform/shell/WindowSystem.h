// What the program asks of the window system beyond Qt: the keyboard's lock keys, and a picture
// the window system itself keeps drawn in a window while the program is busy. Both are read or
// set through X11 when the program runs on it; elsewhere (offscreen, another platform) they are
// not known or not done, and the callers show nothing rather than a guess.
#pragma once

#include <optional>

class QImage;
class QWidget;

namespace platform {

struct KeyLocks {
    bool caps = false; // Caps Lock: letters come in upper case
    bool num = false;  // Num Lock: the keypad types digits
};

// The lock keys' state now; none when the window system does not tell it.
std::optional<KeyLocks> ReadKeyLocks();

// While it lives, ReadKeyLocks answers locks (tests: a keyboard with Caps Lock on, or one whose
// state cannot be read).
class ScopedKeyLocks {
public:
    explicit ScopedKeyLocks(std::optional<KeyLocks> locks);
    ~ScopedKeyLocks();
    ScopedKeyLocks(const ScopedKeyLocks &) = delete;
    ScopedKeyLocks &operator=(const ScopedKeyLocks &) = delete;

private:
    std::optional<std::optional<KeyLocks>> m_previous;
};

// Makes picture (the window's size) the background the window system draws wherever window is
// uncovered, before any paint of the program's and without it: a window shown while the
// program's thread is busy with work stays readable when another window over it goes away. The
// window's native window is made if it has none. False where the window system cannot (not X11,
// a colour depth other than 24 or 32 bits).
bool KeepPictureDrawn(QWidget &window, const QImage &picture);

} // namespace platform
