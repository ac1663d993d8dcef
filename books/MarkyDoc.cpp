// The ledger record search's document; see the header.
#include "books/MarkyDoc.h"

#include "app/DataAccess.h"
#include "app/LoginSession.h"
#include "books/BookLayout.h"
#include "forms/TqDocTemplate.h"

namespace {

// Positions in the template's m_openParameters list. InitParameters, SavedConditions and
// ApplyConditions index it with these values, and DefaultParameters lists its texts in the same
// order, so a slot that is moved or added here must change there and in kParameterCount too.
enum Slot : int {
    kSummarySlot = 0,
    kCodeSlot = 1,
    kFromSlot = 2,
    kToSlot = 3,
    kYearSlot = 4,
    kFirstMonthSlot = 5,
    kLastMonthSlot = 6,
    kOrderSlot = 7,
    kSideSlot = 8,
};

// Columns and rows count from 1 here and both ends are inclusive, which is why the callers add 1
// to the position they get from AreColumnsContiguous.
void MarkyDocAddBlock(CFormDefinition &def, int col1, int row1, int col2, int row2, const QString &words) {
    CFormTopWord w;
    w.Set(col1, row1, col2, row2, words);
    def.m_topWords.append(w);
}

// Only the sign counts, so any positive value reads as debit and any negative one as credit.
QString DirectionText(int direction) {
    return direction > 0 ? QStringLiteral("借") : direction < 0 ? QStringLiteral("贷") : QStringLiteral("平");
}

} // namespace

// The defaults search the months 01 to 12 with no text conditions. SavedConditions turns the order
// "0" into bByAccount false, and the side "3", being neither "1" nor "2", into kSearchEitherSide.
QStringList CMarkyDoc::DefaultParameters() {
    return {QString(),
            QString(),
            QString(),
            QString(),
            QString(),
            QStringLiteral("01"),
            QStringLiteral("12"),
            QStringLiteral("0"),
            QStringLiteral("3")};
}

// ---- parameters and conditions ----------------------------------------------------------------

void CMarkyDoc::InitParameters() {
    // An open login decides the year, and SysTab is asked only without one. If neither is open the
    // year stays 0 and sYearText becomes "0".
    int year = 0;
    if (m_pLogin && m_pLogin->IsOpen())
        year = m_pLogin->GetYear();
    else if (m_pDatabase && m_pDatabase->IsOpen())
        year = QueryIntValue(*m_pDatabase, QStringLiteral("Select Max(PY) From SysTab"));
    sYearText = QString::number(year);
    // LoadSearchRows fills two cells behind the displayed columns, the subject name and the date,
    // so this number and the offsets used there belong together.
    m_nExtraCells = 2;
    if (m_pTemplate) {
        // This is a reference, so the changes land in the template itself. A list of the wrong
        // length is replaced as a whole before any slot is indexed.
        QStringList &params = m_pTemplate->m_openParameters;
        if (params.size() != kParameterCount)
            params = DefaultParameters();
        params[kYearSlot] = sYearText;
    }
    // Conditions of an earlier search are dropped; LoadSearchRows runs a query only once
    // ApplyConditions has put a statement here.
    sSearchSql = CSearchStatement();
    sConditionText.clear();
}

// Works on a copy of the template's list: a list of the wrong length is replaced by the defaults
// for this call only. The year comes from sYearText, not from its slot.
CSearchConditions CMarkyDoc::SavedConditions() const {
    QStringList params = m_pTemplate ? m_pTemplate->m_openParameters : QStringList();
    if (params.size() != kParameterCount)
        params = DefaultParameters();
    CSearchConditions c;
    c.sSummary = params[kSummarySlot];
    c.sSubjectCode = params[kCodeSlot];
    c.sAmountFrom = params[kFromSlot];
    c.sAmountTo = params[kToSlot];
    c.sYearText = sYearText;
    c.sFirstMonth = params[kFirstMonthSlot];
    c.sLastMonth = params[kLastMonthSlot];
    // Anything but "0" means by account, an empty text included. For the side, every text other
    // than "1" and "2" means either side. ApplyConditions stores nSide as a number, so the side
    // survives the round trip only while kSearchDebit is 1 and kSearchCredit is 2.
    c.bByAccount = params[kOrderSlot] != QLatin1String("0");
    c.nSide = params[kSideSlot] == QLatin1String("1")   ? kSearchDebit
              : params[kSideSlot] == QLatin1String("2") ? kSearchCredit
                                                        : kSearchEitherSide;
    return c;
}

