// The matching of a relation's key against a hierarchical code.
#include "generator/DataRelationTypes.h"

bool IsCodeWithin(const QString &code, const QString &parent, const QString &separator) {
    if (parent.isEmpty() || code == parent)
        return true;
    return code.size() > parent.size() + separator.size() && code.startsWith(parent) &&
           QStringView(code).mid(parent.size()).startsWith(separator);
}
