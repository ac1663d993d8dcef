// The balance and turnover table's document; see the header.
#include "books/ZwFaShengEDoc.h"

#include "app/BusinessMonths.h"
#include "app/DateText.h"
#include "app/LoginSession.h"
#include "app/ProcessMemory.h"
#include "books/BalanceQuery.h"
#include "books/BookLines.h"
#include "books/DefaultDefinition.h"
#include "books/LedgerQueries.h"
#include "forms/FormTotals.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Recordset.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <algorithm>

namespace {

// The tables made for the conditions, kept for the next load of the same conditions (the table
// reopened, or refreshed with nothing changed): a balance table over a year of lines costs tens of
// milliseconds to make, and most opens ask again for what the last one showed. An entry holds as
// long as the change stamps of every table it was made of stay (the lines, the chart, the calendar
// and the per-month summary: a write of any of them, another running copy's commit, the file
// opened again); the rows also keep the layout they were filled for.
struct MadeTable {
    const platform::Database *db = nullptr;
    QString conditions;
    QList<platform::Database::ChangeStamp> stamps;
    QStringList codes, names;
    QList<CSubjectSums> sums;
    int quantityKind = 0;
    QString subjectName;
    QString layout;
    QList<QStringList> rows;
    QStringList rowFlags;
};

class MadeTables {
public:
    // One for the process, kept on purpose: a table is found only for the file it was made from
    // while the stamps of every table it read are unchanged (their opening numbers are the
    // process's), so a hit gives exactly what making it again would give.
    static MadeTables &Instance() {
        static MadeTables tables;
        return tables;
    }
    // The entry for the conditions whose stamps are still those given; false when there is none.
    bool Find(const platform::Database *db, const QString &conditions,
              const QList<platform::Database::ChangeStamp> &stamps, MadeTable &out) {
        QMutexLocker lock(&m_mutex);
        for (qsizetype i = 0; i < m_tables.size(); ++i) {
            const MadeTable &t = m_tables[i];
            if (t.db != db || t.conditions != conditions)
                continue;
            if (t.stamps != stamps) {
                m_tables.removeAt(i);
                return false;
            }
            out = t;
            m_tables.move(i, 0); // the most recently used first
            return true;
        }
        return false;
    }
    void Keep(MadeTable table) {
        QMutexLocker lock(&m_mutex);
        for (qsizetype i = 0; i < m_tables.size(); ++i)
            if (m_tables[i].db == table.db && m_tables[i].conditions == table.conditions) {
                m_tables.removeAt(i);
                break;
            }
        m_tables.prepend(std::move(table));
        // A few tables of a few thousand rows each; the oldest go first.
        while (m_tables.size() > 8)
            m_tables.removeLast();
    }

private:
    QMutex m_mutex;
    QList<MadeTable> m_tables;
};

// Every stamp is valid only on an open file; an invalid one never matches, so nothing is kept
// from a file that is not open.
bool AllValid(const QList<platform::Database::ChangeStamp> &stamps) {
    return std::all_of(stamps.begin(), stamps.end(),
                       [](const platform::Database::ChangeStamp &s) { return s.IsValid(); });
}

enum ZwFaShengEDocSlot : int {
    kStartSlot = 0,
    kEndSlot,
    kZwFaShengEDocCodeSlot,
    kLevelSlot,
    kUnpostedSlot,
    kOwnBookSlot,
    kDropZeroSlot,
    kDropNoTurnoverSlot,
    kTurnoverSlot,
};

int ZwFaShengEDocReadNumber(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// The value with at least minDecimals and at most maxDecimals places (rounded half away from
// zero), without separators; empty for zero. The text a grid cell of a number column holds,
// built in one go: a table of thousands of rows formats tens of thousands of them.
template <int D> QString ZwFaShengEDocPlain(ExactDecimal<D> value, int minDecimals, int maxDecimals) {
    std::int64_t v = value.Units();
    int decimals = D;
    if (maxDecimals < D) {
        std::int64_t scale = 1;
        for (int i = maxDecimals; i < D; ++i)
            scale *= 10;
        DivideRoundingHalfAway(v, scale, v);
        decimals = maxDecimals;
    }
    if (v == 0)
        return QString();
    char buffer[40];
    char *end = buffer + sizeof buffer, *p = end;
    std::uint64_t magnitude = v < 0 ? std::uint64_t(-v) : std::uint64_t(v);
    // Decimals first (trailing zeros beyond minDecimals left out), then the whole part.
    bool keep = false;
    for (int i = decimals; i > 0; --i) {
        const char digit = char('0' + magnitude % 10);
        magnitude /= 10;
        keep = keep || digit != '0' || i <= minDecimals;
        if (keep)
            *--p = digit;
    }
    if (keep)
        *--p = '.';
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (v < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

// The cell text of a hidden figure: every decimal place, a leading zero and a minus sign where
// negative ("-12.30", "0.0000"), as ExactDecimal::Text writes it, built in one go; zero is one
// shared text.
template <int D> QString FullText(ExactDecimal<D> value) {
    static const QString zero = ExactDecimal<D>().Text();
    const std::int64_t v = value.Units();
    if (v == 0)
        return zero;
    char buffer[40];
    char *end = buffer + sizeof buffer, *p = end;
    std::uint64_t magnitude = v < 0 ? std::uint64_t(-v) : std::uint64_t(v);
    for (int i = 0; i < D; ++i) {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    *--p = '.';
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (v < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

// Leading digits of a code part as a number, as the chart orders its levels.
long long ZwFaShengEDocPartValue(QStringView part) {
    long long v = 0;
    for (QChar ch : part.trimmed()) {
        // Plain digits first: they are nearly all there is, and cost no look-up.
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            v = v * 10 + (ch.unicode() - '0');
        else if (ch.isDigit())
            v = v * 10 + ch.digitValue();
        else
            break;
    }
    return v;
}

// The chart's order of codes: level by level, by the value of a level's leading digits and then
// by its text, a code before those below it; so the tree comes depth first, each level by its
// number. Compared in place, part by part.
bool CodeBefore(QStringView a, QStringView b) {
    qsizetype i = 0, j = 0;
    for (;;) {
        const bool aDone = i > a.size(), bDone = j > b.size();
        if (aDone || bDone)
            return aDone && !bDone;
        qsizetype ie = i, je = j;
        while (ie < a.size() && a[ie] != QLatin1Char('-'))
            ++ie;
        while (je < b.size() && b[je] != QLatin1Char('-'))
            ++je;
        const QStringView pa = a.sliced(i, ie - i), pb = b.sliced(j, je - j);
        const long long va = ZwFaShengEDocPartValue(pa), vb = ZwFaShengEDocPartValue(pb);
        if (va != vb)
            return va < vb;
        if (pa != pb)
            return pa < pb;
        i = ie + 1;
        j = je + 1;
    }
}

// The level of a code as the file spells it: one more than its dashes.
int LevelOf(QByteArrayView code) {
    int level = 1;
    for (char c : code)
        level += c == '-';
    return level;
}

QString DirectionWord(int direction) {
    return direction > 0 ? QStringLiteral("借") : direction < 0 ? QStringLiteral("贷") : QString();
}

} // namespace

QStringList CZwFaShengEDoc::DefaultParameters(platform::Database *db, int clockMonth) {
    return {FormatBusinessMonthDate(db, clockMonth, false),
            FormatBusinessMonthDate(db, clockMonth, true),
            QString(),
            QStringLiteral("1"),
            QStringLiteral("0"),
            QStringLiteral("1"),
            QStringLiteral("0"),
            QStringLiteral("0"),
            QStringLiteral("0")};
}

// ---- parameters and conditions ----------------------------------------------------------------

void CZwFaShengEDoc::InitParameters() {
    nQuantityKind = 0;
    m_nExtraCells = kHiddenCells;
    if (m_nYear == 0 && m_pLogin && m_pLogin->IsOpen())
        m_nYear = m_pLogin->GetYear();
    if (m_nYear == 0)
        m_nYear = FormatBusinessMonthDate(m_pDatabase, 1, false).left(4).toInt();
    QStringList local;
    QStringList &params = m_pTemplate ? m_pTemplate->m_openParameters : local;
    if (params.size() != kParameterCount)
        params = DefaultParameters(m_pDatabase, QDate::currentDate().month());
    // The remembered month and day stay; the year is always the open year's.
    const QString year = QString::number(m_nYear);
    sStartDate = year + params[kStartSlot].mid(4);
    sEndDate = year + params[kEndSlot].mid(4);
    sSubjectCode = params[kZwFaShengEDocCodeSlot].trimmed();
    sLevelMode = params[kLevelSlot];
    bUnpostedOrOther = ZwFaShengEDocReadNumber(params[kUnpostedSlot]);
    bOwnBook = ZwFaShengEDocReadNumber(params[kOwnBookSlot]);
    bDropZeroBalance = ZwFaShengEDocReadNumber(params[kDropZeroSlot]);
    bDropNoTurnover = ZwFaShengEDocReadNumber(params[kDropNoTurnoverSlot]);
    bWithTurnover = ZwFaShengEDocReadNumber(params[kTurnoverSlot]);
}

void CZwFaShengEDoc::StoreParameters() {
    if (!m_pTemplate)
        return;
    m_pTemplate->m_openParameters = {sStartDate,
                                     sEndDate,
                                     sSubjectCode,
                                     sLevelMode,
                                     QString::number(bUnpostedOrOther),
                                     QString::number(bOwnBook),
                                     QString::number(bDropZeroBalance),
                                     QString::number(bDropNoTurnover),
                                     QString::number(bWithTurnover)};
}

CBalanceConditions CZwFaShengEDoc::Conditions() const {
    CBalanceConditions c;
    c.bAccounting = IsAccounting();
    c.nYear = m_nYear;
    c.sStartDate = sStartDate;
    c.sEndDate = sEndDate;
    c.sSubjectCode = sSubjectCode;
    c.sLevelMode = sLevelMode;
    c.bUnpostedOrOther = bUnpostedOrOther != 0;
    c.bOwnBook = bOwnBook != 0;
    c.bDropZeroBalance = bDropZeroBalance != 0;
    c.bDropNoTurnover = bDropNoTurnover != 0;
    c.bBalanceOnly = bWithTurnover == 0;
    return c;
}

void CZwFaShengEDoc::TakeConditions(const CBalanceConditions &c) {
    sStartDate = c.sStartDate;
    sEndDate = c.sEndDate;
    sSubjectCode = c.sSubjectCode.trimmed();
    sLevelMode = c.sLevelMode;
    bUnpostedOrOther = c.bUnpostedOrOther ? 1 : 0;
    bOwnBook = c.bOwnBook ? 1 : 0;
    bDropZeroBalance = c.bDropZeroBalance ? 1 : 0;
    bDropNoTurnover = c.bDropNoTurnover ? 1 : 0;
    bWithTurnover = c.bBalanceOnly ? 0 : 1;
    StoreParameters();
}

bool CZwFaShengEDoc::AskConditions(int /*openMode*/) {
    if (!FindHook<ConditionAsker>())
        return true;
    CBalanceConditions c = Conditions();
    if (!(*FindHook<ConditionAsker>())(m_pDatabase, c))
        return false;
    TakeConditions(c);
    return true;
}

void CZwFaShengEDoc::OnCloseDocument() {
    // The template's saved state always names form 0, whatever layout the table ended in.
    m_formItem.nForm = 0;
    CTqDoc::OnCloseDocument();
}

// ---- the form definition ----------------------------------------------------------------------

void CZwFaShengEDoc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("账户余额及发生额表");
    def.nTopNum = 2;
    def.nOpen = 0;
}

void CZwFaShengEDoc::BuildDefaultColumns(CFormDefinition &def) {
    const bool turnover = IsTurnoverForm(), quantity = IsQuantityForm();
    const bool both = turnover && quantity;
    const CBookDefaultColumn columns[] = {
        {u"账户代码/CLASSNOSTRING/LEFT", 2, 1414, 0, 0, true},
        {u"账户名称/MDBSTRING/LEFT", turnover ? 3 : 103, 4040, 0, 0, true},
        {u"期初余额方向/STRING/MID", 104, 202, 0, 0, turnover},
        {u"期初数量/NUMBER/RIGHT", 130, 808, 0, 4, both},
        {u"期初单价/NUMBER/RIGHT", 140, 1010, 2, 4, both},
        {u"期初余额/NUMBER/RIGHT", 120, 1212, 2, 2, turnover},
        {u"借方数量发生数/NUMBER/RIGHT", 133, 707, 0, 4, both},
        {u"借发生额单价/NUMBER/RIGHT", 143, 909, 2, 4, both},
        {u"借方发生额/NUMBER/RIGHT", 123, 1010, 2, 2, turnover},
        {u"贷方数量发生数/NUMBER/RIGHT", 134, 707, 0, 4, both},
        {u"贷发生额单价/NUMBER/RIGHT", 144, 909, 2, 4, both},
        {u"贷方发生额/NUMBER/RIGHT", 124, 1010, 2, 2, turnover},
        {u"期末余额方向/STRING/MID", 125, 202, 0, 0, true},
        {u"期末数量/NUMBER/RIGHT", 136, 808, 0, 4, quantity},
        {u"期末单价/NUMBER/RIGHT", 146, 1010, 2, 4, quantity},
        {u"期末余额/NUMBER/RIGHT", 126, 1212, 2, 2, true},
    };
    AppendDefaultColumns(def, columns);
    NormaliseColumns(def);
}

int CZwFaShengEDoc::GetColumnVisibility(CFormDefinition &def, int column) {
    return def.m_columns.value(column).nType % 100 == kCode ? 1 : 2;
}

void CZwFaShengEDoc::BuildDefaultHeadNotes(CFormDefinition &def) {
    const CBookDefaultNote notes[] = {
        {u"账户代码前导", u"账户代码：", 0, 0, 1}, {u"账户代码", u"系统生成", 0, 0, 10},
        {u"账户名称前导", u"账户名称：", 0, 1, 1}, {u"账户名称", u"系统生成", 0, 1, 10},
        {u"日期", u"系统生成", 0, 1, 40},          {u"页码", u"第 #pp 页", 0, 1, 85},
        {u"套打页码", u"#pp", 0, 1, 86},           {u"主管前导", u"会计主管：", 1, 0, 0},
        {u"主管名", u"系统生成", 1, 0, 10},        {u"制表员前导", u"制表：", 1, 0, 80},
        {u"操作员(制表)", u"", 1, 0, 88},
    };
    AppendDefaultNotes(def, notes);
}

QString CZwFaShengEDoc::QuantityWord() const {
    switch (nQuantityKind) {
    case 2:
        return QStringLiteral("外币");
    case 3:
        return QStringLiteral("数量或外币");
    default:
        return QStringLiteral("数量");
    }
}

QString CZwFaShengEDoc::PriceWord() const {
    switch (nQuantityKind) {
    case 2:
        return QStringLiteral("汇率");
    case 3:
        return QStringLiteral("单价或汇率");
    default:
        return QStringLiteral("单价");
    }
}

void CZwFaShengEDoc::BuildDefaultHeaderBlocks(CFormDefinition &def) {
    def.m_topWords.clear();
    const int rows = std::max(1, def.nTopNum);
    const int half = rows / 2;
    const auto block = [&def](int col1, int row1, int col2, int row2, const QString &words) {
        CFormTopWord w;
        w.Set(col1, row1, col2, row2, words);
        def.m_topWords.append(w);
    };
    const auto caption = [&def, this](int code) {
        return def.m_columns.value(FindColumn(code, &def)).sFormula.section(QLatin1Char('/'), 0, 0);
    };
    // A block of its own over all header rows for each displayed column of the codes.
    const auto own = [&](const QList<int> &codes) {
        for (int code : codes) {
            const int p = FindDisplayedColumn(code, &def);
            if (p >= 0)
                block(p + 1, 1, p + 1, rows, caption(code));
        }
    };
    // A caption over the run in the top half and one word per column below, when the displayed
    // columns of the codes stand side by side and there are at least `least` of them.
    const auto group = [&](const QList<int> &codes, int least, const QString &top, const QStringList &below,
                           bool topOnly) {
        int first = -1;
        QList<int> found;
        if (!AreColumnsContiguous(def, first, found, codes) || found.size() < least) {
            own(codes);
            return;
        }
        const int last = first + int(found.size());
        if (topOnly || half < 1) {
            block(first + 1, 1, last, rows, top);
            return;
        }
        block(first + 1, 1, last, half, top);
        for (int i = 0; i < found.size(); ++i)
            block(first + 1 + i, half + 1, first + 1 + i, rows, below.value(codes.indexOf(found[i])));
    };

    const bool quantity = IsQuantityForm();
    const QString qty = QuantityWord(), price = PriceWord(), amount = QStringLiteral("金额");
    const QString direction = QStringLiteral("向");
    if (FindDisplayedColumn(kName, &def) >= 0)
        own({kCode, kName});
    else if (const int p = FindDisplayedColumn(kCode, &def); p >= 0)
        block(p + 1, 1, p + 1, rows, QStringLiteral("账    户"));

    group({kOpeningDirection, kOpeningQty, kOpeningPrice, kOpeningAmount}, 1, QStringLiteral("期初余额"),
          {direction, qty, price, amount}, !quantity);
    if (quantity) {
        group({kDebitAmount, kDebitQty, kDebitPrice}, 1, QStringLiteral("借方发生额"), {amount, qty, price},
              false);
        group({kCreditAmount, kCreditQty, kCreditPrice}, 1, QStringLiteral("贷方发生额"),
              {amount, qty, price}, false);
    } else {
        int first = -1;
        QList<int> found;
        if (AreColumnsContiguous(def, first, found, {kDebitAmount, kCreditAmount}) && rows > 1 &&
            found.size() == 2) {
            block(first + 1, 1, first + 2, half, QStringLiteral("发  生  额"));
            const int debit = FindDisplayedColumn(kDebitAmount, &def);
            const int credit = FindDisplayedColumn(kCreditAmount, &def);
            block(debit + 1, half + 1, debit + 1, rows, QStringLiteral("借方"));
            block(credit + 1, half + 1, credit + 1, rows, QStringLiteral("贷方"));
        } else {
            own({kDebitAmount, kCreditAmount});
        }
    }
    group({kClosingDirection, kClosingQty, kClosingPrice, kClosingAmount}, 2, QStringLiteral("期末余额"),
          {direction, qty, price, amount}, !quantity);
}

// ---- loading ----------------------------------------------------------------------------------

qsizetype CZwFaShengEDoc::ListAccounts(QStringList &codes, QStringList &names, QStringList &kinds) const {
    codes.clear();
    names.clear();
    kinds.clear();
    if (!m_pDatabase)
        return 0;
    const QString code = sSubjectCode.trimmed();
    const int base = code.isEmpty() ? 0 : int(code.count(QLatin1Char('-'))) + 1;
    const bool oneLevel = sLevelMode != QLatin1String("0");
    struct Account {
        QString code, name, kind;
    };
    QList<Account> accounts;
    // The few kinds of the chart, each text made once and shared by its accounts.
    QList<std::pair<QByteArray, QString>> kindTexts;
    const auto kindText = [&kindTexts](QByteArrayView bytes) {
        for (const auto &[b, text] : kindTexts)
            if (b == bytes)
                return text;
        kindTexts.append({bytes.toByteArray(), books::TrimmedOf(bytes)});
        return kindTexts.last().second;
    };
    platform::Recordset rs(m_pDatabase);
    QString sql = QStringLiteral("Select KNO,NA,FZ From ") + SubjectTable();
    QVariantList values;
    if (!code.isEmpty()) {
        const platform::SqlCondition below = platform::CodesBelow(QStringLiteral("KNO"), code);
        sql += QStringLiteral(" Where ") + below.text;
        values = below.values;
    }
    const qsizetype read = rs.Scan(sql, values, [&](const platform::RowView &r) {
        // Accounts on other levels are passed over before any text is made of them.
        const QByteArrayView kno = r.GetUtf8(0);
        const int level = LevelOf(kno);
        if (level <= base || (oneLevel && level != base + 1))
            return;
        Account a;
        a.code = books::TrimmedOf(kno).trimmed();
        if (a.code.isEmpty())
            return;
        a.name = books::TrimmedOf(r.GetUtf8(1)).trimmed();
        a.kind = kindText(r.GetUtf8(2));
        // Every level below the chart's first is indented by two blanks.
        static const QString blanks(48, QLatin1Char(' '));
        const qsizetype indent = oneLevel ? 0 : (level - 1) * 2;
        if (indent > blanks.size())
            a.name.prepend(QString(indent, QLatin1Char(' ')));
        else if (indent > 0)
            a.name.prepend(QStringView(blanks).left(indent));
        accounts.append(std::move(a));
    });
    // The chart is mostly stored in its order already.
    const auto before = [](const Account &a, const Account &b) { return CodeBefore(a.code, b.code); };
    if (!std::is_sorted(accounts.begin(), accounts.end(), before))
        std::stable_sort(accounts.begin(), accounts.end(), before);
    codes.reserve(accounts.size());
    names.reserve(accounts.size());
    kinds.reserve(accounts.size());
    for (Account &a : accounts) {
        codes << std::move(a.code);
        names << std::move(a.name);
        kinds << std::move(a.kind);
    }
    return read;
}

QString CZwFaShengEDoc::ConditionsKey() const {
    return QStringList{LineTable(),
                       sSubjectCode.trimmed(),
                       sStartDate,
                       sEndDate,
                       sLevelMode,
                       QString::number(bUnpostedOrOther),
                       QString::number(bOwnBook),
                       QString::number(bDropZeroBalance),
                       QString::number(bDropNoTurnover)}
        .join(QChar(0x1f));
}

QString CZwFaShengEDoc::RowLayoutKey() const {
    QString key = QString::number(m_nDisplayCols) + QLatin1Char('/') + QString::number(m_nExtraCells);
    for (const CFormColumn &c : m_definition.m_columns)
        key += QLatin1Char('/') + QString::number(c.nType);
    return key;
}

void CZwFaShengEDoc::LoadRows() {
    // The stamps are taken before anything is read: a write after them gives later ones, so the
    // table kept is never one made before a change.
    QList<platform::Database::ChangeStamp> stamps;
    if (m_pDatabase)
        for (const QString &table :
             {LineTable(), SubjectTable(), QStringLiteral("SysCsTab"), QStringLiteral("P0$Sum")})
            stamps << m_pDatabase->GetChangeStamp(table);
    const QString conditions = ConditionsKey();
    MadeTable made;
    if (m_pDatabase && AllValid(stamps) &&
        MadeTables::Instance().Find(m_pDatabase, conditions, stamps, made)) {
        ApplyQuantityKind(made.quantityKind);
        sSubjectName = made.subjectName;
        if (made.layout == RowLayoutKey()) {
            m_rows = made.rows;
            m_rowFlags = made.rowFlags;
            NoteContentChanged();
            return;
        }
        FillRows(made.codes, made.names, made.sums);
    } else {
        MakeTable(made.codes, made.names, made.sums);
        made.quantityKind = nQuantityKind;
        made.subjectName = sSubjectName;
    }
    if (!m_pDatabase || !AllValid(stamps))
        return;
    made.db = m_pDatabase;
    made.conditions = conditions;
    made.stamps = stamps;
    made.layout = RowLayoutKey();
    made.rows = m_rows;
    made.rowFlags = m_rowFlags;
    MadeTables::Instance().Keep(std::move(made));
}

void CZwFaShengEDoc::ApplyQuantityKind(int kind) {
    nQuantityKind = kind;
    const int form = (bWithTurnover ? 1 : 0) + 4 * nQuantityKind;
    if (form != m_formItem.nForm || m_definition.m_columns.isEmpty()) {
        m_formItem.nForm = form;
        LoadFormDefinition();
    }
}

void CZwFaShengEDoc::MakeTable(QStringList &keptCodes, QStringList &keptNames, QList<CSubjectSums> &sums) {
    // The heap's fresh memory is mapped a page at a time as it is first written, which on a
    // virtual machine costs more than reading the table: what the chart's accounts, then the
    // summary's pages and the rows will take is mapped at once. About 600 bytes of the database's
    // page cache for each account of the chart read (the summary's rows of its months), and 1,200
    // for each listed one (its cells and sums).
    MapHeapAhead(512 * 1024);
    QStringList codes, names, kinds;
    const qsizetype chartRows = ListAccounts(codes, names, kinds);
    MapHeapAhead(std::size_t(chartRows) * 600 + std::size_t(codes.size()) * 1200);
    QList<CBookSubject> subjects;
    subjects.reserve(codes.size());
    for (int i = 0; i < codes.size(); ++i)
        subjects.append({codes[i], kinds[i]});
    sums.clear();
    int kind = 0;
    if (m_pDatabase && !subjects.isEmpty()) {
        const CBookLineRecord context(LineTable());
        context.LoadSubjectSums(bUnpostedOrOther != 0, bOwnBook != 0, bDropZeroBalance != 0,
                                bDropNoTurnover != 0, sSubjectCode.trimmed(), sStartDate, sEndDate,
                                LineTable(), *m_pDatabase, kind, subjects, sums);
    } else {
        subjects.clear();
    }
    // The names of the accounts kept, in list order.
    keptCodes.clear();
    keptNames.clear();
    int next = 0;
    for (const CBookSubject &s : subjects) {
        while (next < codes.size() && codes[next] != s.sCode)
            ++next;
        keptCodes << s.sCode;
        keptNames << names.value(next);
    }
    ApplyQuantityKind(kind);
    sSubjectName.clear();
    if (!sSubjectCode.trimmed().isEmpty() && m_pDatabase) {
        platform::Recordset rs(m_pDatabase);
        rs.Open(QStringLiteral("Select NA From ") + SubjectTable() + QStringLiteral(" Where KNO=?"),
                {sSubjectCode.trimmed()});
        if (!rs.IsEOF())
            sSubjectName = rs.GetText(0).trimmed();
    }
    FillRows(keptCodes, keptNames, sums);
}

void CZwFaShengEDoc::FillRows(const QStringList &codes, const QStringList &names,
                              const QList<CSubjectSums> &sums) {
    m_rows.clear();
    m_rowFlags.clear();
    NoteContentChanged();
    const int codeAt = FindDisplayedColumn(kCode), nameAt = FindDisplayedColumn(kName);
    const int openDir = FindDisplayedColumn(kOpeningDirection),
              closeDir = FindDisplayedColumn(kClosingDirection);
    struct Group {
        int qty, price, amount;
    };
    const auto at = [this](int q, int p, int a) {
        return Group{FindDisplayedColumn(q), FindDisplayedColumn(p), FindDisplayedColumn(a)};
    };
    const Group opening = at(kOpeningQty, kOpeningPrice, kOpeningAmount);
    const Group debit = at(kDebitQty, kDebitPrice, kDebitAmount);
    const Group credit = at(kCreditQty, kCreditPrice, kCreditAmount);
    const Group closing = at(kClosingQty, kClosingPrice, kClosingAmount);
    const auto put = [](QStringList &row, const Group &g, const Amount &amount, const Quantity &qty) {
        if (g.qty >= 0)
            row[g.qty] = ZwFaShengEDocPlain(qty, 2, 4);
        if (g.price >= 0)
            row[g.price] = books::UnitPriceText(amount, qty, 0);
        if (g.amount >= 0)
            row[g.amount] = ZwFaShengEDocPlain(amount, 0, 2);
    };
    // A balance with a direction column shows its magnitude and the direction; without one,
    // the signed value.
    const auto balance = [&](QStringList &row, const Group &g, int directionAt, Amount amount, Quantity qty) {
        int direction = 1;
        if (directionAt >= 0) {
            direction = amount.Sign() != 0 ? amount.Sign() : qty.Sign();
            row[directionAt] = DirectionWord(direction);
            if (direction < 0) {
                amount = -amount;
                qty = -qty;
            }
        }
        put(row, g, amount, qty);
    };
    const int hidden = m_nDisplayCols;
    // Every row starts as a copy of one blank row and shares its flags, which no cell changes.
    QStringList blank;
    QString flags;
    MakeBlankRow(blank, flags);
    const qsizetype count = std::min(codes.size(), sums.size());
    m_rows.reserve(count);
    m_rowFlags.reserve(count);
    for (int i = 0; i < count; ++i) {
        const CSubjectSums &s = sums[i];
        QStringList row = blank;
        if (codeAt >= 0)
            row[codeAt] = codes[i];
        if (nameAt >= 0)
            row[nameAt] = names.value(i);
        else
            row[hidden + kHiddenName] = names.value(i);
        const Amount openAmount = s.balanceAmount + s.creditAmount - s.debitAmount;
        const Quantity openQty = s.balanceQty + s.creditQty - s.debitQty;
        row[hidden + kHiddenOpening] = FullText(openAmount);
        row[hidden + kHiddenClosing] = FullText(s.balanceAmount);
        row[hidden + kHiddenOpeningQty] = FullText(openQty);
        row[hidden + kHiddenClosingQty] = FullText(s.balanceQty);
        balance(row, opening, openDir, openAmount, openQty);
        put(row, debit, s.debitAmount, s.debitQty);
        put(row, credit, s.creditAmount, s.creditQty);
        balance(row, closing, closeDir, s.balanceAmount, s.balanceQty);
        m_rows.append(std::move(row));
        m_rowFlags.append(flags);
    }
}

// ---- the tree walk ----------------------------------------------------------------------------

bool CZwFaShengEDoc::GoToParentLevel(QString &previousCode, bool apply) {
    previousCode = sSubjectCode.trimmed();
    if (previousCode.isEmpty())
        return false;
    if (apply) {
        const qsizetype dash = previousCode.lastIndexOf(QLatin1Char('-'));
        sSubjectCode = dash < 0 ? QString() : previousCode.left(dash);
    }
    return true;
}

bool CZwFaShengEDoc::GoToSubAccounts(const QString &code, bool apply) {
    if (!m_pDatabase || CountSubjectTree(*m_pDatabase, IsAccounting(), code) <= 1)
        return false;
    if (apply)
        sSubjectCode = code.trimmed();
    return true;
}

// ---- head notes and totals --------------------------------------------------------------------

bool CZwFaShengEDoc::HeadFootText(const QString &note, QString &text) const {
    if (note == QStringLiteral("账户代码"))
        text = sSubjectCode;
    else if (note == QStringLiteral("账户名称"))
        text = sSubjectName;
    else if (note == QStringLiteral("日期"))
        text = FormatPeriodText(sStartDate, sEndDate);
    else
        return false;
    return true;
}

QStringList CZwFaShengEDoc::TotalsTexts(int first, int end) const {
    QStringList texts(m_nDisplayCols);
    QList<Amount> totals(m_nDisplayCols);
    QList<int> summed;
    for (int c = 0; c < m_nDisplayCols; ++c) {
        const int code = m_definition.m_columns.value(m_dataIndexes.value(c)).nType % 100;
        if ((code == kOpeningAmount || code == kDebitAmount || code == kCreditAmount ||
             code == kClosingAmount) &&
            forms::IsSummedColumn(*this, c))
            summed << c;
    }
    const int hidden = m_nDisplayCols;
    for (int r = std::max(0, first); r < end && r < m_rows.size(); ++r) {
        const QStringList &row = m_rows[r];
        for (int c : summed) {
            const int code = m_definition.m_columns.value(m_dataIndexes.value(c)).nType % 100;
            const QString text = code == kOpeningAmount   ? row.value(hidden + kHiddenOpening)
                                 : code == kClosingAmount ? row.value(hidden + kHiddenClosing)
                                                          : QString(row.value(c)).remove(QLatin1Char(','));
            // The table's own texts of exact sums (it is read-only): each reads as the number it
            // shows, an empty one as none.
            totals[c] += Amount::FromText(text);
        }
    }
    for (int c : summed)
        texts[c] = totals[c].IsZero() ? QString() : totals[c].Text();
    // A direction column shows the direction of its group's amount total, which then shows
    // as a magnitude.
    for (const auto &[dirCode, amountCode] : {std::pair{int(kOpeningDirection), int(kOpeningAmount)},
                                              std::pair{int(kClosingDirection), int(kClosingAmount)}}) {
        const int d = FindDisplayedColumn(dirCode);
        if (d < 0)
            continue;
        const int a = FindDisplayedColumn(amountCode);
        const int direction = a >= 0 && summed.contains(a) ? totals[a].Sign() : 0;
        texts[d] = DirectionWord(direction);
        if (direction < 0)
            texts[a] = (-totals[a]).Text();
    }
    return texts;
}
