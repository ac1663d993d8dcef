// The card views' print page record and the paper text of its dialog; see the header.
#include "forms/ListViewPrintSettings.h"

#include "app/DataAccess.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"
#include "platform/text/CFormat.h"

#include <QMap>

#include <climits>

using platform::CFormat;

namespace {

// Keeps the print page record of the card views as numbered rows in SysCsTab, and reads and checks
// paper sizes typed as text. These codes are the stored row numbers, with each font taking a run
// of codes from its base. RowsToWrite turns a record into rows and Load turns rows back into
// members, exchanging width and length for landscape. Save replaces all rows of the key, while
// SaveChanges goes through SaveChangedRows, which touches just the rows that differ. That function
// works on plain row lists, so other settings records can share it.
enum Code {
    kTitle = 10,
    kLeft = 20,
    kTop = 21,
    kRight = 22,
    kBottom = 23,
    kWidth = 30,
    kLength = 31,
    kTitleColour = 40,
    kBodyColour = 41,
    kLandscape = 50,
    kScreenWidth = 60,
    kScreenHeight = 61,
    kTitleFont = 100,
    kBodyFont = 200,
};
// Follows directly on the thirteen font numbers, which take offsets 0 to 12.
constexpr int kListViewPrintSettingsFaceName = 13;

// Each position is the offset of a stored code, so 104 is the title font's weight. Reordering the
// list would assign stored values to the wrong fields.
QList<int *> ListViewPrintSettingsFontNumbers(CLogFont &f) {
    return {&f.lfHeight,        &f.lfWidth,     &f.lfEscapement,    &f.lfOrientation, &f.lfWeight,
            &f.lfItalic,        &f.lfUnderline, &f.lfStrikeOut,     &f.lfCharSet,     &f.lfOutPrecision,
            &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
}

// Sets every number itself, so the default fonts do not depend on what a new CLogFont holds. They
// are also the base that RowsToWrite compares with.
CLogFont BaseFont(int height, const char *face) {
    CLogFont f;
    f.lfHeight = height;
    f.lfWidth = f.lfEscapement = f.lfOrientation = 0;
    f.lfWeight = 400;
    f.lfItalic = f.lfUnderline = f.lfStrikeOut = 0;
    f.lfCharSet = 134;
    f.lfOutPrecision = f.lfClipPrecision = f.lfQuality = 0;
    f.lfPitchAndFamily = 32;
    f.lfFaceName = QString::fromUtf8(face);
    return f;
}

// Leading integer as the C library reads it ("12ab" 12, "ab" 0), kept within an int.
int LeadingInt(const QString &text) {
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    // Capping at each digit keeps the value small enough that the next multiplication cannot
    // overflow, however many digits follow.
    for (; i < text.size() && text[i].unicode() >= '0' && text[i].unicode() <= '9'; ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - '0'), INT_MAX);
    return int(negative ? -value : value);
}

// Adds a row just for what differs from defaults: a title font changed to weight 700 gives the row
// 104 with "700".
void AddFontRows(QList<QPair<int, QString>> &rows, int base, const CLogFont &font, const CLogFont &defaults) {
    const QList<int *> now = ListViewPrintSettingsFontNumbers(const_cast<CLogFont &>(font));
    const QList<int *> def = ListViewPrintSettingsFontNumbers(const_cast<CLogFont &>(defaults));
    for (int i = 0; i < now.size(); ++i)
        if (*now[i] != *def[i])
            rows.append({base + i, QString::number(*now[i])});
    if (font.lfFaceName != defaults.lfFaceName)
        rows.append({base + kListViewPrintSettingsFaceName, font.lfFaceName});
}

} // namespace

CLogFont CListViewPrintSettings::DefaultTitleFont() {
    return BaseFont(24, "黑体");
}

CLogFont CListViewPrintSettings::DefaultBodyFont() {
    return BaseFont(12, "宋体");
}

CListViewPrintSettings::CListViewPrintSettings()
    : m_titleFont(DefaultTitleFont()), m_bodyFont(DefaultBodyFont()) {}

