// Upload files of the income and expenditure table ("*.szh"): one month of a central account
// set's P1, summed over all or some of its units, carried to another central account set, which
// takes it in under the number of the unit that sent it.
//
// The file is an SQLite database with two tables: SYSTAB, a copy of the sender's header rows (the
// identification code AN tells the receiver which unit sent it), and P1 with Dw 0 and one month.
// Amounts are multiplied by a scale factor 10^(i - 6) for the scale entry i (6: unchanged) on the
// way out and on the way in, rounded half away from zero to the cent.
//
// Writing goes to a work file beside the target that takes the target's name only when complete,
// so a failure leaves no partial file. Receiving checks every row first: rows naming unknown or
// non-lowest budget codes or unknown items are said, one by one, and left out, while nothing is
// locked (停止 at such a box receives nothing); then it replaces the unit's month in one
// transaction of the central file.
#pragma once

#include "app/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CLogWriter;

namespace platform {
class Database;
}

class CTgUploadFile {
public:
    static constexpr int kLogWrite = 10;   // 410 "生成收支表上报文件"
    static constexpr int kLogReceive = 11; // 411 "接受收支表上报数据"
    static constexpr int kUnchanged = 6;   // the scale entry "原数"

    CTgUploadFile(platform::Database &centralDb, CLogWriter *pLog);
    virtual ~CTgUploadFile() = default;

    static QStringList ScaleNames();
    // amount × 10^(scaleIndex - 6), rounded half away from zero to the cent.
    static Amount Scale(Amount amount, int scaleIndex);

    // Writes month tt ("01" to "12") of the listed units (none: all) into a new file at path,
    // which must not exist. False with the reason said (nothing is left at path): the file could
    // not be created ("创建数据文件：…失败！") or a row could not be written ("写数据失败！").
    bool Write(const QString &path, const QString &tt, const QList<int> &units, int scaleIndex);

    // The checks of an upload file: empty when valid, else the reason. month receives its month.
    static QString Check(platform::Database &file, QString &month);
    // The unit whose identification code (SysCsTab 9109) is the file's AN; -1 for none.
    int ProposedUnit(platform::Database &file) const;
    // Number of the central P1 rows of the unit and month.
    int ExistingRows(int nUnit, const QString &tt) const;
    // The central P1 rows of the unit and month as they are stored now, in one text (empty for
    // none): the reading a question about replacing them is asked from.
    QString MonthReading(int nUnit, const QString &tt) const;
    // Replaces the unit's month of the central P1 by the file's rows, in one transaction, after
    // saying each row left out (确定 goes on, 停止 stops the receipt). The file must have passed
    // Check. Returns the rows taken; -1, with nothing written, when the operator stopped at the box
    // of a row left out, when a budget code checked before was changed by another window or copy
    // before the write, or, under the write lock, the unit is no longer stored under nUnit with
    // the name unitName its window showed beside the number, or an item no longer has the number
    // and name read for its rows (said). With askedAbout (the MonthReading the operator was asked
    // about, empty for a month without rows), a month another copy changed meanwhile writes
    // nothing and gives kAskAgain: the caller asks again from what is there now. The upload file
    // is only read.
    static constexpr int kAskAgain = -2;
    int Receive(platform::Database &file, int nUnit, const QString &unitName, int scaleIndex,
                const std::optional<QString> &askedAbout = std::nullopt);
    // The name of unit nUnit as stored now (SysCsTab 9101), empty when there is none: what a
    // window shows beside the number it proposes or was given.
    QString UnitName(int nUnit) const;

protected:
    // Writes one summed row into the upload file's P1 (Dw 0). Raises platform::DbError.
    virtual void WriteUploadRow(platform::Database &file, const QString &tt, int pno, const QString &kno1,
                                const QString &kno2, int f, Amount amount);

private:
    platform::Database &m_central;
    CLogWriter *m_pLog;
};
