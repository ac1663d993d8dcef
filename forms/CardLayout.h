// The card: a form printed as a fixed drawing of framed cells under a title band. Cells are
// designed in free units; the layout scales them to the card size on the screen (0.1 mm taken
// as one pixel) and to the printable part of the page on paper (one card a page).
//
// This is the card's geometry; drawing lives with the views.
#pragma once

#include "forms/FormPageSettings.h"

#include <QList>
#include <QRect>
#include <QString>

namespace platform {
class Database;
}
class CListViewPrintSettings;

class CCardCell {
public:
    QString m_strText; // each "\" starts a new line
    int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
    int m_nLeftBorder = 1, m_nTopBorder = 1, m_nRightBorder = 0, m_nBottomBorder = 0; // 0, 1, 2 lines
    int m_layout[6] = {1, 1, 0, 2, 2, 1}; // the building document's own values, carried along
    int m_nAlign = 6;                     // 0 left, 2 right, 6 centred
    int m_bPrePrinted = 1;                // the text prints also onto pre-printed forms

    bool operator==(const CCardCell &) const = default;

    // Defaults, then the text; bottom := top + height; no borders; not on pre-printed forms.
    void SetAsTitle(int height, const QString &text);
    // The text's lines.
    QStringList Lines() const;
};

class CCardLayout {
public:
    virtual ~CCardLayout() = default;

    QList<CCardCell> m_cells;
    CCardCell m_title;
    int m_spacing[4] = {10, 10, 10, 10};     // left, top, right, bottom, 0.1 mm
    int m_margins[4] = {200, 200, 200, 200}; // page margins, 0.1 mm
    int m_nCardWidth = 790, m_nCardHeight = 470;
    int m_nPageWidth = 2100, m_nPageLength = 2970;
    int m_crTitle = 0, m_crCell = 0;
    int m_nMinLeft = 0, m_nMinTop = 0, m_nMaxRight = 0, m_nMaxBottom = 0;
    CLogFont m_titleFont, m_cellFont;
    int m_bLandscape = 0;
    double m_dScaleX = 0, m_dScaleY = 0;           // screen
    double m_dPrintScaleX = 0, m_dPrintScaleY = 0; // printer, in dots
    double m_dDotsX = 1.0, m_dDotsY = 1.0;         // printer dots per 0.1 mm
    double m_dFontScale = 0;
    int m_nKey = 0;

    // Stores the key and takes the card's page setup stored under it in sysDb (the system
    // parameter database): the stored title (else caption) for a title band of titleHeight, the
    // card size when both values are set, margins, paper, colours, fonts and orientation.
    void LoadPageSettings(platform::Database *sysDb, int key, int titleHeight, const QString &caption);
    // Takes a page setup record as LoadPageSettings does (an empty title keeps the title's text).
    void TakePageSettings(const CListViewPrintSettings &settings);

    int TitleHeight() const { return m_title.m_nBottom - m_title.m_nTop; }

    // The cell bounds and the screen scales that fit the cells into the card less its spacing.
    void ComputeScale();
    // The title band (titleOnly) or cell i on the screen.
    QRect GetCellRect(int i, bool titleOnly) const;
    // The printer scales for the page less its margins (width and length as the page lies),
    // printer resolution dpiX × dpiY; dots per 0.1 mm and the font scale follow the orientation.
    void ComputePrintScales(int dpiX, int dpiY);
    // The sides whose margin lies inside the unprintable border, followed by "边纸边距太小！";
    // empty when none does.
    QString MarginWarning(int borderX, int borderY) const;
};
