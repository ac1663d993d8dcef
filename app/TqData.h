// A record of a coded table: rows identified by a hierarchical code (1, 1-2, 1-2-5) with its
// level, a name and perhaps further key fields, such as the chart of accounts, customers or
// goods.
//
// A record class describes its table only (table name, one marked column name per field, see
// GetFieldDescriptor) and its rules (what references a record, how references follow a changed
// code, what each field accepts); this base builds every SQL statement from that description and
// does the loading, validation, insertion, modification with cascade, deletion with reference
// check and merge, pasting and common changes of several records.
//
// The logic opens no windows: an operation that refuses leaves its text in LastMessage() for the
// caller to show. Database errors (platform::DbError) reach the caller, those of the reads too (a
// file another program holds is no file without rows); the operations that change data roll
// their transaction back first.
#pragma once

#include "app/ShownRow.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"
#include "platform/message/ActionReport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {
class RowView;
}

// What parsing a descriptor tells about the fields. Indexes count within their own kind (the
// code and name fields among the texts, the level field among the integers); -1 when absent.
struct CDataFieldInfo {
    int nIntCount = 0;
    int nDoubleCount = 0;
    int nTextCount = 0;
    int nCodeField = -1;
    int nNameField = -1;
    int nLevelField = -1;
};

// How one field is checked and shown: caption, input pattern and its two limits.
class CDataColumnDef {
public:
    // allowEmpty 0 makes an empty text fail validation.
    void Set(const QString &caption, const QString &pattern, int limit1, int limit2, int allowEmpty = 1);

    QString m_strField;
    QString m_strCaption;
    QString m_strValue; // the value as text, filled during validation
    QString m_strPattern;
    int m_nAllowEmpty = 1;
    // Given to the input-pattern check; for a double field also the fewest and the most
    // decimals written; the second limit of the code field is the longest code allowed.
    int m_nLimit1 = 0;
    int m_nLimit2 = 0;
};

// The parts of a record class's descriptor: table, field counts and positions, code separator,
// column names and key flags.
struct CParsedDescriptor {
    QString table;
    CDataFieldInfo info;
    QString separator;
    QStringList names;
    QList<int> keyFlags;
};

// A record's numbers are amounts, quantities, prices and rates, none kept to more than six
// decimals: two are the same when they are the same figure in millionths, compared exactly.
bool SameStoredNumber(double left, double right);

class CTqData {
public:
    // codeMode of the SQL builders and loaders: which rows relative to the record's code.
    enum CodeMode { ExactRecord = 0, CodeAndBelow = 1, DirectChildren = 2 };

    CTqData();
    CTqData(const CTqData &other);
    CTqData &operator=(const CTqData &other);
    virtual ~CTqData();

    // A new, empty record of this record's own class (every record class overrides it, so that
    // parents, old records and paste sources behave as the class does).
    virtual std::unique_ptr<CTqData> CreateSameClass() const;
    // A record of this class holding this record's values.
    std::unique_ptr<CTqData> SameClassCopy() const;
    // Copies the four arrays (the class parameters included).
    void CopyValues(const CTqData &other);

