// The grid document's model; see the header.
#include "forms/TqDoc.h"

#include "app/AmountText.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/FrameworkApp.h"
#include "app/StorableValues.h"
#include "app/SysCsRecord.h"
#include "forms/FormDataType.h"
#include "forms/FormMessages.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/text/GbkText.h"
#include "ui/CaculateChild.h"
#include "ui/InputRefusal.h"

#include <QRegularExpression>
#include <cmath>
#include <utility>

namespace {
// The open parameters are filed under this number together with the form's flag and form number.
// Reading, deleting and saving must use the same three keys, or a form would open without the
// parameters stored at its last closing.
constexpr int kTqDocCsOpenParameters = 9000;
// A range "#c1:n" longer than this is cut: no form has that many columns, and an unchecked
// range would build a formula of any size.
constexpr int kMaxRangeTerms = 1000;

// A prefix test, so a type with anything after NUMBER counts as a number too.
bool IsNumberType(const QString &type) {
    return type.startsWith(QLatin1String("NUMBER"));
}

bool IsPlainNumber(const QString &text) {
    // Accepts a sign, surrounding blanks and a decimal point with digits on just one side, so
    // "-3", "12." and ".5" pass. An exponent, a grouping comma or a lone point fails, so "1e5" and
    // "1,234" do not match.
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    return number.match(text).hasMatch();
}

// The expression a column variable stands for. A cell's text is data, never formula text: a
// number cell that is not a plain number, and a text cell holding a double quote, give an
// expression that fails, so formulas reading them fail as an unreadable value does.
QString ColumnExpression(const QString &cell, bool number) {
    if (number) {
        // Grouping commas go first because the number test refuses them: "1,234.50" becomes
        // 1234.50. A blank number cell passes as a blank expression and is not treated as
        // unreadable.
        const QString plain = QString(cell).remove(QLatin1Char(','));
        if (plain.trimmed().isEmpty() || IsPlainNumber(plain))
            return plain;
        return QStringLiteral("\"");
    }
    if (cell.contains(QLatin1Char('"')))
        return QStringLiteral("\"");
    return QLatin1Char('"') + cell + QLatin1Char('"');
}
} // namespace

CTqDoc::CTqDoc() = default;
CTqDoc::~CTqDoc() = default;

// Only addresses are taken, and the year database is a member of the login session. The
// application and its session must therefore outlive the document's use of these pointers.
void CTqDoc::TakeContext(CFrameworkApp &app) {
    m_pLogin = &app.GetLoginSession();
    m_pLog = &app.GetLog();
    m_pDatabase = &app.GetLoginSession().m_database;
    m_pSystemDb = &app.GetSystemDb();
    m_pModules = &app.GetDataTypes();
    m_pWindowServices = &app.GetWindowServices();
}

void CTqDoc::Initialize() {
    m_definition.SetKeys(m_pDatabase, m_nFlag, m_formItem.nForm);
    m_nExtraCells = 0;
    platform::Database *params = m_pSystemDb;
    if (m_pTemplate && params && params->IsOpen()) {
        // The list read replaces the template's parameters even when nothing is stored. With the
        // system database closed, or without a template, the previous ones stay. This comes before
        // InitParameters so that the stored values are in place when it runs.
        QStringList texts;
        CSysCsRecord(params).LoadOrderedList(kTqDocCsOpenParameters, m_nFlag, m_formItem.nForm, texts);
        m_pTemplate->m_openParameters = texts;
    }
    InitParameters();
}

// Reads the parameters of any form by its keys and leaves the template's own parameters alone. The
// list is empty when the system database is not open.
QStringList CTqDoc::StoredOpenParameters(int nFlag, int nForm) const {
    QStringList texts;
    if (m_pSystemDb && m_pSystemDb->IsOpen())
        CSysCsRecord(m_pSystemDb).LoadOrderedList(kTqDocCsOpenParameters, nFlag, nForm, texts);
    return texts;
}

// The loading code appends to these lists, so a second load without this would double the columns
// and lines. The rows go too, because their cells are laid out by the displayed columns.
// m_definition itself is not touched.
void CTqDoc::ClearDerived() {
    m_headNoteIndexes.clear();
    m_footNoteIndexes.clear();
    m_headTexts.clear();
    m_footTexts.clear();
    m_headFlags.clear();
    m_footFlags.clear();
    m_nDisplayCols = 0;
    m_displayWidths.clear();
    m_dataIndexes.clear();
    m_alignments.clear();
    m_inputTypes.clear();
    m_formulas.clear();
    m_maxLengths.clear();
    m_maxDecimals.clear();
    m_minDecimals.clear();
    m_columnKinds.clear();
    m_scales.clear();
    m_totals.clear();
    m_rows.clear();
    m_rowFlags.clear();
    NoteContentChanged();
}

