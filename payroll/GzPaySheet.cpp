// The pay sheet: rows, formula columns, totals and saving.
#include "payroll/GzPaySheet.h"

#include "app/AmountText.h"
#include "app/LoadedRows.h"
#include "app/ShownRow.h"
#include "app/StorableValues.h"
#include "app/TextChecks.h"
#include "forms/TqDoc.h"
#include "payroll/GzRights.h"
#include "payroll/GzShownDelete.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"
#include "platform/text/GbkText.h"
#include "ui/CaculateChild.h"

#include <QDir>
#include <QSet>
#include <algorithm>
#include <memory>

using platform::Database;

namespace {

QString WithoutSeparators(const QString &text) {
    if (!text.contains(u',') && (text.isEmpty() || (text.front() != u' ' && text.back() != u' ')))
        return text;
    return QString(text).remove(u',').trimmed();
}

// An amount as a cell shows it: at most two decimals, trailing zeros dropped, no separators,
// the empty text for zero.
QString CentsText(std::int64_t cents) {
    if (cents == 0)
        return QString();
    const bool negative = cents < 0;
    const std::uint64_t a = negative ? std::uint64_t(-(cents + 1)) + 1 : std::uint64_t(cents);
    QString text = QString::number(a / 100);
    const int fraction = int(a % 100);
    if (fraction % 10)
        text += u'.' + QString::number(fraction).rightJustified(2, u'0');
    else if (fraction)
        text += u'.' + QString::number(fraction / 10);
    return negative ? u'-' + text : text;
}

// An optional "-", digits and at most one "." between digits: a text the evaluator reads as the
// number it shows, with no need to parse it here first.
bool IsPlainNumber(const QString &text) {
    const qsizetype n = text.size();
    qsizetype i = n > 0 && text[0] == u'-' ? 1 : 0;
    if (i >= n)
        return false;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' && !point && digits && i + 1 < n)
            point = true;
        else
            return false;
    }
    return digits;
}

// What the formulas of one row read: "#c"/"#s" + item number and "#dw" are answered here, from
// the row being computed, without a variable table to search.
struct SheetState {
    QHash<int, int> positions; // item number -> displayed position
    QHash<int, bool> textItems;
    QHash<int, QString> sums; // "#s" values, taken before computing
    const QStringList *row = nullptr;
    int lastItem = 0;
    int dwCell = 0;
};

class SheetEvaluator : public CCaculateChild {
public:
    std::shared_ptr<SheetState> m_state;

    bool GetVariable(const QString &name, QString &result, int *type) override {
        if (m_state && m_state->row && name.size() >= 3 && name[0] == u'#') {
            const QChar kind = name[1].toLower();
            if (kind == u'd' && name.size() == 3 && name[2].toLower() == u'w') {
                result = m_state->row->value(m_state->dwCell);
                *type = kText;
                return true;
            }
            int n = 0;
            bool digits = name.size() <= 4;
            for (qsizetype i = 2; i < name.size() && digits; ++i) {
                digits = name[i] >= u'0' && name[i] <= u'9';
                n = n * 10 + (name[i].unicode() - u'0');
            }
            if ((kind == u'c' || kind == u's') && digits && n >= 1 && n <= m_state->lastItem) {
                if (kind == u's') {
                    result = m_state->sums.value(n);
                    *type = kNumber;
                } else {
                    const auto at = m_state->positions.constFind(n);
                    if (at == m_state->positions.cend()) { // no item of the format: empty
                        result.clear();
                        *type = kNumber;
                        return true;
                    }
                    const QString &cell = m_state->row->at(at.value());
                    if (m_state->textItems.value(n, false)) {
                        result = cell;
                        *type = kText;
                    } else {
                        // Cells hold plain number texts, handed on as they are; one typed with
                        // separators or otherwise is read as a number first.
                        if (IsPlainNumber(cell)) {
                            result = cell;
                        } else {
                            const QString plain = WithoutSeparators(cell);
                            bool number = false;
                            plain.toDouble(&number);
                            result =
                                plain.isEmpty() || number ? plain : CanonicalNumberText(ScanNumber(plain));
                        }
                        *type = kNumber;
                    }
                }
                return true;
            }
        }
        return CCaculateChild::GetVariable(name, result, type);
    }
    void CopySettingsTo(CCaculate *other) const override {
        CCaculateChild::CopySettingsTo(other);
        if (auto *sheet = dynamic_cast<SheetEvaluator *>(other))
            sheet->m_state = m_state;
    }
    std::unique_ptr<CCaculate> CreateSameKind() const override { return std::make_unique<SheetEvaluator>(); }
};

struct Prepared {
    int label = 0;
    int item = 0;
    int position = 0;
    bool text = false;
    int decimals = 2;
    QString name;
    CFormula formula;
};

