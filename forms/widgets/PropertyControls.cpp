// Controls of the document properties dialogs; see the header.
#include "forms/widgets/PropertyControls.h"

#include "forms/widgets/BuddySpin.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

namespace propctl {

// The number becomes the object name as decimal text, so id 1002 is looked up as "1002".
QRadioButton *Radio(const QString &text, int id, QWidget *parent) {
    auto *r = new QRadioButton(text, parent);
    r->setObjectName(QString::number(id));
    return r;
}

CBuddySpin *Spin(int id, QWidget *parent) {
    auto *s = new CBuddySpin(parent);
    s->setObjectName(QString::number(id));
    return s;
}

QGroupBox *RadioBox(const QString &title, std::initializer_list<QRadioButton *> buttons, QWidget *parent) {
    auto *box = new QGroupBox(title, parent);
    auto *row = new QHBoxLayout(box);
    // A button group is exclusive by default, so the choice is made among these buttons alone. As
    // a child of the box, the group goes when the box does.
    auto *group = new QButtonGroup(box);
    for (QRadioButton *r : buttons) {
        row->addWidget(r);
        group->addButton(r);
    }
    return box;
}

} // namespace propctl