    // --- What record classes describe (base behaviour in brackets) ---
    // Integers and doubles 0, texts empty.
    virtual void ClearValues();
    // Sets the table name and one marked name per field; names arrives sized to the number of
    // fields. Markers: "#" key field ("#-#KNO": the code field KNO with separator "-"), "?" the
    // name field, "|" the level field. [nothing]
    virtual void GetFieldDescriptor(QString &table, QStringList &names);
    // The kind of rows a write of a record of this class reports its outcome on (CWriteOutcome),
    // keyed by the record's code (the chart's subjects, the goods): each class names its own.
    // [a kind no window shows]
    virtual const platform::RowKind &Rows();
    // Sizes the three value arrays, keeping values already there. [nothing]
    virtual void InitFieldCounts();
    // One "<table> Where <condition>" per place that references this record, with the values of
    // its ? marks. [none]
    virtual void GetReferencingConditions(QList<platform::SqlCondition> &conditions);
    // Moves the references of old's code (and of the codes under it) to this record's code.
    virtual void RenumberReferences(platform::Database *db, CTqData &old);
    // Captions, patterns and limits, one per field in field order. [fills nothing]
    virtual void GetColumnDefs(QList<CDataColumnDef> &defs);
    // May clear mask entries of fields that must not change for this record. [nothing]
    virtual void ApplyFields(platform::Database *db, CTqData &mask, CTqData &values);
    // 0 refused (message says why), 1 delete with everything under the code, 2 delete and
    // merge into the parent.
    virtual int CheckDeletable(platform::Database *db, QString &message);
    // Every key field equal: integers exactly, numbers as the same figure in millionths, texts
    // case-sensitively.
    virtual bool IsSameKey(CTqData &other);
    // Every value equal, key or not, as IsSameKey compares keys.
    bool HasSameValues(const CTqData &other) const;
    bool operator==(const CTqData &other) const { return HasSameValues(other); }
    // A further check of one field after its input pattern passed. [TRUE]
    virtual bool ValidateField(CDataColumnDef &def);
    // The condition for codeMode, its values bound (empty without key conditions).
    virtual platform::SqlCondition BuildWhere(const CDataFieldInfo &info, const QString &separator,
                                              const QStringList &names, const QList<int> &keyFlags,
                                              int codeMode);
    // "Order By ..." for codeMode with the values of its ? marks; the children in the numeric
    // order of their own part.
    virtual platform::SqlCondition BuildOrderBy(int codeField, const QString &separator,
                                                const QStringList &names, int codeMode);

    // --- Descriptor and SQL text ---
    void ParseDescriptor(QString &table, CDataFieldInfo &info, QString &separator, QStringList &names,
                         QList<int> &keyFlags);
    // Everything ParseDescriptor gives, in one value.
    CParsedDescriptor ParsedDescriptor();
    // The field counts and the code and name positions alone.
    CDataFieldInfo DescriptorFieldInfo();
    // Takes the current row of a query of every field (BuildColumnList's order) into the fields.
    void TakeRow(const platform::RowView &row, const CDataFieldInfo &info);
    static QString BuildColumnList(const QStringList &names);
    // Every value in field order, to be bound.
    QVariantList BuildValueList();
    // "Set ..." with the values of its ? marks (empty when nothing is set).
    platform::SqlCondition BuildSetClause(CTqData &old, const CDataFieldInfo &info, const QStringList &names,
                                          const QList<int> &keyFlags);
    // Copies every value whose key flag equals flag (0: all non-key values).
    void CopyFieldsByFlag(const CTqData &source, const QList<int> &keyFlags, int flag);

    // --- Loading and checks ---
    bool IsReferenced(platform::Database *db);
    // The number of matching rows; the record takes the first (unchanged when there is none).
    // 0 also when the code is not a valid code (LastMessage says so). A read that fails (the file
    // held by another program, damaged) throws platform::DbError: it is never taken as no row.
    int LoadFirst(platform::Database *db, int codeMode, bool ordered);
    // Appends the matching rows; a non-empty where (a condition with its values) or orderBy
    // replaces the built clause. The record holds the last row read. Returns the number read; a
    // read that fails, also after some rows, throws platform::DbError.
    int LoadAll(platform::Database *db, QList<CTqData> &rows, int codeMode,
                const platform::SqlCondition &where = {}, const QString &orderBy = QString());
    // Checks every field against its definition; the first failure's text goes to LastMessage().
    bool ValidateFields();

    // --- Operations on the hierarchy ---
    // The next free child code under this record's code ("" for the top level).
    void GetNextChildCode(QString &out, platform::Database *db);
    // Every row under the code, depth first, names indented by two blanks per level.
    void CollectSubtree(platform::Database *db, QList<CTqData> &out);
    static int GetAncestorCodes(QStringList &out, const QString &code, QChar separator);
    // The names of every level joined by "/"; the number of rows of the code and everything
    // under it, 0 when the code does not exist.
    int GetFullName(platform::Database *db, QString &fullName, QStringList &codes, QStringList &names);
    // The longest code at or under this code; 0 for none.
    int GetMaxCodeLength(platform::Database *db);
    // Inserts the record; the rows with its key afterwards (1 inserted, 0 refused, 2 or more a
    // duplicate).
    int ExecuteInsert(int options, platform::Database *db);
    // The rows deleted, -1 when the statement failed or would have had no condition (a whole
    // table is never emptied through a record).
    int DeleteRows(int options, int codeMode, platform::Database *db);
    // Moves the rows under old's code (codeMode) to this record's code.
    void UpdateDescendants(platform::Database *db, CTqData &old, int codeMode);

