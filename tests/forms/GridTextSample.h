// A grid document with four displayed columns of both value types and one hidden column, for
// the tests of save as text.
#pragma once

#include "forms/TqDoc.h"

class GridTextSampleDoc : public CTqDoc {
public:
    GridTextSampleDoc() {
        m_nFlag = 150;
        m_formItem.nForm = 2;
    }
    void InitDefinitionHeader(CFormDefinition &def) override {
        def.sFna = QStringLiteral("明细表");
        def.nTopNum = 1;
    }
    void BuildDefaultColumns(CFormDefinition &def) override {
        CFormColumn c;
        c.Set(101, 2020, 0, 0, QStringLiteral("摘要/MDBSTRING/LEFT"));
        def.m_columns << c;
        c.Set(102, 1512, 2, 2, QStringLiteral("金额/NUMBER/RIGHT/10/5"));
        def.m_columns << c;
        c.Set(3, 1010, 0, 0, QStringLiteral("隐藏/STRING"));
        def.m_columns << c;
        c.Set(104, 1008, 0, 0, QStringLiteral("备注/STRING/MID"));
        def.m_columns << c;
        c.Set(105, 1210, 0, 4, QStringLiteral("数量/NUMBER/RIGHT/02/6/@02*2"));
        def.m_columns << c;
        NormaliseColumns(def);
    }
    // Rows as given (one text per displayed column).
    void SetRows(const QList<QStringList> &rows) {
        m_rows = rows;
        m_rowFlags.clear();
        for (int i = 0; i < rows.size(); ++i)
            m_rowFlags.append(QString(m_nDisplayCols, QLatin1Char('0')));
    }
};
