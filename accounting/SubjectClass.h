// The class of a subject and the side its balance normally stands on, told by the first digit of
// its code as the public-sector chart numbers its classes: 1 资产, 2 负债, 3 净资产, 4 收入,
// 5 支出. Assets and expenditure stand on the debit side, the others on the credit side.
#pragma once

#include <QString>

struct CSubjectClass {
    QString strName;    // 资产, 负债, 净资产, 收入 or 支出; empty when the code tells no class
    int nDirection = 0; // 1 debit, -1 credit; 0 when the code tells no class
    bool IsKnown() const { return nDirection != 0; }
};

// The class of the code's first character; none for a code that does not start with 1 to 5.
CSubjectClass SubjectClassOf(const QString &code);
