// The operation-log viewer's document; see the header.
#include "admin/TqLogDoc.h"

#include "admin/LogQuery.h"
#include "app/OperationLog.h"
#include "forms/FormDataType.h"
#include "forms/FormDefinition.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/MessageService.h"

#include <QDate>
#include <algorithm>
#include <tuple>

namespace {

// The kind modulo 100 is the data code that EntryText switches on, so 107 and 7 both yield
// hh:mm:ss. A kind whose code has no case there shows an empty cell.
struct DefaultColumn {
    const char16_t *descriptor;
    int kind;
    int width;
};
constexpr DefaultColumn kColumns[] = {
    {u"年/STRING/MID", 2, 404},
    {u"月/STRING/MID", 3, 202},
    {u"日/STRING/MID", 4, 202},
    {u"年月日/STRING/MID", 5, 1010},
    {u"月日/STRING/MID", 6, 505},
    {u"时分秒/STRING/MID", 107, 808},
    {u"时分/STRING/MID", 8, 505},
    {u"时/STRING/MID", 9, 202},
    {u"分/STRING/MID", 10, 202},
    {u"秒/STRING/MID", 11, 202},
    {u"操作员/MDBSTRING/LEFT", 120, 1111},
    {u"操作模块号/MDBSTRING/MID", 21, 505},
    {u"操作模块/MDBSTRING/LEFT", 122, 1414},
    {u"操作内容/MDBSTRING/LEFT", 123, 5050},
};

// A default head or foot item: isTail 0 puts it in the head and 1 in the foot, row is its line
// there, and colPecent its place along that line.
struct DefaultNote {
    const char16_t *note;
    const char16_t *words;
    int isTail;
    int row;
    int colPecent;
    int isUse;
};
// The names are keys as well as labels: those listed in TaskItems get their text from
// GetHeadFootText, which compares the same strings. Renaming one here alone would cut the item off
// from its task data.
constexpr DefaultNote kNotes[] = {
    {u"任务号前导", u"任务号：", 0, 0, 0, 0},  {u"任务号", u"系统生成", 0, 0, 8, 1},
    {u"线程前导", u"线程号：", 0, 1, 0, 0},    {u"线程号", u"系统生成", 0, 1, 8, 1},
    {u"机器名前导", u"机器名：", 0, 0, 70, 0}, {u"机器名", u"系统生成", 0, 0, 78, 1},
    {u"用户名前导", u"用户名：", 0, 1, 70, 0}, {u"用户名", u"系统生成", 0, 1, 78, 1},
    {u"页码", u"第 #pp 页", 0, 0, 48, 1},      {u"套打页码", u"#pp", 0, 0, 49, 1},
    {u"操作时间", u"系统生成", 0, 1, 35, 1},   {u"主体名", u"系统生成", 1, 0, 0, 0},
    {u"主管前导", u"主管：", 1, 0, 60, 0},     {u"主管名", u"系统生成", 1, 0, 66, 1},
    {u"制表员前导", u"制表：", 1, 0, 80, 1},   {u"操作员(制表)", u"", 1, 0, 86, 1},
};

// The head items whose texts come from the chosen task.
const QStringList &TaskItems() {
    // Each name here needs its own branch in GetHeadFootText, since FillHeadTexts overwrites the
    // item's text with whatever that returns, and an unknown name returns an empty string.
    static const QStringList items{QStringLiteral("操作时间"), QStringLiteral("任务号"),
                                   QStringLiteral("线程号"), QStringLiteral("机器名"),
                                   QStringLiteral("用户名")};
    return items;
}

QString Mid(const QString &t, int from, int length) {
    return t.mid(from, length);
}

} // namespace