// "#c0d" and ":0d" read without the leading zero; ranges of "#c" and of "#s" are written out.
QString ExpandReferences(QString text) {
    for (int d = 0; d <= 9; ++d) {
        text.replace(QStringLiteral("#c0%1").arg(d), QStringLiteral("#c%1").arg(d));
        text.replace(QStringLiteral(":0%1").arg(d), QStringLiteral(":%1").arg(d));
    }
    text = CTqDoc::ExpandColumnRanges(text);
    for (int d = 0; d <= 9; ++d)
        text.replace(QStringLiteral("#s0%1").arg(d), QStringLiteral("#s%1").arg(d));
    text.replace(QStringLiteral("#c"), QStringLiteral("#tmpgzb"));
    text.replace(QStringLiteral("#s"), QStringLiteral("#c"));
    text = CTqDoc::ExpandColumnRanges(text);
    text.replace(QStringLiteral("#c"), QStringLiteral("#s"));
    text.replace(QStringLiteral("#tmpgzb"), QStringLiteral("#c"));
    return text;
}

// The item number of a stored COL: its digits, blanks around them ignored; 999 for a text that
// is not a number.
int ItemNumber(QByteArrayView col) {
    int item = 0;
    for (char c : col.trimmed())
        item = c >= '0' && c <= '9' ? item * 10 + (c - '0') : 999;
    return item;
}

// A COL written as the sheet writes it: two digits.
bool IsTwoDigits(QByteArrayView col) {
    return col.size() == 2 && col[0] >= '0' && col[0] <= '9' && col[1] >= '0' && col[1] <= '9';
}

// Whether a stored department, as written, is one of the chosen ones (blanks around it ignored).
// The rows of one employee come together: the last department's answer is kept.
class ChosenDepartments {
public:
    explicit ChosenDepartments(const QStringList &departments) {
        for (const QString &dw : departments)
            m_codes << dw.toUtf8();
    }
    bool Has(QByteArrayView dw) {
        if (!m_asked || dw != m_last) {
            m_asked = true;
            m_last = dw.toByteArray();
            const QByteArrayView code = dw.trimmed();
            m_answer =
                std::any_of(m_codes.cbegin(), m_codes.cend(), [&](const QByteArray &c) { return c == code; });
        }
        return m_answer;
    }

private:
    QList<QByteArray> m_codes;
    QByteArray m_last;
    bool m_asked = false, m_answer = false;
};

QStringList EmployeeKeys(const QList<CGzMenRecord> &employees) {
    QStringList keys;
    keys.reserve(employees.size());
    for (const CGzMenRecord &e : employees)
        keys << e.m_strCode + u'\x1f' + e.m_strDw;
    return keys;
}

} // namespace

// The month as a sheet may replace it: the employees of the choice, and the stored values of the
// shown items in the chosen departments. A value is kept in a few numbers (MonthRead numbers
// them), so that a month of many thousand values compares quickly.
struct CGzPaySheet::StoredMonth {
    struct Value {
        qint32 pair = 0;  // employee and department as written, numbered
        qint32 col = 0;   // 0 to 99 for two digits, 100 + n for the n-th other text
        qint32 text = -1; // numbered; -1 for none
        qint64 cents = 0;
        auto operator<=>(const Value &) const = default;
    };
    QStringList employees;     // code and department, in the sheet's order
    std::vector<Value> values; // sorted
    bool operator==(const StoredMonth &) const = default;
};

// What the last reading of the month found, for the load to fill the rows and the save to find
// the rows it writes over: the employees and every value row of the month and format (its rowid
// beside it). Codes and departments, items written otherwise than with two digits, and texts
// are numbered once for all readings of one load, so that two readings compare.
struct CGzPaySheet::MonthRead {
    struct Row {
        qint64 rowid = 0;
        StoredMonth::Value value;
    };
    QList<CGzMenRecord> employees;
    std::vector<Row> rows;
    QHash<QByteArray, qint32> pairs, oddCols, texts;
    QList<QByteArray> pairKeys, textKeys;
    QList<int> oddColItems;

