// What view-less printing needs without a window: placed text items of free-form pages (with
// their stored form and their line cutting at GBK character boundaries), the page setup of one
// list (SysCsTab code 9002) and the page layout of a printed list (rows per page, page count,
// page numbers in head and foot lines, column widths fitted to the paper).
//
// Lengths are tenths of a millimetre until printing turns them into printer dots.
#pragma once

#include "forms/FormPageSettings.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

// One placed text of a free-form page.
class CPrintTextItem {
public:
    QString m_strName;  // the field's name, printed for user fields
    QString m_strValue; // filled in by the caller before printing
    int m_nField = 0;   // 1000 and above: a user field
    int m_nX = 0, m_nY = 0;
    int m_nHeight = 16;
    int m_nWeight = 400;
    int m_bItalic = 0;
    int m_nUnderline = 0;
    int m_nWidth = 0; // characters (GBK bytes) before the text wraps; 0: no wrapping
    QString m_strFace = QStringLiteral("宋体");

    bool operator==(const CPrintTextItem &) const = default;

    // The text that prints: the name for a user field, else the value.
    QString PrintedText() const { return m_nField >= 1000 ? m_strName : m_strValue; }
    // CsVal of the item's stored row: "x y height weight italic underline+10*width face".
    QString StoredValue() const;
    // Resets the item and reads a stored row back.
    void ReadStored(int field, const QString &name, const QString &value);
};

// Cuts a text into lines of at most width GBK bytes (a width of 0 or less: one line; below 2:
// 2) without splitting a double-byte character.
QStringList SplitTextItem(const QString &text, int width);

class CListPrintSettings {
public:
    static constexpr int kCs = 9002;
    enum { Title = 0, PageHead = 1, PageFoot = 2, Body = 3 };

    CListPrintSettings();

    QString m_texts[3];  // title, page head, page foot
    CLogFont m_fonts[4]; // title, page head, page foot, body
    int m_colors[4] = {0, 0, 0, 0};
    int m_heights[4] = {120, 80, 80, 80};
    int m_margins[4] = {200, 200, 200, 200}; // left, top, right, bottom
    int m_nPaperWidth = 2100, m_nPaperLength = 2970;
    int m_bLandscape = 0;
    int m_nKey = 0;

    // Reads the key's rows from db; values without a row keep their defaults. Afterwards width
    // and length describe the paper as it lies (exchanged for landscape).
    void Load(platform::Database *db);
    // Replaces the key's rows in one transaction (throws DbError, leaving the old rows). The
    // paper must be held as for portrait paper.
    void Save(platform::Database *db) const;
    // Writes only the settings that differ from loaded (the settings as the dialog loaded them,
    // the paper held as for portrait paper in both), each onto its own row, so that a setting
    // another copy stored meanwhile and this user left alone stays. False, nothing written, when
    // nothing differs (listpage::SaveChangedRows).
    bool SaveChanges(platform::Database *db, const CListPrintSettings &loaded) const;
    // The rows Save writes: (setting number, value), the texts always, the rest only when it
    // differs from its default.
    QList<QPair<int, QString>> RowsToWrite() const;
};

namespace listprint {

// The page head or foot text cut at every "\r\n" (an empty text gives one empty line).
QStringList SplitLines(const QString &text);
// "%0" becomes the page, "%1" the page count; a "%" before any other character is dropped and
// the character kept; a "%" at the end is dropped.
QString ExpandPageNumbers(const QString &line, int page, int pages);
// Rows of the table on one page: the paper length less margins, head and foot lines, the title
// and the caption row, divided by the body row height; below 1 the paper is too short.
int RowsPerPage(int paperLength, int topMargin, int bottomMargin, int headLines, int headHeight,
                int footLines, int footHeight, int titleHeight, int bodyHeight);
// Pages for items rows, rowsPerPage to a page (at least one page).
int PageCount(int items, int rowsPerPage);
// Column widths fitted to space: each width × space / the sum of the widths.
QList<int> ScaleColumns(const QList<int> &widths, int space);
// The margin warning: the side word of the last margin smaller than the unprintable border
// (order left, top, right, bottom) followed by "边纸边距太小！"; empty when all fit.
QString MarginWarning(const int margins[4], int borderX, int borderY);

// The page setup dialog's paper check: width and length from the paper text (length keeps its
// value when no number follows); an empty answer passed, else the message.
QString CheckPaper(const QString &paperText, const int margins[4], int &width, int &length, int *control);

} // namespace listprint
