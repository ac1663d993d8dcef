// The budget subject code tree: the one accessor of the tables Lkx (kind 0: 类, 款, 项; P1.KNO1)
// and Mujie (kind 1: 目, 节; P1.KNO2).
//
// An object holds one subject (kind, code, name) and the code widths in force. On it are built
// the lookups of the tree (the subject, its subtree, its children, its parent, the next free
// child code) and the changes that keep the tables and everything referring to them in step:
// insert, modify (rename or move with the subtree), delete (also removing one level) and the
// copy of a subtree, also from another year data file. Each change is one transaction with the
// renumbering of the codes it moves: P1's rows and, for kind 0, the item links (SysCsTab 9104).
// Codes reach SQL as bound values only. Refusals are said through the message service when the
// caller asks for messages; database errors raise platform::DbError.
#pragma once

#include "app/CheckedWrite.h"
#include "app/ShownRow.h"
#include "platform/message/ActionReport.h"
#include "unified/BudgetCodeWidths.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace platform {
class Database;
}

class CTqsx {
public:
    enum WhereKind { kSubject = 0, kSubtree = 1, kChildren = 2 };
    // Result of CanDelete.
    enum { kRefuse = 0, kDeleteSubtree = 1, kRemoveLevel = 2 };

    explicit CTqsx(const CBudgetCodeWidths &widths, int nKind = 0, const QString &code = QString(),
                   const QString &name = QString());

    void Clear() {
        KNO.clear();
        NA.clear();
    }
    QString GetTable() const;    // "Lkx" or "Mujie"
    QString GetP1Column() const; // "KNO1" or "KNO2"
    QList<int> LevelLengths() const { return m_widths.LevelLengths(m_nKind); }
    int MaxLength() const { return m_widths.MaxLength(m_nKind); }
    const CBudgetCodeWidths &Widths() const { return m_widths; }

    // The condition of a where kind with its values (" Where ..." or empty for the whole table).
    QString GetWhere(int whereKind, QVariantList &values) const;
    // Length of the codes of the level below a code of length n: the first level for n = 0;
    // one more than the longest code (which no code has) below the last level.
    int ChildLength(int n) const;

    // Rows matching the where kind, in code order; the first one's code and name are loaded.
    int Find(platform::Database &db, int whereKind);
    // The matching rows as subjects of this kind, in code order.
    QList<CTqsx> LoadList(platform::Database &db, int whereKind) const;
    // A lowest-level subject: its subtree is the subject alone.
    bool IsLeaf(platform::Database &db) const;
    QString ParentCode(const QString &code) const;
    QString ParentCode() const { return ParentCode(KNO); }
    // This code followed by the next free number of the level below, zero-padded to its width;
    // empty when the code has no level below or the next number does not fit.
    QString NextChildCode(platform::Database &db) const;
    int MaxCodeLength(platform::Database &db) const;
    // The subtree without the subject itself, down to the given level of the kind (0 first).
    QList<CTqsx> LoadDescendants(platform::Database &db, int level) const;
    // 类款项 codes: the codes of the levels a code reaches, from the top.
    QStringList GetAncestorCodes(const QString &code) const;
    // The names of those levels joined by "/" into name; the size of the subject's subtree.
    int GetFullName(platform::Database &db, QString &name) const;
    // P1 rows or (kind 0) item links under the code or its descendants.
    bool IsReferenced(platform::Database &db) const;

    // Field checks before a change: both given, the code digits of a level's length, the name a
    // text of at most 40 characters.
    bool Validate(bool bMessages) const;
    // The refusal of those checks; empty when the fields fit.
    QString ValidationText() const;
    // kRefuse (message set), kDeleteSubtree or kRemoveLevel.
    int CanDelete(platform::Database &db, QString &message) const;
    bool IsSameCode(const CTqsx &other) const { return KNO == other.KNO; }
    // The same subject to its user: its code and its name (blanks around them aside).
    bool operator==(const CTqsx &other) const {
        return m_nKind == other.m_nKind && KNO.trimmed() == other.KNO.trimmed() &&
               NA.trimmed() == other.NA.trimmed();
    }
    // The subject stored under this code now (its code and name), empty when none is.
    std::optional<CTqsx> Stored(platform::Database &db) const;
    // This subject as a window showed it, compared (==) with the row stored under its code: a
    // subject renamed, or deleted and made anew under its code, is not the one shown.
    CShownRow<CTqsx> Shown() const;
    // The subject as its refusals name it: "类款项科目01 一般公共服务".
    QString Noun() const;
    // The rows a change reports its outcome on (CWriteOutcome), keyed by code: "目节科目" or
    // "类款项科目". A change made without messages (bMessages false) is part of a run whose command
    // tells the outcome.
    const platform::RowKind &Rows() const;

