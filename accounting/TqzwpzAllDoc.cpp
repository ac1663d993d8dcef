// The voucher summary sheet's document; see the header.
#include "accounting/TqzwpzAllDoc.h"

#include "app/AmountText.h"
#include "app/DateText.h"
#include "app/FrameworkApp.h"
#include "forms/FormDataType.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/text/CFormat.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kParameterCount = 11;
// Counted from zero, so this is the ninth of the eleven saved parameters.
constexpr int kSelectionEntry = 8;
// Two characters of month, one separator and four of voucher number. Readers take left(2) and
// mid(3, 4); the character at index 2 is never checked.
constexpr int kKeyLength = 7;

struct DefaultColumn {
    int kind;
    int fact;
    int less;
    int more;
    const char16_t *descriptor;
};
constexpr DefaultColumn kColumns[] = {
    {2, 1414, 0, 0, u"会计科目/CLASSNOSTRING/LEFT"},
    {103, 4550, 0, 0, u"科目名称/MDBSTRING/LEFT"},
    {20, 1515, 2, 2, u"借方发生额/NUMBER/RIGHT"},
    {22, 1515, 2, 2, u"贷方发生额/NUMBER/RIGHT"},
};

struct DefaultNote {
    const char16_t *note;
    int isTail;
    int colPecent;
    int isUse;
    const char16_t *words;
};
// GetPrintItemValue recognises 汇总凭证数, 起始凭证号 and 终止凭证号 by their exact text, so a name changed here
// must be changed there too or the sheet stops supplying its value.
constexpr DefaultNote kNotes[] = {
    {u"主体名", 0, 0, 0, u"系统生成"},
    {u"起始凭证号", 0, 39, 1, u"系统生成"},
    {u"至", 0, 47, 1, u"至"},
    {u"终止凭证号", 0, 51, 1, u"系统生成"},
    {u"凭证数前导", 0, 80, 1, u"汇总凭证："},
    {u"汇总凭证数", 0, 91, 1, u"系统生成"},
    {u"凭证数后缀", 0, 97, 1, u"张"},
    {u"主管前导", 1, 0, 1, u"会计主管："},
    {u"主管名", 1, 10, 1, u"系统生成"},
    {u"制表员前导", 1, 50, 1, u"制表："},
    {u"操作员(制表)", 1, 58, 1, u""},
    {u"页码", 1, 90, 1, u"- #pp/#pt -"},
    {u"套打页码", 1, 91, 1, u"#pp/#pt"},
};

// The number a text starts with, as the database's Val reads it: blanks skipped, digits with
// one point and a sign; 0 when there is none.
double LeadingNumber(const QString &text) {
    QString digits;
    bool point = false;
    for (QChar c : text) {
        // Blanks are skipped between digits too, so "1 2" reads as 12, while "12a3" stops at the
        // letter and reads as 12.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            continue;
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            digits += c;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && digits.isEmpty()) {
            digits += c;
        } else {
            break;
        }
    }
    // An empty text or a lone sign does not convert; ok is then false and the result is 0.
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0.0;
}

// An amount cell: at most two decimals, trailing zeros dropped, no separators; zero is empty.
QString AmountCell(const Amount &value) {
    return value.Format(0, 0, 2).remove(QLatin1Char(','));
}