// False means just one thing: another copy stored the form first, and the caller must load that
// definition. True covers a successful store, a refusal for another reason, and an operator who
// chose not to wait for a busy file. In those cases the document goes on with the definition in
// memory.
bool CTqDoc::StoreDefaultDefinition(const CFormDefinition &def) {
    for (;;) {
        try {
            CWriteRefusal storedElsewhere;
            // The form is looked for again under the write lock: a definition another copy stored
            // meanwhile (and its operator may have edited since) is never replaced by the defaults.
            return RunCheckedWrite(
                       *m_pDatabase, CWriteOutcome(kFormTemplateRows, {}),
                       [&] {
                           // Runs as the check of the write. A count of 0 gives an empty refusal,
                           // which lets the store go ahead; any other count asks again, which ends
                           // as false for the caller.
                           return QueryIntValue(
                                      *m_pDatabase,
                                      QStringLiteral("Select Count(*) From TqFormList Where nFlag=? And "
                                                     "nForm=?"),
                                      {def.nFlag, def.nForm}) == 0
                                      ? CWriteRefusal()
                                      : CWriteRefusal::AskAgain();
                       },
                       [&] { CFormDefinition(def).Store(); }, &storedElsewhere) ||
                   !storedElsewhere.askAgain;
        } catch (const platform::DbError &e) {
            // A file another copy holds beyond the connection's wait: the operator may try again or
            // open the form with its defaults, which the next opening stores.
            if (!IsDbBusy(e))
                throw;
            if (!AskRetryWhenBusy(e))
                return true;
        }
    }
}

// Takes the stored definition, or builds and stores a default one, then derives the lists the grid
// works with. Two numberings result: m_dataIndexes and m_displayWidths go by displayed position,
// while types, formulas, lengths and the like go by index in m_columns. Code holding a displayed
// position must pass through m_dataIndexes to reach the second kind.
void CTqDoc::LoadFormDefinition() {
    CFormDefinition &def = m_definition;
    def.SetKeys(m_pDatabase, m_nFlag, m_formItem.nForm);
    ClearDerived();
    bool isNew = false;
    if (m_pDatabase && def.LoadListRow()) {
        m_formItem.bPageTotals = def.bPageTotals;
        def.LoadColumns();
        def.LoadTopWords();
        def.LoadHeadNotes();
        NormaliseColumns(def);
    } else {
        isNew = true;
        def.m_columns.clear();
        def.m_topWords.clear();
        def.m_headNotes.clear();
        def.bPageTotals = 0;
        m_formItem.bPageTotals = 0;
        InitDefinitionHeader(def);
        BuildDefaultColumns(def);
        BuildDefaultHeadNotes(def);
    }
    OnDefinitionLoaded(def);
    // Without columns the load stops here: no default is stored, and the head and foot lines stay
    // empty as well.
    if (def.m_columns.isEmpty())
        return;
    for (int i = 0; i < def.m_columns.size(); ++i) {
        // A type of 100 or more marks a displayed column. With types 101, 20 and 110,
        // m_dataIndexes becomes 0, 2 and the middle column gets no position.
        if (def.m_columns[i].nType >= 100) {
            // nFact packs two values: 1215 gives a display width of 12 here and a maximum length
            // of 15 further down.
            m_displayWidths.append(def.m_columns[i].nFact / 100);
            m_dataIndexes.append(i);
        }
    }
    m_nDisplayCols = int(m_dataIndexes.size());
    if (isNew) {
        BuildDefaultHeaderBlocks(def);
        // Another copy stored the form's definition since it was looked for: that one is opened.
        if (m_pDatabase && !StoreDefaultDefinition(def)) {
            // The qualified call repeats this base load and not an override. Its ClearDerived
            // discards the widths and positions just built from the defaults, and the definition's
            // keys are set anew.
            CTqDoc::LoadFormDefinition();
            return;
        }
    }
    // Comes after the store, so these adjustments are not in the defaults written above. It comes
    // before the descriptors are parsed, so they do reach types, formulas and lengths. The
    // displayed positions and widths are already fixed and do not follow a change made here.
    AdjustDefinition(def);
    for (const CFormColumn &c : def.m_columns) {
        QString name, type, align, formula;
        int kind = 0, scale = 0, totals = 0;
        c.ParseDescriptor(name, type, align, kind, formula, scale, totals);
        m_inputTypes.append(type);
        m_alignments.append(align);
        m_columnKinds.append(kind);
        m_formulas.append(formula);
        m_scales.append(scale);
        m_totals.append(totals);
        m_maxLengths.append(c.nFact % 100);
        m_maxDecimals.append(c.nMore);
        m_minDecimals.append(c.nLess);
    }
    // Column references "@nn" in formulas stand for the formula of column nn.
    for (int i = 0; i < m_formulas.size(); ++i) {
        if (m_inputTypes[i] == QLatin1String("0"))
            continue;
        QString ref;
        FormatZeroPadded(i + 1, ref, 2, true);
        // Each pass puts column i's current formula into the others, so chains resolve whichever
        // way they run. If column 1 holds @02 and column 2 holds @03, pass 2 brings @03 into
        // column 1 and pass 3 replaces it in both. A column's reference to itself is left as text.
        for (int j = 0; j < m_formulas.size(); ++j)
            if (j != i && m_inputTypes[j] != QLatin1String("0"))
                m_formulas[j].replace(QLatin1Char('@') + ref, m_formulas[i]);
    }
    BuildLines(1, m_footNoteIndexes, m_footTexts, m_footFlags);
    BuildLines(0, m_headNoteIndexes, m_headTexts, m_headFlags);
}