    // The number of a text in table, numbered anew when the table has none yet.
    static qint32 Number(QHash<QByteArray, qint32> &table, QList<QByteArray> *keys, const QByteArray &text) {
        const auto found = table.constFind(text);
        if (found != table.cend())
            return found.value();
        if (keys)
            keys->append(text);
        return table.insert(text, qint32(table.size())).value();
    }
    qint32 Pair(QByteArrayView code, QByteArrayView dw) {
        QByteArray key;
        key.reserve(code.size() + dw.size() + 1);
        return Number(pairs, &pairKeys, key.append(code).append('\x1f').append(dw));
    }
    QByteArrayView Code(qint32 pair) const {
        const QByteArray &key = pairKeys[pair];
        return QByteArrayView(key).first(key.indexOf('\x1f'));
    }
    QByteArrayView Dw(qint32 pair) const {
        const QByteArray &key = pairKeys[pair];
        return QByteArrayView(key).sliced(key.indexOf('\x1f') + 1);
    }
    qint32 Col(QByteArrayView col) {
        if (IsTwoDigits(col))
            return (col[0] - '0') * 10 + (col[1] - '0');
        const qint32 n = Number(oddCols, nullptr, col.toByteArray());
        if (n == oddColItems.size())
            oddColItems << ItemNumber(col);
        return 100 + n;
    }
    int Item(qint32 col) const { return col < 100 ? col : oddColItems[col - 100]; }
    qint32 Text(QByteArrayView sy) { return sy.isEmpty() ? -1 : Number(texts, &textKeys, sy.toByteArray()); }
};

CGzPaySheet::CGzPaySheet(Database *db, int year, const QString &month, const QString &fmt,
                         const QStringList &departments)
    : m_db(db), m_year(year), m_month(month), m_fmt(fmt), m_departments(departments) {
    CGzColRecord::LoadForFormat(fmt, m_items, db);
}

CGzPaySheet::~CGzPaySheet() = default;

int CGzPaySheet::Position(int code) const {
    for (int p = 0; p < m_columns.size(); ++p)
        if (m_columns[p].code == code)
            return p;
    return -1;
}

QString CGzPaySheet::NumberCell(const Amount &a, int decimals) const {
    return decimals >= 2 ? CentsText(a.Cents()) : WithoutSeparators(a.Format(0, 0, decimals));
}

CGzPaySheet::StoredMonth CGzPaySheet::ReadMonth(Database &db) {
    MonthRead &read = *m_read;
    read.employees.clear();
    CGzMenRecord::LoadMonthForDepartments(m_month, m_departments, m_fmt, read.employees, &db);
    StoredMonth month;
    month.employees = EmployeeKeys(read.employees);
    bool shown[100] = {};
    for (const CGzSheetColumn &c : m_columns)
        if (c.code >= 1 && c.code <= 96)
            shown[c.code] = true;
    // Sized as the last reading found the month, which the next one mostly finds again.
    const size_t expected = read.rows.size();
    read.rows.clear();
    read.rows.reserve(expected);
    month.values.reserve(expected);
    QVariantList values{m_month, m_fmt};
    QString sql = QStringLiteral("Select rowid,KNO,DW,COL,My,SY From GzVal Where TT=? And Fmt=?");
    if (m_departments.size() == 1) {
        sql += QStringLiteral(" And DW=?");
        values << m_departments[0];
    }
    ChosenDepartments chosen(m_departments);
    // The rows of one employee come together: the last one's number is asked first.
    qint32 lastPair = -1;
    bool lastChosen = false;
    platform::Recordset rs(&db);
    rs.Scan(sql, values, [&](const platform::RowView &r) {
        const QByteArrayView code = r.GetUtf8(1), dw = r.GetUtf8(2);
        if (lastPair < 0 || code != read.Code(lastPair) || dw != read.Dw(lastPair)) {
            lastPair = read.Pair(code, dw);
            lastChosen = chosen.Has(dw);
        }
        const StoredMonth::Value v{lastPair, read.Col(r.GetUtf8(3)), read.Text(r.GetUtf8(5)),
                                   Amount::FromDouble(r.GetDouble(4)).Cents()};
        read.rows.push_back({r.GetInt(0), v});
        const int item = read.Item(v.col);
        if (lastChosen && item >= 1 && item <= 96 && shown[item])
            month.values.push_back(v);
    });
    std::sort(month.values.begin(), month.values.end());
    return month;
}

