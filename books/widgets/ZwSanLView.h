// The account book's window: the book's grid with its commands in the context menu (the output
// layout, the voucher of a line, unreviewed vouchers or the other party's records, the books
// of many accounts, refresh), the head texts the book supplies, and on paper the page carry
// rows of a line-by-line book and its red rules.
#pragma once

#include "forms/widgets/ForthView.h"

#include <QImage>
#include <QList>

class CZwSanLDoc;

class CZwSanLView : public CForthView {
    Q_OBJECT
public:
    static constexpr int kCmdAutoLayout = 43509;   // 自动选择输出方式
    static constexpr int kCmdDetailLayout = 43510; // 输出明细记录
    static constexpr int kCmdMonthLayout = 43511;  // 输出汇总记录
    static constexpr int kCmdUnposted = 43512;     // 包含未核凭证 / 含对方账户账簿记录
    static constexpr int kCmdOwnBook = 43513;      // 含本账户账簿记录
    static constexpr int kCmdPrintMany = 43521;    // 打印多个账户账页
    static constexpr int kCmdPreprintMany = 43522; // 套打多个账户账页
    static constexpr int kCmdOpenVoucher = 43111;  // 查凭证
    static constexpr int kCmdRefresh = 43112;      // 刷新
    static constexpr int kVoucherFlag = 100;

    explicit CZwSanLView(QWidget *parent = nullptr);
    ~CZwSanLView() override;

    CZwSanLDoc *GetBookDoc() const;

    void DefineLayout() override;
    bool IsCommandEnabled(int id) override;
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    void FillHeadNote(CFormHeadNote &note) override;
    void OnDraw(CGridDC &dc) override;
    bool OnPreparePrinting(platform::PrintInfo &info) override;
    void OnPrinterScaleSet() override;
    void OnPrintedPaperChanged() override;

    void SetLayoutChoice(int choice);  // 43509..43511
    void OnToggleUnposted();           // 43512
    void OnToggleOwnBook();            // 43513
    void OnOpenVoucher();              // 43111
    void OnPrintMany(bool preprinted); // 43521, 43522
    void OnRefresh();                  // 43112, F5
    // The rows the view inserted for printing, in insertion order.
    const QList<int> &CarryRows() const { return m_carryRows; }
    // Takes the inserted rows out again.
    void RemoveCarryRows();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Prints (or previews) and takes the carry rows out afterwards; the screen shows the book
    // as it was meanwhile and keeps its place.
    void PrintBook(const std::function<void()> &print);
    void ShowRows(int currentRow);
    QList<int> m_carryRows;
    QImage m_screenShown; // what the screen showed when a print began, until it ends
    bool m_bPreparingPrint = false;
    QString m_strLoadedPageMode; // the field mode whose page settings m_page holds
};

// Opens account books in this view (form kinds 102 and 122).
void RegisterAccountBookView();
