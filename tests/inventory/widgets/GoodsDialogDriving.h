// Driving the goods dialogs as an operator does, for the goods tests of this folder: texts typed
// key by key (Chinese as an input method hands it over), OK clicked, and the wait for a file
// another program holds answered as scripted.
#pragma once

#include "app/BusyFileWait.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace goodsdriving {

// The wait's view: counts how often it was told of the wait and answers as scripted.
class ScriptedWait : public IBusyWaitView {
public:
    ScriptedWait(int &shown, const bool &cancel) : m_shown(shown), m_cancel(cancel) {}
    bool Waiting(const QString &, int, int) override {
        ++m_shown;
        return !m_cancel;
    }

private:
    int &m_shown;
    const bool &m_cancel;
};

// Replaces the text as typed: ASCII by keys, anything else as an input method hands it over.
inline void Retype(QLineEdit *edit, const QString &text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    bool ascii = true;
    for (QChar ch : text)
        ascii = ascii && ch.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(edit, text);
        return;
    }
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(edit, &commit);
}

inline void ClickOk(QDialog &d) {
    QPushButton *ok = d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

} // namespace goodsdriving