void CMarkyDoc::ApplyConditions(const CSearchConditions &c) {
    const bool accounting = IsAccounting();
    const QString name = c.sSubjectCode.trimmed().isEmpty() || !m_pDatabase
                             ? QString()
                             : recordsearch::QuerySubjectName(c.sSubjectCode.trimmed(), *m_pDatabase,
                                                              recordsearch::AccountTable(accounting));
    // The condition text shows the document's own year, whatever year the conditions carry; the
    // copy leaves the caller's conditions unchanged.
    CSearchConditions shown = c;
    shown.sYearText = sYearText;
    sConditionText = recordsearch::BuildConditionText(shown, name);
    sSearchSql = recordsearch::BuildSelectStatement(c, accounting);
    // Without a template the statement and the text are still set, but nothing is remembered, and
    // SavedConditions starts from the defaults the next time.
    if (!m_pTemplate)
        return;
    QStringList &params = m_pTemplate->m_openParameters;
    if (params.size() != kParameterCount)
        params = DefaultParameters();
    params[kSummarySlot] = c.sSummary;
    params[kCodeSlot] = c.sSubjectCode;
    params[kFromSlot] = c.sAmountFrom;
    params[kToSlot] = c.sAmountTo;
    params[kFirstMonthSlot] = c.sFirstMonth;
    params[kLastMonthSlot] = c.sLastMonth;
    params[kOrderSlot] = c.bByAccount ? QStringLiteral("1") : QStringLiteral("0");
    params[kSideSlot] = QString::number(c.nSide);
}

bool CMarkyDoc::AskConditions(int /*openMode*/) {
    CSearchConditions c = SavedConditions();
    // A registered asker may edit the conditions and decides alone whether to go on. Without one,
    // the saved conditions must hold a search text and pass CheckConditions, where a true result
    // means refusal. Returning false leaves the previous statement, text and parameters as they
    // were.
    if (FindHook<ConditionAsker>()) {
        if (!(*FindHook<ConditionAsker>())(*this, c))
            return false;
    } else if (!m_pDatabase || !c.HasSearchText() ||
               recordsearch::CheckConditions(c, *m_pDatabase, IsAccounting())) {
        return false;
    }
    ApplyConditions(c);
    return true;
}

// ---- the form definition ----------------------------------------------------------------------

void CMarkyDoc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("账簿记录搜索结果");
    def.nTopNum = 3;
    def.nOpen = 0;
}

void CMarkyDoc::BuildDefaultColumns(CFormDefinition &def) {
    struct Column {
        int type, fact, less, more;
        const char16_t *descriptor;
    };
    // Only the last two digits of a type tell what the column holds: 103 and 3 are the same kind
    // to GetColumnVisibility and LoadSearchRows, which both take the type modulo 100.
    static const Column columns[] = {
        {2, 404, 0, 0, u"年/STRING/MID"},
        {103, 202, 0, 0, u"月/STRING/MID"},
        {104, 202, 0, 0, u"日/STRING/MID"},
        {5, 404, 0, 0, u"凭证\\号码/STRING/MID"},
        {106, 3030, 0, 0, u"账户代码/STRING/LEFT"},
        {7, 3030, 0, 0, u"账 户 名 称/STRING/LEFT"},
        {108, 4040, 0, 0, u"摘        要/STRING/LEFT"},
        {109, 202, 0, 0, u"金额方向/STRING/MID"},
        {20, 1212, 2, 2, u"金      额/NUMBER/RIGHT"},
    };
    for (const Column &c : columns) {
        CFormColumn column;
        column.Set(c.type, c.fact, c.less, c.more, QString::fromUtf16(c.descriptor));
        def.m_columns.append(column);
    }
    NormaliseColumns(def);
}

