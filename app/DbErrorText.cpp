#include "app/DbErrorText.h"

#include "app/StorableValues.h"
#include "platform/db/DbError.h"
#include "platform/db/JetSql.h"
#include "platform/message/MessageService.h"

namespace {
// SQLite's primary result codes of a file held by another connection.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
QString FieldLengthText(const QString &field, int size, int characters) {
    return QStringLiteral("输入的内容太长：“%1”最多%2个字符，现有%3个字符，不能存盘！")
        .arg(field, QString::number(size), QString::number(characters));
}

} // namespace

QString FieldLengthRefusal(const QString &field, const QString &text, int size) {
    const int characters = platform::jet::CharacterCount(text);
    return characters > size ? FieldLengthText(field, size, characters) : QString();
}

bool IsDbBusy(const platform::DbError &e) {
    const int primary = e.Code() & 0xFF;
    if (primary == kSqliteBusy || primary == kSqliteLocked)
        return true;
    // Failures reported without a code still carry SQLite's words.
    const QString message = e.Message();
    return message.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("database is busy"), Qt::CaseInsensitive);
}

QString DbBusyText() {
    return QStringLiteral("该文件正被其他程序使用，请稍后再试！");
}

QString DbErrorText(const platform::DbError &e) {
    if (IsDbBusy(e))
        return DbBusyText();
    // A value a store refused is said in full by its own sentence.
    if (dynamic_cast<const UnstorableValueError *>(&e))
        return e.Message();
    // A text longer than its column: said in the operator's words, without the statement.
    QString field;
    int characters = 0, size = 0;
    if (platform::jet::ReadFieldTooSmallMessage(e.Message(), &field, &characters, &size))
        return FieldLengthText(field, size, characters);
    if (e.Sql().isEmpty())
        return QStringLiteral("数据库操作出错：") + e.Message();
    return QStringLiteral("SQL语句执行出错：") + e.Message() + QLatin1Char('\n') + e.Sql();
}

QString DbFailureText(const QString &what, const platform::DbError &e) {
    return what + QLatin1Char('\n') + DbErrorText(e);
}

bool AskRetryWhenBusy(const platform::DbError &e) {
    if (!IsDbBusy(e)) {
        platform::ReportError(DbErrorText(e));
        return false;
    }
    return platform::ShowMessage(DbBusyText(), platform::MB_RETRYCANCEL | platform::MB_ICONWARNING) ==
           platform::IDRETRY;
}