int CGzPaySheet::LoadRows() {
    // One reading fills the rows and is what a save may replace.
    m_read = std::make_unique<MonthRead>();
    m_loaded =
        std::make_unique<CLoadedRows<StoredMonth>>(*m_db, [this](Database &db) { return ReadMonth(db); });
    const MonthRead &read = *m_read;
    const int n = int(m_columns.size());
    const bool nameShown = Position(kNameColumn) >= 0;
    QList<QStringList> &rows = Rows();
    rows.clear();
    rows.reserve(read.employees.size());
    QHash<QByteArray, int> rowOf;
    rowOf.reserve(read.employees.size());
    for (const CGzMenRecord &e : read.employees) {
        QStringList row(n + kHiddenCells);
        for (int p = 0; p < n; ++p) {
            const int code = m_columns[p].code;
            if (code == kCodeColumn)
                row[p] = e.m_strCode;
            else if (code == kNameColumn)
                row[p] = e.m_strName;
            else if (code == kBankColumn)
                row[p] = e.m_strBank;
        }
        if (!nameShown)
            row[n + kHiddenName] = e.m_strName;
        row[n + kHiddenDepartment] = e.m_strDw;
        rowOf.insert(e.m_strCode.toUtf8(), int(rows.size()));
        rows << row;
    }
    int position[97];
    std::fill(std::begin(position), std::end(position), -1);
    for (int p = 0; p < n; ++p)
        if (m_columns[p].code >= 1 && m_columns[p].code <= 96)
            position[m_columns[p].code] = p;
    // The values straight from the rows of the month: the employees found above decide which
    // count. An employee's row is looked up once per code and department as written.
    std::vector<int> rowOfPair(size_t(read.pairKeys.size()), -2);
    for (const MonthRead::Row &r : read.rows) {
        const int col = read.Item(r.value.col);
        if (col < 1 || col > 96 || position[col] < 0)
            continue;
        int &row = rowOfPair[size_t(r.value.pair)];
        if (row == -2)
            row = rowOf.value(read.Code(r.value.pair).trimmed().toByteArray(), -1);
        if (row < 0)
            continue;
        const int p = position[col];
        rows[row][p] = m_columns[p].number ? CentsText(r.value.cents)
                       : r.value.text < 0  ? QString()
                                           : QString::fromUtf8(read.textKeys[r.value.text]);
    }
    return int(rows.size());
}

bool CGzPaySheet::ComputeFormulaColumns() {
    auto state = std::make_shared<SheetState>();
    QList<Prepared> prepared;
    SheetEvaluator eval;
    for (const CGzColRecord &item : m_items) {
        const int number = item.Number();
        const int position = Position(number);
        if (position < 0) {
            // Nothing is computed; a save writes the rows as they stand.
            platform::ReportError(QStringLiteral("当前工资表的栏不完整，不能生成计算栏！"));
            return true;
        }
        state->positions.insert(number, position);
        state->textItems.insert(number, item.m_nText != 0);
        state->lastItem = qMax(state->lastItem, number);
        if (item.m_strFormula.trimmed().isEmpty())
            continue;
        QString text = item.m_strFormula;
        text.replace(QStringLiteral("#y"), u'"' + m_month + u'"');
        text.replace(QStringLiteral("#n"), u'"' + QString::number(m_year) + u'"');
        if (!eval.StripLineComment(text) || !eval.StripBlockComments(text, false) ||
            !eval.StripBlockComments(text, true)) {
            platform::ShowMessage(QStringLiteral("栏公式：“") + text + QStringLiteral("”出错！"));
            return false;
        }
        Prepared p;
        p.label = eval.TakeStatementLabel(text);
        p.item = number;
        p.position = position;
        p.text = item.m_nText != 0;
        p.decimals = m_columns[position].maxDecimals;
        p.name = item.m_strName;
        p.formula = eval.Compile(ExpandReferences(text));
        // A fault of the text itself stops the run before any row is computed, wherever it
        // stands in the formula (a value error can only be met row by row).
        if (p.formula.SyntaxError() != 0) {
            platform::ShowMessage(QStringLiteral("栏公式：“") + text + QStringLiteral("”出错！"));
            return false;
        }
        prepared << p;
    }
    QList<QStringList> &rows = Rows();
    if (prepared.isEmpty() || rows.isEmpty())
        return true;
    // Unlabelled formulas first, then by label; equal labels keep the order of their items.
    std::stable_sort(prepared.begin(), prepared.end(),
                     [](const Prepared &a, const Prepared &b) { return a.label < b.label; });
    for (auto it = state->positions.cbegin(); it != state->positions.cend(); ++it) {
        Amount sum;
        // A cell that is no amount adds nothing, as the sheet shows it blank; the save refuses it.
        for (const QStringList &row : rows)
            sum += Amount::Parse(WithoutSeparators(row.value(it.value()))).value_or(Amount());
        state->sums.insert(it.key(), CCaculate::CanonicalNumberText(sum.ToDouble()));
    }
    state->dwCell = int(m_columns.size()) + kHiddenDepartment;
    eval.m_state = state;
    eval.SetContext(m_pLogin, m_pModules);
    eval.SetYearDatabase(m_db);
    if (!eval.Prepare()) {
        QString message;
        int code = 0, at = 0;
        eval.GetError(&code, message, &at);
        platform::ShowMessage(message);
        return false;
    }
    for (int r = 0; r < rows.size(); ++r) {
        QStringList &row = rows[r];
        state->row = &row;
        for (const Prepared &p : prepared) {
            QString result;
            int type = CCaculate::kNumber;
            eval.m_nError = 0;
            bool ok = false;
            try {
                ok = eval.Evaluate(result, &type, p.formula);
            } catch (const platform::DbError &e) {
                eval.m_nError = CCaculateChild::kErrOpenDatabase;
                eval.m_strMessage = e.what();
            }
            if (!ok) {
                QString message;
                int code = 0, at = 0;
                eval.GetError(&code, message, &at);
                platform::ReportError(QStringLiteral("第%1行“%2”栏的公式出错：%3")
                                          .arg(QString::number(r + 1), p.name, message));
                state->row = nullptr;
                return false;
            }
            // A text item keeps the text as it came, also one that looks like a number.
            if (p.text || !IsNumericText(result, 0, 0))
                row[p.position] = result;
            else if (const Amount a = Amount::FromDouble(CCaculate::ScanNumber(result));
                     p.decimals == 2 && IsStorable(a))
                // Cents exactly as a loaded cell shows them, without a trip through printf.
                row[p.position] = CentsText(a.Cents());
            else
                // Also an amount beyond what the year file keeps, shown as it came rather than cut
                // short at the largest amount there is; a save refuses it.
                row[p.position] =
                    WithoutSeparators(FormatAmount(CCaculate::ScanNumber(result), 0, 0, p.decimals));
        }
    }
    state->row = nullptr;
    return true;
}