// Builds one side's lines, the foot for a nonzero side and the head otherwise. The cells start
// empty and get their text from UpdateHeadFootCells. Each cell keeps its note's index in
// m_headNotes, so those notes must not be reordered while the lists are in use.
void CTqDoc::BuildLines(int side, QList<QList<int>> &indexes, QList<QStringList> &texts, QStringList &flags) {
    const QList<CFormHeadNote> &notes = m_definition.m_headNotes;
    int lines = 0;
    // Notes that are not system notes count towards the number of lines but get no cell. Lines
    // left without cells are still appended, so a line's index stays equal to nRow: notes on rows
    // 0 and 2 give three lines, the middle one empty.
    for (const CFormHeadNote &n : notes)
        if ((n.bIsTail != 0) == (side != 0))
            lines = std::max(lines, n.nRow + 1);
    for (int line = 0; line < lines; ++line) {
        QList<int> lineIndexes;
        QStringList lineTexts;
        QString lineFlags;
        for (int i = 0; i < notes.size(); ++i) {
            const CFormHeadNote &n = notes[i];
            if ((n.bIsTail != 0) == (side != 0) && n.nRow == line && n.bIsSystem != 0) {
                lineIndexes.append(i);
                lineTexts.append(QString());
                lineFlags += QLatin1Char('0');
            }
        }
        indexes.append(lineIndexes);
        texts.append(lineTexts);
        flags.append(lineFlags);
    }
}

// Settles which columns of a stored definition are displayed. The code is nType % 100, and adding
// 100 displays it: 20 is hidden, 120 is shown. GetColumnVisibility answers 1 to show and 0 to
// hide, while another answer keeps the stored state. Columns with code 0 are not asked about.
void CTqDoc::NormaliseColumns(CFormDefinition &def) {
    int counted = 0;
    for (int i = 0; i < def.m_columns.size(); ++i) {
        CFormColumn &c = def.m_columns[i];
        const int code = c.nType % 100;
        if (code != 0) {
            const int answer = GetColumnVisibility(def, i);
            if (answer == 1) {
                c.nType = code + 100;
                ++counted;
            } else if (answer == 0) {
                c.nType = code;
            } else if (c.nType >= 100) {
                ++counted;
            }
        } else if (c.nType >= 100) {
            ++counted;
        }
    }
    if (counted > 0)
        return;
    // Nothing would be displayed, so the first column with code 0 or with the answer 2 is shown.
    // Columns answered 0 stay hidden even now, so the grid can still end up without a displayed
    // column.
    for (int i = 0; i < def.m_columns.size(); ++i) {
        CFormColumn &c = def.m_columns[i];
        const int code = c.nType % 100;
        if (code == 0 || GetColumnVisibility(def, i) == 2) {
            c.nType = code + 100;
            return;
        }
    }
}

// The extra cells lie behind the displayed ones and have no flag, so a row can be longer than its
// flag string. With 5 displayed columns and 2 extra cells the row has 7 cells and 5 flags.
int CTqDoc::MakeBlankRow(QStringList &row, QString &flags) {
    row.clear();
    for (int i = 0; i < m_nDisplayCols + m_nExtraCells; ++i)
        row.append(QString());
    flags = QString(m_nDisplayCols, QLatin1Char('0'));
    return m_nDisplayCols;
}

