// The summary program, the summary text of a report and the source list.
#include "reports/ReportSummary.h"
#include "app/DbErrorText.h"

#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "platform/message/MessageService.h"
#include "platform/settings/Paths.h"
#include "reports/BbCatalogRecord.h"
#include "reports/BbCellTable.h"
#include "reports/BbUndo.h"
#include "reports/ReportRegions.h"
#include "reports/TqbbDoc.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

namespace {

constexpr QChar kSettingsMark = QChar(27);

const QString kBegin = QStringLiteral("开始");
const QString kEnd = QStringLiteral("结束");
// The keywords of a block, in the order of CBlock's values.
const QStringList &Keywords() {
    static const QStringList words = {QStringLiteral("文件"), QStringLiteral("账套位置"),
                                      QStringLiteral("年度"), QStringLiteral("母表号"),
                                      QStringLiteral("子表号")};
    return words;
}
enum { kFile, kFolders, kYears, kReports, kSubTables, kKeywordCount };

struct CBlock {
    QString values[kKeywordCount];
    int lines[kKeywordCount] = {};
};

QString LineError(int line, const QString &what) {
    return QStringLiteral("第%1行错误：\n\n").arg(line) + what;
}

bool AllDigits(const QString &text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// "a" or "a:b" into its bounds; false when a bound is not all digits (or not four of them for
// years) or the first is above the second.
bool ParseRange(const QString &item, bool years, qint64 &from, qint64 &to) {
    const QStringList bounds = item.split(QLatin1Char(':'));
    if (bounds.size() > 2)
        return false;
    const QString a = bounds.first(), b = bounds.last();
    if (!AllDigits(a) || !AllDigits(b) || (years && (a.size() != 4 || b.size() != 4)) || a.size() > 9 ||
        b.size() > 9)
        return false;
    from = a.toLongLong();
    to = b.toLongLong();
    return from <= to;
}

// Folders are written with "\" or "/", may hold "." and "..", and may differ in case from the
// folders here (programs travel with report files between systems).
QString FolderPath(const QString &folder) {
    return platform::ResolveNamedFile(folder);
}

// A plain number text as cells hold them ("-12.5"); the empty text counts as one.
bool IsNumberText(const QString &text) {
    const QString t = text.trimmed();
    int i = (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) ? 1 : 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t.at(i) == QLatin1Char('.') && !point)
            point = true;
        else if (t.at(i) < QLatin1Char('0') || t.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool GenerateBlock(const CBlock &block, const CSummaryContext &context, QStringList &references) {
    auto value = [&](int k, const QString &fallback) {
        return block.values[k].isEmpty() ? fallback : block.values[k];
    };
    const QString yearName = QFileInfo(context.strYearFile).fileName();
    const QString extension = value(kFile, context.strExtension);
    const QString folders = value(kFolders, QFileInfo(context.strYearFile).absolutePath());
    const QString years = value(kYears, yearName.right(8).left(4));
    const QString reports = value(kReports, QString::number(context.nReportNo));
    const QString subTables = value(kSubTables, context.strSubNo);
    const QString subTail = context.strSubNo.mid(context.strSubNo.lastIndexOf(QLatin1Char('\\')) + 1);

    QStringList allFolders;
    for (const QString &item : folders.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString root = FolderPath(item);
        allFolders << root;
        QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        QStringList below;
        while (it.hasNext())
            below << it.next();
        below.sort();
        allFolders << below;
    }
    for (const QString &folder : allFolders) {
        for (const QString &yearItem : years.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            qint64 first = 0, last = 0;
            if (!ParseRange(yearItem, true, first, last)) {
                platform::ReportError(LineError(block.lines[kYears] + 1, QStringLiteral("年度错误！")));
                return false;
            }
            for (qint64 year = first; year <= last; ++year) {
                const QString file = platform::ResolveNamedFile(
                    folder + QLatin1Char('/') + QString::number(year) + QLatin1Char('.') + extension);
                if (!QFileInfo(file).isFile())
                    continue;
                platform::Database db;
                try {
                    db.Open(file, true);
                } catch (const platform::DbError &e) {
                    platform::Inform(DbFailureText(QStringLiteral("打开数据库%1失败！").arg(file), e));
                    continue;
                }
                for (const QString &reportItem : reports.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                    qint64 from = 0, to = 0;
                    if (!ParseRange(reportItem, false, from, to)) {
                        platform::ReportError(
                            LineError(block.lines[kReports] + 1, QStringLiteral("母表号错误！")));
                        return false;
                    }
                    for (qint64 n = from; n <= to; ++n) {
                        for (const QString &subItem : subTables.split(QLatin1Char(';'))) {
                            QString pattern = subItem.trimmed();
                            pattern.replace(QLatin1Char('.'), context.strSubNo);
                            pattern.replace(QStringLiteral("#XH"), subTail, Qt::CaseInsensitive);
                            if (pattern.isEmpty())
                                continue;
                            CBbCatalogRecordArray rows;
                            try {
                                // The report's own row (no sub-table number) holds no values to add.
                                // A Like pattern cannot be bound: it enters the statement quoted.
                                const QString tail =
                                    QStringLiteral("Where nNo=? And sSubNo<>'' And ") +
                                    platform::LikePattern(QStringLiteral("Rtrim(sSubNo)"), pattern) +
                                    QStringLiteral(" Order By sSubNo");
                                CBbCatalogRecord::LoadCatalog(tail, {QVariant(n)}, rows, db);
                            } catch (const platform::DbError &e) {
                                platform::Inform(
                                    DbFailureText(QStringLiteral("打开数据库%1失败！").arg(file), e));
                                break;
                            }
                            for (const CBbCatalogRecord &row : rows)
                                references << file + QLatin1Char('\\') + QString::number(n) +
                                                  QLatin1Char('\\') + row.sSubNo.trimmed();
                        }
                    }
                }
            }
        }
    }
    return true;
}

} // namespace

CSummarySettings CReportSummary::ReadSummaryText(const QString &text) {
    CSummarySettings s;
    const int mark = text.indexOf(kSettingsMark);
    if (mark == 3) {
        s.nScale = qBound(0, text.at(0).digitValue(), 6);
        s.nDecimals = qBound(0, text.at(1).digitValue(), 6);
        s.bClear = text.at(2).digitValue() > 0 ? 1 : 0;
    }
    s.strProgram = mark >= 0 ? text.mid(mark + 1) : text;
    return s;
}

QString CReportSummary::MakeSummaryText(const CSummarySettings &s) {
    if (s.IsDefault())
        return s.strProgram;
    return QString::number(s.nScale) + QString::number(s.nDecimals) + QString::number(s.bClear) +
           kSettingsMark + s.strProgram;
}

QString CReportSummary::TemplateProgram(const QString &extension) {
    return QStringLiteral("开始\r\n  文件 ") + extension +
           QStringLiteral(" //在此输入要汇总的文件类型标识\r\n"
                          "  账套位置  //请在此处输入要汇总的账套位置\r\n"
                          "  年度    //请在此处输入要汇总的年份\r\n"
                          "  母表号  //请在此处输入要汇总的母表号\r\n"
                          "  子表号  //请在此处输入要汇总的子表号\r\n"
                          "结束\r\n");
}

QString CReportSummary::StoredSummaryText(const QString &text, const QString &extension) {
    auto trim = [](const QString &t) { return t.trimmed(); };
    const QString trimmed = trim(text);
    return trimmed.compare(trim(TemplateProgram(extension)), Qt::CaseInsensitive) == 0 ? QString() : trimmed;
}

QString CReportSummary::ScaleLabel(int scale) {
    static const QStringList labels = {QStringLiteral("不缩小"), QStringLiteral("十  倍"),
                                       QStringLiteral("一百倍"), QStringLiteral("一千倍"),
                                       QStringLiteral("一万倍"), QStringLiteral("十万倍"),
                                       QStringLiteral("百万倍")};
    return labels.value(scale);
}

void CReportSummary::RemoveDuplicates(QStringList &references) {
    QSet<QString> seen;
    QStringList kept;
    for (const QString &r : references)
        if (!seen.contains(r.toLower())) {
            seen.insert(r.toLower());
            kept << r;
        }
    references = kept;
}

QStringList CReportSummary::ParseSourceList(const QString &text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    QStringList references;
    for (const QString &line : t.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            references << line.trimmed();
    RemoveDuplicates(references);
    return references;
}

bool CReportSummary::RunProgram(const QString &program, const CSummaryContext &context,
                                QStringList &references) {
    // Letters keep their case: folder and file names are compared exactly by the file system.
    QString t = program;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));

    int line = 0;
    bool inBlock = false, blockComment = false, lineComment = false;
    int keyword = -1;
    CBlock block;
    bool ok = true;
    for (int i = 0; i < t.size() && ok; ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            lineComment = false;
            continue;
        }
        if (blockComment) {
            if (t.mid(i, 2) == QLatin1String("*/")) {
                blockComment = false;
                ++i;
            }
            continue;
        }
        if (lineComment)
            continue;
        if (t.mid(i, 2) == QLatin1String("//")) {
            lineComment = true;
            continue;
        }
        if (t.mid(i, 2) == QLatin1String("/*")) {
            blockComment = true;
            ++i;
            continue;
        }
        if (t.mid(i, kBegin.size()) == kBegin) {
            if (inBlock) {
                platform::ReportError(LineError(line + 1, QStringLiteral("“开始”无“”配对！")));
                ok = false;
                break;
            }
            inBlock = true;
            block = CBlock();
            keyword = -1;
            i += int(kBegin.size()) - 1;
            continue;
        }
        if (t.mid(i, kEnd.size()) == kEnd) {
            if (!inBlock) {
                platform::ReportError(LineError(line + 1, QStringLiteral("“结束”无“开始”配对！")));
                ok = false;
                break;
            }
            if (!GenerateBlock(block, context, references))
                ok = false;
            inBlock = false;
            keyword = -1;
            i += int(kEnd.size()) - 1;
            continue;
        }
        int found = -1;
        for (int k = 0; k < kKeywordCount && found < 0; ++k)
            if (t.mid(i, Keywords().at(k).size()) == Keywords().at(k))
                found = k;
        if (found >= 0) {
            keyword = found;
            block.lines[found] = line;
            i += int(Keywords().at(found).size()) - 1;
            continue;
        }
        if (c == QLatin1Char(' '))
            continue;
        if (keyword < 0) {
            platform::ReportError(LineError(line + 1, QStringLiteral("无先导词！")));
            ok = false;
            break;
        }
        block.values[keyword] += c;
    }
    RemoveDuplicates(references);
    return ok;
}