namespace {

// The head and foot items by where they stand (the table keeps them in that order).
QList<CFormHeadNote> NotesInPlaceOrder(const CFormDefinition &def) {
    QList<CFormHeadNote> notes = def.m_headNotes;
    // List comparison depends on order, and kNotes is not in place order: 线程号 (row 1, 8) stands
    // before 机器名前导 (row 0, 70). Sorting both sides by side, row, percent and name makes equal sets
    // of items compare equal.
    std::stable_sort(notes.begin(), notes.end(), [](const CFormHeadNote &a, const CFormHeadNote &b) {
        return std::tie(a.bIsTail, a.nRow, a.nColPecent, a.sNote) <
               std::tie(b.bIsTail, b.nRow, b.nColPecent, b.sNote);
    });
    return notes;
}

} // namespace

// Builds the default form in memory and compares it with stored form 0, writing only when
// everything compared matches. A second call finds nTopNum already set and returns false.
bool CTqLogDoc::GiveStoredFormItsHeadings(platform::Database &yearDb) {
    const int flag = CFormDataType::kLogQueryFlag;
    CFormDefinition stored;
    stored.SetKeys(&yearDb, flag, 0);
    if (!stored.LoadAll() || stored.nTopNum != 0)
        return false;
    CTqLogDoc doc;
    // BuildDefaultColumns ends with the same normalising, so the stored columns must go through it
    // too, or the comparison could fail on form alone.
    doc.NormaliseColumns(stored);
    CFormDefinition def;
    def.SetKeys(&yearDb, flag, 0);
    doc.InitDefinitionHeader(def);
    doc.BuildDefaultColumns(def);
    doc.BuildDefaultHeadNotes(def);
    doc.BuildDefaultHeaderBlocks(def);
    // Which form opens by default is the operator's choice among the forms, not a change of this
    // one, so the open mark is not compared.
    if (stored.sFna != def.sFna || stored.bPageTotals != def.bPageTotals ||
        stored.m_columns != def.m_columns || stored.m_topWords != def.m_topWords ||
        NotesInPlaceOrder(stored) != NotesInPlaceOrder(def))
        return false;
    // The condition nTopNum=0 is repeated in the statement so that a row which no longer qualifies
    // is left alone; the count of changed rows is then not 1 and the answer is false.
    return yearDb.Execute(
               QStringLiteral("UPDATE TqFormList SET nTopNum=? WHERE nFlag=? AND nForm=0 AND nTopNum=0"),
               {def.nTopNum, flag}, platform::dbFailOnError) == 1;
}

// Takes the conditions from the template's open parameters in a fixed order: date, computer,
// operator, operation, task number. AskConditions writes them back in the same order, so the two
// must change together.
void CTqLogDoc::InitParameters() {
    if (!m_pTemplate)
        return;
    QStringList &params = m_pTemplate->m_openParameters;
    // A list of any other length is replaced as a whole, in the template too because params is a
    // reference: today's default date filter, no other filters and no task.
    if (params.size() != 5)
        params = {DefaultLogDateFilter(QDate::currentDate()), QString(), QString(), QString(), QString()};
    m_strDate = params[0];
    m_strComputer = params[1];
    m_strOperator = params[2];
    m_strOperation = params[3];
    // An empty or non-numeric text gives task 0.
    m_task.nTask = params[4].trimmed().toInt();
}

void CTqLogDoc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("操作日志");
    def.nOpen = 1;
    // One line of column headings under the head lines.
    def.nTopNum = 1;
}

void CTqLogDoc::BuildDefaultColumns(CFormDefinition &def) {
    for (const DefaultColumn &c : kColumns) {
        CFormColumn column;
        column.Set(c.kind, c.width, 0, 0, QString::fromUtf16(c.descriptor));
        def.m_columns.append(column);
    }
    // GiveStoredFormItsHeadings relies on this step when it compares these columns with stored
    // ones.
    NormaliseColumns(def);
}