// Why a number cell of a shown item cannot be stored: its text is no number (a formula's text
// result, a lone "-" or "." as typed), no amount, or an amount the year file's DOUBLE column
// does not keep to the cent; empty when every such cell is a number or empty. Taken as 0 such a
// cell would store nothing in the place of the item's value; a larger amount would come back
// other than written.
QString CGzPaySheet::UnreadableNumberCell() const {
    const int codePos = Position(kCodeColumn);
    if (codePos < 0)
        return QString();
    const QList<QStringList> &rows = *m_pRows;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (rows[r].value(codePos).isEmpty())
            continue; // a blank row of an empty sheet
        for (int p = 0; p < m_columns.size(); ++p) {
            const CGzSheetColumn &c = m_columns[p];
            const QString &cell = rows[r].at(p);
            if (!c.number || c.code < 1 || c.code > 96 || cell.isEmpty())
                continue;
            const QString plain = WithoutSeparators(cell);
            const std::optional<Amount> amount = Amount::Parse(plain);
            if (amount && IsStorable(*amount))
                continue;
            QString name;
            for (const CGzColRecord &item : m_items)
                if (item.Number() == c.code)
                    name = item.m_strName.trimmed();
            const QString where = QStringLiteral("第%1行“%2”栏的").arg(QString::number(r + 1), name);
            const QString why = amount ? UnstorableLineValue(*amount)
                                       : QStringLiteral("“%1”").arg(cell) +
                                             (TextIsNumber(plain) ? QStringLiteral("超出了金额的范围")
                                                                  : QStringLiteral("不是数字"));
            return where + why + QStringLiteral("，工资表不能存盘！");
        }
    }
    return QString();
}

// What a cell of an item column stores: an amount other than zero in a number column, a text
// (cut to what the column holds) in a text column. False when it stores nothing.
bool CGzPaySheet::CellValue(const QString &cell, int position, Amount *amount, QString *text) const {
    if (m_columns[position].number) {
        // A save refuses a cell that is no amount first (UnreadableNumberCell); what reads as
        // none here is an empty cell.
        *amount = Amount::Parse(WithoutSeparators(cell)).value_or(Amount());
        text->clear();
        return !amount->IsZero();
    }
    *amount = Amount();
    *text = platform::GbkLeft(cell, 40);
    return !text->isEmpty();
}

int CGzPaySheet::CollectValues(QList<CGzValRecord> &out) const {
    const int codePos = Position(kCodeColumn);
    if (codePos < 0)
        return 0;
    const int dwCell = int(m_columns.size()) + kHiddenDepartment;
    for (const QStringList &row : *m_pRows) {
        if (row.value(codePos).isEmpty())
            continue; // a blank row of an empty sheet
        for (int p = 0; p < m_columns.size(); ++p) {
            const CGzSheetColumn &c = m_columns[p];
            if (c.code < 1 || c.code > 96)
                continue;
            CGzValRecord v;
            if (!CellValue(row.value(p), p, &v.m_amount, &v.m_strText))
                continue;
            v.m_strCode = row.value(codePos);
            v.m_strDw = row.value(dwCell);
            v.m_nCol = c.code;
            out << v;
        }
    }
    return int(out.size());
}

