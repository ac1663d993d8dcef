// Page settings, fonts and column widths of a form.
#include "forms/FormPageSettings.h"

#include "app/DataAccess.h"
#include "app/ModuleBroadcasts.h"
#include "app/SystemTables.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/SqlText.h"

namespace {

// Loads, compares and stores one form's print settings in three tables, TQPAGESET, TQFONT and
// FIELDWIDTH. The number columns are matched by position alone: PageColumns pairs with Numbers and
// FontColumns with FontNumbers, and the SELECT, INSERT and changed-column code walks both lists
// with one index. Load fills the object from the tables, with LoadDefaults standing in for a
// missing page row. Save then replaces a form's rows outright, while SaveChanges needs the copy
// taken at loading time to tell what differs. Both write the page through StoredNumbers, which
// undoes the landscape swap made by Load.
constexpr int kFormPageSettingsFail = platform::dbFailOnError;
constexpr int kWindowTextColour = 0x000000;

// The thirteen numeric font columns, in the same order as FontNumbers. lfFaceName is left out
// because it is text, so each statement adds it by hand after these.
const QStringList &FontColumns() {
    static const QStringList columns = {
        "lfHeight",        "lfWidth",     "lfEscapement",    "lfOrientation", "lfWeight",
        "lfItalic",        "lfUnderline", "lfStrikeOut",     "lfCharSet",     "lfOutPrecision",
        "lfClipPrecision", "lfQuality",   "lfPitchAndFamily"};
    return columns;
}

// The pointers lead into f itself: writing through them fills the font, and they are good only
// while f lives. A field added here needs its column at the same place in FontColumns.
QList<int *> FontNumbers(CLogFont &f) {
    return {&f.lfHeight,        &f.lfWidth,     &f.lfEscapement,    &f.lfOrientation, &f.lfWeight,
            &f.lfItalic,        &f.lfUnderline, &f.lfStrikeOut,     &f.lfCharSet,     &f.lfOutPrecision,
            &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
}

// "?,?,…": one mark for each of count values.
QString ValueMarks(qsizetype count) {
    return QStringList(count, QStringLiteral("?")).join(u',');
}

// The page row of a form, its numbers in the stored (portrait) order.
void InsertPageRow(platform::Database *db, int flag, const QString &mode, const QList<int> &numbers) {
    // Flag and mode go first to match the two fixed marks in the statement; the 19 numbers follow,
    // 21 values in all.
    QVariantList values{flag, mode};
    for (int value : numbers)
        values.append(value);
    db->Execute(QStringLiteral("INSERT INTO TQPAGESET(nFlag,sFieldMode,") +
                    CFormPageSettings::PageColumns().join(QLatin1Char(',')) +
                    QStringLiteral(") VALUES(?,?,") + ValueMarks(numbers.size()) + QLatin1Char(')'),
                values, kFormPageSettingsFail);
}

} // namespace

// The number members have no initial values of their own, so they must be set here before anything
// compares or saves them.
CFormPageSettings::CFormPageSettings() {
    SetDefaults();
}

// The order is a contract with Numbers, and StoredNumbers also relies on PageWidth being at index
// 6 and PageLength at 7. A column added or moved here has to be changed in those places too.
QStringList CFormPageSettings::PageColumns() {
    return {"AllPage",    "SelectPage", "MaxPage",   "FromPage",  "ToPage",     "PageRow",    "PageWidth",
            "PageLength", "PageLeft",   "PageTop",   "PageRight", "PageBottom", "PageCopies", "TopicColor",
            "HeadColor",  "TextColor",  "TailColor", "OutBox",    "FormLine"};
}

QList<int *> CFormPageSettings::Numbers() {
    return {&AllPage,    &SelectPage, &MaxPage,   &FromPage,  &ToPage,     &PageRow,    &PageWidth,
            &PageLength, &PageLeft,   &PageTop,   &PageRight, &PageBottom, &PageCopies, &TopicColor,
            &HeadColor,  &TextColor,  &TailColor, &OutBox,    &FormLine};
}

QList<const int *> CFormPageSettings::Numbers() const {
    QList<const int *> out;
    // The cast picks the non-const overload; without it this method would call itself without end.
    // The pointers are handed out as const, so the object stays unchanged.
    for (int *p : const_cast<CFormPageSettings *>(this)->Numbers())
        out.append(p);
    return out;
}

// Compares the numbers as held in memory, in printed orientation, and stops at the first
// difference. The module list is ignored as well as the field mode.
bool CFormPageSettings::operator!=(const CFormPageSettings &other) const {
    const QList<const int *> a = Numbers(), b = other.Numbers();
    for (int i = 0; i < a.size(); ++i)
        if (*a[i] != *b[i])
            return true;
    if (m_widths != other.m_widths)
        return true;
    for (int i = 0; i < 4; ++i)
        if (!(m_fonts[i] == other.m_fonts[i]))
            return true;
    return false;
}

void CFormPageSettings::SetDefaults() {
    AllPage = 1;
    SelectPage = 0;
    MaxPage = 5;
    FromPage = 1;
    ToPage = 1;
    PageRow = 25;
    // In tenths of a millimetre this is 210 by 297 mm, A4 upright, which agrees with PageCopies 1
    // below; the margins of 200 are 20 mm.
    PageWidth = 2100;
    PageLength = 2970;
    PageLeft = PageTop = PageRight = PageBottom = 200;
    PageCopies = 1;
    TopicColor = HeadColor = TextColor = TailColor = OutBox = FormLine = kWindowTextColour;
    // Every font is reset whole first, so that an italic or weight from an earlier Load does not
    // survive. Font 2 then changes only its height and keeps the face name of CLogFont.
    for (CLogFont &f : m_fonts)
        f = CLogFont();
    // A negative height in a logical font asks for the character height, a positive one for the
    // height of the whole cell.
    m_fonts[0].lfHeight = -29;
    m_fonts[0].lfFaceName = QStringLiteral("黑体");
    m_fonts[1].lfHeight = -14;
    m_fonts[1].lfFaceName = QStringLiteral("楷体_GB2312");
    m_fonts[2].lfHeight = -14;
    m_fonts[3].lfHeight = -14;
    m_fonts[3].lfFaceName = QStringLiteral("楷体_GB2312");
}

// The built-in values come first so that a module has to change only what differs for its form
// kind.
void CFormPageSettings::LoadDefaults(int flag, const QString &fieldMode) {
    SetDefaults();
    if (m_pModules)
        broadcast::GetDefaultPageSettings(flag, fieldMode, this, *m_pModules);
}

int CFormPageSettings::SetColumnWidths(const QList<int> &widths) {
    if (widths.isEmpty())
        return 0;
    m_widths = widths;
    return int(widths.size());
}

// Reads the page, then the fonts, then the widths. The widths come last and start from an empty
// list, so widths that LoadDefaults brought in do not outlast this call: a form without FIELDWIDTH
// rows ends with none.
void CFormPageSettings::Load(platform::Database *db, int flag, const QString &fieldMode) {
    const QString mode = fieldMode.trimmed();
    {
        platform::Recordset rs(db);
        rs.Open(QStringLiteral("SELECT ") + PageColumns().join(QLatin1Char(',')) +
                    QStringLiteral(" FROM TQPAGESET WHERE nFlag=? And Trim(sFieldMode)=?"),
                {flag, mode});
        // Only a missing page row resets the fonts. With a page row present, a font whose row is
        // missing keeps whatever this object held before the call.
        if (rs.IsEOF()) {
            LoadDefaults(flag, fieldMode);
        } else {
            const QList<int *> numbers = Numbers();
            for (int i = 0; i < numbers.size(); ++i)
                *numbers[i] = rs.GetLong(i);
            // Must wait until all numbers are read, since PageCopies comes after both lengths. A
            // stored 2100 by 2970 with PageCopies 0 becomes 2970 wide and 2100 long. Defaults skip
            // this, being already in printed orientation.
            if (PageCopies == 0)
                std::swap(PageWidth, PageLength);
        }
    }
    for (int ord = 0; ord < 4; ++ord) {
        platform::Recordset rs(db);
        rs.Open(QStringLiteral("SELECT ") + FontColumns().join(QLatin1Char(',')) +
                    QStringLiteral(",rtrim(lfFaceName)") +
                    QStringLiteral(" FROM TQFONT WHERE nFlag=? AND nOrd=? AND Trim(sFieldMode)=?"),
                {flag, ord, mode});
        if (rs.IsEOF())
            continue;
        const QList<int *> numbers = FontNumbers(m_fonts[ord]);
        for (int i = 0; i < numbers.size(); ++i)
            *numbers[i] = rs.GetLong(i);
        // The face name is selected after the thirteen numbers, so its index equals their count.
        m_fonts[ord].lfFaceName = rs.GetText(int(numbers.size()));
    }
    LoadColumnWidths(db, flag, fieldMode);
}

// Works on the field mode remembered by LoadColumnWidths, so the settings must have been loaded
// before. Load overwrites m_widths, hence the copy taken first and put back after.
void CFormPageSettings::TakeStoredPage(platform::Database *db, int flag) {
    const QList<int> widths = m_widths;
    Load(db, flag, m_strFieldMode);
    m_widths = widths;
}

void CFormPageSettings::LoadColumnWidths(platform::Database *db, int flag, const QString &fieldMode) {
    // The mode is remembered as given, blanks included; only the query uses the trimmed form.
    m_strFieldMode = fieldMode;
    m_widths.clear();
    platform::Recordset rs(db);
    rs.Open(
        QStringLiteral("SELECT NWIDTH FROM FIELDWIDTH WHERE NFLAG=? AND Trim(SFIELDMODE)=? ORDER BY NFIELD"),
        {flag, fieldMode.trimmed()});
    // A width's place in the list comes from the sort order, not from NFIELD itself: rows 0, 1 and
    // 3 would be read as columns 0, 1 and 2.
    for (; !rs.IsEOF(); rs.MoveNext())
        m_widths.append(rs.GetLong(0));
}

void CFormPageSettings::Save(platform::Database *db, int flag, const QString &fieldMode) const {
    const QString &mode = fieldMode;
    ScopedTransaction trans(db);
    // The old rows go before the new ones are inserted. Otherwise a form that shrank from five
    // columns to three would keep two stale width rows.
    for (const char *table : {"TQPAGESET", "TQFONT", "FIELDWIDTH"})
        db->Execute(
            QStringLiteral("DELETE FROM %1 WHERE nFlag=? AND SFIELDMODE = ?").arg(QLatin1String(table)),
            {flag, mode}, kFormPageSettingsFail);

    InsertPageRow(db, flag, mode, StoredNumbers());
    for (int ord = 0; ord < 4; ++ord) {
        QVariantList fontValues{flag, mode, ord};
        // The cast is needed only because FontNumbers takes a changeable font; the pointers are
        // just read here.
        const QList<int *> fontNumbers = FontNumbers(const_cast<CLogFont &>(m_fonts[ord]));
        for (int *p : fontNumbers)
            fontValues.append(*p);
        fontValues.append(m_fonts[ord].lfFaceName);
        db->Execute(QStringLiteral("INSERT INTO TQFONT(nFlag,sFieldMode,nOrd,") +
                        FontColumns().join(QLatin1Char(',')) + QStringLiteral(",lfFaceName) VALUES(?,?,?,") +
                        ValueMarks(fontNumbers.size()) + QStringLiteral(",?)"),
                    fontValues, kFormPageSettingsFail);
    }
    // NFIELD is the zero-based place in the list, which LoadColumnWidths sorts by. An empty list
    // stores no rows.
    for (int i = 0; i < m_widths.size(); ++i)
        db->Execute(QStringLiteral("INSERT INTO FIELDWIDTH(NFLAG,SFIELDMODE,NFIELD,NWIDTH) VALUES(?,?,?,?)"),
                    {flag, mode, i, m_widths[i]}, kFormPageSettingsFail);
    trans.Commit();
}

QList<int> CFormPageSettings::StoredNumbers() const {
    QList<int> values;
    const QList<const int *> numbers = Numbers();
    for (int i = 0; i < numbers.size(); ++i) {
        // Indexes 6 and 7 are PageWidth and PageLength. A landscape page held as 2970 by 2100
        // yields 2100 and 2970 here, while the members keep their values.
        int value = *numbers[i];
        // Stored in portrait order.
        if (PageCopies == 0 && i == 6)
            value = PageLength;
        else if (PageCopies == 0 && i == 7)
            value = PageWidth;
        values.append(value);
    }
    return values;
}

bool CFormPageSettings::SaveChanges(platform::Database *db, int flag, const QString &fieldMode,
                                    const CFormPageSettings &loaded) const {
    // Leaves before a transaction is opened, so an unchanged form costs no database work.
    if (*this == loaded)
        return false;
    const QString mode = fieldMode.trimmed();
    // Tells whether the form has a matching row now. The mode is prepended before the flag so that
    // the flag ends up first, as the WHERE clause expects; values for the extra condition follow.
    const auto held = [&](const char *table, const QString &more, QVariantList values) {
        values.prepend(mode);
        values.prepend(flag);
        return QueryCount(*db,
                          QStringLiteral("SELECT Count(*) FROM ") + QLatin1String(table) +
                              QStringLiteral(" WHERE nFlag=? AND Trim(sFieldMode)=?") + more,
                          values) > 0;
    };
    ScopedTransaction trans(db);

    // Compared in stored order, so turning a page touches only what really changes in the table:
    // 2100 by 2970 upright against 2970 by 2100 landscape differs in PageCopies alone.
    const QList<int> numbers = StoredNumbers(), loadedNumbers = loaded.StoredNumbers();
    if (numbers != loadedNumbers) {
        if (held("TQPAGESET", QString(), {})) {
            platform::ChangedColumns changes;
            const QStringList columns = PageColumns();
            for (int i = 0; i < numbers.size(); ++i)
                changes.Set(columns[i].toLatin1().constData(), numbers[i], loadedNumbers[i]);
            changes.Update(*db, "TQPAGESET", "nFlag=? AND Trim(sFieldMode)=?", {flag, mode});
        } else {
            InsertPageRow(db, flag, mode, numbers);
        }
    }
    for (int ord = 0; ord < 4; ++ord) {
        if (m_fonts[ord] == loaded.m_fonts[ord])
            continue;
        const QList<int *> now = FontNumbers(const_cast<CLogFont &>(m_fonts[ord]));
        const QList<int *> was = FontNumbers(const_cast<CLogFont &>(loaded.m_fonts[ord]));
        if (held("TQFONT", QStringLiteral(" AND nOrd=?"), {ord})) {
            platform::ChangedColumns changes;
            for (int i = 0; i < now.size(); ++i)
                changes.Set(FontColumns()[i].toLatin1().constData(), *now[i], *was[i]);
            // The face name is not among FontColumns, so it has to be added separately or a change
            // of typeface alone would not be written.
            changes.Set("lfFaceName", m_fonts[ord].lfFaceName, loaded.m_fonts[ord].lfFaceName);
            changes.Update(*db, "TQFONT", "nFlag=? AND Trim(sFieldMode)=? AND nOrd=?", {flag, mode, ord});
        } else {
            QVariantList values{flag, mode, ord};
            for (int *p : now)
                values.append(*p);
            values.append(m_fonts[ord].lfFaceName);
            db->Execute(QStringLiteral("INSERT INTO TQFONT(nFlag,sFieldMode,nOrd,") +
                            FontColumns().join(QLatin1Char(',')) +
                            QStringLiteral(",lfFaceName) VALUES(?,?,?,") + ValueMarks(now.size()) +
                            QStringLiteral(",?)"),
                        values, kFormPageSettingsFail);
        }
    }
    if (m_widths != loaded.m_widths) {
        // Rows that are not one for each column of the form (none: the form showed its default
        // widths; another count: its columns changed) would not be read back as its widths: all
        // of them are written. Otherwise only the widths changed, so another copy's stay.
        const int stored = QueryCount(
            *db, QStringLiteral("SELECT Count(*) FROM FIELDWIDTH WHERE NFLAG=? AND Trim(SFIELDMODE)=?"),
            {flag, mode});
        // With eight columns, eight stored rows let a single changed width be updated alone; seven
        // or none cause all eight to be written again.
        const bool whole = stored != m_widths.size();
        if (whole)
            db->Execute(QStringLiteral("DELETE FROM FIELDWIDTH WHERE NFLAG=? AND Trim(SFIELDMODE)=?"),
                        {flag, mode}, kFormPageSettingsFail);
        for (int i = 0; i < m_widths.size(); ++i) {
            // A column beyond the loaded list has no old width to compare with and counts as
            // changed.
            if (!whole && i < loaded.m_widths.size() && m_widths[i] == loaded.m_widths[i])
                continue;
            // After the delete the UPDATE is skipped and each width is inserted. Otherwise an
            // UPDATE that reports 0 rows means this NFIELD is not stored, even though the row
            // count matched, and the row is inserted instead.
            if (whole || db->Execute(QStringLiteral("UPDATE FIELDWIDTH SET NWIDTH=? WHERE NFLAG=? AND "
                                                    "Trim(SFIELDMODE)=? AND NFIELD=?"),
                                     {m_widths[i], flag, mode, i}, kFormPageSettingsFail) == 0)
                db->Execute(
                    QStringLiteral("INSERT INTO FIELDWIDTH(NFLAG,SFIELDMODE,NFIELD,NWIDTH) VALUES(?,?,?,?)"),
                    {flag, mode, i, m_widths[i]}, kFormPageSettingsFail);
        }
    }
    trans.Commit();
    return true;
}

// Relies on the order of PageSettingTableStatements: page table, width table, then the font table
// that CreateFontTable takes from index 2.
void CFormPageSettings::CreatePageTables(platform::Database *db) {
    const QStringList statements = PageSettingTableStatements();
    db->Execute(statements.value(0), kFormPageSettingsFail); // TQPAGESET
    db->Execute(statements.value(1), kFormPageSettingsFail); // FIELDWIDTH
}

void CFormPageSettings::CreateFontTable(platform::Database *db) {
    db->Execute(PageSettingTableStatements().value(2), kFormPageSettingsFail);
}

void WriteDefaultPageSettings(platform::Database *db, const QList<int> &flags,
                              const QList<CTqDataType *> *modules) {
    if (flags.isEmpty())
        return;
    // Spans all kinds, so the defaults of a new file are committed together after the last Save.
    ScopedTransaction trans(db);
    for (int flag : flags) {
        // A fresh object per kind: a kind whose module gives no widths gets none, rather than
        // the widths of the kind before it.
        CFormPageSettings settings;
        // Has to be set before LoadDefaults, which otherwise gives the built-in values alone.
        settings.m_pModules = modules;
        settings.LoadDefaults(flag, QStringLiteral("0"));
        settings.Save(db, flag, QStringLiteral("0"));
    }
    trans.Commit();
}
