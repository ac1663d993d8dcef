// A grid document built from column descriptors alone, for tests of what the document and
// its views compute over columns and rows.
#pragma once

#include "forms/TqDoc.h"

// A document whose columns are given by their descriptors ("name/TYPE/ALIGN/TK/scale/formula",
// T the totals flag and K the column kind), all displayed, 10 characters wide, with minimum
// and maximum decimals.
class ColumnsDoc : public CTqDoc {
public:
    struct Column {
        QString descriptor;
        int minDecimals = 0, maxDecimals = 2;
    };
    explicit ColumnsDoc(QList<Column> columns) : m_columnList(std::move(columns)) {
        LoadFormDefinition();
        m_rows.clear();
        m_rowFlags.clear();
    }
    void BuildDefaultColumns(CFormDefinition &def) override {
        int code = 1;
        for (const Column &c : m_columnList) {
            CFormColumn column;
            column.Set(100 + code++, 1012, c.minDecimals, c.maxDecimals, c.descriptor);
            def.m_columns << column;
        }
    }
    void AddRow(const QStringList &cells) {
        AddBlankRow();
        for (int i = 0; i < cells.size(); ++i)
            m_rows.last()[i] = cells[i];
    }
    QList<Column> m_columnList;
};