bool CGzPaySheet::Save(bool computeFirst) {
    if (!GzCheckRight(m_pLogin, kGzRightEdit))
        return false;
    if (computeFirst && !ComputeFormulaColumns())
        return false;
    if (const QString refusal = UnreadableNumberCell(); !refusal.isEmpty()) {
        platform::ReportError(refusal);
        return false;
    }
    return StoreRows(ChangedByOthers(QStringLiteral("%1年%2月的工资表").arg(QString::number(m_year), m_month),
                                     QStringLiteral("未存盘！请关闭后重新打开该工资表，再录入修改。")));
}

bool CGzPaySheet::StoreRows(const QString &refusal) {
    const int codePos = Position(kCodeColumn);
    // The shown item columns: their positions, and each item's place among them.
    QList<int> itemPositions;
    int itemIndex[100];
    std::fill(std::begin(itemIndex), std::end(itemIndex), -1);
    for (int p = 0; p < m_columns.size(); ++p) {
        const int code = m_columns[p].code;
        if (code >= 1 && code <= 96 && itemIndex[code] < 0) {
            itemIndex[code] = int(itemPositions.size());
            itemPositions << p;
        }
    }
    m_bSavedNothing = itemPositions.isEmpty() || codePos < 0;
    if (m_bSavedNothing)
        return true; // no value to write, none to replace
    if (!m_loaded) { // nothing loaded: nothing may be replaced, an empty month may be written
        m_read = std::make_unique<MonthRead>();
        m_loaded = std::make_unique<CLoadedRows<StoredMonth>>([this](Database &db) { return ReadMonth(db); },
                                                              StoredMonth());
    }
    // Told, once the write lock is given back, when the month is no longer as loaded or stored last.
    // The write hands back the month as stored, so that it is not read a second time.
    return m_loaded->Save(
        *m_db, CWriteOutcome(kGzPayDataRows, {m_month}), [&] { return WriteRows(itemPositions, itemIndex); },
        refusal);
}