bool CTqDoc::IsAnyViewModified() const {
    // A read-only document reports no changes, whatever its views say, and so does one without the
    // views' callback.
    return !m_bReadOnly && m_viewsModified && m_viewsModified();
}

void CTqDoc::AddBlankRow() {
    QStringList row;
    QString flags;
    MakeBlankRow(row, flags);
    m_rows.append(row);
    m_rowFlags.append(flags);
    NoteContentChanged();
}

// Gives each displayed column a heading of its own that spans levels 1 to nTopNum. Positions count
// displayed columns from 1, and the text is the part of sFormula before the first slash.
void CTqDoc::BuildDefaultHeaderBlocks(CFormDefinition &def) {
    def.m_topWords.clear();
    int position = 0;
    for (const CFormColumn &c : def.m_columns) {
        if (c.nType < 100)
            continue;
        ++position;
        CFormTopWord w;
        w.Set(position, 1, position, def.nTopNum, c.sFormula.section(QLatin1Char('/'), 0, 0));
        def.m_topWords.append(w);
    }
}

void CTqDoc::AddHeaderBlocksForCodes(CFormDefinition &def, const QList<int> &codes) {
    for (int code : codes) {
        // The position found counts from 0 and header blocks count from 1, hence the p + 1 below.
        // Codes that are not displayed get no block. Existing blocks are kept, unlike in
        // BuildDefaultHeaderBlocks.
        const int p = FindDisplayedColumn(code, &def);
        if (p < 0)
            continue;
        const CFormColumn &c = def.m_columns[FindColumn(code, &def)];
        CFormTopWord w;
        w.Set(p + 1, 1, p + 1, def.nTopNum, c.sFormula.section(QLatin1Char('/'), 0, 0));
        def.m_topWords.append(w);
    }
}

void CTqDoc::GetCellInfo(int row, int column, const QString &region, QString &text, QString &type, int &size1,
                         int &size2, bool /*entering*/) {
    text.clear();
    type.clear();
    size1 = size2 = 0;
    if (region == QLatin1String("TEXT")) {
        if (row >= 0 && row < m_rows.size() && column >= 0 && column < m_rows[row].size())
            text = m_rows[row][column];
        // The column's type and sizes are filled in even when the row does not exist, so they can
        // be asked for without a valid row. Only the text then stays empty.
        const int data = m_dataIndexes.value(column, -1);
        if (data >= 0) {
            type = m_inputTypes.value(data);
            size1 = m_maxLengths.value(data);
            size2 = m_maxDecimals.value(data);
        }
        return;
    }
    const bool head = region == QLatin1String("HEAD");
    const QList<QStringList> &texts = head ? m_headTexts : m_footTexts;
    const QList<QList<int>> &indexes = head ? m_headNoteIndexes : m_footNoteIndexes;
    type = QStringLiteral("STRING");
    if (row < 0 || row >= texts.size() || column < 0 || column >= texts[row].size())
        return;
    text = texts[row][column];
    const int note = indexes[row].value(column, -1);
    if (note >= 0 && note < m_definition.m_headNotes.size())
        size1 = m_definition.m_headNotes[note].nColPecent / 100;
}

// Tells by column code how a typed value is stored: 20 and 22 as an amount, 10 as a quantity. 0
// means that no storage limit applies, as for head and foot cells or a column position that does
// not exist.
int CTqDoc::StoredValueDecimals(int column, const QString &region) const {
    if (region != QLatin1String("TEXT"))
        return 0;
    const int data = m_dataIndexes.value(column, -1);
    const int code = data < 0 ? 0 : m_definition.m_columns.value(data).nType % 100;
    return code == 20 || code == 22 ? Amount::kDecimals : code == 10 ? Quantity::kDecimals : 0;
}

void CTqDoc::LimitStoredValueDigits(int column, const QString &region, int &size1) const {
    const int decimals = StoredValueDecimals(column, region);
    if (decimals == Amount::kDecimals)
        size1 = LimitToStorableDigits(size1, StorableIntegerDigits<Amount::kDecimals>());
    else if (decimals == Quantity::kDecimals)
        size1 = LimitToStorableDigits(size1, StorableIntegerDigits<Quantity::kDecimals>());
}

