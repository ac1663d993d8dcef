// The grid text format and the wizard's column list and choice; see the header.
#include "forms/GridText.h"

#include "app/DataAccess.h"
#include "forms/TqDoc.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"
#include "platform/settings/Paths.h"
#include "platform/text/CFormat.h"
#include "platform/text/GbkText.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

using platform::CFormat;

namespace gridtext {

namespace {

// Turns chosen columns of a document into tab-separated lines, writes them to a file in GBK and
// keeps the choice of columns in SysCsTab. Columns are named by displayed position, which
// m_dataIndexes maps to a data index; a position without a mapping counts as no column. BuildText
// ends lines with a bare line feed, and WriteFile hands that text to EncodeFile, which adds the
// carriage returns itself. ChoiceText and IsChosen share one blank-delimited form, which
// SaveChoice stores and LoadChoice reads back.
const CFormColumn *DisplayedColumn(const CTqDoc &doc, int displayed) {
    const int index = doc.m_dataIndexes.value(displayed, -1);
    if (index < 0 || index >= doc.m_definition.m_columns.size())
        return nullptr;
    return &doc.m_definition.m_columns[index];
}

} // namespace

QStringList ColumnListTitles() {
    return {QStringLiteral("栏序"),       QStringLiteral("栏名称"),   QStringLiteral("栏公式"),
            QStringLiteral("栏类型"),     QStringLiteral("值类型"),   QStringLiteral("对齐方式"),
            QStringLiteral("显示宽度"),   QStringLiteral("编辑宽度"), QStringLiteral("至少小数位"),
            QStringLiteral("至多小数位"), QStringLiteral("放缩因子")};
}

QList<int> ColumnListWidths() {
    return {50, 100, 100, 50, 50, 60, 60, 60, 75, 75, 75};
}

QString ScaleLabel(int scale) {
    static const char *const labels[] = {"百万分之一", "十万分之一", "万分之一", "千分之一", "百分之一",
                                         "十分之一",   "原数",       "十倍",     "百倍",     "千倍",
                                         "万倍",       "十万倍",     "百万倍"};
    // The check keeps the index inside the table: -6 reads entry 0, 0 reads entry 6 (原数) and 2
    // reads entry 8 (百倍).
    if (scale < -6 || scale > 6)
        return QString();
    return QString::fromUtf8(labels[scale + 6]);
}

// The texts stand in the order of ColumnListTitles, so a column added to one must be added to the
// other and to ColumnListWidths. A position without a column gives a list of one text, its number,
// not eleven.
QStringList ColumnListRow(const CTqDoc &doc, int displayed) {
    const CFormColumn *column = DisplayedColumn(doc, displayed);
    if (!column)
        return {QString::number(displayed + 1)};
    QString name, type, alignment, formula;
    int kind = 0, scale = 0, totals = 0;
    column->ParseDescriptor(name, type, alignment, kind, formula, scale, totals);
    const QString kindText = kind == 0   ? QStringLiteral("固定栏")
                             : kind == 1 ? QStringLiteral("公式栏")
                                         : QStringLiteral("运算栏");
    const QString alignText = alignment.isEmpty() || alignment == QLatin1String("LEFT")
                                  ? QStringLiteral("居左")
                              : alignment == QLatin1String("RIGHT") ? QStringLiteral("居右")
                                                                    : QStringLiteral("居中");
    // nFact packs two widths, display width in the hundreds and edit width in the remainder: 1208
    // gives 12 and 8.
    return {QString::number(displayed + 1),
            name,
            formula,
            kindText,
            type.startsWith(QLatin1String("NUMBER")) ? QStringLiteral("数值") : QStringLiteral("文字"),
            alignText,
            QString::number(column->nFact / 100),
            QString::number(column->nFact % 100),
            QString::number(column->nLess),
            QString::number(column->nMore),
            ScaleLabel(scale)};
}

// Takes the type from m_inputTypes by data index, while ColumnListRow takes it from the column's
// descriptor. A column without an entry there is no number column.
bool IsNumberColumn(const CTqDoc &doc, int displayed) {
    const int index = doc.m_dataIndexes.value(displayed, -1);
    return index >= 0 && doc.m_inputTypes.value(index).startsWith(QLatin1String("NUMBER"));
}

QString BuildText(const CTqDoc &doc, const QList<int> &chosen) {
    // Worked out once per column, in step with chosen, so number[i] belongs to chosen[i] in every
    // row.
    QList<bool> number;
    for (int column : chosen)
        number.append(IsNumberColumn(doc, column));
    QString text;
    // The cells as the views read them: a document may keep its rows in a form of its own.
    auto &cells = const_cast<CTqDoc &>(doc);
    for (int r = 0; r < doc.RowCount(); ++r) {
        for (int i = 0; i < chosen.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            QString cell, type;
            int size1 = 0, size2 = 0;
            cells.GetCellInfo(r, chosen[i], QStringLiteral("TEXT"), cell, type, size1, size2);
            // With a text column holding "A" and an empty number column, the line becomes "A\t0".
            text += cell.isEmpty() && number[i] ? QStringLiteral("0") : cell;
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// Expects bare line feeds: text that already has "\r\n" would get a second carriage return. The
// result must therefore not be passed on to EncodeFile or WriteFile.
QString ToCrLf(const QString &text) {
    QString out = text;
    out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return out;
}

bool EncodeFile(const QString &text, QByteArray &bytes, int *line, QString *character) {
    const QString crlf = ToCrLf(text);
    int bad = -1;
    if (platform::ToGbkStrict(crlf, bytes, &bad))
        return true;
    // bad is an index into crlf, not text. The line feeds before it are counted: with "a\nb" and a
    // bad character after the b, one precedes it, so the line is 2.
    if (line)
        *line = int(crlf.left(bad).count(QLatin1Char('\n'))) + 1;
    if (character) {
        // A character outside the basic plane takes two QChars; both are needed to show it in the
        // message.
        const int n = crlf[bad].isHighSurrogate() && bad + 1 < crlf.size() ? 2 : 1;
        *character = crlf.mid(bad, n);
    }
    return false;
}

WriteResult WriteFile(const QString &path, const QString &text, QString *message) {
    QByteArray bytes;
    int line = 0;
    QString character;
    // Encoding comes before the file is opened, so a text that GBK cannot hold leaves an existing
    // file untouched.
    if (!EncodeFile(text, bytes, &line, &character)) {
        if (message)
            *message = QStringLiteral("第%1行的字符“%2”无法以GBK编码保存，文件未写入！")
                           .arg(QString::number(line), character);
        return WriteResult::NotGbk;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (message)
            *message = QStringLiteral("无法创建文件“%1”！").arg(QDir::toNativeSeparators(path));
        return WriteResult::OpenFailed;
    }
    // QSaveFile writes to a temporary file and puts it in place on commit. A short write skips the
    // commit, and the old file stays.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        if (message)
            *message = QStringLiteral("写入文件“%1”失败，文件未保存！").arg(QDir::toNativeSeparators(path));
        return WriteResult::WriteFailed;
    }
    return WriteResult::Written;
}

// {0, 3} gives " 0 3 ". An empty choice gives a single blank.
QString ChoiceText(const QList<int> &chosen) {
    QString text = QStringLiteral(" ");
    for (int column : chosen)
        text += CFormat("%d ", column);
    return text;
}

bool IsChosen(const QString &choiceText, int position) {
    // The blanks around the number stop 1 from matching inside 12. The added outer blanks replace
    // the one that RTrim in LoadChoice cuts off; without them the last chosen column would not be
    // found.
    return (QLatin1Char(' ') + choiceText + QLatin1Char(' ')).contains(CFormat(" %d ", position));
}

QString LoadChoice(platform::Database *db, int nFlag, int nForm) {
    return QueryStringValue(
        *db, QStringLiteral("Select RTrim(CsVal) From SysCsTab Where Cs=? And CsN=? And CsNa=?"),
        {kCsColumnChoice, nFlag, QString::number(nForm)});
}

void SaveChoice(platform::Database *db, int nFlag, int nForm, const QList<int> &chosen) {
    const QString form = QString::number(nForm);
    platform::ScopedTransaction trans(db);
    // Deleting first leaves one row per form and kind, even when the choice was saved before.
    db->Execute(QStringLiteral("Delete From SysCsTab Where Cs=? And CsN=? And CsNa=?"),
                {kCsColumnChoice, nFlag, form}, platform::dbFailOnError);
    db->Execute(QStringLiteral("Insert Into SysCsTab(Cs,CsN,CsNa,CsVal) Values(?,?,?,?)"),
                {kCsColumnChoice, nFlag, form, ChoiceText(chosen)}, platform::dbFailOnError);
    trans.Commit();
}

QString DocumentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? platform::HomeFolder() : documents;
}

// "A:\LIST.TXT" becomes LIST.TXT in the documents folder, and "a:\" counts too. Other names come
// back unchanged. For a floppy name the documents folder is created when it does not exist yet.
QString ProposedPath(const QString &textFileName) {
    static const QString floppy = QStringLiteral("A:\\");
    if (!textFileName.startsWith(floppy, Qt::CaseInsensitive))
        return textFileName;
    const QString folder = DocumentsFolder();
    QDir().mkpath(folder);
    QString name = textFileName.mid(floppy.size());
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QDir(folder).filePath(name);
}

} // namespace gridtext
