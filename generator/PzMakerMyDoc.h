// The balance comparison of the accounting books with the related books
// "会计账簿与相关账簿余额对照表" (form kind 110): for one data source of the voucher generator,
// one relation category and a business month, a row per data relation with the subject's posted
// balance, the related books' balance the relation covers, and the difference; a subject's
// later relations share its first row's balance (LoadBookComparison).
//
// The data source, category and month are the template's three saved texts. The conditions are
// asked through an installed asker (the window side's dialog), which also opens the data
// source's related file into the document; the file stays open while the document lives. It is
// read-only.
#pragma once

#include "app/Money.h"
#include "forms/TqDoc.h"
#include "generator/PzMakerSettings.h"
#include "platform/db/Database.h"

#include <functional>

class CPzMakerMyDoc : public CTqDoc {
public:
    static constexpr int kFlag = 110;
    static constexpr int kParameterCount = 3;

    // Data codes of the columns (nType without the +100 of a displayed column).
    enum Code : int {
        kCode = 1,
        kName = 2,
        kItems = 3,
        kBook = 30,
        kRelated = 31,
        kDifference = 32,
    };

    // What the conditions dialog shows and gives back.
    struct Choice {
        int source = 0;
        int category = 0;
        int month = 1;
    };
    // Runs the conditions dialog on the settings; it opens the chosen data source's related file
    // in related. False when cancelled.
    using ConditionAsker = WindowHook<CPzMakerMyDoc, bool(CPzMakerSettings &settings,
                                                          platform::Database &related, Choice &choice)>;

    // The saved texts of a form opened the first time: data source 0, category 0, clock month.
    static QStringList DefaultParameters(int clockMonth);
    // A comparison amount as its cell shows it: at most two decimals, no separators, empty for
    // zero.
    static QString CellText(const Amount &value);

    // ---- the framework's operations ----
    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    bool AskConditions(int openMode) override;
    void LoadRows() override;
    bool IsReadOnly() override { return true; }

    // ---- its own ----
    // The text of the head note "时间": the accounting year and the month, "2026年 3月末".
    QString TimeText() const;
    // True when the related balances could be read (the related file is open).
    bool HasRelatedBalances() const { return m_related.IsOpen(); }

    Choice m_choice;
    CPzMakerSettings m_settings;
    platform::Database m_related;

private:
    void StoreParameters();
};
