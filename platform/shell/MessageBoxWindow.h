// The window of a message box: built apart from showing it, so that its size can be checked.
#pragma once

#include <QList>
#include <QString>

#include <memory>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace platform {

// The box MessageBox shows, with its buttons in the order of the style's answers
// (answers[i] belongs to buttons[i]). It is at least wide enough for its whole title: a short
// message never leaves the caption cut to "Norv… 管理" by the title bar.
struct MessageBoxWindow {
    std::unique_ptr<QMessageBox> box;
    QList<QAbstractButton *> buttons;
    QList<int> answers;
};
MessageBoxWindow BuildMessageBox(const QString &text, const QString &caption, unsigned style,
                                 QWidget *parent);

// The width a window needs for its title bar to show caption whole: the text in the title
// font with room for the window's icon and its buttons.
int TitleBarWidth(const QString &caption, const QWidget &window);

} // namespace platform