// Runs inside the save's transaction, right after the reading that found the month as loaded:
// that reading's rows (m_read) are the rows written over. Returns the month as the file keeps it
// once the save commits, numbered as the readings number it: the employees as read, and the
// sheet's values of the shown items, which are all such a reading then finds.
CGzPaySheet::StoredMonth CGzPaySheet::WriteRows(const QList<int> &itemPositions, const int *itemIndex) {
    MonthRead &read = *m_read;
    const QList<QStringList> &rows = *m_pRows;
    const int codePos = Position(kCodeColumn);
    const int dwCell = int(m_columns.size()) + kHiddenDepartment;
    const auto shown = [&](int item) { return item >= 1 && item <= 96 && itemIndex[item] >= 0; };
    // One slot per employee and department of the sheet; the stored value of each shown item of
    // a slot sits at slot × items + item. A value the sheet shows unchanged stays as it is, a
    // changed one is written over its row, and only values new to the month are inserted: a save
    // after F5 or a few typed cells writes no more than what changed, and an update leaves the
    // month-and-employee index alone. No text per value is made to find it.
    const qsizetype items = itemPositions.size();
    const auto slotKey = [](QByteArrayView code, QByteArrayView dw) {
        QByteArray k;
        k.reserve(code.size() + dw.size() + 1);
        return k.append(code).append('\x1f').append(dw);
    };
    QHash<QByteArray, int> slotOf;
    slotOf.reserve(rows.size());
    QList<int> rowSlot(rows.size(), -1);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QString &code = rows[r].at(codePos);
        if (code.isEmpty())
            continue; // a blank row of an empty sheet
        const QByteArray k = slotKey(code.toUtf8(), rows[r].value(dwCell).toUtf8());
        const auto found = slotOf.constFind(k);
        // The same employee twice keeps the first row's slot; the second one's values are new.
        rowSlot[r] = found == slotOf.cend() ? int(slotOf.size()) : -2;
        if (found == slotOf.cend())
            slotOf.insert(k, int(slotOf.size()));
    }
    struct StoredCell {
        qint64 row = 0;
        qint64 cents = 0;
        int text = -1; // numbered as read
        bool present = false;
        bool matched = false;
    };
    std::vector<StoredCell> stored(size_t(slotOf.size()) * size_t(items));
    qsizetype storedCount = 0;
    QList<qint64> removed; // rows of values the sheet no longer holds, and second rows of a value
    // Rows are named by SQLite's rowid, read and written inside this one transaction, which holds
    // the write lock: no other copy can move or renumber them in between. The slot of an employee
    // and department as written is looked up once.
    constexpr int kUnknown = -3, kNotChosen = -4;
    std::vector<int> pairSlot(size_t(read.pairKeys.size()), kUnknown);
    ChosenDepartments chosen(m_departments);
    for (const MonthRead::Row &r : read.rows) {
        const int col = read.Item(r.value.col);
        if (!shown(col))
            continue;
        int &slot = pairSlot[size_t(r.value.pair)];
        if (slot == kUnknown) {
            const QByteArrayView code = read.Code(r.value.pair), dw = read.Dw(r.value.pair);
            // Codes written otherwise than the sheet writes them (blanks around them) are
            // replaced, so that every value of the month reads alike in sums by code.
            slot = !chosen.Has(dw) ? kNotChosen
                   : code.trimmed().size() != code.size() || dw.trimmed().size() != dw.size()
                       ? -2
                       : slotOf.value(read.pairKeys[r.value.pair], -2);
        }
        if (slot == kNotChosen)
            continue;
        // A value of an employee the sheet does not show, an item written otherwise than with
        // two digits, or a second row of one value: replaced by what the sheet holds.
        if (slot < 0 || r.value.col >= 100) {
            removed << r.rowid;
            continue;
        }
        StoredCell &c = stored[size_t(slot) * size_t(items) + size_t(itemIndex[col])];
        if (c.present) {
            removed << r.rowid;
            continue;
        }
        c.present = true;
        ++storedCount;
        c.row = r.rowid;
        c.cents = r.value.cents;
        c.text = r.value.text;
    }
    // What the sheet writes, named by its row and item rather than copied out of the cells:
    // values new to the month, and stored rows whose amount, text or both changed. An update
    // names only what changed, so that a changed text leaves the amount's index entry alone.
    struct Pending {
        qint64 row = 0; // rowid of the stored value; 0 for a new one
        qint64 cents = 0;
        int sheetRow = 0;
        int item = 0;
    };
    std::vector<Pending> added, newAmount, newText, newBoth;
    added.reserve(size_t(rows.size()) * size_t(items) / 2);
    newAmount.reserve(size_t(storedCount));
    StoredMonth after;
    after.employees = m_loaded->Get().employees; // the reading before the write found them as loaded
    after.values.reserve(m_loaded->Get().values.size());
    Amount amount;
    QString text;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const int slot = rowSlot[r];
        if (slot == -1)
            continue;
        const QStringList &row = rows[r];
        // A value the reading of the month finds: one of its department (the one chosen, as
        // written, when the month is read for one department).
        const QByteArray dw = row.value(dwCell).toUtf8();
        const qint32 pair = chosen.Has(dw) && (m_departments.size() != 1 || dw == m_departments[0].toUtf8())
                                ? read.Pair(row.at(codePos).toUtf8(), dw)
                                : -1;
        for (qsizetype i = 0; i < items; ++i) {
            const int p = itemPositions[i];
            const bool has = CellValue(row.value(p), p, &amount, &text);
            // Remembered as the DOUBLE column hands it back, so that the next save's reading of
            // the month finds it unchanged.
            if (has && pair >= 0)
                after.values.push_back({pair, m_columns[p].code,
                                        text.isEmpty() ? -1 : read.Text(text.toUtf8()),
                                        Amount::FromDouble(amount.ToDouble()).Cents()});
            StoredCell *c = slot >= 0 ? &stored[size_t(slot) * size_t(items) + size_t(i)] : nullptr;
            if (!c || !c->present || c->matched) {
                if (has)
                    added.push_back({0, amount.Cents(), int(r), int(i)});
                continue;
            }
            if (!has)
                continue; // removed below with every stored value not matched
            c->matched = true;
            const bool sameAmount = c->cents == amount.Cents();
            const bool sameText = c->text < 0 ? text.isEmpty() : read.textKeys[c->text] == text.toUtf8();
            if (sameAmount && sameText)
                continue;
            (sameText     ? newAmount
             : sameAmount ? newText
                          : newBoth)
                .push_back({c->row, amount.Cents(), int(r), int(i)});
        }
    }
    for (const StoredCell &c : stored)
        if (c.present && !c.matched)
            removed << c.row;
    // A changed amount moves its entry in the month-department-item-amount index: written one
    // department and item after the other, each move stays within the few pages of that item,
    // instead of every write landing on another page of the whole index. Within an item the rows
    // keep the sheet's order.
    if (newAmount.size() + newBoth.size() > 1) {
        QStringList dws;
        for (const QStringList &row : rows)
            dws << row.value(dwCell);
        dws.removeDuplicates();
        std::sort(dws.begin(), dws.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QHash<QString, int> rankOf;
        for (const QString &dw : std::as_const(dws))
            rankOf.insert(dw, int(rankOf.size()));
        std::vector<int> rowRank(size_t(rows.size()));
        for (qsizetype r = 0; r < rows.size(); ++r)
            rowRank[size_t(r)] = rankOf.value(rows[r].value(dwCell));
        const size_t buckets = size_t(rankOf.size()) * 100;
        const auto byDepartmentAndItem = [&](std::vector<Pending> &writes) {
            const auto bucket = [&](const Pending &w) {
                return size_t(rowRank[size_t(w.sheetRow)]) * 100 +
                       size_t(m_columns[itemPositions[w.item]].code);
            };
            std::vector<size_t> start(buckets + 1, 0);
            for (const Pending &w : writes)
                ++start[bucket(w) + 1];
            for (size_t b = 1; b <= buckets; ++b)
                start[b] += start[b - 1];
            std::vector<Pending> sorted(writes.size());
            for (const Pending &w : writes)
                sorted[start[bucket(w)]++] = w;
            writes.swap(sorted);
        };
        byDepartmentAndItem(newAmount);
        byDepartmentAndItem(newBoth);
    }
    // The text a value stores, taken again from its cell (texts are few: only text items have one).
    const auto textOf = [&](const Pending &w) {
        const int p = itemPositions[w.item];
        Amount unused;
        QString t;
        if (!m_columns[p].number)
            CellValue(rows[w.sheetRow].value(p), p, &unused, &t);
        return t;
    };
    const auto amountOf = [](const Pending &w) { return Amount::FromCents(w.cents).ToDouble(); };
    m_bSavedNothing =
        removed.isEmpty() && added.empty() && newAmount.empty() && newText.empty() && newBoth.empty();
    m_db->ExecuteForEach(QStringLiteral("Delete From GzVal Where rowid=?"), removed.size(),
                         [&](qsizetype i, QVariantList &row) {
                             if (row.isEmpty())
                                 row = {qint64(0)};
                             row[0] = removed[i];
                         });
    m_db->ExecuteForEach(QStringLiteral("Update GzVal Set My=? Where rowid=?"), qsizetype(newAmount.size()),
                         [&](qsizetype i, QVariantList &row) {
                             const Pending &w = newAmount[size_t(i)];
                             if (row.isEmpty())
                                 row = {0.0, qint64(0)};
                             row[0] = amountOf(w);
                             row[1] = w.row;
                         });
    m_db->ExecuteForEach(QStringLiteral("Update GzVal Set SY=? Where rowid=?"), qsizetype(newText.size()),
                         [&](qsizetype i, QVariantList &row) {
                             const Pending &w = newText[size_t(i)];
                             row = {textOf(w), w.row};
                         });
    m_db->ExecuteForEach(QStringLiteral("Update GzVal Set My=?,SY=? Where rowid=?"),
                         qsizetype(newBoth.size()), [&](qsizetype i, QVariantList &row) {
                             const Pending &w = newBoth[size_t(i)];
                             row = {amountOf(w), textOf(w), w.row};
                         });
    CGzValRecord::InsertValues(
        m_month, m_fmt, qsizetype(added.size()),
        [&](qsizetype i, CGzValRecord &v) {
            const Pending &w = added[size_t(i)];
            const QStringList &row = rows[w.sheetRow];
            v.m_strCode = row.at(codePos);
            v.m_strDw = row.value(dwCell);
            v.m_nCol = m_columns[itemPositions[w.item]].code;
            v.m_amount = Amount::FromCents(w.cents);
            v.m_strText = textOf(w);
        },
        m_db);
    std::sort(after.values.begin(), after.values.end());
    return after;
}

