// The report functions of formulas: the report's folder and names, the cell being computed,
// column letters, sums, counts and single cells of reports.
#include "reports/BbCellTable.h"
#include "reports/BbDataType.h"

#include "app/DataAccess.h"
#include "app/GeneralTools.h"
#include "app/Money.h"
#include "app/ReportCells.h"
#include "app/TextChecks.h"
#include "platform/db/Database.h"
#include "platform/text/QuotedItems.h"
#include "ui/CaculateChild.h"

#include <cmath>

namespace {

using Eval = CCaculateChild;

// Strips only spaces, tabs, carriage returns and line feeds from both ends. Other Unicode blanks
// stay, which is narrower than QString::trimmed().
QString Trimmed(const QString &text) {
    int b = 0, e = int(text.size());
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// Without a main report the name is empty, so FunctionDir then starts from an empty path instead
// of failing.
QString MainReportName(const Eval *eval) {
    return eval->m_mainTable ? eval->m_mainTable->GetName() : QString();
}

// dir: the main report's path (or the second argument) with `levels` elements taken off.
bool FunctionDir(Eval *eval, const QString &args, QString &result, int *type) {
    // Both arguments may be left blank: a blank first one takes no levels off, and a blank second
    // one keeps the main report's path.
    const int count = Eval::CountArguments(args);
    if (count > 2) {
        eval->SetError(Eval::kErrTooManyArguments);
        return false;
    }
    int levels = 0;
    if (count >= 1 && Eval::HasText(Eval::GetArgument(args, 0))) {
        QString value;
        int t = Eval::kNumber;
        if (!eval->EvaluateArgument(args, 0, value, &t))
            return false;
        if (t != Eval::kNumber) {
            eval->SetError(Eval::kErrType);
            return false;
        }
        // The fraction is cut off, so 1.9 removes one element. With zero or a negative number the
        // loop below doesn't run and the path stays whole.
        levels = int(std::trunc(Eval::ScanNumber(value)));
    }
    QString path = MainReportName(eval);
    if (count == 2 && Eval::HasText(Eval::GetArgument(args, 1))) {
        int t = Eval::kText;
        if (!eval->EvaluateArgument(args, 1, path, &t))
            return false;
    }
    CGeneralTools tools;
    for (int i = 0; i < levels; ++i)
        path = tools.GetFolderOfPath(path);
    result = path;
    *type = Eval::kText;
    return true;
}

// dirt: the last element of dir's path.
bool FunctionDirt(Eval *eval, const QString &args, QString &result, int *type) {
    // FunctionDir handles the arguments and reports their errors; only the last element of its
    // path is kept here.
    QString path;
    if (!FunctionDir(eval, args, path, type))
        return false;
    QString normal = path;
    // The prefix test below compares with forward slashes, so backslashes are turned first.
    normal.replace(u'\\', u'/');
    const QString folder = CGeneralTools().GetFolderOfPath(path);
    // With path "a/b/c" and folder "a/b" the text after the folder and its slash is kept, "c". A
    // folder that isn't a literal prefix, for instance because it is spelled with other
    // separators, falls to the last branch, which cuts after the last slash.
    if (!folder.isEmpty() && normal.startsWith(folder) && normal.size() > folder.size() &&
        normal[folder.size()] == u'/')
        result = normal.mid(folder.size() + 1);
    else if (folder.isEmpty() && normal.startsWith(u'/'))
        result = normal.mid(1);
    else
        result = folder.isEmpty() ? normal : normal.mid(normal.lastIndexOf(u'/') + 1);
    *type = Eval::kText;
    return true;
}

// dirn: the last element as a number, so "007" gives 7. An element that isn't all digits, such as
// "3a", is a type error.
bool FunctionDirn(Eval *eval, const QString &args, QString &result, int *type) {
    if (!FunctionDirt(eval, args, result, type))
        return false;
    if (!IsAllDigits(result)) {
        eval->SetError(Eval::kErrType);
        return false;
    }
    // An empty element that got past the digit test counts as 0.
    result = CCaculate::CanonicalNumberText(result.isEmpty() ? 0.0 : result.toDouble());
    *type = Eval::kNumber;
    return true;
}

// bbna: the name a year file's catalogue keeps for a report's sub-table.
bool FunctionBbna(Eval *eval, const QString &args, QString &result, int *type) {
    if (!eval->CheckArgumentRange(args, 0, 1))
        return false;
    QString reference;
    int t = Eval::kText;
    // Without an argument the reference is what dir(1) gives, the main report's path with its last
    // element taken off.
    if (!Eval::HasText(Eval::GetArgument(args, 0))) {
        if (!FunctionDir(eval, QStringLiteral("1"), reference, &t))
            return false;
    } else if (!eval->EvaluateArgument(args, 0, reference, &t)) {
        return false;
    }
    CGeneralTools tools;
    QString root, rest;
    int report = 0;
    if (tools.SplitYearPath(reference, root, &report, rest) != 1)
        return false;
    platform::Database *db = eval->GetYearDb();
    result.clear();
    // With no open year file the function still succeeds and answers empty text.
    if (db && db->IsOpen()) {
        // The catalogue is searched with backslashes between the parts of a sub-number, so "2/1"
        // has to be looked up as "2\1".
        rest.replace(u'/', u'\\');
        // The aggregates make the query return one row even when nothing matches, and iif turns
        // the null Max into empty text.
        result = QueryStringValue(
            *db, QStringLiteral("Select iif(Count(*)>0,Max(sNa),'') From bbinfo7 Where nNo=? And sSubNo=?"),
            {report, rest});
    }
    *type = Eval::kText;
    return true;
}

// char: the column letters for a one-based column number.
bool FunctionChar(Eval *eval, const QString &args, QString &result, int *type) {
    if (!eval->CheckArgumentCount(args, 1))
        return false;
    QString value;
    int t = Eval::kNumber;
    if (!eval->EvaluateArgument(args, 0, value, &t))
        return false;
    if (t != Eval::kNumber) {
        eval->SetError(Eval::kErrType);
        return false;
    }
    // An empty value counts as 1, the first column. The number is one-based and the letter helper
    // takes an index, so 28 asks for index 27. Below 1 the answer is empty text, not an error.
    const int n = value.isEmpty() ? 1 : int(std::trunc(Eval::ScanNumber(value)));
    result = n >= 1 ? ColumnIndexToLetters(n - 1) : QString();
    *type = Eval::kText;
    return true;
}

// Makes the named report current: blank is the main report (-201 without one).
bool SelectNamedReport(Eval *eval, const QString &name) {
    QString target = Trimmed(name);
    if (target.isEmpty()) {
        if (!eval->m_mainTable) {
            eval->SetError(Eval::kErrNoDefaultReport);
            return false;
        }
        target = eval->m_mainTable->GetName();
    }
    // On success the callers read the chosen report from m_currentTable, so they must call this
    // before they touch any cell.
    return eval->SelectReport(target);
}

// A cell's value in millionths. Figures are shown with thousands separators ("1,000.50"), and
// they count in full, as in the totals of the grid forms; any other text counts its leading
// number, 0 when it has none.
std::int64_t CellMillionths(const QString &text) {
    // The exact parse comes first because it takes the separators: "1,000.50" gives 1000500000
    // units. The number scan is only the fallback, and a value that can't be rounded to units
    // counts 0.
    if (const std::optional<ExactDecimal<6>> exact = ExactDecimal<6>::Parse(text))
        return exact->Units();
    std::int64_t units = 0;
    return RoundToUnits(Eval::ScanNumber(text), 6, units) ? units : 0;
}

// Adds the cells of one area of one report, in millionths (sum) or one per cell (count). The
// condition, unless "1", is evaluated for each cell with horz() and vert() naming it.
bool AddArea(Eval *eval, const QString &report, const int cell1[2], const int cell2[2],
             const QString &condition, bool counting, __int128 &total) {
    if (!SelectNamedReport(eval, report))
        return false;
    // The loop keeps its own handle, so it goes on reading this report even if another becomes
    // current while a condition is evaluated.
    const ReportCellsPtr table = eval->m_currentTable;
    // The corners may come in either order and are clipped to the table: columns 9 and 3 of a
    // five-column table become 3 to 4. An area wholly outside gives an empty range, adds nothing
    // and still succeeds.
    const int colFrom = qMax(0, qMin(cell1[0], cell2[0]));
    const int colTo = qMin(table->GetColCount() - 1, qMax(cell1[0], cell2[0]));
    const int rowFrom = qMax(0, qMin(cell1[1], cell2[1]));
    const int rowTo = qMin(table->GetRowCount() - 1, qMax(cell1[1], cell2[1]));
    const bool always = Trimmed(condition).isEmpty() || Trimmed(condition) == u"1";
    // Compiled once and evaluated for each cell, which saves parsing the condition again every
    // time.
    const CFormula compiled = always ? CFormula() : eval->Compile(condition);
    for (int row = rowFrom; row <= rowTo; ++row) {
        for (int col = colFrom; col <= colTo; ++col) {
            // The position must be set before the condition is evaluated, since horz() and vert()
            // answer from these two fields.
            eval->m_nCalcCol = col;
            eval->m_nCalcRow = row;
            if (!always) {
                std::unique_ptr<CCaculate> temp = eval->CreateTemporary();
                QString value;
                int t = Eval::kNumber;
                if (!temp->Evaluate(value, &t, compiled)) {
                    eval->TakeErrorFrom(temp.get());
                    return false;
                }
                if (t != Eval::kNumber) {
                    eval->SetError(Eval::kErrType);
                    return false;
                }
                // Zero leaves the cell out; any other number, negative ones too, takes it in.
                if (Eval::ScanNumber(value) == 0)
                    continue;
            }
            if (counting) {
                // Counting doesn't look at the cell's content, so empty cells count as well.
                total += 1;
                continue;
            }
            // Adding whole millionths keeps the total free of binary rounding: 0.1 and 0.2 add as
            // 100000 and 200000.
            total += CellMillionths(table->GetValueText(col, row));
        }
    }
    return true;
}

// sum and count: each area is added for each report, so two areas and three reports make six
// AddArea calls on one total. Overlapping areas are not merged; a cell lying in two of them is
// added twice.
bool FunctionSum(Eval *eval, const QString &args, bool counting, QString &result, int *type) {
    if (!eval->CheckArgumentRange(args, 1, 3))
        return false;
    const QStringList areas = platform::SplitQuotedItems(Eval::GetArgument(args, 0));
    const QStringList reports = platform::SplitQuotedItems(Eval::GetArgument(args, 1));
    const QString condition = Eval::GetArgument(args, 2);
    __int128 total = 0;
    for (const QString &reportItem : reports) {
        QString report;
        int t = Eval::kText;
        // A blank item leaves the name empty, which SelectNamedReport takes as the main report.
        if (Eval::HasText(reportItem) && !eval->EvaluateOnTemporary(reportItem, report, &t))
            return false;
        for (const QString &areaItem : areas) {
            QString area;
            if (!eval->EvaluateOnTemporary(areaItem, area, &t))
                return false;
            int cell1[2], cell2[2];
            // The order matters: the corners are filled in by the parse, so AddArea may run only
            // after it succeeded.
            if (!eval->ParseCellArea(Trimmed(area), cell1, cell2) ||
                !AddArea(eval, report, cell1, cell2, condition, counting, total))
                return false;
        }
    }
    // The sum becomes floating point only here, once: 300000 millionths give 0.3.
    result = counting ? QString::number(static_cast<qint64>(total))
                      : CCaculate::CanonicalNumberText(static_cast<double>(total) / 1e6);
    // A count of nothing is answered as empty text, still typed as a number; a sum of 0 keeps its
    // figure.
    if (counting && total == 0)
        result.clear();
    *type = Eval::kNumber;
    return true;
}

// get: one cell of one report, as a number when its text is numeric and otherwise as text.
bool FunctionGet(Eval *eval, const QString &args, QString &result, int *type) {
    if (!eval->CheckArgumentRange(args, 1, 2))
        return false;
    const QString cellArg = Eval::GetArgument(args, 0);
    int cell1[2], cell2[2];
    QString cell;
    int t = Eval::kText;
    if (platform::SplitQuotedItems(cellArg).size() > 1) {
        eval->SetError(Eval::kErrCellArea);
        return false;
    }
    if (!eval->EvaluateOnTemporary(cellArg, cell, &t))
        return false;
    cell = Trimmed(cell);
    // The parser accepts areas too, so a colon is refused first; get takes a single cell, and only
    // cell1 is used below.
    if (cell.contains(u':') || !eval->ParseCellArea(cell, cell1, cell2)) {
        eval->SetError(Eval::kErrCellArea);
        return false;
    }
    const QString reportArg = Eval::GetArgument(args, 1);
    if (platform::SplitQuotedItems(reportArg).size() > 1) {
        eval->SetError(Eval::kErrTooManyFiles);
        return false;
    }
    QString report;
    if (Eval::HasText(reportArg) && !eval->EvaluateOnTemporary(reportArg, report, &t))
        return false;
    if (!SelectNamedReport(eval, report))
        return false;
    const ReportCellsPtr table = eval->m_currentTable;
    // The indexes are zero-based, so one equal to the count is already outside. Unlike AddArea,
    // which clips, a cell outside the table fails the call.
    if (cell1[0] >= table->GetColCount() || cell1[1] >= table->GetRowCount())
        return false;
    const QString text = table->GetValueText(cell1[0], cell1[1]);
    if (IsNumericText(text, 0, 0)) {
        result = CCaculate::CanonicalNumberText(Eval::ScanNumber(text));
        *type = Eval::kNumber;
    } else {
        result = text;
        *type = Eval::kText;
    }
    return true;
}

// Shared by horz, vert, col and row: turns a zero-based index into the one-based number formulas
// use, so index 0 gives 1.
bool Position(Eval *eval, const QString &args, int value, QString &result, int *type) {
    if (!eval->CheckArgumentCount(args, 0))
        return false;
    result = QString::number(value + 1);
    *type = Eval::kNumber;
    return true;
}

} // namespace

void CBbDataType::AddFetchFunctions(CFetchFunctionTable &table) {
    // Every report function answers 1 when evaluated and -1 when it failed.
    using Body = bool (*)(Eval * eval, const QString &name, const QString &args, QString &result, int *type);
    // The bodies are plain function pointers, so the lambdas passed below can't capture anything;
    // all they need comes through their parameters.
    const auto add = [&table](const char *name, Body body) {
        table.Add(QLatin1String(name), [body](const CFetchCall &c, QString &result, int *type) {
            return body(c.eval, c.name, c.args, result, type) ? 1 : -1;
        });
    };
    add("dir", [](Eval *e, const QString &, const QString &a, QString &r, int *t) {
        return FunctionDir(e, a, r, t);
    });
    add("dirt", [](Eval *e, const QString &, const QString &a, QString &r, int *t) {
        return FunctionDirt(e, a, r, t);
    });
    add("dirn", [](Eval *e, const QString &, const QString &a, QString &r, int *t) {
        return FunctionDirn(e, a, r, t);
    });
    add("bbna", [](Eval *e, const QString &, const QString &a, QString &r, int *t) {
        return FunctionBbna(e, a, r, t);
    });
    // horz and vert follow the cell AddArea is visiting, while col and row read the separate main
    // position. A condition can therefore compare the visited column with the main one.
    add("horz", [](Eval *e, const QString &, const QString &a, QString &r, int *t) {
        return Position(e, a, e->m_nCalcCol, r, t);
    });
    add("vert", [](Eval *e, const QString &, const QString &a, QString &r, int *t) {
        return Position(e, a, e->m_nCalcRow, r, t);
    });
    add("col", [](Eval *e, const QString &, const QString &a, QString &r, int *t) {
        return Position(e, a, e->m_nMainCol, r, t);
    });
    add("row", [](Eval *e, const QString &, const QString &a, QString &r, int *t) {
        return Position(e, a, e->m_nMainRow, r, t);
    });
    add("char", [](Eval *e, const QString &, const QString &a, QString &r, int *t) {
        return FunctionChar(e, a, r, t);
    });
    // sum and count share one body; only the flag differs.
    add("sum", [](Eval *e, const QString &, const QString &a, QString &r, int *t) {
        return FunctionSum(e, a, false, r, t);
    });
    add("count", [](Eval *e, const QString &, const QString &a, QString &r, int *t) {
        return FunctionSum(e, a, true, r, t);
    });
    add("get", [](Eval *e, const QString &, const QString &a, QString &r, int *t) {
        return FunctionGet(e, a, r, t);
    });
    // One body serves both names and tells them apart by the name it is called with. The answer is
    // a single character, code 20 or 21, typed as text; it is set even when the argument check
    // fails, and the return value carries the failure.
    const Body page = [](Eval *e, const QString &name, const QString &a, QString &r, int *t) {
        const bool ok = e->CheckArgumentCount(a, 0);
        r = QChar(name == u"page" ? 20 : 21);
        *t = CCaculate::kText;
        return ok;
    };
    add("page", page);
    add("totalpage", page);
}
