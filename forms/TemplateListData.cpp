// The template list's work on the stored forms; see the header.
#include "forms/TemplateListData.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/FrameworkApp.h"
#include "app/LogWriter.h"
#include "app/ShownRow.h"
#include "app/SysCsRecord.h"
#include "app/SystemTables.h"
#include "forms/FormDataType.h"
#include "forms/FormDefinition.h"
#include "forms/FormMessages.h"
#include "forms/FormPageSettings.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/message/ActionReport.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <climits>

namespace templatelist {

namespace {

constexpr int kOpFormTemplate = 14;
const QString kCopyPrefix = QStringLiteral("复件_");

QString CopyName(const QString &name) {
    return name.startsWith(kCopyPrefix) ? name : kCopyPrefix + name;
}

struct StoredForm {
    CFormDefinition def;
    CFormPageSettings settings;
};

bool LoadStored(platform::Database &db, int nFlag, int nForm, StoredForm &out,
                const QList<CTqDataType *> *modules) {
    out.def.SetKeys(&db, nFlag, nForm);
    if (!out.def.LoadAll())
        return false;
    out.settings.m_pModules = modules;
    out.settings.Load(&db, nFlag, QString::number(nForm));
    return true;
}

// Every stored row of a form, in all the tables its definition and page settings take: what a
// replace is asked about, read with no lock held and compared again under the write lock.
QStringList StoredFormRows(platform::Database &db, int nFlag, int nForm) {
    QStringList rows;
    const QString mode = QString::number(nForm);
    const struct {
        const char *sql;
        QVariantList values;
    } tables[] = {
        {"SELECT * FROM TqFormList WHERE nFlag=? AND nForm=?", {nFlag, nForm}},
        {"SELECT * FROM TqFormFormula WHERE nFlag=? AND nForm=?", {nFlag, nForm}},
        {"SELECT * FROM TqFormTopWord WHERE nFlag=? AND nForm=?", {nFlag, nForm}},
        {"SELECT * FROM TqFormHeadNote WHERE nFlag=? AND nForm=?", {nFlag, nForm}},
        {"SELECT * FROM FIELDWIDTH WHERE nFlag=? AND RTrim(SFIELDMODE)=?", {nFlag, mode}},
        {"SELECT * FROM TQPAGESET WHERE nFlag=? AND SFIELDMODE=?", {nFlag, mode}},
        {"SELECT * FROM TQFONT WHERE nFlag=? AND SFIELDMODE=?", {nFlag, mode}},
    };
    for (const auto &table : tables) {
        QStringList found;
        platform::Recordset rs(&db);
        for (rs.Open(QString::fromLatin1(table.sql), table.values); !rs.IsEOF(); rs.MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs.GetFieldCount(); ++i)
                fields << rs.GetText(i);
            found << fields.join(QChar(u'\x1f'));
        }
        found.sort();
        rows << QString::fromLatin1(table.sql) << found;
    }
    return rows;
}

// The name a question about the form under a number gives: the stored one, else the listed one.
QString HeldName(platform::Database &db, int nFlag, int nForm, const QString &listed) {
    CFormDefinition held;
    held.SetKeys(&db, nFlag, nForm);
    return held.LoadListRow() ? held.sFna : listed;
}

// Writes the definition and its page settings under a form number, in one transaction. A new
// form whose number another form holds by the time the write lock is taken (another copy may
// store one while this one waits for it) goes under the next free number instead, taken under the
// same lock, so that no stored form is mixed with it. Given replacing (the stored rows the
// operator agreed to replace, as read when asked), the form stored under the number is replaced,
// only while it is still stored so under the lock; otherwise nothing is written and askAgain is
// set, so that the operator is asked about what is there now. The number used; -1, nothing
// written, when no number is free or when asked again.
int StoreAs(StoredForm &form, platform::Database &db, int nForm, int nOpen,
            const QStringList *replacing = nullptr, bool *askAgain = nullptr) {
    const int nFlag = form.def.nFlag;
    int target = nForm;
    CWriteRefusal refused;
    const bool stored = RunCheckedWrite(
        db, CWriteOutcome(kFormTemplateRows, {QString::number(nForm)}),
        [&]() -> CWriteRefusal {
            target = nForm;
            if (replacing)
                return StoredFormRows(db, nFlag, nForm) == *replacing ? CWriteRefusal()
                                                                      : CWriteRefusal::AskAgain();
            if (QueryCount(db, QStringLiteral("SELECT Count(*) FROM TqFormList WHERE nFlag=? AND nForm=?"),
                           {nFlag, nForm}) > 0)
                target = NextFreeForm(db, nFlag, nForm);
            return target < 0 ? CWriteRefusal(QStringLiteral("no free form number")) : CWriteRefusal();
        },
        [&] {
            if (replacing)
                CFormDefinition::Delete(nFlag, target, &db);
            form.def.SetKeys(&db, nFlag, target);
            form.def.nOpen = nOpen;
            form.def.Store();
            form.settings.Save(&db, nFlag, QString::number(target));
        },
        &refused);
    if (askAgain)
        *askAgain = refused.askAgain;
    return stored ? target : -1;
}

// The line a stored form leaves: "已存盘：文档模板“复件_汇总表”".
void ReportStored(const QStringList &names) {
    QStringList quoted;
    for (const QString &name : names)
        quoted << QStringLiteral("“") + name + QStringLiteral("”");
    platform::ReportAction(QStringLiteral("已存盘：文档模板") + quoted.join(QStringLiteral("、")));
}

bool SamePath(const QString &a, const QString &b) {
    return QFileInfo(a).absoluteFilePath().compare(QFileInfo(b).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

constexpr int kCsStructureFile = 9009;
const QString kStructureFileName = QStringLiteral("文档结构文件");

// The header of a structure file: its product and year, in its own parameter table.
QString HeaderText(int productNo, int year) {
    return QString::number(productNo) + QLatin1Char(' ') + QString::number(year);
}

void RememberPath(platform::Database *params, int which, const QString &path) {
    if (!params || !params->IsOpen())
        return;
    CSysCsRecord access(params);
    CSysCsRecord row;
    row.Set(kCsStructureFile, which, kStructureFileName, path);
    ScopedTransaction trans(params);
    access.Delete(kCsStructureFile, which);
    access.Insert(row, nullptr, platform::dbFailOnError);
    trans.Commit();
}

} // namespace

QString RememberedStructurePath(platform::Database *params, int which) {
    if (!params || !params->IsOpen())
        return QString();
    CSysCsRecord row;
    return CSysCsRecord(params).Find(kCsStructureFile, which, row) > 0 ? row.CsVal.trimmed() : QString();
}

bool ExportForms(CFormDataType &module, const QList<int> &rows, platform::Database &db, const QString &path,
                 int productNo, int year) {
    // The file is written beside the chosen one and takes its place only once it is complete.
    const QString temp = path + QStringLiteral(".tmp");
    QFile::remove(temp);
    bool ok = false;
    try {
        platform::Database transfer;
        transfer.Create(temp);
        CreateSystemTableSet(transfer);
        ScopedTransaction trans(&transfer);
        CSysCsRecord header;
        header.Set(kCsStructureFile, 0, kStructureFileName, HeaderText(productNo, year));
        CSysCsRecord(&transfer).Insert(header, nullptr, platform::dbFailOnError);
        int copied = 0;
        for (int row : rows) {
            int nFlag = 0;
            CTemplateFormItem item;
            StoredForm form;
            if (!module.GetFormAt(row, nFlag, item) ||
                !LoadStored(db, nFlag, item.nForm, form, module.GetModules()))
                continue;
            StoreAs(form, transfer, item.nForm, form.def.nOpen);
            ++copied;
        }
        trans.Commit();
        transfer.Close();
        if (copied == 0) {
            forms::Message(QStringLiteral("没有卸出文档结构！"), forms::kIconError);
        } else {
            QFile::remove(path);
            ok = QFile::rename(temp, path);
            if (ok)
                forms::Message(QStringLiteral("已成功地将文档结构卸出到文件：%1！").arg(path),
                               forms::kIconInformation);
            else
                forms::Message(QStringLiteral("写文件“%1”失败！").arg(path), forms::kIconError);
        }
    } catch (const platform::DbError &e) {
        forms::Message(QStringLiteral("建立临时数据库“%1”失败！\n%2").arg(temp, e.Text()), forms::kIconError);
    }
    if (QFile::exists(temp) && !QFile::remove(temp))
        forms::Message(QStringLiteral("删除临时数据库“%1”失败！").arg(temp), forms::kIconError);
    RememberPath(module.GetSystemDb(), 10, path);
    return ok;
}

namespace {

// What a structure file may hold at most: far more than any module has forms, far less than
// would keep the program reading for long.
constexpr int kMaxStructureForms = 1000;
constexpr int kMaxStructureRows = 100000;

const QString kFormsFullText = QStringLiteral("文档模板的序号已用完（最大为%1），不能再增加文档模板！");

// The tables a structure file is read from, header first.
const QStringList &StructureTables() {
    static const QStringList tables{QStringLiteral("SysCsTab"),       QStringLiteral("TqFormList"),
                                    QStringLiteral("TqFormFormula"),  QStringLiteral("TqFormTopWord"),
                                    QStringLiteral("TqFormHeadNote"), QStringLiteral("TQPAGESET"),
                                    QStringLiteral("TQFONT"),         QStringLiteral("FIELDWIDTH")};
    return tables;
}

// The structure the export gives these tables, read from a set made afresh in a scratch file.
const QHash<QString, platform::TableDef> &ExpectedStructure() {
    static const QHash<QString, platform::TableDef> expected = [] {
        QHash<QString, platform::TableDef> defs;
        QTemporaryDir dir;
        platform::Database scratch;
        scratch.Create(dir.filePath(QStringLiteral("structure.tmp")));
        CreateSystemTableSet(scratch);
        for (const QString &table : StructureTables())
            defs.insert(table.toUpper(), scratch.GetTableDef(table));
        return defs;
    }();
    return expected;
}

// Whether every column the export writes is in the file's table with its type and size.
bool SameStructure(const platform::TableDef &expected, const platform::TableDef &found) {
    for (const platform::FieldDef &want : expected.fields) {
        const auto it =
            std::find_if(found.fields.cbegin(), found.fields.cend(), [&](const platform::FieldDef &f) {
                return f.name.compare(want.name, Qt::CaseInsensitive) == 0;
            });
        if (it == found.fields.cend() || it->type != want.type ||
            (want.type == platform::JetType::Text && it->size != want.size))
            return false;
    }
    return true;
}

// A whole number read from a cell of a structure file; false for a text, a fraction or NULL.
bool WholeCell(const QVariant &v, qint64 *out) {
    if (v.typeId() != QMetaType::LongLong)
        return false;
    *out = v.toLongLong();
    return true;
}

// Checks a structure file before anything of it is taken: its tables (real tables, never views,
// with the columns the export writes and a bounded number of rows), its header, and the keys of
// its forms (whole numbers, form kinds of this module, numbers 0 to kMaxFormNumber, each once).
// Returns the reason of a refusal, empty when the file may be read; keys are its forms.
QString CheckStructureFile(platform::Database &transfer, const QString &path, CFormDataType &module,
                           int productNo, int year, QList<QPair<int, int>> &keys) {
    const QStringList present = transfer.GetTableNames();
    for (const QString &table : StructureTables()) {
        if (!present.contains(table, Qt::CaseInsensitive))
            return QStringLiteral("文档结构文件“%1”中没有数据表%2，不能载入！").arg(path, table);
        if (!SameStructure(ExpectedStructure().value(table.toUpper()), transfer.GetTableDef(table)))
            return QStringLiteral("文档结构文件“%1”中数据表%2的结构不对，不能载入！").arg(path, table);
        const int limit = table == u"TqFormList" ? kMaxStructureForms : kMaxStructureRows;
        if (QueryCount(transfer, QStringLiteral("SELECT Count(*) FROM ") + table) > limit)
            return QStringLiteral("文档结构文件“%1”中数据表%2的记录多于%3条，不能载入！")
                .arg(path, table, QString::number(limit));
    }
    CSysCsRecord header;
    if (CSysCsRecord(&transfer).Find(kCsStructureFile, 0, header) <= 0)
        return QStringLiteral("文件“%1”不是文档结构文件！").arg(path);
    if (header.CsVal.trimmed() != HeaderText(productNo, year))
        return QStringLiteral("文档结构文件“%1”不是本产品%2年度的，不能载入！")
            .arg(path, QString::number(year));
    platform::Recordset rs(&transfer);
    for (rs.Open(QStringLiteral("SELECT nFlag,nForm FROM TqFormList ORDER BY nFlag,nForm")); !rs.IsEOF();
         rs.MoveNext()) {
        qint64 nFlag = 0, nForm = 0;
        const bool whole = WholeCell(rs.GetValue(0), &nFlag) && WholeCell(rs.GetValue(1), &nForm);
        if (!whole || nForm < 0 || nForm > kMaxFormNumber)
            return QStringLiteral(
                       "文档结构文件“%1”中的文档模板编号（%2 %3）不对：序号应为0至%4的整数，不能载入！")
                .arg(path, rs.GetText(0), rs.GetText(1), QString::number(kMaxFormNumber));
        if (nFlag < INT_MIN || nFlag > INT_MAX || !module.FindTemplate(int(nFlag)))
            return QStringLiteral("文档结构文件“%1”中的文档模板（种类%2）不属于本模块，不能载入！")
                .arg(path, rs.GetText(0));
        const QPair<int, int> key{int(nFlag), int(nForm)};
        if (keys.contains(key))
            return QStringLiteral("文档结构文件“%1”中的文档模板（%2 %3）出现了多次，不能载入！")
                .arg(path, QString::number(key.first), QString::number(key.second));
        keys.append(key);
    }
    return QString();
}

} // namespace

bool ImportForms(CFormDataType &module, platform::Database &db, const QString &path, int productNo,
                 int year) {
    RememberPath(module.GetSystemDb(), 11, path);
    platform::Database transfer;
    QList<QPair<int, int>> keys;
    QString refusal;
    try {
        transfer.Open(path, true);
    } catch (const platform::DbError &e) {
        refusal = DbFailureText(QStringLiteral("文件“%1”不是文档结构文件！").arg(path), e);
    }
    try {
        if (refusal.isEmpty())
            refusal = CheckStructureFile(transfer, path, module, productNo, year, keys);
    } catch (const platform::DbError &e) {
        // A damaged file: its pages cannot be read.
        refusal = DbFailureText(QStringLiteral("文档结构文件“%1”已损坏，不能载入！").arg(path), e);
    }
    if (!refusal.isEmpty()) {
        forms::Message(refusal, forms::kIconError);
        return false;
    }
    if (keys.isEmpty()) {
        forms::Message(QStringLiteral("没有可载入的文档结构！"), forms::kIconError);
        return false;
    }
    QStringList storedNames;
    for (const auto &[nFlag, nForm] : keys) {
        StoredForm form;
        try {
            if (!LoadStored(transfer, nFlag, nForm, form, module.GetModules()))
                continue;
        } catch (const platform::DbError &e) {
            forms::Message(
                DbFailureText(QStringLiteral("文档结构文件“%1”中的文档模板（%2 %3）无法读取，未载入！")
                                  .arg(path, QString::number(nFlag), QString::number(nForm)),
                              e),
                forms::kIconError);
            continue;
        }
        // True when the form under the number changed after the question about it: it is asked again.
        const auto store = [&](int target, int nOpen, const QStringList *replacing = nullptr) {
            if (target < 0) {
                forms::Message(form.def.sFna + QStringLiteral("\n\n　　") +
                                   kFormsFullText.arg(kMaxFormNumber),
                               forms::kIconError);
                return false;
            }
            try {
                bool askAgain = false;
                if (StoreAs(form, db, target, nOpen, replacing, &askAgain) >= 0)
                    storedNames << form.def.sFna;
                else if (askAgain)
                    return true;
                else
                    forms::Message(form.def.sFna + QStringLiteral("\n\n　　") +
                                       kFormsFullText.arg(kMaxFormNumber),
                                   forms::kIconError);
            } catch (const platform::DbError &e) {
                forms::Message(form.def.sFna + QStringLiteral("\n\n　　未载入：") + DbErrorText(e),
                               forms::kIconError);
            }
            return false;
        };
        CTemplateFormItem existing;
        CTqDocTemplate *tpl = module.FindForm(existing, nFlag, nForm);
        if (!tpl) {
            // A number some stored form of the kind holds already is not taken over.
            const bool taken =
                QueryCount(db, QStringLiteral("SELECT Count(*) FROM TqFormList WHERE nFlag=? AND nForm=?"),
                           {nFlag, nForm}) > 0;
            store(taken ? NextFreeForm(db, nFlag, nForm) : nForm, form.def.nOpen);
            continue;
        }
        // The question is about the form stored under the number as it is read now; a Yes replaces
        // only that form, and is asked again when another copy changed or replaced it meanwhile.
        QString name = existing.strName;
        for (;;) {
            const QStringList asked = StoredFormRows(db, nFlag, nForm);
            const int answer = forms::Message(name + QStringLiteral("\n\n　　已存在，覆盖吗？"),
                                              forms::kYesNoCancel | forms::kIconQuestion);
            if (answer == forms::kAnswerYes) {
                if (store(nForm, existing.bUserForm ? kOpenUserForm : 0, &asked)) {
                    name = HeldName(db, nFlag, nForm, existing.strName);
                    continue;
                }
            } else if (answer == forms::kAnswerNo) {
                if (!tpl->m_bUserForms) {
                    forms::Message(existing.strName +
                                       QStringLiteral("\n\n　　系统不能产生该种文档模扳的复件！"),
                                   forms::kIconInformation);
                } else if (tpl->m_forms.isEmpty()) {
                    forms::Message(existing.strName + QStringLiteral("\n\n　　文档模扳异常！"),
                                   forms::kIconInformation);
                } else {
                    store(NextFreeForm(db, nFlag, tpl->m_forms.last().nForm), kOpenUserForm);
                }
            }
            break;
        }
    }
    if (!storedNames.isEmpty())
        ReportStored(storedNames);
    transfer.Close();
    forms::Message(QStringLiteral("已成功地从文件：%1中载入文档结构！").arg(path), forms::kIconInformation);
    return true;
}

int NextFreeForm(platform::Database &db, int nFlag, int after) {
    const qint64 highest = QueryIntValue(
        db, QStringLiteral("SELECT iif(Count(*)>0,Max(nForm),0) FROM TqFormList WHERE nFlag=?"), {nFlag});
    const qint64 next = std::max<qint64>(after, highest) + 1;
    return next > kMaxFormNumber ? -1 : int(next);
}

int AddCopy(CTqDocTemplate &tpl, platform::Database &db, CLogWriter &log,
            const QList<CTqDataType *> *modules) {
    if (tpl.m_forms.isEmpty())
        return -1;
    const CTemplateFormItem last = tpl.m_forms.last();
    StoredForm form;
    if (!LoadStored(db, tpl.m_nFlag, last.nForm, form, modules))
        return -1;
    // A stored form of the kind that the list does not show may hold the next number already:
    // the copy takes one that no form has.
    const int nForm = NextFreeForm(db, tpl.m_nFlag, last.nForm);
    if (nForm < 0) {
        forms::Message(kFormsFullText.arg(kMaxFormNumber), forms::kIconError);
        return -1;
    }
    form.def.sFna = CopyName(form.def.sFna);
    const int stored = StoreAs(form, db, nForm, kOpenUserForm);
    if (stored < 0) {
        forms::Message(kFormsFullText.arg(kMaxFormNumber), forms::kIconError);
        return -1;
    }
    log.Write(kOpFormTemplate, QStringLiteral("增加文档模板：") + form.def.sFna);
    ReportStored({form.def.sFna});
    return stored;
}

namespace {

// Whether the stored list row of a form is still the one the template list showed: the operator's
// own form, under the name (and page-totals mark) it was listed with.
bool StillAsListed(platform::Database &db, int nFlag, const CTemplateFormItem &item) {
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("SELECT Trim(sFna),nOpen FROM TqFormList WHERE nFlag=? AND nForm=?"),
            {nFlag, item.nForm});
    if (rs.IsEOF())
        return false;
    CFormDefinition stored;
    stored.SetStoredName(rs.GetText(0));
    const int nOpen = rs.GetLong(1);
    return item.nForm != 0 && (nOpen == kOpenUserForm || nOpen == kOpenUserForm + kOpenDefault) &&
           stored.sFna == item.strName && stored.bPageTotals == item.bPageTotals;
}

} // namespace

bool DeleteRows(CFormDataType &module, const QList<int> &rows, platform::Database &db,
                QList<QPair<int, int>> &keptForms, CLogWriter &log) {
    keptForms.clear();
    struct Listed {
        int nFlag = 0;
        CTemplateFormItem item;
        // The form's columns, page and the rest of its layout as stored when the delete was
        // asked for: the list shows only its name.
        QList<CRowName> layout;
    };
    QList<Listed> listed;
    for (int row : rows) {
        Listed form;
        if (!module.GetFormAt(row, form.nFlag, form.item))
            continue;
        if (form.item.bUserForm) {
            form.layout = CFormDefinition::StoredRows(form.nFlag, form.item.nForm, db);
            listed.append(form);
        } else {
            keptForms.append({form.nFlag, form.item.nForm});
        }
    }
    if (forms::Message(QStringLiteral("真的要删除文档模扳吗？"), forms::kYesNo | forms::kIconQuestion) !=
        forms::kAnswerYes) {
        keptForms.clear();
        return false;
    }
    if (listed.isEmpty())
        return true;
    // Each form is deleted only as the list showed it with the layout read then, looked at again
    // under the write lock: another copy may have deleted it, renamed it, changed its columns or
    // page, or stored another form under its number meanwhile, and that form is not the one this
    // operator chose to delete.
    const auto stillShown = [&db](const Listed &form) {
        // The form under its number is found only while it is the one listed (StillAsListed).
        const auto findListed = [form](platform::Database &file) -> std::optional<Listed> {
            if (!StillAsListed(file, form.nFlag, form.item))
                return std::nullopt;
            return form;
        };
        const CShownBranch<Listed> shown(
            CShownRow<Listed>(form, findListed, [](const Listed &, const Listed &) { return true; }),
            form.layout, [form](platform::Database &file) {
                return CFormDefinition::StoredRows(form.nFlag, form.item.nForm, file);
            });
        return shown.StillShown(db);
    };
    QList<Listed> deleted, changed;
    RunCheckedWrite(
        db, CWriteOutcome(kFormTemplateRows, {}),
        [&]() -> QString {
            deleted.clear();
            changed.clear();
            for (const Listed &form : listed)
                (stillShown(form) ? deleted : changed).append(form);
            return QString();
        },
        [&] {
            for (const Listed &form : deleted)
                CFormDefinition::Delete(form.nFlag, form.item.nForm, &db);
        });
    for (const Listed &form : deleted)
        log.Write(kOpFormTemplate, QStringLiteral("删除文档模板：") + form.item.strName);
    if (!changed.isEmpty()) {
        QStringList lines;
        for (const Listed &form : changed)
            lines << ChangedElsewhere(QStringLiteral("文档模板“%1”").arg(form.item.strName),
                                      ShownRowAct::Delete);
        forms::Message(lines.join(QLatin1Char('\n')), forms::kIconWarning);
    }
    return true;
}

bool Paste(CFormDataType &module, const QStringList &keys, const QString &sourcePath, platform::Database &db,
           int &nFlag, int &nForm, CLogWriter &log) {
    if (keys.size() != 1)
        return false;
    const QStringList parts = keys.first().simplified().split(QLatin1Char(' '));
    bool okFlag = false, okForm = false;
    const int srcFlag = parts.value(0).toInt(&okFlag);
    const int srcForm = parts.value(1).toInt(&okForm);
    if (!okFlag || !okForm)
        return false;

    const bool sameFile = SamePath(sourcePath, db.GetName());
    platform::Database other;
    platform::Database *source = &db;
    if (!sameFile) {
        try {
            other.Open(sourcePath, true);
        } catch (const platform::DbError &e) {
            forms::Message(QStringLiteral("源数据文件“%1”无法打开！\n%2").arg(sourcePath, e.Text()),
                           forms::kIconError);
            return false;
        }
        source = &other;
    }
    StoredForm form;
    if (!LoadStored(*source, srcFlag, srcForm, form, module.GetModules())) {
        forms::Message(QStringLiteral("源文档模板尚未存在盘，无法粘帖！"), forms::kIconError);
        return false;
    }
    other.Close();

    int target = -1;
    int nOpen = kOpenUserForm;
    CTemplateFormItem existing;
    if (!sameFile && module.FindForm(existing, srcFlag, srcForm)) {
        // A registered form stays one: it is not listed again as the operator's own.
        nOpen = existing.bUserForm ? kOpenUserForm : 0;
        // The question is about the form stored under the number as it is read now; a Yes replaces
        // only that form, and is asked again when another copy changed or replaced it meanwhile.
        for (bool askAgain = true; askAgain;) {
            const QStringList asked = StoredFormRows(db, srcFlag, srcForm);
            if (forms::Message(QStringLiteral("该文档模扳已存在，覆盖吗？"),
                               forms::kYesNo | forms::kIconQuestion) != forms::kAnswerYes)
                return false;
            target = StoreAs(form, db, srcForm, nOpen, &asked, &askAgain);
        }
    } else {
        CTqDocTemplate *tpl = module.FindTemplate(srcFlag);
        if (!tpl) {
            forms::Message(QStringLiteral("系统不能接受该种文档模扳！"), forms::kIconError);
            return false;
        }
        if (!tpl->m_bUserForms) {
            forms::Message(QStringLiteral("系统不能产生该种文档模扳的复件！"), forms::kIconError);
            return false;
        }
        if (tpl->m_forms.isEmpty()) {
            forms::Message(QStringLiteral("文档模扳异常！"), forms::kIconError);
            return false;
        }
        const bool taken =
            QueryCount(db, QStringLiteral("SELECT Count(*) FROM TqFormList WHERE nFlag=? AND nForm=?"),
                       {srcFlag, srcForm}) > 0;
        if (sameFile || taken || srcForm == 0 || srcForm > kMaxFormNumber)
            target = NextFreeForm(db, srcFlag, tpl->m_forms.last().nForm);
        else
            target = srcForm;
        if (target < 0) {
            forms::Message(kFormsFullText.arg(kMaxFormNumber), forms::kIconError);
            return false;
        }
        if (sameFile)
            form.def.sFna = CopyName(form.def.sFna);
        target = StoreAs(form, db, target, nOpen);
    }
    if (target < 0) {
        forms::Message(kFormsFullText.arg(kMaxFormNumber), forms::kIconError);
        return false;
    }
    log.Write(kOpFormTemplate,
              QStringLiteral("从") + sourcePath + QStringLiteral("粘贴文档模板：") + form.def.sFna);
    ReportStored({form.def.sFna});
    nFlag = srcFlag;
    nForm = target;
    return true;
}

} // namespace templatelist