    // Each of these changes all or nothing: the change and its follow-ups (references of the
    // parent, descendants, references of the code) run in one transaction.
    // Insert refuses, under its write lock, a key that is taken and a parent code that is not
    // stored ("上级代码“5601”已被其他窗口或其他程序修改或删除，未存盘！").
    bool InsertRecord(platform::Database *db);
    bool ModifyRecord(platform::Database *db, CTqData &old);
    // Afterwards the record holds the parent code when it was merged into its parent. The delete
    // takes the rows below the code with it (or moves them up into the parent), so it compares the
    // branch the caller's list read (CShownBranch): shown is the row as the list showed it, every
    // value of it, and listedBelow what the list read with it, each row by code and name (NamesOf;
    // at least every row under the code, others are passed over). Under the write lock the row
    // stored under the code and the rows under it must still be those, otherwise nothing is deleted
    // and LastMessage() is changedText ("“1001”已被其他窗口或其他程序修改或删除，未删除！" when
    // that is empty).
    bool DeleteRecord(platform::Database *db, const CTqData &shown, const QList<CRowName> &listedBelow,
                      const QString &changedText = {});
    // Each of rows (records of this class) by its code and name.
    QList<CRowName> NamesOf(const QList<CTqData> &rows);
    // Pastes source and everything under it from sourceDb as this record's code; onto itself in
    // one file it becomes a sibling with the next free code named "复件：...". Afterwards the
    // record holds the code it was pasted as, and LastMessage() names each row below that could
    // not go in (empty when all did).
    bool PasteRecord(platform::Database *target, platform::Database *sourceDb, CTqData &source);
    // Prepares an edit of several records: common marks the fields equal in all of them (numbers
    // as SameStoredNumber compares them).
    void ReloadAndMarkCommon(platform::Database *db, CTqData &common, CTqData &first, QList<CTqData> &items);
    // Writes the fields marked in mask from values into every item; false when an item was
    // refused (LastMessage() lists the refusals, one a line).
    bool ApplyCommonChanges(platform::Database *db, CTqData &mask, CTqData &values, QList<CTqData> &items);

    // --- Helpers of our own ---
    // The code and name fields ("" without one).
    QString GetCode();
    void SetCode(const QString &code);
    QString GetName();
    void SetName(const QString &name);
    // Level of a code (its number of "-" parts, 0 for the empty code) and its parent.
    static int CodeLevel(const QString &code);
    static QString ParentCode(const QString &code);
    // The text of the last refusal or error, for the caller to show.
    const QString &LastMessage() const { return m_strMessage; }

    QList<qint32> m_ints;
    QList<double> m_doubles;
    QStringList m_texts;
    QList<int> m_params; // parameters of the record class, not fields of the table

protected:
    // The three statements that write the record's table: the insertion of one row (the values
    // in field order, for the columns names), the deletion and the change of the rows where
    // selects. A record class whose table has a store of its own hands them to it. [each runs its
    // statement on table; the answers are Database::Execute's]
    virtual int InsertRow(platform::Database *db, const QString &table, const QStringList &names,
                          const QVariantList &values, int options);
    virtual int DeleteWhere(platform::Database *db, const QString &table, const platform::SqlCondition &where,
                            int options);
    virtual void UpdateWhere(platform::Database *db, const QString &table, const platform::SqlCondition &set,
                             const platform::SqlCondition &where);

    // A code that may go into SQL: digits and the separator, as codes are made (an empty code
    // passes). Otherwise LastMessage() says so.
    bool CheckCode(const QString &code, const QString &separator);
    void SetMessage(const QString &text) { m_strMessage = text; }

private:
    QString m_strMessage;
};
