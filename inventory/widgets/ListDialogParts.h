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

// The connection a list reads through when it keeps its reading open between the headers it shows
// and the lines its commands read: one of its own on the file of db, reading only, kept from one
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

// A list's reading whose commands compare the lines of the documents they act on
// (CGoodsBillListReading, CSettlementListReading). The headers are read and shown at once and no
// line after them: where the reading may wait it stays open (a read transaction of the list's own
// connection on a file with a write-ahead log, which holds up no writer) until the list is read
// again or closes, and a command reads the lines of just the documents it acts on, as of the
// moment the headers were read. Elsewhere the lines of every document listed are read with the
// headers. A failure leaves nothing as read, so that every command on the list is refused until it
// is read again.
template <class Reading, class Rows> class CLinesAtCommand {
public:
    // Starts a reading through db: headers(reading) reads the headers into rows; unless the
    // reading may wait, the lines of every row are read at once too and the reading ends.
    template <class ReadHeaders>
    void Start(platform::Database &db, bool mayWait, Rows &rows, const ReadHeaders &headers) {
        Stop();
        auto reading = std::make_unique<Reading>(db);
        try {
            headers(*reading);
            if (mayWait)
                m_reading = std::move(reading);
            else
                reading->ReadLines(rows);
        } catch (...) {
            rows.clear();
            throw;
        }
    }
    // Gives the rows a command acts on (taken from rows, the list's) their lines as of the
    // headers' moment: read now while the reading waits, else already read with the headers.
    void ReadLinesOf(Rows &chosen, Rows &rows) {
        if (!m_reading)
            return;
        try {
            m_reading->ReadLinesOf(chosen);
        } catch (...) {
            Stop();
            rows.clear();
            chosen.clear();
            throw;
        }
    }
    // Ends the reading; the owner stops it before the connection it reads through closes.
    void Stop() { m_reading.reset(); }
    // Whether the reading stays open for the commands' lines.
    bool Waiting() const { return m_reading != nullptr; }

private:
    std::unique_ptr<Reading> m_reading;
};
