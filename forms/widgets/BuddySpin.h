// An edit field with up and down arrows for a whole number in a range, as the properties pages
// use it: the field takes any number typed (the dialog checks the range on OK and names the
// field), the arrows step within the range.
#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

class CBuddySpin : public QWidget {
    Q_OBJECT
public:
    explicit CBuddySpin(QWidget *parent = nullptr);

    void SetRange(int low, int high);
    int Low() const { return m_low; }
    int High() const { return m_high; }
    void SetPos(int value);
    // The number typed in the field; false when it is not one.
    bool Value(int &value) const;
    // Value() and within the range.
    bool InRange(int &value) const;
    QLineEdit *Edit() const { return m_edit; }

signals:
    // The field lost the focus after a change, or an arrow changed it.
    void Left();

private:
    void Step(int delta);
    QLineEdit *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_low = 0;
    int m_high = 100;
};