// Expects size1 as LimitStoredValueDigits left it. Equality with the storable maximum is taken to
// mean that storage sets the limit; a smaller size1 comes from the column itself and yields no
// reason.
QString CTqDoc::StoredValueDigitsReason(int column, const QString &region, int size1) const {
    const int decimals = StoredValueDecimals(column, region);
    const bool heldToStored =
        (decimals == Amount::kDecimals && size1 == StorableIntegerDigits<Amount::kDecimals>()) ||
        (decimals == Quantity::kDecimals && size1 == StorableIntegerDigits<Quantity::kDecimals>());
    return heldToStored ? StorableDigitsReason(decimals) : QString();
}

QString CTqDoc::DisplayedColumnName(int column) const {
    const int data = m_dataIndexes.value(column, -1);
    if (data < 0 || data >= m_definition.m_columns.size())
        return QString();
    QString name, pattern, alignment, formula;
    int kind = 0, scale = 0, totals = 0;
    m_definition.m_columns[data].ParseDescriptor(name, pattern, alignment, kind, formula, scale, totals);
    return FieldNameFromCaption(name);
}

QString CTqDoc::NotANumberText(int column, const QString &text) const {
    return DisplayedColumnName(column) + QStringLiteral("“") + text + QStringLiteral("”不是数字");
}

void CTqDoc::SetCellText(int row, int column, const QString &region, QString text) {
    QList<QStringList> &texts = region == QLatin1String("TEXT")   ? m_rows
                                : region == QLatin1String("HEAD") ? m_headTexts
                                                                  : m_footTexts;
    // A position outside the region is ignored without a message, though the content still counts
    // as changed. A region other than TEXT or HEAD goes to the foot.
    if (row >= 0 && row < texts.size() && column >= 0 && column < texts[row].size())
        texts[row][column] = std::move(text);
    NoteContentChanged();
}

void CTqDoc::AddRows(int n) {
    NoteContentChanged();
    if (n > 0) {
        for (int i = 0; i < n; ++i)
            AddBlankRow();
        return;
    }
    // Rows go from the end, and no more than there are. The grid is not left empty: removing 5 of
    // 3 rows clears them and adds one blank, and a call with 0 on an empty grid adds one too.
    const int remove = std::min<int>(-n, int(m_rows.size()));
    for (int i = 0; i < remove; ++i) {
        m_rows.removeLast();
        m_rowFlags.removeLast();
    }
    if (m_rows.isEmpty())
        AddBlankRow();
}

// Moves blank rows in or out within a block while the row count stays the same. A negative n opens
// -n blank rows below row and drops as many that end before position; a positive n removes n rows
// below row and adds blanks at position. Ranges are checked before rows change, so a refused call
// leaves them as they were.
void CTqDoc::InsertDeleteRows(int position, int row, int n) {
    NoteContentChanged();
    const int size = int(m_rows.size());
    QStringList blank;
    QString blankFlags;
    MakeBlankRow(blank, blankFlags);
    if (n < 0) {
        const int k = -n;
        const int insertAt = row + 1;
        // With 5 rows, row 1, n -2 and position 7, blanks go in at 2 and 3, making 7 rows. Rows 5
        // and 6, the former last two, are then removed.
        const int removeFrom = position - k; // counted after the insertion
        if (insertAt < 0 || insertAt > size || removeFrom < 0 || position > size + k)
            return;
        for (int i = 0; i < k; ++i) {
            m_rows.insert(insertAt, blank);
            m_rowFlags.insert(insertAt, blankFlags);
        }
        m_rows.remove(removeFrom, k);
        m_rowFlags.remove(removeFrom, k);
    } else if (n > 0) {
        const int removeFrom = row + 1;
        // Here position counts after the removal, so it may be at most size - n. With 5 rows, row
        // 1 and n 2, rows 2 and 3 go, and position 3 puts the blanks at the end.
        if (removeFrom < 0 || removeFrom + n > size || position < 0 || position > size - n)
            return;
        m_rows.remove(removeFrom, n);
        m_rowFlags.remove(removeFrom, n);
        for (int i = 0; i < n; ++i) {
            m_rows.insert(position, blank);
            m_rowFlags.insert(position, blankFlags);
        }
    }
}

QString CTqDoc::GetTextFileName() {
    return QStringLiteral("A:\\") + m_definition.sFna + QStringLiteral(".TXT");
}

bool CTqDoc::OnNewDocument() {
    return true;
}

