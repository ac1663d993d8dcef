// The lookup of a module's fetch functions; see the header.
#include "app/FetchFunctionTable.h"

// Finds the body for a formula's function name among those registered beforehand through the Add
// methods. An answer of 0 lets Call go on to the next kind of registration, and any other answer
// ends the search. Adding a key again replaces its body, whereas families accumulate.
void CFetchFunctionTable::Add(const QString &name, FetchFunctionBody body) {
    m_named.insert(name, std::move(body));
}

void CFetchFunctionTable::AddNumbered(const QString &letters, FetchFunctionBody body) {
    m_numbered.insert(letters, std::move(body));
}

void CFetchFunctionTable::AddFamily(FetchFunctionBody body) {
    m_families.push_back(std::move(body));
}

int CFetchFunctionTable::Call(CCaculateChild *eval, const QString &name, const QString &args, QString &result,
                              int *type) const {
    if (const auto it = m_named.constFind(name); it != m_named.constEnd())
        if (const int answer = it.value()({eval, name, args, name, QString()}, result, type); answer != 0)
            return answer;
    if (m_numbered.isEmpty() && m_families.empty())
        return 0;
    CFetchCall call{eval, name, args, name, QString()};
    // Splits at the first digit: "tl01" becomes "tl" and "01", while "a1b" stays whole and skips
    // the numbered lookup, though families still see it. A name without digits keeps numbered
    // true, so plain "tl" is found there too.
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] >= u'0' && name[i] <= u'9') {
            call.letters = name.left(i);
            call.digits = name.mid(i);
            for (const QChar c : call.digits)
                call.numbered = call.numbered && c >= u'0' && c <= u'9';
            if (!call.numbered) {
                call.letters = name;
                call.digits.clear();
            }
            break;
        }
    }
    if (call.numbered)
        if (const auto it = m_numbered.constFind(call.letters); it != m_numbered.constEnd())
            if (const int answer = it.value()(call, result, type); answer != 0)
                return answer;
    for (const FetchFunctionBody &family : m_families)
        if (const int answer = family(call, result, type); answer != 0)
            return answer;
    return 0;
}