// Nothing is reset first: a setting without a row keeps the value the object had on entry. m_nKey
// must be set before the call.
void CListViewPrintSettings::Load(platform::Database *db) {
    platform::Recordset rs(db);
    rs.Open(QStringLiteral("Select Val(CsNA),RTrim(CsVal) From SysCsTab Where Cs=? And CsN=?"),
            {kCs, m_nKey});
    for (; !rs.IsEOF(); rs.MoveNext()) {
        const int code = int(rs.GetDouble(0));
        const QString value = rs.GetText(1);
        // Worked out for text rows as well, where it goes unused.
        const int number = LeadingInt(value);
        switch (code) {
        case kTitle:
            m_strTitle = value;
            break;
        case kLeft:
            m_nLeft = number;
            break;
        case kTop:
            m_nTop = number;
            break;
        case kRight:
            m_nRight = number;
            break;
        case kBottom:
            m_nBottom = number;
            break;
        case kWidth:
            m_nWidth = number;
            break;
        case kLength:
            m_nLength = number;
            break;
        case kTitleColour:
            m_crTitle = number;
            break;
        case kBodyColour:
            m_crBody = number;
            break;
        case kLandscape:
            m_bLandscape = number;
            break;
        case kScreenWidth:
            m_nScreenWidth = number;
            break;
        case kScreenHeight:
            m_nScreenHeight = number;
            break;
        default:
            // Code 205 fails the title font's range, 100 to 113, and falls in the body font's, at
            // offset 5, the italic field. Codes in neither range are ignored.
            for (int base : {int(kTitleFont), int(kBodyFont)}) {
                CLogFont &font = base == kTitleFont ? m_titleFont : m_bodyFont;
                if (code == base + kListViewPrintSettingsFaceName)
                    font.lfFaceName = value;
                else if (code >= base && code < base + kListViewPrintSettingsFaceName)
                    *ListViewPrintSettingsFontNumbers(font)[code - base] = number;
            }
            break;
        }
    }
    // Has to wait until all rows are read, as they come in no set order and the landscape row may
    // precede the sizes.
    if (m_bLandscape)
        std::swap(m_nWidth, m_nLength);
}

// The title and the screen size are written in any case, the rest when it differs from a new
// object. Width and length must be in portrait form, because Load exchanges them again for
// landscape.
QList<QPair<int, QString>> CListViewPrintSettings::RowsToWrite() const {
    const CListViewPrintSettings defaults;
    QList<QPair<int, QString>> rows;
    rows.append({kTitle, m_strTitle});
    const struct {
        int code;
        int value, def;
    } numbers[] = {
        {kLeft, m_nLeft, defaults.m_nLeft},
        {kTop, m_nTop, defaults.m_nTop},
        {kRight, m_nRight, defaults.m_nRight},
        {kBottom, m_nBottom, defaults.m_nBottom},
        {kWidth, m_nWidth, defaults.m_nWidth},
        {kLength, m_nLength, defaults.m_nLength},
        {kTitleColour, m_crTitle, defaults.m_crTitle},
        {kBodyColour, m_crBody, defaults.m_crBody},
        {kLandscape, m_bLandscape, defaults.m_bLandscape},
    };
    for (const auto &n : numbers)
        if (n.value != n.def)
            rows.append({n.code, QString::number(n.value)});
    rows.append({kScreenWidth, QString::number(m_nScreenWidth)});
    rows.append({kScreenHeight, QString::number(m_nScreenHeight)});
    AddFontRows(rows, kTitleFont, m_titleFont, defaults.m_titleFont);
    AddFontRows(rows, kBodyFont, m_bodyFont, defaults.m_bodyFont);
    return rows;
}

void CListViewPrintSettings::Save(platform::Database *db) const {
    // Collected before the transaction opens, so the delete and the inserts are all that happens
    // inside it.
    const QList<QPair<int, QString>> rows = RowsToWrite();
    platform::ScopedTransaction trans(db);
    db->Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=?"), {kCs, m_nKey},
                platform::dbFailOnError);
    for (const auto &row : rows)
        db->Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(?,?,?,?)"),
                    {kCs, m_nKey, QString::number(row.first), row.second}, platform::dbFailOnError);
    trans.Commit();
}

bool CListViewPrintSettings::SaveChanges(platform::Database *db, const CListViewPrintSettings &loaded) const {
    return listpage::SaveChangedRows(db, kCs, m_nKey, RowsToWrite(), loaded.RowsToWrite());
}