void CTqLogDoc::BuildDefaultHeadNotes(CFormDefinition &def) {
    for (const DefaultNote &n : kNotes) {
        CFormHeadNote note;
        note.Set(n.isTail, n.row, n.colPecent, n.isUse, 0, QString::fromUtf16(n.note),
                 QString::fromUtf16(n.words));
        def.m_headNotes.append(note);
    }
}

// The base class must run first: the code below reads the definition and the data indexes, and
// appends to the head and foot lists, as that call leaves them.
void CTqLogDoc::LoadFormDefinition() {
    CTqDoc::LoadFormDefinition();
    m_displayCodes.clear();
    // Entry n belongs to displayed column n, which is how GetCellInfo looks it up. A column of
    // kind 122, for example, gets code 22, the operation name.
    for (int index : m_dataIndexes)
        m_displayCodes.append(m_definition.m_columns.value(index).nType % 100);
    // The items the task fills get a cell of their own in their line, so that every view shows
    // them through the document's cells.
    const QList<CFormHeadNote> &notes = m_definition.m_headNotes;
    for (int i = 0; i < notes.size(); ++i) {
        const CFormHeadNote &n = notes[i];
        if (n.bIsSystem != 0 || !TaskItems().contains(n.sNote))
            continue;
        QList<QList<int>> &indexes = n.bIsTail ? m_footNoteIndexes : m_headNoteIndexes;
        QList<QStringList> &texts = n.bIsTail ? m_footTexts : m_headTexts;
        QStringList &flags = n.bIsTail ? m_footFlags : m_headFlags;
        // The line lists are indexed by row number, so an item placed on a line that the base
        // class did not set up is left out instead of indexing past the end.
        if (n.nRow < 0 || n.nRow >= indexes.size())
            continue;
        // The three lists grow together, so that one position means the same cell in each.
        // FillHeadTexts uses the index stored here to get from a cell back to its item's name.
        indexes[n.nRow].append(i);
        texts[n.nRow].append(QString());
        flags[n.nRow] += QLatin1Char('0');
    }
    FillHeadTexts();
}

// Works on local copies of the task number and filters, so a cancelled query or a task that cannot
// be loaded leaves the document's conditions and the template unchanged.
bool CTqLogDoc::AskConditions(int /*openMode*/) {
    if (!m_pLog || !m_pLog->IsOn() || !m_pLog->GetDatabase().IsOpen()) {
        platform::ReportError(QStringLiteral("日志开关未打开！"));
        return false;
    }
    int nTask = m_task.nTask;
    QStringList filters{m_strDate, m_strComputer, m_strOperator, m_strOperation};
    // With no asker installed the result is the same as a cancel.
    if (!FindHook<ConditionsAsker>() || !(*FindHook<ConditionsAsker>())(nTask, filters))
        return false;
    CLogTask task;
    if (!CLogTask::LoadTask(nTask, task, m_pLog->GetDatabase()))
        return false;
    m_task = task;
    m_strDate = filters.value(0);
    m_strComputer = filters.value(1);
    m_strOperator = filters.value(2);
    m_strOperation = filters.value(3);
    // The next InitParameters on this template starts from these values.
    if (m_pTemplate)
        m_pTemplate->m_openParameters = {m_strDate, m_strComputer, m_strOperator, m_strOperation,
                                         QString::number(nTask)};
    return true;
}

void CTqLogDoc::LoadRows() {
    if (m_pLog && m_pLog->GetDatabase().IsOpen())
        LoadEntries(m_task.nTask, m_pLog->GetDatabase());
    // Must follow LoadEntries, because the time span in 操作时间 depends on the last entry read.
    FillHeadTexts();
}

