// The balance comparison of the accounting books with the related books; see the header.
#include "generator/PzMakerMyDoc.h"

#include "app/LoginSession.h"
#include "forms/TqDocTemplate.h"
#include "generator/BookComparison.h"
#include "platform/message/MessageService.h"

#include <QDate>
#include <QDir>

namespace {

// Builds a form that compares, for one source, category and month, the balances of the accounting
// books with those of a related book. The choice is read from the template's saved parameters by
// InitParameters, may be changed in AskConditions, and is kept in m_choice, which LoadRows and
// TimeText then read. AskConditions must come before LoadRows, because the related file is opened
// there or by the hook it calls, and LoadRows only asks whether m_related is open. Text that is no
// number reads as 0 here, so a damaged parameter falls back to source 0 or category 0.
int ReadNumber(const QString &text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

struct DefaultColumn {
    int type, fact, decimals;
    const char16_t *descriptor;
};
// The backslash breaks a header into lines.
constexpr DefaultColumn kColumns[] = {
    {CPzMakerMyDoc::kCode, 1012, 0, u"会计科\\目代码/STRING DIGIT/LEFT"},
    {CPzMakerMyDoc::kName, 2630, 0, u"会计科\\目名称/STRING DIGIT/LEFT"},
    {CPzMakerMyDoc::kItems, 1212, 0, u"会计科目\\的关联项/STRING DIGIT/LEFT"},
    {CPzMakerMyDoc::kBook, 1414, 2, u"会计账\\簿余额/NUMBER/RIGHT"},
    {CPzMakerMyDoc::kRelated, 1414, 2, u"关联账\\簿余额/NUMBER/RIGHT"},
    {CPzMakerMyDoc::kDifference + 100, 1414, 2, u"差  额/NUMBER/RIGHT"},
};

// One default note: isTail is 0 for the time note alone and 1 for the others, and colPecent is
// handed to the note as its column position.
struct DefaultNote {
    int isTail, colPecent;
    const char16_t *note, *words;
};
constexpr DefaultNote kNotes[] = {
    {0, 40, u"时间", u"系统生成"},   {1, 0, u"主体名", u"系统生成"},  {1, 50, u"主管前导", u"主管："},
    {1, 57, u"主管名", u"系统生成"}, {1, 80, u"操作前导", u"操作："}, {1, 87, u"操作员", u"系统生成"},
};

} // namespace

// The order is source, category, month; InitParameters reads by these positions and
// StoreParameters writes in the same order, so the three must change together.
QStringList CPzMakerMyDoc::DefaultParameters(int clockMonth) {
    return {QStringLiteral("0"), QStringLiteral("0"), QString::number(clockMonth)};
}

// Group separators and padding are taken out, so a value formatted as " 1,234.50" is stored in the
// cell as "1234.50".
QString CPzMakerMyDoc::CellText(const Amount &value) {
    return value.Format(0, 0, 2).remove(QLatin1Char(',')).trimmed();
}

// ---- parameters and conditions ----------------------------------------------------------------

void CPzMakerMyDoc::InitParameters() {
    m_nExtraCells = 0;
    if (m_pDatabase)
        m_settings.Load(*m_pDatabase);
    m_settings.SetWindowServices(m_pWindowServices);
    QStringList local;
    // A reference, not a copy: when the saved list has the wrong length, the defaults below are
    // written into the template itself. Without a template the empty local list always takes the
    // defaults.
    QStringList &params = m_pTemplate ? m_pTemplate->m_openParameters : local;
    if (params.size() != kParameterCount)
        params = DefaultParameters(QDate::currentDate().month());
    m_choice.source = ReadNumber(params.at(0));
    m_choice.category = ReadNumber(params.at(1));
    // The month is forced into 1 to 12: unreadable text gives 0 and becomes 1, and 13 becomes 12.
    m_choice.month = std::clamp(ReadNumber(params.at(2)), 1, 12);
}

void CPzMakerMyDoc::StoreParameters() {
    if (m_pTemplate)
        m_pTemplate->m_openParameters = {QString::number(m_choice.source), QString::number(m_choice.category),
                                         QString::number(m_choice.month)};
}

bool CPzMakerMyDoc::AskConditions(int /*openMode*/) {
    if (!m_pDatabase)
        return false;
    if (!FindHook<ConditionAsker>()) {
        // Without the dialog (a program without windows) the saved choice is taken as it is.
        m_settings.OpenRelatedDataFile(m_choice.source, m_related);
        return true;
    }
    // The hook works on a copy, so a refusal leaves m_choice and the saved parameters as they
    // were.
    Choice choice = m_choice;
    if (!(*FindHook<ConditionAsker>())(m_settings, m_related, choice))
        return false;
    m_choice = choice;
    StoreParameters();
    return true;
}

// ---- the form definition ----------------------------------------------------------------------

void CPzMakerMyDoc::InitDefinitionHeader(CFormDefinition &def) {
    def.sFna = QStringLiteral("会计账簿与相关账簿余额对照表");
    def.nOpen = 0;
    def.nTopNum = 3;
}

void CPzMakerMyDoc::BuildDefaultColumns(CFormDefinition &def) {
    for (const DefaultColumn &c : kColumns) {
        CFormColumn column;
        column.Set(c.type, c.fact, c.decimals, c.decimals, QString::fromUtf16(c.descriptor));
        def.m_columns.append(column);
    }
    NormaliseColumns(def);
}

int CPzMakerMyDoc::GetColumnVisibility(CFormDefinition &def, int column) {
    // The default difference column is stored as kDifference + 100, so the remainder by 100 is
    // what recognises it, with or without the added hundred.
    return def.m_columns.value(column).nType % 100 == kDifference ? 2 : 1;
}

void CPzMakerMyDoc::BuildDefaultHeadNotes(CFormDefinition &def) {
    for (const DefaultNote &n : kNotes) {
        CFormHeadNote note;
        note.Set(n.isTail, 0, n.colPecent, 1, 0, QString::fromUtf16(n.note), QString::fromUtf16(n.words));
        def.m_headNotes.append(note);
    }
}

QString CPzMakerMyDoc::TimeText() const {
    // The year of an open login comes first, the settings' year otherwise; 2024 with month 3 gives
    // "2024年 3月末".
    const int year = m_pLogin && m_pLogin->IsOpen() ? m_pLogin->GetYear() : m_settings.Year();
    return QStringLiteral("%1年 %2月末").arg(QString::number(year), QString::number(m_choice.month));
}

// ---- rows -------------------------------------------------------------------------------------

void CPzMakerMyDoc::LoadRows() {
    m_rows.clear();
    m_rowFlags.clear();
    NoteContentChanged();
    // Without a code column no row can be built, so the form stays empty, and no warning is given.
    const int codeCol = FindDisplayedColumn(kCode);
    if (!m_settings.YearDb() || codeCol < 0)
        return;
    const int nameCol = FindDisplayedColumn(kName), itemsCol = FindDisplayedColumn(kItems);
    const int bookCol = FindDisplayedColumn(kBook), relatedCol = FindDisplayedColumn(kRelated);
    const int differenceCol = FindDisplayedColumn(kDifference);
    // Balances are filled in only when both columns are displayed; with one of them missing, the
    // other and the difference stay blank too.
    const bool balances = bookCol >= 0 && relatedCol >= 0;
    const bool relatedRead = m_related.IsOpen();
    const QList<CBookComparisonRow> rows =
        LoadBookComparison(m_settings, m_related, m_choice.source, m_choice.category, m_choice.month);
    for (const CBookComparisonRow &r : rows) {
        QStringList row;
        QString flags;
        MakeBlankRow(row, flags);
        row[codeCol] = r.code;
        if (nameCol >= 0)
            row[nameCol] = r.name;
        if (itemsCol >= 0)
            row[itemsCol] = r.items;
        if (balances) {
            // Book balance and difference go only on a row marked first; the related balance is
            // written on every row once the file is open.
            if (r.first)
                row[bookCol] = CellText(r.book);
            // Balances that could not be read stay empty rather than show as 0.
            if (relatedRead) {
                row[relatedCol] = CellText(r.related);
                if (differenceCol >= 0 && r.first)
                    row[differenceCol] = CellText(r.difference);
            }
        }
        m_rows.append(row);
        m_rowFlags.append(flags);
    }
    // Without its related file the comparison says so, with or without rows.
    if (!relatedRead && balances) {
        const QString name = m_settings.m_dataSources.value(m_choice.source).name;
        QString text = QStringLiteral("%1的数据文件打不开，关联账簿余额和差额空缺！").arg(name);
        if (!m_settings.MissingFileText().isEmpty())
            text += QStringLiteral("\n文件“%1”不存在。").arg(m_settings.MissingFileText());
        else if (!FindHook<ConditionAsker>() && !m_settings.RelatedFileFault().isEmpty())
            text += QLatin1Char('\n') + m_settings.RelatedFileFault(); // the dialog has said why
        platform::Warn(text);
    }
}
