// Save as text: the system's grid text format and what the save-as-text wizard needs around it.
//
// Grid text: one line per table row of the document, the texts of the chosen displayed
// columns in column order separated by one tab, an empty cell of a "NUMBER" column written as
// "0", every line (the last too) ended by carriage return and line feed, no header line, the
// characters in GBK. The cells are written as the document holds them: no scale, number format
// or alignment of the export's own.
//
// The chosen columns of a form are remembered in SysCsTab of the year data file: Cs 1358, CsN
// the form kind, CsNa the form number as decimal text, CsVal a blank followed by "%d " for each
// chosen column (its 0-based position among the displayed columns).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CTqDoc;

namespace platform {
class Database;
}

namespace gridtext {

constexpr int kCsColumnChoice = 1358;

// The eleven columns of the wizard's column list: titles and widths in pixels.
QStringList ColumnListTitles();
QList<int> ColumnListWidths();
// The texts of the list row of one displayed column (position from 0).
QStringList ColumnListRow(const CTqDoc &doc, int displayed);
// The label of a scale factor -6 to 6 (原数 for 0); empty outside.
QString ScaleLabel(int scale);

// Whether the displayed column's type begins with "NUMBER".
bool IsNumberColumn(const CTqDoc &doc, int displayed);
// The text of the chosen columns, lines ended by a line feed only.
QString BuildText(const CTqDoc &doc, const QList<int> &chosen);
// Line feeds become carriage return and line feed (the preview and the file).
QString ToCrLf(const QString &text);

// The file's bytes: CRLF line ends, GBK. False when a character has no GBK form; line (from 1)
// and character then name the first one.
bool EncodeFile(const QString &text, QByteArray &bytes, int *line = nullptr, QString *character = nullptr);

enum class WriteResult { Written, NotGbk, OpenFailed, WriteFailed };
// Writes the text to path as EncodeFile gives it, replacing an existing file only once the
// whole file is written. message gets what to tell the operator when it did not work.
WriteResult WriteFile(const QString &path, const QString &text, QString *message = nullptr);

// The remembered choice: CsVal text and back.
QString ChoiceText(const QList<int> &chosen);
bool IsChosen(const QString &choiceText, int position);
QString LoadChoice(platform::Database *db, int nFlag, int nForm);
// Replaces the form's row (delete, then insert) in one transaction.
void SaveChoice(platform::Database *db, int nFlag, int nForm, const QList<int> &chosen);

// The path the wizard proposes: the document's text file name, with a name on the old floppy
// drive "A:\" moved into the user's documents folder.
QString ProposedPath(const QString &textFileName);
// The user's documents folder (the home folder when the system names none).
QString DocumentsFolder();

} // namespace gridtext
