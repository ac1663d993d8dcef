// The class of a subject from its code; see the header.
#include "accounting/SubjectClass.h"

CSubjectClass SubjectClassOf(const QString &code) {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return {};
    switch (trimmed.at(0).unicode()) {
    case u'1':
        return {QStringLiteral("资产"), 1};
    case u'2':
        return {QStringLiteral("负债"), -1};
    case u'3':
        return {QStringLiteral("净资产"), -1};
    case u'4':
        return {QStringLiteral("收入"), -1};
    case u'5':
        return {QStringLiteral("支出"), 1};
    default:
        return {};
    }
}
