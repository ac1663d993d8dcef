// The refusals of a command whose row is no longer as its window showed it.
#include "app/ShownRow.h"

QString ChangedElsewhere(const QString &what, ShownRowAct act) {
    return ChangedElsewhere(what, act == ShownRowAct::Delete ? QStringLiteral("未删除！")
                                                             : QStringLiteral("未存盘！"));
}

QString ChangedElsewhere(const QString &what, const QString &notDone) {
    return what + QStringLiteral("已被其他窗口或其他程序修改或删除，") + notDone;
}

QString ChangedByOthers(const QString &what, const QString &notDone) {
    return what + QStringLiteral("已被其他窗口或其他程序修改，") + notDone;
}