// Replaces all earlier entries together with their lookup tables, since operator indexes and note
// offsets mean nothing outside the load that made them. The base rows are cleared too, which lets
// AddRows supply the blank row again if the task has no entries.
int CTqLogDoc::LoadEntries(int nTask, platform::Database &logDb) {
    m_entries.clear();
    m_operators.clear();
    m_operatorIndex.clear();
    m_operationNames.clear();
    m_notes.clear();
    m_rows.clear();
    m_rowFlags.clear();
    CLogTask::ReadEntries(nTask, logDb,
                          [this](const QString &op, const QString &time, const QString &note, int id) {
                              Entry e;
                              // Blanks replace the zero bytes, so a time shorter than 14
                              // characters yields blank parts instead of null characters; a longer
                              // one is cut at 14 by the copy below.
                              e.time.fill(' ');
                              const QByteArray t = time.toLatin1();
                              std::copy_n(t.constData(), std::min<qsizetype>(t.size(), 14), e.time.begin());
                              e.nTaskID = id;
                              auto found = m_operatorIndex.constFind(op);
                              if (found == m_operatorIndex.constEnd()) {
                                  // The size is read before the name is appended, so it is the
                                  // index the name is about to get. Each distinct operator name is
                                  // stored once.
                                  found = m_operatorIndex.insert(op, quint32(m_operators.size()));
                                  m_operators.append(op);
                              }
                              e.nOp = *found;
                              // The name is looked up once for each operation id, not once for
                              // each entry.
                              if (!m_operationNames.contains(id))
                                  m_operationNames.insert(id, m_pLog ? m_pLog->GetOperationName(id)
                                                                     : CLogTask::GetOperationName(id, {}));
                              // The offset must be taken before the note is appended. Notes "abc"
                              // and "de" give start 0 length 3 and start 3 length 2 in the buffer
                              // "abcde".
                              e.nNoteStart = quint32(m_notes.size());
                              e.nNoteLength = quint32(note.size());
                              m_notes += note;
                              m_entries.push_back(e);
                          });
    m_entries.shrink_to_fit();
    m_notes.squeeze();
    return int(m_entries.size());
}

// The caller must keep from + length within the 14 bytes; nothing is checked here.
QString CTqLogDoc::TimePart(const Entry &e, int from, int length) const {
    return QString::fromLatin1(e.time.data() + from, length);
}

// Cuts the date and time columns out of the stamp: 20260105093000 gives 2026.01.05 for code 5 and
// 09:30:00 for code 7. A row outside the entries or an unknown code gives an empty text.
QString CTqLogDoc::EntryText(int row, int code) const {
    if (row < 0 || row >= int(m_entries.size()))
        return QString();
    const Entry &e = m_entries[size_t(row)];
    const auto part = [&](int from, int length) { return TimePart(e, from, length); };
    switch (code % 100) {
    case 2:
        return part(0, 4);
    case 3:
        return part(4, 2);
    case 4:
        return part(6, 2);
    case 5:
        return part(0, 4) + QLatin1Char('.') + part(4, 2) + QLatin1Char('.') + part(6, 2);
    case 6:
        return part(4, 2) + QLatin1Char('.') + part(6, 2);
    case 7:
        return part(8, 2) + QLatin1Char(':') + part(10, 2) + QLatin1Char(':') + part(12, 2);
    case 8:
        return part(8, 2) + QLatin1Char(':') + part(10, 2);
    case 9:
        return part(8, 2);
    case 10:
        return part(10, 2);
    case 11:
        return part(12, 2);
    case 20:
        return m_operators.value(int(e.nOp));
    case 21:
        return QString::number(e.nTaskID);
    case 22:
        return m_operationNames.value(e.nTaskID);
    case 23:
        return m_notes.mid(qsizetype(e.nNoteStart), qsizetype(e.nNoteLength));
    default:
        return QString();
    }
}

