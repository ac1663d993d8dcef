/*
 * Checks typed report passwords and decides what confirming the setting dialog leads to. Confirm
 * compares the typed values with the former ones, may ask a question, passes only the changed
 * passwords to the caller's callback, and alters newWrite only once that callback has agreed.
 * CheckConfirmation compares retyped values with the expected ones and says which edit needs the
 * focus. Nothing is stored here.
 */
#include "reports/BbPasswords.h"

#include "app/ProductInfo.h"
#include "platform/message/MessageService.h"
#include "reports/TqbbDoc.h"

namespace {

const QString kCaption = ProductTitle();

} // namespace

QString CBbPasswords::InputPattern() {
    return QStringLiteral("STRING 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

bool CBbPasswords::IsValidPassword(const QString &text) {
    if (text.size() > 20)
        return false;
    // The 0x80 test is needed because isLetterOrNumber also accepts letters and digits outside
    // ASCII, such as Chinese characters. Empty text passes, since it stands for no password.
    for (QChar c : text)
        if (c.unicode() >= 0x80 || !c.isLetterOrNumber())
            return false;
    return true;
}

CBbPasswords::Result CBbPasswords::Confirm(const QString &formerRead, const QString &formerWrite,
                                           QString &newRead, QString &newWrite, const ConfirmFn &confirm,
                                           bool *focusWrite) {
    if (CTqbbDoc::PasswordMatches(newRead, formerRead) && CTqbbDoc::PasswordMatches(newWrite, formerWrite))
        return Unchanged;
    // At least one password differs by now, so two empty values mean a removal, which needs
    // neither question nor confirmation.
    if (newRead.isEmpty() && newWrite.isEmpty())
        return Accepted; // the protection removed
    if (!newRead.isEmpty() && newWrite.isEmpty()) {
        const QString warning = QStringLiteral("    设置了只读权限密码必须同时设置修改权密码。\r\r"
                                               "若您坚持不设置修改权限密码，则本系统自动为您设\r\r"
                                               "置修改权限密码与只读权限密码一样样。\r\r\r您愿意这样做吗？");
        if (platform::ShowMessage(warning,
                                  platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2,
                                  QStringLiteral("黄牌警告：")) != platform::IDYES) {
            if (focusWrite)
                *focusWrite = true;
            return StayOpen;
        }
    }
    // An unchanged password goes on as empty. Former "a" and "b" with new "a" and "c" make confirm
    // receive "" and "c".
    const QString read = CTqbbDoc::PasswordMatches(newRead, formerRead) ? QString() : newRead;
    const QString write = CTqbbDoc::PasswordMatches(newWrite, formerWrite) ? QString() : newWrite;
    if (!confirm || !confirm(read, write))
        return StayOpen;
    platform::ShowMessage(QStringLiteral("请牢记密码。存盘时，系统将提示“其他设置”已改变，\r\r"
                                         "您应确保其他设置被选中并存盘，否则设置无效。"),
                          platform::MB_ICONINFORMATION, kCaption);
    // Done after the confirmation, so a cancel leaves newWrite as typed. newRead cannot be empty
    // here, as the case of both empty has returned above.
    if (newWrite.isEmpty())
        newWrite = newRead;
    return Accepted;
}

bool CBbPasswords::CheckConfirmation(const QString &read, const QString &write, const QString &typedRead,
                                     const QString &typedWrite, bool &focusWrite) {
    const bool readDiffers = !CTqbbDoc::PasswordMatches(typedRead, read);
    const bool writeDiffers = !CTqbbDoc::PasswordMatches(typedWrite, write);
    if (!readDiffers && !writeDiffers)
        return true;
    QString text;
    if (readDiffers && writeDiffers)
        text = QStringLiteral("确认的密码与先前输入的不一致。");
    else if (writeDiffers)
        text = QStringLiteral("确认的修改密码与先前输入的不一致。");
    else
        text = QStringLiteral("确认的只读密码与先前输入的不一致。");
    focusWrite = writeDiffers;
    platform::ShowMessage(text, platform::MB_ICONERROR, kCaption);
    return false;
}
