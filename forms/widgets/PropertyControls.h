// Controls of the document properties dialogs (column and head/foot field dialogs): radio
// buttons and spin boxes named by their control number, and a box of radio buttons that exclude
// each other only within it.
#pragma once

#include <QString>
#include <initializer_list>

class CBuddySpin;
class QGroupBox;
class QRadioButton;
class QWidget;

namespace propctl {

QRadioButton *Radio(const QString &text, int id, QWidget *parent);
CBuddySpin *Spin(int id, QWidget *parent);
// A group box (titled when title is not empty) holding the buttons in one row, as one exclusive
// group.
QGroupBox *RadioBox(const QString &title, std::initializer_list<QRadioButton *> buttons, QWidget *parent);

} // namespace propctl