namespace listpage {

bool SaveChangedRows(platform::Database *db, int cs, int key, const QList<QPair<int, QString>> &rows,
                     const QList<QPair<int, QString>> &loaded) {
    // Keyed by code, so the order of the lists does not matter; if a code appears twice, the later
    // value counts.
    QMap<int, QString> now, was;
    for (const auto &row : rows)
        now.insert(row.first, row.second);
    for (const auto &row : loaded)
        was.insert(row.first, row.second);
    // Three cases count as changed: a code that is new, one whose value differs, and one that was
    // loaded but is now absent. The last arises when a setting returns to its default: a left
    // margin row dropped from the list must leave the table too.
    QList<int> changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (!was.contains(it.key()) || was.value(it.key()) != it.value())
            changed << it.key();
    for (auto it = was.cbegin(); it != was.cend(); ++it)
        if (!now.contains(it.key()))
            changed << it.key();
    if (changed.isEmpty())
        return false;
    platform::ScopedTransaction trans(db);
    for (const int code : changed) {
        // CsNa holds the code as text, so it is compared by number, the way Load reads it.
        // Deleting before the insert avoids two rows for one code.
        db->Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=? And Val(CsNa)=?"), {cs, key, code},
                    platform::dbFailOnError);
        // A code without a new value stays deleted, and the next load falls back to the default.
        if (now.contains(code))
            db->Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(?,?,?,?)"),
                        {cs, key, QString::number(code), now.value(code)}, platform::dbFailOnError);
    }
    trans.Commit();
    return true;
}

// Each entry must begin exactly as PaperText writes a size, since PaperComboText finds it by that
// beginning.
QStringList PaperList() {
    return {QStringLiteral("3556 x 2794 宽行打印纸"), QStringLiteral("2100 x 2970 A4纸"),
            QStringLiteral("2970 x 4200 A3纸"),       QStringLiteral("1480 x 2100 A5纸"),
            QStringLiteral("1820 x 2570 B5纸"),       QStringLiteral("2600 x 3680 8开"),
            QStringLiteral("1840 x 2600 16开"),       QStringLiteral("1400 x 2030 大32开")};
}

QString PaperText(int width, int length) {
    return CFormat("%d x %d", width, length);
}

// index, which may be null, gets the position in PaperList, or -1 for a size of the user's own,
// which is labelled 自定义.
QString PaperComboText(int width, int length, int *index) {
    const QString text = PaperText(width, length);
    const QStringList papers = PaperList();
    for (int i = 0; i < papers.size(); ++i) {
        if (papers[i].startsWith(text)) {
            if (index)
                *index = i;
            return papers[i];
        }
    }
    if (index)
        *index = -1;
    return text + QStringLiteral(" 自定义");
}

// "2100 x 2970 A4纸" gives 2100 and 2970; "2100" alone gives length 0 and still succeeds. On
// failure both are 0.
bool ParsePaperText(const QString &typed, int &width, int &length) {
    width = length = 0;
    int i = 0;
    while (i < typed.size() && typed[i].isSpace())
        ++i;
    const QString text = typed.mid(i);
    // A number too long for an int is no width at all.
    int digits = 0;
    int start = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    while (start + digits < text.size() && text[start + digits].unicode() >= '0' &&
           text[start + digits].unicode() <= '9')
        ++digits;
    // Nine digits are the most that fit an int whatever they are. The length has no such limit,
    // but LeadingInt caps it.
    if (digits == 0 || digits > 9)
        return false;
    width = LeadingInt(text);
    // Writing the number back refuses forms such as "+2100" or "02100", which do not begin with
    // "2100". Its size also tells where the search for the length starts.
    const QString widthText = QString::number(width);
    if (!text.startsWith(widthText)) {
        width = 0;
        return false;
    }
    int j = int(widthText.size());
    while (j < text.size() && !(text[j].unicode() >= '0' && text[j].unicode() <= '9'))
        ++j;
    length = j < text.size() ? LeadingInt(text.mid(j)) : 0;
    return true;
}

// The first failed test decides the answer. width and length are set by the parsing before the
// tests, so they hold the typed size even when the page is refused; a missing length is 0 and
// counts as too small.
Check CheckPage(const QString &paperText, int left, int top, int right, int bottom, int screenWidth,
                int screenHeight, int &width, int &length) {
    if (!ParsePaperText(paperText, width, length))
        return {Paper, QStringLiteral("未录入有效的纸张宽度！")};
    if (width < 500 || length < 500)
        return {Paper, QStringLiteral("纸张太小！")};
    // Margins that use up the whole width still pass: 500 with 250 on either side is accepted.
    if (width < left + right)
        return {LeftMargin, QStringLiteral("纸张宽度无法与纸边距匹配！")};
    if (length < top + bottom)
        return {TopMargin, QStringLiteral("纸张长度无法与纸边距匹配！")};
    if (screenWidth < 50 || screenHeight < 50)
        return {ScreenWidth, QStringLiteral("屏幕尺寸太小！")};
    // A Check built without values is the answer for a page that passes.
    return {};
}

} // namespace listpage
