// The print page of a card view: title, title and body fonts with their colours, paper,
// margins, orientation and the screen size the card layout was made for.
//
// The record lives in SysCsTab of the system parameter database under Cs 9003, one row per
// value: CsN the caller's key, CsNa the value's code as decimal text, CsVal the value as text.
// Only the title and the screen size are always written; every other value is written only
// when it differs from its default, so a record of defaults is three rows. Lengths are tenths
// of a millimetre. After Load the record holds width and length of the page as printed
// (swapped for landscape); Save writes them as the record holds them, and the dialog holds them
// in portrait form.
#pragma once

#include "forms/FormPageSettings.h"

#include <QPair>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

class CListViewPrintSettings {
public:
    static constexpr int kCs = 9003;

    CListViewPrintSettings();

    // Reads the key's rows; values without a row keep their defaults.
    void Load(platform::Database *db);
    // Replaces the key's rows, in one transaction.
    void Save(platform::Database *db) const;
    // Writes only the values that differ from loaded (the record as the dialog loaded it), each
    // onto its own row, so that a value another copy stored meanwhile and this user left alone
    // stays. False, nothing written, when nothing differs (listpage::SaveChangedRows).
    bool SaveChanges(platform::Database *db, const CListViewPrintSettings &loaded) const;

    // The rows Save writes, as (code, value) pairs in code order.
    QList<QPair<int, QString>> RowsToWrite() const;

    int m_nKey = 0;
    QString m_strTitle;
    int m_nLeft = 200, m_nTop = 200, m_nRight = 200, m_nBottom = 200;
    int m_nWidth = 2100, m_nLength = 2970;
    int m_crTitle = 0, m_crBody = 0;
    int m_bLandscape = 0;
    int m_nScreenWidth = 0, m_nScreenHeight = 0;
    CLogFont m_titleFont;
    CLogFont m_bodyFont;

    static CLogFont DefaultTitleFont();
    static CLogFont DefaultBodyFont();
};

namespace listpage {

// The page setup of one list as SysCsTab keeps it: (code, value) rows under Cs cs and CsN key, a
// value at its default having no row. Writes, in one transaction, only the codes whose row differs
// between rows and loaded (the rows of the setup as its dialog loaded it): a changed value
// replaces the row of its code, one set back to its default has its row deleted; every other row
// stays as stored, another copy's landscape beside a margin typed here included. False, with
// nothing written, when no code differs. Raises platform::DbError, writing nothing.
bool SaveChangedRows(platform::Database *db, int cs, int key, const QList<QPair<int, QString>> &rows,
                     const QList<QPair<int, QString>> &loaded);

// The paper list of the dialog, in order.
QStringList PaperList();
// The combo text of a paper: "%d x %d".
QString PaperText(int width, int length);
// The combo's text on opening: the first list entry that begins with PaperText, else that text
// followed by " 自定义"; index is the entry's position or -1.
QString PaperComboText(int width, int length, int *index = nullptr);
// Reads a typed paper: leading blanks cut; the first integer is the width and the text must
// begin with exactly its decimal digits (so "x 600" and "0800 x 600" are refused); the length
// is the integer after the next digit (0 when none follows). False: no valid width.
bool ParsePaperText(const QString &text, int &width, int &length);

// The checks of OK in order; the first failure names its control and message.
enum Control { Paper, LeftMargin, TopMargin, ScreenWidth };
struct Check {
    int control = -1; // -1: passed
    QString message;
    bool Passed() const { return control < 0; }
};
// Checks the typed paper and numbers; on success width and length hold the paper.
Check CheckPage(const QString &paperText, int left, int top, int right, int bottom, int screenWidth,
                int screenHeight, int &width, int &length);

} // namespace listpage