// ASCII letters in lower case, as the file compares texts.
void FoldAscii(std::string &bytes) {
    for (char &c : bytes)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// A set of vouchers by month and number. A month of up to two and a number of up to four ASCII
// characters is packed into one integer (the usual case, and the quick one); anything else is
// kept as its text.
class VoucherKeys {
public:
    struct Key {
        quint64 packed = 0; // 0: the key is text
        std::string text;
        bool operator!=(const Key &o) const { return packed != o.packed || text != o.text; }
    };
    // Packed layout: month bytes in bits 0 to 15, number bytes in bits 16 to 47, the two lengths
    // from bit 48, and bit 63 always set so that a packed key is never 0. For "03" and "A012" the
    // lengths give 2 | (4 << 3) = 34, and the letter is stored as "a". The lengths keep a missing
    // character distinct from a zero byte.
    static Key Make(QByteArrayView tt, QByteArrayView cer) {
        Key k;
        if (tt.size() <= 2 && cer.size() <= 4) {
            quint64 packed = quint64(tt.size() | (cer.size() << 3)) << 48 | (quint64(1) << 63);
            bool ascii = true;
            int shift = 0;
            for (QByteArrayView part : {tt, cer}) {
                for (char c : part) {
                    const auto u = static_cast<unsigned char>(c);
                    // One byte outside ASCII spoils the packed form; the loop still runs to its
                    // end, but the key is then built as text below.
                    ascii = ascii && u < 0x80;
                    packed |= quint64(u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u) << shift;
                    shift += 8;
                }
                // The number starts at bit 16 even when the month has fewer than two characters.
                shift = 16;
            }
            if (ascii) {
                k.packed = packed;
                return k;
            }
        }
        k.text.assign(tt.data(), size_t(tt.size()));
        // The separator keeps the two parts apart: month "1" with number "23456" and month "123"
        // with number "456" would otherwise both become "123456".
        k.text += '_';
        k.text.append(cer.data(), size_t(cer.size()));
        FoldAscii(k.text);
        return k;
    }
    void Add(const QByteArray &tt, const QByteArray &cer) {
        // Make has already folded the case, so vouchers that differ only in ASCII case end up as
        // one entry.
        Key k = Make(tt, cer);
        if (k.packed)
            m_packed.insert(k.packed);
        else
            m_texts.insert(std::move(k.text));
    }
    bool Contains(const Key &k) const {
        // The form of a key depends only on its contents, so equal vouchers have the same form and
        // looking in one of the two sets is enough.
        return k.packed ? m_packed.count(k.packed) != 0 : m_texts.count(k.text) != 0;
    }
    bool IsEmpty() const { return m_packed.empty() && m_texts.empty(); }

private:
    std::unordered_set<quint64> m_packed;
    std::unordered_set<std::string> m_texts;
};

// The common form for subject codes in lookups and prefix tests. m_subjectNames and m_subjectCodes
// hold codes in this form, so a code must pass through here before it is looked up.
QString Folded(const QString &code) {
    return code.trimmed().toCaseFolded();
}

} // namespace

QStringList CTqzwpzAllDoc::DefaultParameters(const QDate &today, int year) {
    // The number of entries must equal kParameterCount, since InitParameters and AskConditions
    // replace a list of another size with these defaults. Adding 100 to the month pads it: March
    // gives "103", and mid(1) leaves "03". Entry 8, the selection, starts empty.
    QStringList p;
    // The month as two digits, "01" to "12": QDate counts months from 1.
    p << QString::number(today.month() + 100).mid(1) << QStringLiteral("0001") << TodayInYear(year, today)
      << QStringLiteral("0") << QStringLiteral("0") << QString() << QString() << QString() << QString()
      << QStringLiteral("0") << QStringLiteral("0");
    return p;
}

QList<QPair<QString, QString>> CTqzwpzAllDoc::ParseSelection(const QString &selection) {
    QList<QPair<QString, QString>> keys;
    QSet<QString> seen;
    // The condition admits whole keys only: with 16 characters the keys at 0 and 7 are read and
    // the last two characters are left.
    for (int i = 0; i + kKeyLength <= selection.size(); i += kKeyLength) {
        // Repeats are judged by the exact text, case included, whereas Summarize folds ASCII case
        // through VoucherKeys.
        const QString key = selection.mid(i, kKeyLength);
        // A voucher chosen twice must not count twice.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        keys.append({key.left(2).trimmed(), key.mid(3, 4).trimmed()});
    }
    return keys;
}

QString CTqzwpzAllDoc::LevelCode(const QString &kno, const QString &prefix) {
    // The length of the prefix and the dash after it. With prefix "1001" and kno "1001-02-03" this
    // is 5, the rest is "02-03", its dash is at 2, and the first 7 characters give "1001-02". The
    // caller must make sure that kno lies below the prefix, as nothing here compares the two.
    const int d = int(prefix.size()) + (prefix.isEmpty() ? 0 : 1);
    const QString rest = kno.mid(d);
    const int dash = int(rest.indexOf(QLatin1Char('-')));
    return kno.left(d + (dash >= 0 ? dash : int(rest.size()))).trimmed();
}

