// The fetch functions of one module: the functions that formulas call by name to read the
// module's data (balances, report cells, pay sums). Each module registers its functions in a
// table when it is made; the evaluator asks the tables of the modules it was handed, in module
// order, and calls the function found with the call's context (the evaluator, which carries the
// year file, the login, the modules and the voucher being made).
//
// A function is registered under its exact name, or under letters that a number may follow
// ("tl" answers tl, tl1, tl01), or as a family that recognises the form of its names itself
// (the balance codes, whose letters come in any order). A table answers a name from its exact
// names first, then from the letters before its trailing digits, then by asking its families in
// the order they were added.
#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class CCaculateChild;

// One call of a fetch function.
struct CFetchCall {
    CCaculateChild *eval; // the evaluator the formula runs in; none in tests of the dispatch
    const QString &name;  // the name as the formula gives it
    const QString &args;  // the argument text inside the parentheses
    // The name split into its letters and the digits after them; numbered is false when
    // something other than digits follows the first digit (then letters is the whole name).
    QString letters;
    QString digits;
    bool numbered = true;
};

// 0: not this function (the next module is asked); 1: evaluated into result and type; any
// other value: the evaluation failed, with the error set in the evaluator.
using FetchFunctionBody = std::function<int(const CFetchCall &call, QString &result, int *type)>;

class CFetchFunctionTable {
public:
    void Add(const QString &name, FetchFunctionBody body);
    void AddNumbered(const QString &letters, FetchFunctionBody body);
    void AddFamily(FetchFunctionBody body);

    // Calls the function the name belongs to; 0 when none of the table's does.
    int Call(CCaculateChild *eval, const QString &name, const QString &args, QString &result,
             int *type) const;
    bool IsEmpty() const { return m_named.isEmpty() && m_numbered.isEmpty() && m_families.empty(); }

private:
    QHash<QString, FetchFunctionBody> m_named;
    QHash<QString, FetchFunctionBody> m_numbered;
    std::vector<FetchFunctionBody> m_families;
};
