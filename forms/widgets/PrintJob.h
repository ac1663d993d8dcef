// View-less printing: a print job runs the print loop for pages that have no view (free-form
// pages of placed text items, the rows of a list); the list print job lays out a list with its
// title, page head, a ruled table of its columns and rows, page foot and page numbers.
//
// All printing goes to the application's one printer selection, whose paper is first fitted to
// the page size (SelectPrinterPaper).
#pragma once

#include "forms/ListPrint.h"
#include "platform/db/Database.h"
#include "platform/print/PrintLoop.h"

#include <QPointer>

class QTreeWidget;
class QWidget;

namespace printcmd {
enum : int { PageSetup = 57605, PrintSetup = 57606, Print = 57607, PrintDirect = 57608 };
}

// Makes sure a printer is chosen and sets its paper for width × length (0.1 mm, portrait), as
// platform::SelectPrinterPaper does. False only when there is no printer at all.
bool SelectPrinterPaper(platform::PrinterSelection &selection, int &width, int &length);
// The print-setup command on the application's printer selection.
void OnFilePrintSetup(QWidget *parent);

class CPrintJob : public platform::Printable {
public:
    ~CPrintJob() override = default;

    int m_nPaperWidth = 2100;
    int m_nPaperLength = 2970;
    QList<CPrintTextItem> m_items;

    // PrintDirect prints to the selection's printer without the dialog; anything else asks.
    virtual platform::PrintResult Print(int commandId = printcmd::Print);

    bool OnPreparePrinting(platform::PrintInfo &info) override;
    void OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) override;

    // Draws one item: position and font in 0.1 mm scaled to the device, lines cut at the
    // item's width and centred vertically on its y.
    static void DrawTextItem(platform::PrintContext &dc, const CPrintTextItem &item);

    QWidget *m_pMainWindow = nullptr; // disabled while printing; names the document
};

class CListPrintJob : public CPrintJob {
public:
    CListPrintSettings m_settings;
    QList<int> m_colWidths;
    QList<int> m_colFormats; // 0 left, 1 right, 2 centre
    QStringList m_colTitles;
    QStringList m_headLines, m_footLines;
    QPointer<QTreeWidget> m_pList;
    platform::Database m_db;

    bool OnPreparePrinting(platform::PrintInfo &info) override;
    void OnBeginPrinting(platform::PrintContext &dc, platform::PrintInfo &info) override;
    void OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) override;

private:
    int ItemCount() const;
    // Converted to printer dots by OnBeginPrinting.
    int m_heights[4] = {};
    int m_margins[4] = {};
    int m_nWidth = 0, m_nLength = 0;
    int m_fontHeights[4] = {};
    QList<int> m_dotWidths;
};

// Prints a list (the list control's or list view's rows) with its page setup stored under key
// in the database at dbPath; errors are told the user.
void PrintListControl(QWidget *list, int key, const QString &title, const QString &dbPath);
// The list page setup dialog for the same identity.
void ListPageSetup(QWidget *list, int key, const QString &title, const QString &dbPath);
// Sets the list services' print, page setup and print setup hooks.
void InstallListPrinting();