// Works in two stages: the scan sums the chosen lines by full subject code and direction, then
// those sums are rolled up to the level below the prefix. The expensive pass over P0 thus does no
// prefix or level work. Returns the number of lines put in out, which is emptied first, so an
// empty selection yields 0 without reading the table.
int CTqzwpzAllDoc::Summarize(const QString &selection, const QString &prefix, CVoucherLineArray &out,
                             platform::Database &db) {
    out.clear();
    // The chosen vouchers, each once. Months and numbers compare as the file compares them:
    // without regard to ASCII case.
    VoucherKeys chosen;
    for (int i = 0; i + kKeyLength <= selection.size(); i += kKeyLength) {
        const QStringView key = QStringView(selection).mid(i, kKeyLength);
        // Trimmed here and again for the stored rows, so a number padded with blanks to four
        // characters still matches.
        chosen.Add(key.left(2).trimmed().toUtf8(), key.mid(3, 4).trimmed().toUtf8());
    }
    if (chosen.IsEmpty())
        return 0;

    // One pass over the lines, in the order they were written: the lines of a voucher lie
    // together, so whether it is chosen is looked up once per voucher. The lines are summed by
    // subject and direction here rather than grouped by the database, whose sorting of a year's
    // lines would cost several times the pass itself; a reader never waits for a writer.
    struct Subject {
        QByteArray kno; // as first met
        qint64 F = 0;
        Amount MY;
        Quantity NU;
    };
    std::vector<Subject> subjects;
    // Holds positions rather than pointers, because the vector may move its elements as it grows.
    std::unordered_map<std::string, size_t> bySubject;
    std::string subjectKey;
    VoucherKeys::Key lastVoucher;
    // The flag first forces a lookup on the first row, before lastVoucher and lastChosen mean
    // anything.
    bool lastChosen = false, first = true;
    platform::Recordset rs(&db);
    rs.Scan(QStringLiteral("Select TT,CER,KNO,F,MY,NU From P0"), [&](const platform::RowView &row) {
        const VoucherKeys::Key voucher =
            VoucherKeys::Make(row.GetUtf8(0).trimmed(), row.GetUtf8(1).trimmed());
        // Adjacent lines only save lookups; should a voucher's lines be scattered, the sums stay
        // the same.
        if (first || voucher != lastVoucher) {
            first = false;
            lastChosen = chosen.Contains(voucher);
            lastVoucher = voucher;
        }
        if (!lastChosen)
            return;
        const QByteArrayView kno = row.GetUtf8(2);
        const qint64 f = row.GetInt(3);
        subjectKey.assign(kno.data(), size_t(kno.size()));
        // Must come before the direction is appended: folding afterwards could alter a direction
        // byte that happens to equal a capital letter.
        FoldAscii(subjectKey);
        // The direction goes in as its raw bytes, a tail of fixed length, so code and direction
        // cannot run into each other.
        subjectKey.append(reinterpret_cast<const char *>(&f), sizeof f);
        auto it = bySubject.find(subjectKey);
        if (it == bySubject.end()) {
            // The position is taken before push_back and is therefore that of the element about to
            // be added.
            it = bySubject.emplace(subjectKey, subjects.size()).first;
            subjects.push_back(Subject{kno.toByteArray(), f, {}, {}});
        }
        // The reference is taken after any push_back of this row, which could have invalidated an
        // earlier one.
        Subject &s = subjects[it->second];
        s.MY += Amount::FromDouble(row.GetDouble(4));
        s.NU += Quantity::FromDouble(row.GetDouble(5));
    });

    // The subjects below the prefix (not the prefix itself) by their level code and direction.
    struct Sum {
        QString code;
        qint32 F = 0;
        Amount MY;
        Quantity NU;
    };
    QList<Sum> sums;
    QHash<QPair<QString, qint64>, int> byCode;
    // The dash at the end keeps prefix "1001" from also taking in subjects such as "10010-01".
    const QString below = prefix.isEmpty() ? QString() : Folded(prefix) + QLatin1Char('-');
    for (const Subject &s : subjects) {
        // The scan compared codes untrimmed; codes that differ only in surrounding blanks come
        // together here.
        const QString kno = QString::fromUtf8(s.kno).trimmed();
        if (!below.isEmpty() && !kno.toCaseFolded().startsWith(below))
            continue;
        // Several subjects can share a level code: below "1001", both "1001-02-01" and
        // "1001-02-02" add to "1001-02".
        const QString level = LevelCode(kno, prefix);
        const auto key = qMakePair(level.toCaseFolded(), s.F);
        auto it = byCode.find(key);
        if (it == byCode.end()) {
            it = byCode.insert(key, int(sums.size()));
            // The row shows the spelling of the first subject met; later ones differing only in
            // case are added to it.
            sums.append(Sum{level, qint32(s.F), {}, {}});
        }
        sums[*it].MY += s.MY;
        sums[*it].NU += s.NU;
    }
    // By the number after the prefix, debit before credit; the code keeps equal codes together.
    const int e = int(prefix.size()) + (prefix.isEmpty() ? 0 : 1);
    std::stable_sort(sums.begin(), sums.end(), [e](const Sum &a, const Sum &b) {
        // Compared as numbers so that "1001-9" comes before "1001-10", which a text comparison
        // would reverse.
        const double va = LeadingNumber(a.code.mid(e)), vb = LeadingNumber(b.code.mid(e));
        if (va != vb)
            return va < vb;
        // Codes such as "1001-2" and "1001-02" have the same number. Without this step their debit
        // and credit lines could interleave, and BuildRows joins only neighbouring rows.
        const int byText = a.code.compare(b.code, Qt::CaseInsensitive);
        if (byText != 0)
            return byText < 0;
        // Direction 1 is the debit in BuildRows, and its line has to stand directly above the
        // credit line that is merged into it.
        return a.F > b.F;
    });
    for (const Sum &s : sums) {
        CVoucherLineRecord line;
        line.KNO = s.code;
        line.F = s.F;
        line.MY = s.MY;
        line.NU = s.NU;
        out.append(line);
    }
    return int(out.size());
}

