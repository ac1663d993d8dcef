// The payslip window (form kind 148): the slips of CGzSheetDoc laid out by CGzSlipLayout, several
// to a page, one page at a time on the screen (Ctrl+PageUp and Ctrl+PageDown step through the
// pages) and page by page on the printer. The screen and the printer each get a layout of their
// own, measured on their own units and fonts, so that printed slips never overlap or run off the
// paper. No cell is selected or edited here.
#pragma once

#include "forms/FormPageSettings.h"
#include "payroll/GzSlipLayout.h"
#include "platform/print/PrintView.h"

#include <QFontMetrics>
#include <QHash>
#include <optional>

class CFrameworkApp;

class CGzSheetDoc;
class QPainter;

class CGzSheetView : public platform::PrintView {
    Q_OBJECT
public:
    static constexpr int kCmdPageUp = 43012;
    static constexpr int kCmdPageDown = 43013;

    explicit CGzSheetView(QWidget *parent = nullptr);

    CGzSheetDoc *GetSheetDoc() const;
    void OnInitialUpdate() override;
    void OnDraw(platform::DrawContext &dc) override;
    bool OnPreparePrinting(platform::PrintInfo &info) override;
    void OnPrint(platform::PrintContext &dc, platform::PrintInfo &info) override;

    // The layout for the screen (printing false) or for the printer the last print prepared.
    const CGzSlipLayout &ScreenLayout() const { return m_screen; }
    const CGzSlipLayout &PrinterLayout() const { return m_printer; }
    // What the view measures on the screen or on the printer (factors, fonts, row spacing).
    CGzSlipMetrics Metrics(bool printing) const;
    // The screen layout again, after the view was set up or the page set up anew.
    void Relayout();
    // 57605: the slips' page setup; true on OK.
    bool OnFilePageSetup();
    void StepPage(bool down);

    CFormPageSettings m_page;
    int m_nCurPage = 0;
    // Device units per 0.1 mm and the font factor on the printer, set when a print is prepared.
    double m_dPrnDotsX = 0.7085, m_dPrnDotsY = 0.7085, m_dPrnFontScale = 1.8;
    QPair<int, int> m_printerBorder{0, 0};

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void DrawSlip(QPainter &p, const CGzSlipLayout &layout, int employee, bool printing);
    void DrawSlipFrame(QPainter &p, const CGzSlipLayout &layout, QPoint origin, bool printing);
    void DrawTextInRect(QPainter &p, const QRect &rect, int align, int region, const QString &text,
                        bool printing);
    QFont RegionFont(int region, bool printing) const;
    CGzSlipShape Shape() const;
    CGzSlipPage Page() const;

    CGzSlipLayout m_screen, m_printer;
    // What a drawing pass keeps: the region whose font and colour the painter holds, and per
    // region the font's metrics on the device drawn on and the widths of the texts drawn.
    void ForgetPainterState();
    struct RegionCache {
        std::optional<QFontMetrics> metrics;
        QHash<QString, int> widths;
    };
    int m_nPainterRegion = -1;
    RegionCache m_cache[3];
};

// The windows of the payslips, the summary and the annual sheet, and the dialogs they ask.
void RegisterPayrollOutputWindows(CFrameworkApp &app);
