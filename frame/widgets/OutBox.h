// The information box: a list of the check messages the grid views write and of what commands
// did, one line under another, the newest last and in view. It is created hidden at the bottom of the main
// frame; the views show it when they have something to say.
//
// It tells the story of the current work: a new session starts it empty, and when new work
// begins the lines before it are greyed and set apart under the one dividing line, so that an
// old failure is never read as the result of what follows it.
#pragma once

#include "frame/widgets/TqBar.h"

class QListWidget;

class COutBox : public CTqBar {
    Q_OBJECT
public:
    enum { IDC_LIST = 1302 };

    explicit COutBox(QWidget *parent = nullptr);
    QListWidget *GetInfoList() const { return m_pList; }

    // Empties the box (a new login).
    void Clear();
    // Greys every line not yet marked and moves the dividing line under them; nothing when
    // there is no current line.
    void MarkOlder();
    // Whether a line of the list belongs to earlier work.
    static bool IsOlder(int row, const QListWidget &list);
    // The dividing line's text.
    static QString OlderDivider();

private:
    QListWidget *m_pList;
};