// The voucher number is the one kind whose answer depends on the document: 1 for accounting, 0
// otherwise. The year and the subject name have no case of their own and get 2.
int CMarkyDoc::GetColumnVisibility(CFormDefinition &def, int column) {
    switch (def.m_columns.value(column).nType % 100) {
    case kMonth:
    case kDay:
    case kSubjectCode:
    case kSummary:
    case kDirection:
    case kAmount:
        return 1;
    case kVoucherNo:
        return IsAccounting() ? 1 : 0;
    default:
        return 2;
    }
}

void CMarkyDoc::BuildDefaultHeadNotes(CFormDefinition &def) {
    struct Note {
        int tail, colPecent;
        const char16_t *note, *words;
    };
    static const Note notes[] = {
        {0, 0, u"条件", u"系统生成"},    {0, 90, u"页码", u"第 #pp 页"},
        {0, 91, u"套打页码", u"#pp"},    {1, 0, u"主管前导", u"会计主管："},
        {1, 10, u"主管名", u"系统生成"}, {1, 80, u"制表员前导", u"制表："},
        {1, 88, u"操作员(制表)", u""},
    };
    for (const Note &n : notes) {
        CFormHeadNote note;
        note.Set(n.tail, 0, n.colPecent, 1, 0, QString::fromUtf16(n.note), QString::fromUtf16(n.words));
        def.m_headNotes.append(note);
    }
}

void CMarkyDoc::BuildDefaultHeaderBlocks(CFormDefinition &def) {
    // The grouped captions need an upper and a lower part; with one row, half would be 0.
    if (def.nTopNum < 2) {
        CTqDoc::BuildDefaultHeaderBlocks(def);
        return;
    }
    def.m_topWords.clear();
    const int half = def.nTopNum / 2;
    const QString year = QStringLiteral("#fy");
    // A caption over the group in the top half and one caption per column below it.
    const auto group = [&](const QList<int> &codes, const QStringList &below) {
        int first = -1;
        QList<int> found;
        // Every code must be displayed and adjacent. Otherwise nothing has been added yet, and the
        // caller can try another layout without leaving stray blocks.
        if (!AreColumnsContiguous(def, first, found, codes) || found.size() != codes.size())
            return false;
        // With three header rows half is 1: year, month and day starting at position 0 get a
        // shared block over columns 1 to 3 in row 1, and their own captions in rows 2 to 3.
        MarkyDocAddBlock(def, first + 1, 1, first + int(codes.size()), half, year);
        for (int i = 0; i < codes.size(); ++i)
            MarkyDocAddBlock(def, first + 1 + i, half + 1, first + 1 + i, def.nTopNum, below[i]);
        return true;
    };
    // Less strict than group: it spans the columns that were found, even if some codes are
    // missing, and fails only when none is found or they are not contiguous.
    const auto spanned = [&](const QList<int> &codes, const QString &words) {
        int first = -1;
        QList<int> found;
        if (!AreColumnsContiguous(def, first, found, codes) || found.isEmpty())
            return false;
        MarkyDocAddBlock(def, first + 1, 1, first + int(found.size()), def.nTopNum, words);
        return true;
    };
    if (!group({kYear, kMonth, kDay}, {QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("日")})) {
        // A year column apart from month and day keeps a caption of its own.
        if (!group({kMonth, kDay}, {QStringLiteral("月"), QStringLiteral("日")}))
            AddHeaderBlocksForCodes(def, {kMonth, kDay});
        AddHeaderBlocksForCodes(def, {kYear});
    }
    AddHeaderBlocksForCodes(def, {kVoucherNo});
    // Without a name column the code column stands for the account and takes the general caption;
    // with one, both are captioned separately.
    if (FindDisplayedColumn(kSubjectName, &def) < 0) {
        if (FindDisplayedColumn(kSubjectCode, &def) >= 0)
            spanned({kSubjectCode}, QStringLiteral("账     户"));
    } else {
        AddHeaderBlocksForCodes(def, {kSubjectCode, kSubjectName});
    }
    AddHeaderBlocksForCodes(def, {kSummary});
    if (!spanned({kDirection, kAmount}, QStringLiteral("金    额")))
        AddHeaderBlocksForCodes(def, {kDirection, kAmount});
}

