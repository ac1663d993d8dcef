// Pieces the inventory master-data dialogs share: a warning box for a refusal text, and the
// layout of a list dialog (the list over OK and Cancel).
#pragma once

#include "platform/shell/DbErrorBoundary.h"

#include <QObject>
#include <QString>
#include <QTimer>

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

// A list's reading in two steps (CGoodsBillListReading, CSettlementListReading): the headers at
// once, what the list's commands compare (the lines) right after the list is first painted or at
// its first command, whichever comes first, as of the moment the headers were read. A failure
// leaves nothing as read, so that every command on the list is refused until it is read again.
template <class Reading, class Rows> class CLinesAfterPaint {
public:
    // Starts a reading through db: headers(reading) reads the headers into rows; unless the
    // reading may wait, the lines are read at once too.
    template <class ReadHeaders>
    void Start(platform::Database &db, bool mayWait, Rows &rows, const ReadHeaders &headers) {
        Stop();
        m_reading = std::make_unique<Reading>(db);
        try {
            headers(*m_reading);
            if (!mayWait)
                Finish(rows);
        } catch (...) {
            Fail(rows);
            throw;
        }
    }
    // Reads the lines still to be read into rows.
    void Finish(Rows &rows) {
        if (!m_reading)
            return;
        try {
            m_reading->ReadLines(rows);
        } catch (...) {
            Fail(rows);
            throw;
        }
        m_reading.reset();
    }
    // Called after each paint of the list: the lines are read once the event loop is back.
    void Painted(QObject *list, Rows &rows) {
        if (!m_reading || m_bQueued)
            return;
        m_bQueued = true;
        QTimer::singleShot(0, list,
                           [this, &rows] { platform::GuardDbErrors([this, &rows] { Finish(rows); }); });
    }
    // Ends the reading; the owner stops it before the connection it reads through closes.
    void Stop() {
        m_reading.reset();
        m_bQueued = false;
    }
    bool Pending() const { return m_reading != nullptr; }

private:
    void Fail(Rows &rows) {
        m_reading.reset();
        rows.clear();
    }
    std::unique_ptr<Reading> m_reading;
    bool m_bQueued = false;
};