QString CReportSummary::TargetText(const CTqbbDoc &doc) {
    if (doc.m_nStorage == CTqbbDoc::StorageDatabase) {
        if (doc.m_nReportNo < 1)
            return QString();
        return doc.m_strSubNo.isEmpty() ? doc.m_data.sNa
                                        : doc.m_data.sNa + QLatin1Char('\\') + doc.m_strSubNo;
    }
    return doc.m_bSubTable ? doc.m_strSubTablePath : doc.m_strReportPath;
}

bool CReportSummary::CanSummarise(const CTqbbDoc &doc) {
    return doc.m_nStorage == CTqbbDoc::StorageDatabase && doc.m_nReportNo >= 0 && !doc.m_strSubNo.isEmpty();
}

void CReportSummary::MakeTargetTable(const CTqbbDoc &doc, CBbCellTable &target) {
    QStringList values;
    doc.GetLayerTexts(values, ValuesLayer(doc));
    target.SetCells(TargetText(doc), doc.m_data.nRowNum, doc.m_data.nColNum, values);
}

int CReportSummary::Summarise(CBbCellTable &target, bool targetIsSubTable, const QList<CBbPair> &numFormats,
                              const QStringList &references, const CSummarySettings &settings) {
    if (references.isEmpty()) {
        platform::ReportError(QStringLiteral("无可汇总的报表！"));
        return SummaryNoSource;
    }
    // The target is checked before anything is cleared.
    if (!targetIsSubTable) {
        platform::ReportError(QStringLiteral("目标表号有误！"));
        return SummaryBadTarget;
    }
    // Everything goes into a copy: the target changes only once every source is added.
    QStringList cells = target.GetCells();
    if (settings.bClear) {
        for (int i = 0; i < cells.size(); ++i)
            if (numFormats.value(i, CTqbbData::kDefaultNumFormat).first >= 0 && IsNumberText(cells.at(i)))
                cells[i].clear();
    }
    CBbCellTable sums;
    sums.SetCells(target.GetName(), target.GetRowCount(), target.GetColCount(), cells);
    for (const QString &reference : references) {
        CBbCellTable source;
        bool loaded = false;
        QString reason; // the database's, when a year file would not open
        try {
            loaded = source.LoadReport(reference);
        } catch (const platform::DbError &e) {
            reason = DbErrorText(e) + QLatin1Char('\n');
        }
        if (!loaded) {
            if (platform::AskYesNo(reference + QStringLiteral("\n无法打开此报表！") +
                                       (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason) +
                                       QStringLiteral("继续吗？"),
                                   platform::MB_ICONQUESTION))
                continue;
            return SummaryStopped;
        }
        if (source.GetRowCount() != sums.GetRowCount() || source.GetColCount() != sums.GetColCount()) {
            const QString question =
                QStringLiteral("源 报 表：") + reference +
                QStringLiteral("\n\t%1行\t%2栏\n")
                    .arg(QString::number(source.GetRowCount()), QString::number(source.GetColCount())) +
                QStringLiteral("目标报表：") + target.GetName() +
                QStringLiteral("\n\t%1行\t%2栏\n")
                    .arg(QString::number(sums.GetRowCount()), QString::number(sums.GetColCount())) +
                QStringLiteral("本报表和目标报表的行、栏不相等，\n\t本报表参与汇总吗？");
            if (!platform::AskYesNo(question, platform::MB_ICONQUESTION))
                return SummaryStopped;
        }
        sums.AddScaledValues(source, numFormats, settings.nScale, settings.nDecimals);
    }
    target.SetCells(target.GetName(), target.GetRowCount(), target.GetColCount(), sums.GetCells());
    return SummaryDone;
}

void CReportSummary::WriteBack(CTqbbDoc &doc, const CBbCellTable &target) {
    CTqbbData &d = doc.m_data;
    const CTqbbData before = d;
    doc.m_nEditState = ValuesLayer(doc);
    doc.SetLayerTexts(target.GetCells(), doc.m_nEditState);
    CBbRect changed;
    const QString old = d.DiffCells(before, changed);
    if (!old.isEmpty())
        doc.PushUndo(CBbUndoStep(0, changed.left, changed.top, doc.m_nEditState, CBbUndoStep::KindBlock, old),
                     false, true, true);
}

bool CReportSummary::SaveSettings(CTqbbDoc &doc, const CSummarySettings &settings, const QString &openingText,
                                  bool ask, const QString &extension) {
    const QString text = MakeSummaryText(settings);
    if (text == openingText)
        return false;
    if (ask && !platform::AskYesNo(QStringLiteral("汇总程序被改变，认可吗？"), platform::MB_ICONQUESTION))
        return false;
    doc.m_nChangeCounters[9] = 1;
    doc.m_data.sLongText = StoredSummaryText(text, extension);
    return true;
}