QString CTqzwpzAllDoc::TotalText(const Amount &value) {
    return value.IsZero() ? QStringLiteral("0.00") : value.Format();
}

void CTqzwpzAllDoc::InitParameters() {
    // One cell beyond the displayed columns, at index m_nDisplayCols: BuildRows keeps the subject
    // name there when the name column is not displayed, and RowName reads it back.
    m_nExtraCells = 1;
    m_strPrefix.clear();
    if (!m_pTemplate)
        return;
    // A reference, so defaults assigned below also become the template's saved parameters.
    QStringList &params = m_pTemplate->m_openParameters;
    if (params.size() != kParameterCount) {
        // Without a login, or with a login year that is not positive, the current year is used.
        const int known = m_pLogin ? m_pLogin->GetYear() : 0;
        const int year = known > 0 ? known : QDate::currentDate().year();
        params = DefaultParameters(QDate::currentDate(), year);
    }
    m_strSelection = params.value(kSelectionEntry);
}

void CTqzwpzAllDoc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("记账凭证汇总表");
    def.nOpen = 0;
    def.nTopNum = 1;
}

void CTqzwpzAllDoc::BuildDefaultColumns(CFormDefinition &def) {
    for (const DefaultColumn &c : kColumns) {
        CFormColumn column;
        column.Set(c.kind, c.fact, c.less, c.more, QString::fromUtf16(c.descriptor));
        def.m_columns.append(column);
    }
    NormaliseColumns(def);
}

int CTqzwpzAllDoc::GetColumnVisibility(CFormDefinition &def, int column) {
    // Modulo 100 drops the hundreds, so kind 103 counts as 3, the name column, and gets 2. An
    // index outside the columns reads a default column instead of failing.
    const int code = def.m_columns.value(column).nType % 100;
    return code == kCodeColumn || code == kDebitColumn || code == kCreditColumn ? 1 : 2;
}

