// The operator record and the small set of queries on the operator table OPR and the rights
// table PWR that the login dialogs and the administration dialogs share.
#pragma once

#include <QList>
#include <QString>

namespace platform {
class Database;
}

class COperatorRecord;
using COperatorArray = QList<COperatorRecord>;

class COperatorRecord {
public:
    COperatorRecord() = default;
    COperatorRecord(QString no, QString name, QString password)
        : m_strNo(std::move(no)), m_strName(std::move(name)), m_strPassword(std::move(password)) {}

    // Name and stored password of operator opno; out's number is opno in any case. FALSE when
    // the file has no such operator.
    static bool LoadByNo(const QString &opno, COperatorRecord *out, platform::Database &db);
    // Appends every operator in number order to out (not emptied first), leaving out "101"
    // unless bWithAdmin; answers the size of out.
    static int LoadAll(COperatorArray &out, platform::Database &db, bool bWithAdmin);
    // Index of the first operator with exactly that number; 0 when none has it.
    static int FindInArray(const QString &opno, const COperatorArray *array);

    QString m_strNo;       // OPR OPNO
    QString m_strName;     // OPR NA
    QString m_strPassword; // OPR PSD, the stored value (a salted hash, or empty for none)
};

// The number of PWR rows of operator opno with the right code right.
int CountOperatorRight(const QString &opno, const QString &right, platform::Database &db);
