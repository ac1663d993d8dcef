// Special print settings rows; see the header.
#include "forms/SpecialPrint.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/GeneralTools.h"
#include "app/ShownRow.h"
#include "app/SysCsCodes.h"
#include "app/SysCsRecord.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/text/CFormat.h"

#include <algorithm>

namespace {
// A form's special-print items, keyed by form number.
constexpr platform::RowKind kSpecialPrintRows{u"套打项目"};
} // namespace

using platform::CFormat;

CRowName RowName(const CPrintTextItem &item) {
    return {QString::number(item.m_nField), item.m_strName};
}

namespace specialprint {

bool IsUsableFormNumber(int form) {
    return form >= 1 && form <= 9999 && !syscs::IsFrameworkCode(form);
}

QString RefusedFormText(int form) {
    return CFormat("打印项目编号 %d 与系统参数代码冲突，不能使用！", form);
}

int LoadPrintField(platform::Database *db, int form, int number, CPrintTextItem &item) {
    item = CPrintTextItem();
    if (!db)
        return -1;
    if (!IsUsableFormNumber(form))
        return 0;
    CSysCsRecord row(db);
    if (row.Find(form, number, row) != 1)
        return 0;
    item.ReadStored(row.CsN, row.CsNa, row.CsVal);
    return 1;
}

int LoadPrintFields(platform::Database *db, int form, QList<CPrintTextItem> &items) {
    if (!db || !IsUsableFormNumber(form))
        return 0;
    CSysCsRecordArray rows;
    CSysCsRecord(db).LoadGroup(form, rows);
    int count = 0;
    for (const CSysCsRecord &row : rows) {
        if (row.CsN < 1)
            continue;
        CPrintTextItem item;
        item.ReadStored(row.CsN, row.CsNa, row.CsVal);
        items << item;
        ++count;
    }
    return count;
}

bool SavePrintField(platform::Database *db, int form, const CPrintTextItem &item) {
    if (!db || !IsUsableFormNumber(form))
        return false;
    CSysCsRecord row(db);
    row.Set(form, item.m_nField, item.m_strName, item.StoredValue());
    row.Insert(row, db, platform::dbFailOnError);
    return true;
}

void LoadPaperSize(platform::Database *db, int form, int &width, int &length) {
    if (!db || !IsUsableFormNumber(form))
        return;
    CSysCsRecord row(db);
    if (row.Find(form, 0, row) != 1)
        return;
    const QStringList parts = row.CsVal.simplified().split(QLatin1Char(' '));
    if (parts.size() >= 2) {
        width = TextToInt(parts[0]);
        length = TextToInt(parts[1]);
    }
}

bool SavePaperSize(platform::Database *db, int form, int width, int length) {
    if (!db || !IsUsableFormNumber(form))
        return false;
    platform::ScopedTransaction trans(db);
    CSysCsRecord row(db);
    row.Delete(form, 0);
    row.Set(form, 0, QStringLiteral("纸张尺寸"), CFormat("%d %d", width, length));
    row.Insert(row, db, platform::dbFailOnError);
    trans.Commit();
    return true;
}

bool FieldExists(platform::Database *db, int form, int number) {
    if (!db || !IsUsableFormNumber(form))
        return false;
    return QueryIntValue(*db, QStringLiteral("Select Count(*) From SysCsTab Where Cs=? And CsN=?"),
                         {form, number}) > 0;
}

int NextUserFieldNumber(platform::Database *db, int form) {
    int largest = 0;
    if (db && IsUsableFormNumber(form))
        largest = QueryIntValue(
            *db, QStringLiteral("Select iif(Count(*)>0,Max(CsN),0) From SysCsTab Where Cs=?"), {form});
    return std::max(largest + 1, 1000);
}

bool DeletePrintField(platform::Database *db, int form, int number) {
    if (!db || !IsUsableFormNumber(form))
        return false;
    CSysCsRecord(db).Delete(form, number);
    return true;
}

namespace {

// "字域1001": a field as its refusals name it.
QString FieldWhat(int number) {
    return CFormat("字域%d", number);
}

// The field as a window showed it, read again by its number under the write lock.
CShownRow<CPrintTextItem> ShownField(int form, const CPrintTextItem &shown,
                                     CShownRow<CPrintTextItem>::Same same) {
    return CShownRow<CPrintTextItem>(
        shown,
        [form, number = shown.m_nField](platform::Database &from) -> std::optional<CPrintTextItem> {
            CPrintTextItem stored;
            if (LoadPrintField(&from, form, number, stored) != 1)
                return std::nullopt;
            return stored;
        },
        std::move(same));
}

} // namespace

bool DeleteListedPrintField(platform::Database *db, int form, const CPrintTextItem &listed) {
    if (!db || !IsUsableFormNumber(form))
        return false;
    // Only the field as the list showed it: another copy may have deleted it and stored a new
    // field under its number meanwhile.
    const CShownRow<CPrintTextItem> shown =
        ShownField(form, listed, [](const CPrintTextItem &stored, const CPrintTextItem &row) {
            return FieldRowTexts(stored) == FieldRowTexts(row);
        });
    if (!RunWhileShown(*db, CWriteOutcome(kSpecialPrintRows, {QString::number(form)}), shown,
                       FieldWhat(listed.m_nField), ShownRowAct::Delete,
                       [&] { CSysCsRecord(db).Delete(form, listed.m_nField); }))
        return false;
    platform::ReportAction(QStringLiteral("已删除：") + CFormat("字域%d ", listed.m_nField) +
                           listed.m_strName);
    return true;
}

namespace {

// "字域1001 金额": the field as the lines on its save name it.
QString FieldLabel(const CPrintTextItem &item) {
    return CFormat("字域%d ", item.m_nField) + item.m_strName;
}

// The stored field with the properties the dialog changed (item against loaded) put in.
CPrintTextItem WithChanges(const CPrintTextItem &stored, const CPrintTextItem &loaded,
                           const CPrintTextItem &item) {
    CPrintTextItem merged = stored;
    const auto take = [&](auto member) {
        if (item.*member != loaded.*member)
            merged.*member = item.*member;
    };
    take(&CPrintTextItem::m_nField);
    take(&CPrintTextItem::m_strName);
    take(&CPrintTextItem::m_nX);
    take(&CPrintTextItem::m_nY);
    take(&CPrintTextItem::m_nHeight);
    take(&CPrintTextItem::m_nWeight);
    take(&CPrintTextItem::m_bItalic);
    take(&CPrintTextItem::m_nUnderline);
    take(&CPrintTextItem::m_nWidth);
    take(&CPrintTextItem::m_strFace);
    return merged;
}

// Writes the columns of the row of field number that differ between stored and merged.
void UpdatePrintField(platform::Database &db, int form, int number, const CPrintTextItem &stored,
                      const CPrintTextItem &merged) {
    platform::ChangedColumns changes;
    changes.Set("CsN", merged.m_nField, stored.m_nField);
    changes.Set("CsNa", merged.m_strName, stored.m_strName);
    changes.Set("CsVal", merged.StoredValue(), stored.StoredValue());
    changes.Update(db, "SysCsTab", "Cs=? And CsN=?", {form, number});
}

bool SameProperties(const CPrintTextItem &a, const CPrintTextItem &b) {
    return a.m_nField == b.m_nField && a.m_strName == b.m_strName && a.StoredValue() == b.StoredValue();
}

} // namespace

bool StorePrintField(platform::Database *db, int form, bool adding, const CPrintTextItem &loaded,
                     const CPrintTextItem &item) {
    if (!db || !IsUsableFormNumber(form))
        return false;
    const int openedNumber = loaded.m_nField;
    if (!adding && SameProperties(item, loaded)) {
        platform::ReportAction(QStringLiteral("未存盘：") + FieldLabel(loaded) +
                               QStringLiteral("（未修改）"));
        return true;
    }
    // Another copy may take the number, or delete or change the field, while this one waits for the
    // write lock: a second row of one number would leave the field printed twice, a change of a
    // deleted field would bring it back, and a property this dialog did not change is that copy's.
    // The field changed must still be the one the dialog loaded: its number and its name, which
    // name it to its user (a field renamed meanwhile cannot be told from one made anew).
    const CShownRow<CPrintTextItem> shown = ShownField(form, loaded, SameRowName<CPrintTextItem>);
    CPrintTextItem stored, merged = item;
    const bool saved = RunCheckedWrite(
        *db, CWriteOutcome(kSpecialPrintRows, {QString::number(form)}),
        [&]() -> QString {
            if (adding)
                return CheckFieldNumber(db, form, true, openedNumber, item.m_nField);
            const CShownRowNow<CPrintTextItem> now = shown.Compare(*db);
            if (!now.Same())
                return ChangedElsewhere(FieldWhat(openedNumber), ShownRowAct::Save);
            stored = *now.stored;
            merged = WithChanges(stored, loaded, item);
            return CheckFieldNumber(db, form, false, openedNumber, merged.m_nField);
        },
        [&] {
            if (adding)
                SavePrintField(db, form, item);
            else
                UpdatePrintField(*db, form, openedNumber, stored, merged);
        });
    if (saved)
        platform::ReportAction(QStringLiteral("已存盘：") + FieldLabel(merged));
    return saved;
}

QString FormEntryText(int form, const QString &name) {
    return CFormat("%-5d", form) + name;
}

int FormOfEntry(const QString &text) {
    if (text.isEmpty())
        return -1;
    return TextToInt(text.left(4));
}

QString CheckFieldNumber(platform::Database *db, int form, bool adding, int openedNumber, int number) {
    if (adding && number < 1000)
        return QStringLiteral("用户自定义字域的序号应不小于1000！");
    if ((adding || number != openedNumber) && FieldExists(db, form, number))
        return QStringLiteral("字域序号重复！");
    return QString();
}

CoordinateGridPage CoordinateGrid() {
    CoordinateGridPage page;
    for (int y = 50; y <= 2400; y += 50)
        page.lines << QLine(50, y, 2000, y);
    for (int x = 50; x <= 2000; x += 50)
        page.lines << QLine(x, 50, x, 2400);
    for (int y = 200; y <= 2400; y += 200)
        page.labels << CoordinateGridPage::Label{QPoint(0, y - 10), QString::number(y)};
    for (int x = 200; x <= 2000; x += 200)
        page.labels << CoordinateGridPage::Label{QPoint(x - 20, 20), QString::number(x)};
    return page;
}

QStringList FieldRowTexts(const CPrintTextItem &item) {
    return {QString::number(item.m_nField),
            item.m_strName,
            CFormat("(%d,%d)", item.m_nX, item.m_nY),
            QString::number(item.m_nHeight),
            QString::number(item.m_nWeight),
            item.m_bItalic ? QStringLiteral("是") : QStringLiteral("否"),
            item.m_nUnderline ? QStringLiteral("有") : QStringLiteral("无"),
            item.m_strFace,
            QString::number(item.m_nWidth)};
}

} // namespace specialprint