void CTqzwpzAllDoc::BuildDefaultHeadNotes(CFormDefinition &def) {
    for (const DefaultNote &n : kNotes) {
        CFormHeadNote note;
        note.Set(n.isTail, 0, n.colPecent, n.isUse, 0, QString::fromUtf16(n.note),
                 QString::fromUtf16(n.words));
        def.m_headNotes.append(note);
    }
}

bool CTqzwpzAllDoc::AskConditions(int /*openMode*/) {
    // Until the program installs the voucher list there is nothing to choose from: the sheet
    // opens with its columns and no vouchers, as the form it is.
    if (!FindHook<SelectionAsker>()) {
        m_strSelection.clear();
        return true;
    }
    if (!m_pTemplate)
        return false;
    // The voucher list works on a copy, which is stored back in the template whether or not the
    // operator confirms.
    QStringList params = m_pTemplate->m_openParameters;
    if (params.size() != kParameterCount)
        params = DefaultParameters(QDate::currentDate(), QDate::currentDate().year());
    const bool ok = (*FindHook<SelectionAsker>())(params);
    // The list writes its filters and choice also when cancelled: the next opening offers them.
    m_pTemplate->m_openParameters = params;
    // OK with less than one whole key counts as no choice; m_strSelection then keeps its earlier
    // value.
    if (!ok || params.value(kSelectionEntry).size() < kKeyLength)
        return false;
    m_strSelection = params.value(kSelectionEntry);
    return true;
}

void CTqzwpzAllDoc::LoadRows() {
    BuildRows();
}

void CTqzwpzAllDoc::LoadSubjects() {
    m_subjectNames.clear();
    m_subjectCodes.clear();
    if (!m_pDatabase)
        return;
    platform::Recordset rs(m_pDatabase);
    for (rs.Open(QStringLiteral("Select KNO,NA From SUBT")); !rs.IsEOF(); rs.MoveNext()) {
        // When a code occurs twice the first name is kept, but both rows go into m_subjectCodes,
        // because SubjectRowCount counts rows.
        const QString code = Folded(rs.GetText(0));
        if (!m_subjectNames.contains(code))
            m_subjectNames.insert(code, rs.GetText(1).trimmed());
        m_subjectCodes.append(code);
    }
    // SubjectRowCount searches by halving and relies on this order.
    std::sort(m_subjectCodes.begin(), m_subjectCodes.end());
}

int CTqzwpzAllDoc::SubjectRowCount(const QString &code) const {
    const QString c = Folded(code);
    if (c.isEmpty())
        return 0;
    const QString below = c + QLatin1Char('-');
    int rows = 0;
    // Visits the whole run of codes beginning with c and counts only c itself and those continuing
    // with a dash: of "1001", "1001-01" and "10010" it counts two. It cannot stop at the first
    // mismatch, since a code continuing with a character that sorts before the dash may stand
    // between c and its children.
    for (auto it = std::lower_bound(m_subjectCodes.begin(), m_subjectCodes.end(), c);
         it != m_subjectCodes.end() && it->startsWith(c); ++it)
        if (*it == c || it->startsWith(below))
            ++rows;
    return rows;
}

