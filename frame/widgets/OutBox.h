// The information box: a list of the check messages the grid views write and of what commands
// did, one line under another, the newest last and in view. It is created hidden at the bottom of the main
// frame; the views show it when they have something to say.
//
// It tells the story of the current work: a new session starts it empty, and when new work
// begins the lines before it are greyed and set apart under the one dividing line, so that an
// old failure is never read as the result of what follows it. Two kinds of lines make the
// current work: what a command did (a report: "已存盘：…", "复制完毕：…"), which stays until
// newer work greys it, and what a view says about the place the caret is in (the subject of
// the row, a save's check of the rows), which the view replaces as the caret moves on.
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
    // Adds what a command did; it stays when a view replaces its own lines.
    void AddReport(const QString &text);
    // Takes away the current work's lines that a view wrote; reports and the lines of earlier
    // work stay.
    void ClearViewLines();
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