    // Every check a change relies on (the code still free, the old subject still there, the
    // subtree still fitting, the subject still unreferenced) is made again in the change's own
    // write transaction, after the lock is taken; a refusal writes nothing and is said once the
    // lock is given back, never while it is held. A code taken, a subject gone or a subtree too
    // long is said before the lock is asked for.
    //
    // A subject goes under its parent only while the parent is stored: under a code another copy
    // deleted it would be a subject the tree never shows. parentName is the parent's name as the
    // window showed it; given, a parent renamed or made anew under its code refuses too.
    //
    // Inserts this subject. With refused given, a refusal is handed back there untold (the
    // caller's transaction may still hold the lock); a caller inside a transaction passes it.
    bool Insert(platform::Database &db, bool bMessages, CWriteRefusal *refused = nullptr,
                const std::optional<QString> &parentName = std::nullopt);
    // Turns old (the subject as the caller loaded it, code and name) into this subject: its name,
    // or its code with its subtree and references, only while old is stored so. Only what differs
    // from old is written. True, writing nothing, when nothing differs. A new code goes under its
    // parent as Insert's does.
    bool Modify(platform::Database &db, const CTqsx &old, bool bMessages,
                const std::optional<QString> &parentName = std::nullopt);
    // Deletes the subject's subtree, or only its level when its references must pass to the
    // parent; which of the two, or a refusal, is decided under the write lock. The subject must
    // still be stored under its code with this object's name (as the list showed it). listed holds
    // the subjects the list read with it, at least its whole subtree (others are passed over): the
    // subjects below it go with it or move up a level, so under the same lock they must still be
    // those, by code and name; one added, renamed or deleted below it since refuses too
    // (CShownBranch). The subjects a removed level moves up are told to the windows as rewritten,
    // by their codes before and after.
    bool Delete(platform::Database &db, bool bMessages, const QList<CTqsx> &listed);
    // Copies the source subject with its subtree from sourceDb to this code in destDb. A copy onto
    // itself in one file goes under the next free code of the parent, named "复件：...". The
    // object ends with the code copied to.
    // The copy goes under its parent as Insert's does. Committed, its outcome names every subject
    // written.
    bool Paste(platform::Database &destDb, platform::Database &sourceDb, const CTqsx &source, bool bMessages,
               const std::optional<QString> &parentName = std::nullopt);
    // Rewrites every reference from old's code (and codes below it) to this code.
    void RenumberReferences(platform::Database &db, const QString &oldCode) const;

    // The whole table of the kind in dest replaced by source's rows (the budget subjects that
    // unified management's environment file brings), in the caller's transaction; a failure
    // raises platform::DbError with the reason.
    static void ReplaceTableFrom(platform::Database &dest, platform::Database &source, int nKind);
    // Adds to dest the subjects of the kind in source whose codes dest does not hold yet (a new
    // year file takes the earlier year's); false when the copy failed, dest then as it was.
    static bool CopyNewSubjectsFrom(platform::Database &dest, platform::Database &source, int nKind);
    // A code level's width changed: in the codes longer than prefix, the oldWidth characters after
    // prefix become newWidth (zeros put in front, or leading zeros dropped; the caller has checked
    // that only zeros go). In the caller's transaction.
    static void RecodeLevel(platform::Database &db, int nKind, int prefix, int oldWidth, int newWidth);

    int m_nKind;
    QString KNO;
    QString NA;

private:
    // Inserts this row inside the caller's transaction, refusing a code already present, and
    // hands the parent's references down when it was a leaf until now.
    CWriteRefusal InsertRow(platform::Database &db, const QString &failText);
    // Insert with check (none when empty) run under the write lock before the row is written.
    bool InsertChecked(platform::Database &db, bool bMessages, CWriteRefusal *refused,
                       const std::function<CWriteRefusal()> &check);
    // Why this subject cannot go under its parent now: the parent gone, or not the one shown.
    CWriteRefusal ParentRefusal(platform::Database &db, const std::optional<QString> &parentName) const;
    // Why old cannot become this subject now: gone or not as shown, its subtree too long, the new
    // code taken, the new parent gone.
    CWriteRefusal ModifyRefusal(platform::Database &db, const CTqsx &old,
                                const std::optional<QString> &parentName) const;
    QString DuplicateText() const;
    // The subjects of this kind among rows, each by its code and name.
    QList<CRowName> NamesOf(const QList<CTqsx> &rows) const;
    // Hands a refusal back through refused, or says it when messages are asked for.
    static void Tell(bool bMessages, const CWriteRefusal &refusal, CWriteRefusal *refused);
    // Rewrites the codes below oldCode to start with this code instead.
    void RenameSubtree(platform::Database &db, const QString &oldCode) const;
    bool ExistsCode(platform::Database &db, const QString &code) const;

    CBudgetCodeWidths m_widths;
};

// The rows of the budget subjects of kind (1 目节科目, else 类款项科目), keyed by code.
const platform::RowKind &BudgetSubjectRows(int kind);

// The right that lets an operator change the subjects of a kind's table: "0407" for the 类款项
// table, "0408" for the 目节 table.
QString BudgetSubjectEditRight(int nKind);
