// When the report view offers calculation, audit and summary.
#include "reports/TqbbDoc.h"
#include "reports/widgets/TqbbView.h"

#include <gtest/gtest.h>

namespace {

TEST(ReportFormulaCommandsTest, EnabledOnlyWhereTheyCanWork) {
    struct Case {
        const char *name;
        int storage;
        int subTable;
        int reportNo;
        const char *subNo;
        int editState;
        int readOnly;
        bool calculate, audit, summary;
    };
    const Case cases[] = {
        {"file sub-table", CTqbbDoc::StorageFile, 1, -1, "", CTqbbDoc::EditSubTable, 0, true, true, false},
        {"file report", CTqbbDoc::StorageFile, 0, -1, "", CTqbbDoc::EditMain, 0, false, false, false},
        {"year-file sub-table", CTqbbDoc::StorageDatabase, 1, 5, "01", CTqbbDoc::EditSubTable, 0, true, true,
         true},
        {"fetch formulas edited", CTqbbDoc::StorageDatabase, 1, 5, "01", CTqbbDoc::EditFetch, 0, true, false,
         true},
        {"audit formulas edited", CTqbbDoc::StorageDatabase, 1, 5, "01", CTqbbDoc::EditAudit, 0, false, true,
         true},
        {"no sub-table number", CTqbbDoc::StorageDatabase, 1, 5, "", CTqbbDoc::EditSubTable, 0, false, false,
         false},
        {"read-only", CTqbbDoc::StorageDatabase, 1, 5, "01", CTqbbDoc::EditSubTable, 1, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CTqbbDoc doc(nullptr, nullptr);
        doc.m_data.nRowNum = doc.m_data.nColNum = 2;
        doc.m_data.ResetFormats();
        doc.m_nStorage = c.storage;
        doc.m_bSubTable = c.subTable;
        doc.m_nReportNo = c.reportNo;
        doc.m_strSubNo = c.subNo;
        doc.m_nEditState = c.editState;
        doc.m_bReadOnly = c.readOnly;
        CTqbbView view;
        view.SetReport(&doc);
        EXPECT_EQ(view.QueryCommandState(43319).IsEnabled(), c.calculate);
        EXPECT_EQ(view.QueryCommandState(43320).IsEnabled(), c.audit);
        EXPECT_EQ(view.QueryCommandState(43323).IsEnabled(), c.summary);
    }
}

} // namespace
