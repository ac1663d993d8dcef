// Pieces the inventory master-data dialogs share: a warning box for a refusal text, and the
// layout of a list dialog (the list over OK and Cancel).
#pragma once

#include <QString>

#include <memory>

class CTqDlg;
class QWidget;
namespace platform {
class Database;
}

// Shows text as a warning; nothing for an empty text.
void WarnRefusal(const QString &text, QWidget *parent);
// Puts list above an OK and Cancel row into dlg and sizes it.
void LayOutListDialog(CTqDlg *dlg, QWidget *list, int width, int height);

// The connection a list reads through when it leaves its reading open between the headers it shows
// and the lines it reads after them: one of its own on the file of db, reading only, kept from one
// reading to the next, so that the open reading holds no transaction of the program's connection;
// db itself when the file cannot be opened twice.
class CListReadConnection {
public:
    platform::Database &For(platform::Database &db);
    // Whether a reading through conn (as For gave it) may stay open after its headers: only through
    // a connection of its own on a file with a write-ahead log; without one an open reading would
    // hold up every writer of the file, the inventory program's too.
    bool MayWait(const platform::Database &conn) const;
    ~CListReadConnection();

private:
    std::unique_ptr<platform::Database> m_own;
    bool m_wal = false;
};
