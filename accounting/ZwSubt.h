// One subject of the chart of accounts (SUBT, lines in P0) or of the single-entry accounts (XM,
// lines in PX), on the coded-table base: the table and field layout, the checks of typed values,
// what makes a subject used, the tables a changed code is carried into and the leaf rule of
// quantity accounting.
#pragma once

#include "app/TqData.h"
#include "platform/message/ActionReport.h"

#include <QStringList>

class CTqDataType;

class CZwSubt : public CTqData {
public:
    // nTableFlag 1: SUBT and P0; 0: XM and PX.
    explicit CZwSubt(int nTableFlag = 0);
    CZwSubt(const CZwSubt &other);
    CZwSubt &operator=(const CZwSubt &other);

    std::unique_ptr<CTqData> CreateSameClass() const override;

    void GetFieldDescriptor(QString &table, QStringList &names) override;
    // "会计科目" (SUBT) or "辅助账户" (XM), keyed by code (SubjectRows).
    const platform::RowKind &Rows() override;
    void InitFieldCounts() override;
    void GetReferencingConditions(QList<platform::SqlCondition> &conditions) override;
    void RenumberReferences(platform::Database *db, CTqData &old) override;
    void GetColumnDefs(QList<CDataColumnDef> &defs) override;
    // The base's hook for a change applied to several subjects: runs AdjustCommonChange.
    void ApplyFields(platform::Database *db, CTqData &mask, CTqData &values) override;

    // Quantity accounting (FZ "1") only for subjects without children: on a subject that has
    // any, FZ is left out of the change and set to "0" on this record.
    void AdjustCommonChange(platform::Database *db, CTqData &values, CTqData &mask);

    // RTrim(NA) of the currency; empty for an unknown or empty number.
    static QString GetCurrencyName(const QString &currencyNo, platform::Database *db);
    // One copy of this record per code, with KNO replaced.
    void MakeRecordsForCodes(platform::Database *db, const QStringList &codes, QList<CTqData> &out) const;

    int TableFlag() const { return m_params.value(0); }
    QString LineTable() const;
    QString SubjectTable() const;

    // Field positions in the value arrays.
    enum IntField { CLAS = 0, DLF, DLW };
    enum TextField { KNO = 0, NA, OP, FZ, FZN, DL, K0, K1, DW };
    QString &Text(TextField f) { return m_texts[f]; }
    QString Text(TextField f) const { return m_texts.value(f); }
    qint32 &Int(IntField f) { return m_ints[f]; }

    // The modules whose tables keep subject codes (their answers for "SUBT"): a deletion is
    // refused while one of their rows names the subject, and a new code reaches their rows. The
    // one who makes the record hands them in; copies keep them.
    void SetReferencingModules(const QList<CTqDataType *> &modules) { m_referencingModules = modules; }

protected:
    // The chart's rows (table flag 1) are written through its store; XM's the base's way.
    int InsertRow(platform::Database *db, const QString &table, const QStringList &names,
                  const QVariantList &values, int options) override;
    int DeleteWhere(platform::Database *db, const QString &table, const platform::SqlCondition &where,
                    int options) override;
    void UpdateWhere(platform::Database *db, const QString &table, const platform::SqlCondition &set,
                     const platform::SqlCondition &where) override;

private:
    void ReferencingPairs(QStringList &tables, QStringList &columns) const;

    QList<CTqDataType *> m_referencingModules;
};

// The rows a write on subjects of nTableFlag reports its outcome on, keyed by code: "会计科目"
// (SUBT) or "辅助账户" (XM).
const platform::RowKind &SubjectRows(int nTableFlag);
