// The voucher generator's data relations as a booking reads them: a relation (a subject, then keys
// 1 to 5), the relations of one category, the matching of a key against a hierarchical code, and
// where the relations and the names of their categories are read from. The generator's settings
// keep and change the relations (CPzMakerSettings, a source); the booking of documents
// (BookedLines.h) only reads them, through a source it is handed.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A relation: subject, then keys 1 to 5.
using CDataRelation = QStringList;
using CDataRelationArray = QList<CDataRelation>;

// True when code is parent, a descendant of parent (parent, separator, more), or parent is
// empty.
bool IsCodeWithin(const QString &code, const QString &parent, const QString &separator = QStringLiteral("-"));

// Where the relations are read from.
class CDataRelationSource {
public:
    // Appends the relations of a category of a data source, by subject; their number.
    virtual int LoadDataRelations(int source, int category, CDataRelationArray &out) const = 0;
    // The name of a category of a data source, as a refusal names it.
    virtual QString RelationCategoryName(int source, int category) const = 0;

protected:
    ~CDataRelationSource() = default;
};