QString CTqLogDoc::GetHeadFootText(const QString &note) const {
    const QString &t1 = m_task.sT1;
    const QString &t2 = m_task.sT2;
    if (note == QStringLiteral("操作时间")) {
        QString text = Mid(t1, 0, 4) + QStringLiteral("年") + Mid(t1, 4, 2) + QStringLiteral("月") +
                       Mid(t1, 6, 2) + QStringLiteral("日") + Mid(t1, 8, 2) + QLatin1Char(':') +
                       Mid(t1, 10, 2) + QLatin1Char(':') + Mid(t1, 12, 2) + QStringLiteral("至");
        // A task ended runs to its last entry, or to its end stamp if that is later: work done
        // after the end was stamped (another operator in the same run) goes on in the task.
        const QString last = m_entries.empty() ? QString() : TimePart(m_entries.back(), 0, 14).trimmed();
        // Stamps of the form yyyymmddhhmmss sort as text in time order, so max picks the later
        // one. With an end stamp of 20260105170000 and a last entry at 20260105171530, the span
        // ends at 17:15:30.
        const QString end = std::max(t2, last);
        // Only an end stamp later than the start counts as ended; otherwise the span closes with a
        // question mark, even if entries exist. The end is shown as a time without its date.
        if (t2 > t1)
            text += Mid(end, 8, 2) + QLatin1Char(':') + Mid(end, 10, 2) + QLatin1Char(':') + Mid(end, 12, 2);
        else
            text += QStringLiteral(" ?");
        return text;
    }
    if (note == QStringLiteral("任务号"))
        return QString::number(m_task.nTask);
    // The cast shows a negative id as its unsigned 32-bit value, so -1 appears as 4294967295.
    if (note == QStringLiteral("线程号"))
        return QString::number(quint32(m_task.nThreadID));
    if (note == QStringLiteral("机器名"))
        return m_task.sComputer;
    if (note == QStringLiteral("用户名"))
        return m_task.sUser;
    return QString();
}

// Runs after the form is loaded and again after the rows are, refreshing the task's items in head
// and foot. Cells of other items keep the text they have.
void CTqLogDoc::FillHeadTexts() {
    for (int side = 0; side < 2; ++side) {
        QList<QStringList> &texts = side == 0 ? m_headTexts : m_footTexts;
        const QList<QList<int>> &indexes = side == 0 ? m_headNoteIndexes : m_footNoteIndexes;
        for (int l = 0; l < texts.size(); ++l)
            for (int c = 0; c < texts[l].size(); ++c) {
                const QString name = m_definition.m_headNotes.value(indexes[l][c]).sNote;
                if (TaskItems().contains(name))
                    texts[l][c] = GetHeadFootText(name);
            }
    }
}

// Only TEXT cells of a document with entries are made here; head, foot and the blank row of an
// empty document come from the base class.
void CTqLogDoc::GetCellInfo(int row, int column, const QString &region, QString &text, QString &type,
                            int &size1, int &size2, bool entering) {
    if (region != QLatin1String("TEXT") || m_entries.empty()) {
        CTqDoc::GetCellInfo(row, column, region, text, type, size1, size2, entering);
        return;
    }
    // The column's type and sizes, then the entry's text.
    CTqDoc::GetCellInfo(-1, column, region, text, type, size1, size2, entering);
    // A column without a display code falls back to code 0, for which EntryText returns an empty
    // text.
    text = EntryText(row, m_displayCodes.value(column, 0));
}

// With no entries the base count applies, so the blank row added by AddRows is still counted.
int CTqLogDoc::RowCount() const {
    return m_entries.empty() ? CTqDoc::RowCount() : int(m_entries.size());
}

// Does nothing, because cell texts are derived from the entries on each request and there is no
// stored text to change.
void CTqLogDoc::SetCellText(int, int, const QString &, QString) {}

// Whatever positive n is asked for, at most one row is added, and none once entries are loaded.
void CTqLogDoc::AddRows(int n) {
    // The framework gives an empty document its one blank row; nothing else changes the rows.
    if (n > 0 && m_entries.empty() && m_rows.isEmpty())
        CTqDoc::AddRows(1);
}

// Ignored, because the row count follows from the loaded entries and changes only with
// LoadEntries.
void CTqLogDoc::InsertDeleteRows(int, int, int) {}
