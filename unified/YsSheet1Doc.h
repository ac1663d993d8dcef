// The income and expenditure table "收支表": the summarised rows of P1 in the central account
// set laid out as a grid whose rows stand for one kind of key (unit, item, 类, 款, 项, 目, 节 or
// the pair 类款项-目节) and whose formula columns each sum the records of the keys they list.
//
// Every 收支表 form (form kind 140) has its own row-and-column type, stored as SysCsTab 9107
// (CsN the form number, CsNa the two-digit type as a number; 41 without a row). The conditions
// (units, items, 类款项 codes, 目节 codes, a span of months and three flags) are the form's nine
// saved open parameters. All amounts come from one grouped query in exact cents; rows and
// columns are matched in memory. The table is read-only.
//
// A row holds one text per displayed column and one hidden cell, the leaf flag: "1" for a row
// whose amounts are its own, "0" for a parent row that adds up the rows below it; the totals
// count the leaf rows only.
//
// A formula column's text says what it sums: the selector ("L" cumulative amount of F = 1 rows,
// "l" of F = -1 rows, "F" and "f" the same for the months of the span), then the keys of the
// column type each closed by ";". A text of the selector alone takes every record.
#pragma once

#include "unified/CentralTableDoc.h"
#include "unified/TgSheetQuery.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class CLogWriter;

// The conditions of the table as the conditions dialog shows and returns them.
struct CTgSheetConditions {
    QString units, items, lkx, mujie; // keys separated by ";", empty for all
    QString start = QStringLiteral("01"), end = QStringLiteral("12");
    bool removeEmpty = true, fullLkx = true, fullMujie = true;

    // The four key lists in the order of the dialog's fields: units, items, 类款项, 目节.
    std::array<QString *, 4> Lists() { return {&units, &items, &lkx, &mujie}; }
};

// The check of the conditions dialog's OK: empty when the conditions are sound, else the
// message to show; field receives the list (0 units, 1 items, 2 类款项, 3 目节) that is wrong,
// -1 for the months. On success the months are rewritten as two digits.
QString CheckSheetConditions(CTgSheetConditions &c, int *field = nullptr);

// The caption of a type digit ("核算单位", "收支项目", "类", "款", "项", "目", "节", "类款项目节").
QString SheetDigitCaption(int digit);
// "row caption×column caption".
QString SheetTypeCaption(int type);
// The stored type of a form, 41 without a row or database.
int ReadSheetType(platform::Database *centralDb, int form);
// Replaces the form's stored type in one transaction and logs operation 408. Raises
// platform::DbError.
void StoreSheetType(platform::Database &centralDb, int form, int type, CLogWriter *log);

// Gives the income and expenditure table forms that are still exactly as an earlier version
// delivered them (the code and name columns alone) the amount columns of a new form, with their
// heads; forms an operator changed stay as they are. Raises platform::DbError.
void AddAmountColumnsToDeliveredForms(platform::Database &db);

class CYsSheet1Doc : public CCentralTableDoc {
public:
    static constexpr int kFlag = 140;
    static constexpr int kParameterCount = 9;
    static constexpr int kDefaultType = 41;
    static constexpr int kCmdSetType = 43902; // 设置收支表行栏类型
    enum Code : int { kCode = 2, kName = 3 };
    // The amount columns of a new form.
    static inline const QString kIncomeColumn = QStringLiteral("收入/NUMBER/RIGHT/11/0/l");
    static inline const QString kExpenditureColumn = QStringLiteral("支出/NUMBER/RIGHT/11/0/L");

    // Runs the conditions dialog for the type; true for OK.
    using ConditionAsker = WindowHook<CYsSheet1Doc, bool(platform::Database &centralDb,
                                                         CTgSheetConditions &conditions, int type)>;

    static QStringList DefaultParameters(int clockMonth);

    void InitParameters() override;
    void InitDefinitionHeader(CFormDefinition &def) override;
    void BuildDefaultColumns(CFormDefinition &def) override;
    int GetColumnVisibility(CFormDefinition &def, int column) override;
    void BuildDefaultHeadNotes(CFormDefinition &def) override;
    bool AskConditions(int openMode) override;
    void LoadRows() override;
    bool IsReadOnly() override { return true; }

    CTgSheetConditions Conditions() const { return m_conditions; }
    void TakeConditions(const CTgSheetConditions &c);
    int Type() const { return m_nType; }
    void SetType(int type);
    int FormNumber() const { return m_formItem.nForm; }

    // Whether a row is a leaf row (its amounts are not those of rows below it).
    bool IsLeafRow(int row) const;
    // The text of a head or foot note the table supplies; false for the framework's notes.
    bool HeadFootText(const QString &note, QString &text) const;

    // The keys and names the head and foot notes show: unit, item, 类, 款, 项, 目, 节.
    QStringList m_keys, m_names;

private:
    void DeriveKeysAndNames();
    // Appends the code rows of a budget table (kind 0 Lkx, 1 Mujie) down to a code length.
    struct CodeRow {
        QString code, name;
        bool leaf = true;
    };
    QList<CodeRow> ListCodes(int kind, int maxLength, const QString &root = QString()) const;
    void BuildRows(int codeColumn, int nameColumn);
    void AppendRow(int codeColumn, int nameColumn, const QString &code, const QString &name, bool leaf);
    // Writes the sums of the records into the formula columns of the rows (keyed by their code
    // cells) and removes the empty rows when the conditions say so.
    void FillAmounts(int codeColumn, const QList<CTgSheetRecord> &records);
    void Indent(int codeColumn, int nameColumn);

    CTgSheetConditions m_conditions;
    int m_nType = kDefaultType;
};
