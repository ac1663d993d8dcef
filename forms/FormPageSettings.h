// The print page of one form: size, margins, row spacing, orientation, colours, four fonts and
// the column widths, stored per form in the year data file.
//
// A form is identified by its form kind nFlag and its field mode, the form number as text ("0"
// for the built-in form). TQPAGESET holds one row of 19 numbers per form, TQFONT four font rows
// (0 title, 1 head lines, 2 table, 3 foot lines) and FIELDWIDTH one width per column. Lengths
// are tenths of a millimetre. In memory PageWidth and PageLength are the page as printed; the
// table keeps them in portrait order, so a landscape form (PageCopies 0) is swapped on the way
// in and out.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CTqDataType;

namespace platform {
class Database;
}

// A font as the page settings keep it (the fields of the platform's logical font).
struct CLogFont {
    int lfHeight = 16;
    int lfWidth = 0;
    int lfEscapement = 0;
    int lfOrientation = 0;
    int lfWeight = 400;
    int lfItalic = 0;
    int lfUnderline = 0;
    int lfStrikeOut = 0;
    int lfCharSet = 134;
    int lfOutPrecision = 0;
    int lfClipPrecision = 0;
    int lfQuality = 0;
    int lfPitchAndFamily = 32;
    QString lfFaceName = QStringLiteral("宋体");

    bool operator==(const CLogFont &other) const = default;
};

class CFormPageSettings {
public:
    CFormPageSettings();
    virtual ~CFormPageSettings() = default;
    CFormPageSettings(const CFormPageSettings &) = default;
    CFormPageSettings &operator=(const CFormPageSettings &) = default;

    // Equal when the 19 numbers, the widths and the fonts are; the field mode is not compared.
    bool operator!=(const CFormPageSettings &other) const;
    bool operator==(const CFormPageSettings &other) const { return !(*this != other); }

    // The built-in numbers and fonts; widths and field mode stay.
    void SetDefaults();
    // The built-in values, then the changes every module of m_pModules makes to its own form kinds.
    void LoadDefaults(int flag, const QString &fieldMode);
    // The widths become exactly the given ones; nothing happens (0) for an empty list.
    int SetColumnWidths(const QList<int> &widths);

    // A form without a stored page row gets the defaults; a missing font row keeps that font.
    void Load(platform::Database *db, int flag, const QString &fieldMode);
    void LoadColumnWidths(platform::Database *db, int flag, const QString &fieldMode);
    // Replaces the form's page, font and width rows. Database errors reach the caller; callers
    // that save with other rows hold the transaction, otherwise Save takes one of its own.
    void Save(platform::Database *db, int flag, const QString &fieldMode) const;
    // Writes only the page numbers, font fields and column widths that differ from loaded (the
    // settings as the window had them before its user changed them), each onto the row stored now,
    // so that a value another copy stored meanwhile and this user left alone stays (its landscape
    // when only a margin was typed here). A row the form does not have yet is written whole, and
    // changed widths all of them unless one width row for each column is stored. In one
    // transaction (the caller's when it holds one). False, nothing written, when nothing differs.
    bool SaveChanges(platform::Database *db, int flag, const QString &fieldMode,
                     const CFormPageSettings &loaded) const;
    // After an OK that stored: the page and the fonts as the file now keeps them, another copy's
    // values this OK left alone included, so that the window prints what is stored. The column
    // widths stay as the window holds them (it lays its columns out from them).
    void TakeStoredPage(platform::Database *db, int flag);

    static void CreatePageTables(platform::Database *db);
    static void CreateFontTable(platform::Database *db);
    // The 19 number columns of TQPAGESET in table order.
    static QStringList PageColumns();

    int AllPage, SelectPage, MaxPage, FromPage, ToPage;
    int PageRow, PageWidth, PageLength, PageLeft, PageTop, PageRight, PageBottom;
    int PageCopies;                                                    // 1 portrait, 0 landscape
    int TopicColor, HeadColor, TextColor, TailColor, OutBox, FormLine; // 0x00BBGGRR
    CLogFont m_fonts[4];
    QString m_strFieldMode;
    QList<int> m_widths;
    // The modules whose changes the defaults take, handed in by whoever loads the settings (not
    // owned, not compared); none: the built-in values alone.
    const QList<CTqDataType *> *m_pModules = nullptr;

private:
    // The 19 numbers in the order and orientation TQPAGESET keeps them (portrait).
    QList<int> StoredNumbers() const;
    QList<int *> Numbers();
    QList<const int *> Numbers() const;
};

// Stores the default page settings of each form kind under field mode "0" (a new year data
// file). A kind whose module gives no widths is stored without widths.
void WriteDefaultPageSettings(platform::Database *db, const QList<int> &flags,
                              const QList<CTqDataType *> *modules);