void CTqDoc::OnCloseDocument() {
    // The open parameters of the form are kept for its next opening, also when it was not saved.
    platform::Database *params = m_pSystemDb;
    if (m_pTemplate && params && params->IsOpen()) {
        CSysCsRecord access(params);
        // Deleting the old list and saving the new one share a transaction, so the stored
        // parameters are replaced as a whole.
        ScopedTransaction trans(params);
        access.DeleteOrderedList(kTqDocCsOpenParameters, m_nFlag, m_formItem.nForm);
        access.SaveOrderedList(kTqDocCsOpenParameters, m_nFlag, m_formItem.nForm,
                               m_pTemplate->m_openParameters, params);
        trans.Commit();
    }
    if (CFormDataType *type = FindModule(m_nModuleNo))
        type->RefillTemplateList();
}

CFormDataType *CTqDoc::FindModule(int nModuleNo) const {
    // Gives null when the module list is missing and also when the module found is not a form
    // module, so callers must test the result.
    return m_pModules ? dynamic_cast<CFormDataType *>(FindDataType(*m_pModules, nModuleNo)) : nullptr;
}

// SaveData can set m_bStoredNothing to say that it succeeded without storing anything. The flag is
// cleared before the call and again when read, so one save's answer cannot leak into the next.
CTqDoc::SaveOutcome CTqDoc::Save(bool saveAs) {
    m_bStoredNothing = false;
    if (!SaveData(saveAs))
        return SaveOutcome::Refused;
    return std::exchange(m_bStoredNothing, false) ? SaveOutcome::StoredNothing : SaveOutcome::Stored;
}

CTqDoc::CloseAnswer CTqDoc::AskSaveQuestion() {
    // The read-only state is refreshed first, because a read-only document closes without a
    // question. GetSaveQuestion returning false also closes it, while true with an empty text
    // brings the standard question.
    if (UpdateReadOnly())
        return CloseAnswer::Close;
    QString question;
    if (!GetSaveQuestion(question))
        return CloseAnswer::Close;
    if (question.isEmpty())
        question = QStringLiteral("当前文档已发生了变化，存盘吗？");
    switch (forms::Message(question, unsigned(forms::kYesNoCancel) | forms::kIconQuestion)) {
    case forms::kAnswerYes:
        return CloseAnswer::SaveAndClose;
    case forms::kAnswerNo:
        return CloseAnswer::CloseUnsaved;
    // Cancel, and any answer other than yes or no, keeps the document open, so unsaved work is not
    // dropped on an unclear answer.
    default:
        return CloseAnswer::StayOpen;
    }
}

bool CTqDoc::UpdateReadOnly() {
    m_bReadOnly = IsReadOnly() ? 1 : 0;
    return m_bReadOnly != 0;
}

// Gives the index in the definition, hidden columns included; FindDisplayedColumn gives the
// position among the shown ones. With types 101, 20 and 110, code 10 is at index 2 but at position
// 1, and code 20 has index 1 but no position. Codes are compared modulo 100, so 20 and 120 mean
// the same.
int CTqDoc::FindColumn(int code, const CFormDefinition *def) const {
    const CFormDefinition &d = def ? *def : m_definition;
    for (int i = 0; i < d.m_columns.size(); ++i)
        if (d.m_columns[i].nType % 100 == code % 100)
            return i;
    return -1;
}

int CTqDoc::FindDisplayedColumn(int code, const CFormDefinition *def) const {
    const CFormDefinition &d = def ? *def : m_definition;
    int position = 0;
    for (const CFormColumn &c : d.m_columns) {
        if (c.nType < 100)
            continue;
        if (c.nType % 100 == code % 100)
            return position;
        ++position;
    }
    return -1;
}

// Fills found in column order, not in the order of codes, and leaves out hidden columns. With 10,
// 20, 22 displayed, codes 10 and 22 sit at positions 0 and 2 and give false. When no code is found
// the answer is true with first at -1, so callers must look at first or found as well.
bool CTqDoc::AreColumnsContiguous(const CFormDefinition &def, int &first, QList<int> &found,
                                  const QList<int> &codes) const {
    found.clear();
    first = -1;
    int position = 0, last = -1;
    bool contiguous = true;
    for (const CFormColumn &c : def.m_columns) {
        if (c.nType < 100)
            continue;
        for (int code : codes) {
            if (c.nType % 100 == code % 100) {
                found.append(code);
                if (first < 0)
                    first = position;
                else if (position != last + 1)
                    contiguous = false;
                last = position;
                break;
            }
        }
        ++position;
    }
    return contiguous;
}

