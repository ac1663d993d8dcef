// The balance reconciliation sheet's window: the sheet's rows under the two sides' header
// blocks, with the account and the period in the head lines, no totals line, and 刷新, which
// computes the sheet again from the lines as they are now.
#pragma once

#include "forms/widgets/ForthView.h"

class CFrameworkApp;

class CTqxmDoc4;

class CTqxmView4 : public CForthView {
    Q_OBJECT
public:
    static constexpr int kCmdSubAccounts = 43013;
    static constexpr int kCmdRefresh = 43112;

    explicit CTqxmView4(QWidget *parent = nullptr);
    ~CTqxmView4() override;

    CTqxmDoc4 *GetSheetDoc() const;

    void DefineLayout() override;
    bool IsCommandEnabled(int id) override;
    void OnContextMenuBuilt(resources::MenuItem &menu) override;
    void FillHeadNote(CFormHeadNote &note) override;

    void OnRefresh(); // 43112
};

// Opens the reconciliation sheet in this view (form kind 129) and asks its conditions in the
// conditions dialog.
void RegisterReconcileSheetView(CFrameworkApp &app);