void CTqzwpzAllDoc::BuildRows() {
    m_rows.clear();
    m_rowFlags.clear();
    // Read again on each rebuild, so names and the drill-down test follow changes made to SUBT
    // since the last one.
    LoadSubjects();
    CVoucherLineArray sums;
    if (m_pDatabase)
        Summarize(m_strSelection, m_strPrefix, sums, *m_pDatabase);
    // A negative index means the column is not displayed, hence the tests before each cell is
    // written.
    const int codeColumn = FindDisplayedColumn(kCodeColumn);
    const int nameColumn = FindDisplayedColumn(kNameColumn);
    const int debitColumn = FindDisplayedColumn(kDebitColumn);
    const int creditColumn = FindDisplayedColumn(kCreditColumn);
    for (const CVoucherLineRecord &s : sums) {
        QStringList row;
        QString flags;
        MakeBlankRow(row, flags);
        if (codeColumn >= 0)
            row[codeColumn] = s.KNO;
        const QString name = m_subjectNames.value(Folded(s.KNO));
        if (nameColumn >= 0)
            row[nameColumn] = name;
        else if (m_nExtraCells > 0)
            row[m_nDisplayCols] = name;
        // Direction 1 is debit; every other value goes to the credit column.
        const int amountColumn = s.F == 1 ? debitColumn : creditColumn;
        if (amountColumn >= 0)
            row[amountColumn] = AmountCell(s.MY);
        m_rows.append(row);
        m_rowFlags.append(flags);
    }
    // One row per code: a credit row gives its amount to the debit row of its code above it.
    if (codeColumn >= 0 && creditColumn >= 0) {
        // Runs from the bottom up so that removing row i does not shift the rows still to be
        // visited. A code with debit 500 and credit 300 arrives as two rows, and the upper one
        // ends up with both amounts. Without a displayed code or credit column the rows are left
        // separate.
        for (int i = int(m_rows.size()) - 1; i > 0; --i) {
            if (m_rows[i][codeColumn] != m_rows[i - 1][codeColumn])
                continue;
            m_rows[i - 1][creditColumn] = m_rows[i][creditColumn];
            m_rows.removeAt(i);
            m_rowFlags.removeAt(i);
        }
    }
    // The sheet keeps at least one row; with no code in it, drilling down and opening the ledger
    // are refused.
    if (m_rows.isEmpty())
        AddBlankRow();
}

QString CTqzwpzAllDoc::RowCode(int row) const {
    const int codeColumn = FindDisplayedColumn(kCodeColumn);
    if (codeColumn < 0 || row < 0 || row >= m_rows.size())
        return QString();
    return m_rows[row].value(codeColumn);
}

QString CTqzwpzAllDoc::RowName(int row) const {
    if (row < 0 || row >= m_rows.size())
        return QString();
    const int nameColumn = FindDisplayedColumn(kNameColumn);
    // value() gives an empty text when the row has no such cell.
    return m_rows[row].value(nameColumn >= 0 ? nameColumn : m_nDisplayCols);
}

bool CTqzwpzAllDoc::CanDrillDown(int row) const {
    const QString code = RowCode(row);
    // The subject's own row counts as one, so a lowest-level subject gives 1 and an unknown one 0;
    // more than 1 means there are rows below it.
    return !code.isEmpty() && SubjectRowCount(code) > 1;
}

int CTqzwpzAllDoc::DrillDown(int row) {
    if (!CanDrillDown(row))
        return -1;
    // Must be read before BuildRows replaces the rows. The cell holds the full code, not just its
    // last segment, so it serves directly as the next prefix.
    m_strPrefix = RowCode(row);
    BuildRows();
    return 0;
}