// The head is searched before the foot and the first match wins. Without a match the three outputs
// keep their values.
bool CTqDoc::FindHeadFootCell(const QString &note, int &line, int &cell, int &foot) const {
    for (int side = 0; side < 2; ++side) {
        const QList<QList<int>> &indexes = side == 0 ? m_headNoteIndexes : m_footNoteIndexes;
        for (int l = 0; l < indexes.size(); ++l)
            for (int c = 0; c < indexes[l].size(); ++c)
                if (m_definition.m_headNotes.value(indexes[l][c]).sNote == note) {
                    line = l;
                    cell = c;
                    foot = side;
                    return true;
                }
    }
    return false;
}

// The argument carries the note's name in and its cell text out. An unknown name is cleared, so
// the caller is not left holding the name as if it were a value.
bool CTqDoc::LookupHeadFootValue(QString &nameInOut) const {
    int line = 0, cell = 0, foot = 0;
    if (!FindHeadFootCell(nameInOut, line, cell, foot)) {
        nameInOut.clear();
        return false;
    }
    nameInOut = (foot ? m_footTexts : m_headTexts)[line][cell];
    return true;
}

void CTqDoc::UpdateHeadFootCells(int context) {
    for (int side = 0; side < 2; ++side) {
        QList<QStringList> &texts = side == 0 ? m_headTexts : m_footTexts;
        const QList<QList<int>> &indexes = side == 0 ? m_headNoteIndexes : m_footNoteIndexes;
        for (int l = 0; l < texts.size(); ++l)
            for (int c = 0; c < texts[l].size(); ++c)
                FillHeadFootCell(indexes[l][c], texts[l][c], context);
    }
}

QString CTqDoc::TitleFor(const QString &name) {
    // Length is measured in GBK bytes, two for a Chinese character: 15 of them fit, while 16 are
    // cut to 14 followed by the dots.
    if (platform::GbkLength(name) <= 30)
        return name;
    // GbkLeft never leaves half a double-byte character.
    return platform::GbkLeft(name, 28) + QStringLiteral("...");
}

QString CTqDoc::GetTitle() const {
    return TitleFor(m_formItem.strName);
}

// Turns "#c1:4" into "(#c1+#c2+#c3+#c4)". Each round uses up one colon, so the loop ends. The
// first colon that does not follow a column reference stops it, and the text from there on stays
// as it is.
QString CTqDoc::ExpandColumnRanges(QString text) {
    for (;;) {
        const int colon = int(text.indexOf(QLatin1Char(':')));
        if (colon < 0)
            break;
        const QString left = text.left(colon);
        QString rest = text.mid(colon + 1);
        const int hash = int(left.lastIndexOf(QLatin1Char('#')));
        if (left.size() < 3 || rest.isEmpty() || hash < 0 || left.lastIndexOf(QLatin1Char('c')) != hash + 1)
            break;
        const int from = CCaculate::ScanInteger(left.mid(hash + 2));
        int digits = 0;
        while (digits < rest.size() && rest[digits].isDigit() && rest[digits].unicode() < 128)
            ++digits;
        const int to = CCaculate::ScanInteger(rest.left(digits));
        QString expanded = left.left(hash) + QStringLiteral("(#c");
        // An overlong range loses its beginning, not its end: #c1:5000 starts at 4000. A start
        // above the end leaves just the end column, so #c5:3 becomes (#c3).
        const int first = std::max(from, to - kMaxRangeTerms);
        for (int i = first; i < to; ++i)
            expanded += QString::number(i) + QStringLiteral("+#c");
        expanded += QString::number(to) + QLatin1Char(')') + rest.mid(digits);
        text = expanded;
    }
    return text;
}