// ---- rows -------------------------------------------------------------------------------------

void CMarkyDoc::LoadRows() {
    booklayout::ReplaceYearPlaceholder(m_definition, sYearText.toInt());
    LoadSearchRows();
}

int CMarkyDoc::LoadSearchRows() {
    m_rows.clear();
    m_rowFlags.clear();
    m_records.clear();
    int found = 0;
    // A missing line table gives an empty result instead of a failing query.
    if (m_pDatabase && !sSearchSql.sql.isEmpty() &&
        m_pDatabase->HasTable(recordsearch::LineTable(IsAccounting())))
        found = recordsearch::LoadSearchLines(sSearchSql, m_records, *m_pDatabase,
                                              recordsearch::AccountTable(IsAccounting()));
    const bool nameShown = FindDisplayedColumn(kSubjectName) >= 0;
    // What each shown column holds, and one blank row that every row starts as a copy of.
    QList<int> kinds;
    // The kinds are worked out once per displayed column, since m_dataIndexes maps a display
    // position to its place in the definition and the loop below needs them for every row.
    for (int c = 0; c < m_nDisplayCols; ++c)
        kinds << m_definition.m_columns.value(m_dataIndexes.value(c)).nType % 100;
    QStringList blank;
    QString blankFlags;
    MakeBlankRow(blank, blankFlags);
    // Neighbouring lines mostly share their date: its text is made once for them.
    QString year, month, day, date;
    m_rows.reserve(m_records.size());
    m_rowFlags.reserve(m_records.size());
    for (const CSearchLineRecord &r : m_records) {
        QStringList row = blank;
        if (r.sYear != year || r.sMonth != month || r.sDay != day) {
            year = r.sYear;
            month = r.sMonth;
            day = r.sDay;
            date = year + month + day;
        }
        if (row.size() >= m_nDisplayCols + 2) {
            // The hidden name cell is filled only when no column shows the name. The date cell
            // joins the three texts, so "2024", "03" and "05" give "20240305".
            row[m_nDisplayCols] = nameShown ? QString() : r.sSubjectName;
            row[m_nDisplayCols + 1] = date;
        }
        for (int c = 0; c < m_nDisplayCols; ++c) {
            switch (kinds[c]) {
            case kYear:
                row[c] = r.sYear;
                break;
            case kMonth:
                row[c] = r.sMonth;
                break;
            case kDay:
                row[c] = r.sDay;
                break;
            case kVoucherNo:
                row[c] = r.sVoucherNo;
                break;
            case kSubjectCode:
                row[c] = r.sSubjectCode;
                break;
            case kSubjectName:
                row[c] = r.sSubjectName;
                break;
            case kSummary:
                row[c] = r.sSummary;
                break;
            case kDirection:
                row[c] = DirectionText(r.nDirection);
                break;
            case kAmount:
                // Grouping commas and padding are removed, so "1,234.50" becomes "1234.50".
                row[c] = r.amount.Format(0, 0, 2).remove(QLatin1Char(',')).trimmed();
                break;
            default:
                break;
            }
        }
        m_rows.append(std::move(row));
        m_rowFlags.append(blankFlags);
    }
    // With no hits the book still gets a row, while m_records stays empty and the result is 0. A
    // row index is therefore not proof that a record with that index exists.
    if (m_rows.isEmpty())
        AddBlankRow();
    NoteContentChanged();
    return found;
}
