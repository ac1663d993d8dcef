// Drives a voucher document as its window does, for the tests of the document: made and loaded
// as the template makes it, its rows and head cells typed.
#pragma once

#include "accounting/VoucherDoc.h"
#include "app/FrameworkApp.h"

#include <gtest/gtest.h>
#include <memory>

namespace voucherdriving {

// A document as the template makes it for the logged-in operator of app: open mode 0 a new
// voucher, 1 the stored voucher of key ("03_A001"); null when it is refused or not found.
inline std::unique_ptr<CTqzwpzDoc> MakeVoucherDoc(CFrameworkApp &app, int openMode, const QString &key,
                                                  IVoucherInfoList *info) {
    auto doc = std::make_unique<CTqzwpzDoc>();
    doc->m_nModuleNo = 1;
    doc->m_nFlag = CTqzwpzDoc::kFlag;
    doc->m_formItem.strName = QStringLiteral("记账凭证");
    doc->m_nOpenMode = openMode;
    doc->TakeContext(app);
    doc->Initialize();
    doc->SetInfoList(info);
    if (openMode == 1 && !doc->TakeParameters({key}))
        return nullptr;
    if (openMode == 0 && !doc->AskConditions(0))
        return nullptr;
    doc->LoadFormDefinition();
    if (openMode == 1)
        doc->LoadRows();
    else
        doc->InitNewRows();
    return doc;
}

// Types a row: summary, subject, debit, credit and (form 1) quantity; the rows grow as needed.
inline void TypeVoucherRow(CTqzwpzDoc &doc, int row, const QString &subject, const QString &debit,
                           const QString &credit = QString(), const QString &quantity = QString(),
                           const QString &summary = QStringLiteral("摘要")) {
    while (doc.RowCount() <= row)
        doc.AddRows(1);
    const auto set = [&](int code, const QString &text) {
        const int column = doc.FindDisplayedColumn(code);
        if (column >= 0)
            doc.SetCellText(row, column, QStringLiteral("TEXT"), text);
    };
    set(CTqzwpzDoc::kSummary, summary);
    set(CTqzwpzDoc::kSubject, subject);
    set(CTqzwpzDoc::kDebit, debit);
    set(CTqzwpzDoc::kCredit, credit);
    set(CTqzwpzDoc::kQuantity, quantity);
}

// Types a head cell ("凭证号", "制证月", ...).
inline void SetVoucherHead(CTqzwpzDoc &doc, const QString &note, const QString &text) {
    int line = 0, cell = 0, foot = 0;
    ASSERT_TRUE(doc.FindHeadFootCell(note, line, cell, foot)) << qPrintable(note);
    doc.SetCellText(line, cell, foot ? QStringLiteral("FOOT") : QStringLiteral("HEAD"), text);
}

} // namespace voucherdriving