// Prepares the evaluator once for a whole run over the rows. positions and formulas are parallel
// lists of the displayed columns of kind 2. False means there is nothing to evaluate, or a formula
// whose comments could not be stripped, which has been reported.
bool CTqDoc::PrepareColumnFormulas(CCaculateChild &evaluator, QList<int> &positions, QStringList &formulas) {
    positions.clear();
    formulas.clear();
    evaluator.SetContext(m_pLogin, m_pModules);
    for (int p = 0; p < m_nDisplayCols; ++p) {
        const int data = m_dataIndexes.value(p, -1);
        if (data >= 0 && m_columnKinds.value(data) == 2) {
            positions.append(p);
            formulas.append(m_formulas.value(data));
        }
    }
    if (positions.isEmpty() || RowCount() == 0)
        return false;
    QList<int> labels;
    for (QString &formula : formulas) {
        QString text = formula;
        if (!evaluator.StripLineComment(text) || !evaluator.StripBlockComments(text, false) ||
            !evaluator.StripBlockComments(text, true)) {
            forms::Message(QStringLiteral("栏公式：“") + formula + QStringLiteral("”出错！"),
                           unsigned(forms::kOk) | forms::kIconError);
            return false;
        }
        labels.append(evaluator.TakeStatementLabel(text));
        formula = ExpandColumnRanges(text);
    }
    // Formulas run by ascending label because a later one can read the result of an earlier one.
    // The three lists are swapped together, or a result would land in another formula's column.
    for (int j = 0; j < labels.size(); ++j)
        for (int k = j + 1; k < labels.size(); ++k)
            if (labels[k] < labels[j]) {
                labels.swapItemsAt(j, k);
                formulas.swapItemsAt(j, k);
                positions.swapItemsAt(j, k);
            }
    for (int p = 0; p < m_nDisplayCols; ++p) {
        const bool number = IsNumberType(m_inputTypes.value(m_dataIndexes.value(p, -1)));
        // Variables are named by displayed position from 1 and added at the end in that order.
        // EvaluateRowFormulas finds them by counting back from the end, so nothing may be added
        // behind them before the rows are evaluated.
        evaluator.m_vars.m_vars.Add(CVarItem(QStringLiteral("#c%1").arg(p + 1), QString(),
                                             number ? CCaculate::kNumber : CCaculate::kText, QString()));
    }
    evaluator.SetYearDatabase(m_pDatabase);
    evaluator.m_bStripComments = true;
    evaluator.m_bLabelFilter = true;
    evaluator.m_nWantedLabel = 0;
    return true;
}

// Loads the row's cells into the #c variables, then runs the formulas in their prepared order and
// writes each result into the row. A formula that fails empties its cell, and the following
// formulas see it empty.
int CTqDoc::EvaluateRowFormulas(CCaculateChild &evaluator, const QList<int> &positions,
                                const QStringList &formulas, QStringList &row) {
    CVarItemArray &vars = evaluator.m_vars.m_vars;
    const int base = vars.GetSize() - m_nDisplayCols;
    if (base < 0)
        return 0;
    const auto setVariable = [&](int p) {
        CVarItem &item = vars.ElementAt(base + p);
        item.m_strExp = ColumnExpression(row.value(p), item.m_nType == CCaculate::kNumber);
    };
    for (int p = 0; p < m_nDisplayCols; ++p)
        setVariable(p);
    evaluator.m_nWantedLabel = 0;
    evaluator.m_nFoundLabel = 0;
    for (int i = 0; i < formulas.size() && i < positions.size(); ++i) {
        QString result;
        int type = CCaculate::kNumber;
        bool ok = false;
        try {
            ok = evaluator.Evaluate(result, &type, formulas[i]);
        } catch (const platform::DbError &) {
            ok = false; // a fetch function's query failed: the cell stays empty like any failure
        }
        const int p = positions[i];
        while (row.size() <= p)
            row.append(QString());
        row[p] = ok ? result : QString();
        // Makes the new result visible to the formulas after it. Without this they would calculate
        // with the cell's former text.
        setVariable(p);
    }
    ++evaluator.m_nWantedLabel;
    return 0;
}

void CTqDoc::ComputeColumnFormulas() {
    NoteContentChanged();
    CCaculateChild evaluator;
    QList<int> positions;
    QStringList formulas;
    if (!PrepareColumnFormulas(evaluator, positions, formulas))
        return;
    for (QStringList &row : m_rows)
        EvaluateRowFormulas(evaluator, positions, formulas, row);
}

// Multiplies each number cell by ten to the power of its column's scale: 12,345 with scale -2 and
// two decimals becomes 123.45. The result replaces the cell text, so another call would scale the
// values again.
int CTqDoc::ScaleNumberColumns() {
    NoteContentChanged();
    if (m_rows.isEmpty())
        return m_nDisplayCols;
    for (int p = 0; p < m_nDisplayCols; ++p) {
        const int data = m_dataIndexes.value(p, -1);
        if (data < 0 || !IsNumberType(m_inputTypes.value(data)))
            continue;
        const double factor = std::pow(10.0, m_scales.value(data));
        const int decimals = m_maxDecimals.value(data);
        for (QStringList &row : m_rows) {
            if (p >= row.size())
                continue;
            const double value = CCaculate::ScanNumber(QString(row[p]).remove(QLatin1Char(','))) * factor;
            const QString text = FormatAmount(value, 0, 0, decimals).remove(QLatin1Char(','));
            row[p] = text.trimmed().isEmpty() ? QString() : text;
        }
    }
    return m_nDisplayCols;
}
