// The account directory's window: the directory with today's date in its head, 前进 into the
// current row's account, 后退 to the parent level and 刷新.
#pragma once

#include "forms/widgets/ForthView.h"

class CZwSubtPrnDoc;

class CZwSubtPrnView : public CForthView {
    Q_OBJECT
public:
    static constexpr int kCmdBack = 43012;    // 后退
    static constexpr int kCmdForward = 43013; // 前进
    static constexpr int kCmdRefresh = 43112; // 刷新

    explicit CZwSubtPrnView(QWidget *parent = nullptr);
    ~CZwSubtPrnView() override;

    CZwSubtPrnDoc *GetDirectoryDoc() const;

    bool IsCommandEnabled(int id) override;
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    void FillHeadNote(CFormHeadNote &note) override;

    // The code in the current row's code cell; empty outside the body or without the column.
    QString CurrentCode() const;
    void OnForward(); // 43013
    void OnBack();    // 43012
    void OnRefresh(); // 43112

private:
    void ShowRows(int currentRow);
};

// Opens the account directory in this view (form kinds 109 and 130).
void RegisterAccountDirectoryView();