int CTqzwpzAllDoc::GoBack() {
    if (!CanGoBack())
        return -1;
    // Kept so that the subject just left can be found again among its parent's rows.
    const QString old = m_strPrefix;
    const int dash = int(m_strPrefix.lastIndexOf(QLatin1Char('-')));
    // "1001-02" becomes "1001", and "1001", having no dash, becomes empty, which is the first
    // level.
    m_strPrefix = dash >= 0 ? m_strPrefix.left(dash) : QString();
    BuildRows();
    for (int i = 0; i < m_rows.size(); ++i)
        if (RowCode(i).compare(old, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

int CTqzwpzAllDoc::Refresh(int currentRow) {
    BuildRows();
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow; a
    // negative row becomes 0.
    return std::clamp(currentRow, 0, std::max(0, int(m_rows.size()) - 1));
}

bool CTqzwpzAllDoc::GetLedgerParameters(int row, QStringList &parameters) const {
    const QString code = RowCode(row);
    if (code.isEmpty())
        return false;
    parameters = QStringList{QStringLiteral("01"), QStringLiteral("12"), code};
    return true;
}

bool CTqzwpzAllDoc::OpenLedger(int row) {
    QStringList parameters;
    if (!GetLedgerParameters(row, parameters))
        return false;
    // The first template with the right module and flag that holds the ledger form decides the
    // result: if opening it fails, no further template is tried.
    for (CTqDocTemplate *tpl : FormTemplates(m_pModules ? *m_pModules : QList<CTqDataType *>())) {
        if (tpl->m_nModuleNo != m_nModuleNo || tpl->m_nFlag != kLedgerFlag)
            continue;
        for (const CTemplateFormItem &item : tpl->m_forms)
            if (item.nForm == kLedgerForm)
                return tpl->OpenWithParameters(item, parameters, true) != nullptr;
    }
    return false;
}

QStringList CTqzwpzAllDoc::SubjectInfo(const QString &code) const {
    const QString c = code.trimmed();
    // An unknown code gets this single line, and the level names are not looked up.
    if (!m_subjectNames.contains(Folded(c)))
        return {QStringLiteral("科目：") + c + QStringLiteral(" 不存在！")};
    QStringList lines;
    if (SubjectRowCount(c) > 1)
        lines << QStringLiteral("科目：") + c + QStringLiteral(" 非最低级！");
    QStringList names;
    const QStringList parts = c.split(QLatin1Char('-'));
    // Rebuilds the code of each level and looks up its name: "1001-02" asks for "1001", then
    // "1001-02". A level missing from SUBT contributes an empty name, so the numbering of levels
    // still holds.
    for (int i = 0; i < parts.size(); ++i)
        names << m_subjectNames.value(Folded(QStringList(parts.mid(0, i + 1)).join(QLatin1Char('-'))));
    lines << QStringLiteral("代码：") + c << QStringLiteral("名称：") + names.join(QLatin1Char('/'));
    for (int i = 0; i < names.size(); ++i)
        lines << platform::CFormat("%-3d", i + 1) + QStringLiteral("级：") + names[i];
    return lines;
}

void CTqzwpzAllDoc::ColumnTotals(Amount &debit, Amount &credit, int first, int last) const {
    // The totals come from the cell texts, so they agree with what the sheet displays, and a
    // column that is not displayed totals zero.
    debit = credit = Amount();
    const int debitColumn = FindDisplayedColumn(kDebitColumn);
    const int creditColumn = FindDisplayedColumn(kCreditColumn);
    // A last row that is negative or too large means the final row. With no rows it becomes -1 and
    // the loop does not run.
    if (last < 0 || last >= m_rows.size())
        last = int(m_rows.size()) - 1;
    for (int i = std::max(0, first); i <= last; ++i) {
        if (debitColumn >= 0)
            debit += Amount::FromDouble(TextToDouble(m_rows[i].value(debitColumn)));
        if (creditColumn >= 0)
            credit += Amount::FromDouble(TextToDouble(m_rows[i].value(creditColumn)));
    }
}

void CTqzwpzAllDoc::TotalsTexts(const Amount &debit, const Amount &credit, QString &debitText,
                                QString &creditText, QString &difference) const {
    debitText = TotalText(debit);
    creditText = TotalText(credit);
    // Debit 100 and credit 120.50 give "借-贷=-20.50"; equal totals leave the text empty.
    difference = debit != credit ? QStringLiteral("借-贷=") + TotalText(debit - credit) : QString();
}

bool CTqzwpzAllDoc::GetPrintItemValue(const QString &name, QString &value) const {
    if (name == QStringLiteral("汇总凭证数"))
        value = QString::number(m_strSelection.size() / kKeyLength);
    else if (name == QStringLiteral("起始凭证号"))
        value = m_strSelection.right(kKeyLength);
    else if (name == QStringLiteral("终止凭证号"))
        value = m_strSelection.left(kKeyLength);
    else
        return false;
    return true;
}

void CTqzwpzAllDoc::FillHeadFootCell(int noteIndex, QString &text, int context) {
    QString value;
    // Names the sheet does not supply itself go to the base class, which also receives the
    // context.
    if (GetPrintItemValue(m_definition.m_headNotes.value(noteIndex).sNote, value))
        text = value;
    else
        CTqDoc::FillHeadFootCell(noteIndex, text, context);
}
