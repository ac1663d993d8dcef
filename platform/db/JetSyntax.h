// The syntax tree of a Jet statement: expressions, SELECT with its FROM items, the kinds of
// value the writer reasons about.
#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <memory>
#include <vector>

namespace platform::jet {

enum class VT { Unknown, Num, Text, Null };

struct Select;

struct Node {
    enum Kind {
        Num,
        Text,
        Null,
        Bool,
        Col,
        Star,
        Func,
        Unary,
        Binary,
        Between,
        In,
        Exists,
        Sub,
        IsNull,
        Like
    };
    Kind kind;
    QString text;      // literal text, column name, function name (upper case), operator
    QString qualifier; // table or alias of a column / star
    int literal = -1;
    int depth = 1; // of the chain of binary operators ending here
    bool negated = false;
    std::vector<std::unique_ptr<Node>> args;
    std::unique_ptr<Select> sub;
    explicit Node(Kind k) : kind(k) {}
};
using NodeP = std::unique_ptr<Node>;

struct FromItem {
    QString table; // a table, or empty for a sub-select / join
    QString alias;
    std::unique_ptr<Select> sub;
    // join: left JOIN right ON cond
    QString joinType;
    std::unique_ptr<FromItem> left, right;
    NodeP on;
    bool parens = false;
};

struct SelectItem {
    NodeP expr;
    QString alias;
};

struct OrderItem {
    NodeP expr;
    bool desc = false;
};

struct Select {
    bool distinct = false;
    int topLiteral = -1;
    QString top;
    std::vector<SelectItem> items;
    QString into;
    std::vector<std::unique_ptr<FromItem>> from;
    NodeP where;
    std::vector<NodeP> groupBy;
    NodeP having;
    std::vector<OrderItem> orderBy;
    std::unique_ptr<Select> unionNext;
    bool unionAll = false;
};

inline bool IsTextColumnType(JetType t) {
    return t == JetType::Text || t == JetType::Memo;
}

} // namespace platform::jet