QStringList CGzPaySheet::Totals(int first, int last, int *headCount) const {
    const QList<QStringList> &rows = *m_pRows;
    const int codePos = Position(kCodeColumn);
    QList<Amount> sums(m_columns.size());
    int heads = 0;
    for (int r = qMax(0, first); r <= last && r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        for (int p = 0; p < m_columns.size(); ++p)
            if (m_columns[p].number) // a cell that is no amount adds nothing, as it shows blank
                sums[p] += Amount::Parse(WithoutSeparators(row.value(p))).value_or(Amount());
        if (codePos >= 0 && !row.value(codePos).isEmpty())
            ++heads;
    }
    QStringList texts;
    for (int p = 0; p < m_columns.size(); ++p)
        texts << (m_columns[p].number ? NumberCell(sums[p], m_columns[p].maxDecimals) : QString());
    if (headCount)
        *headCount = heads;
    return texts;
}

QString CGzPaySheet::TextFileName(const QString &folder, const QString &departmentName) const {
    QString name = departmentName + u'_' + m_month + QStringLiteral("月.TXT");
    // A department name is the operator's text: nothing in it may leave the folder or be
    // refused as a file name.
    for (QChar &c : name)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c))
            c = u'_';
    if (name.startsWith(u'.'))
        name[0] = u'_';
    return QDir(folder).filePath(name);
}
