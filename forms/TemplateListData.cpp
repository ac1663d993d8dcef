// The template list's work on the stored forms; see the header.
#include "forms/TemplateListData.h"

#include "app/FrameworkApp.h"
#include "app/LogTask.h"
#include "app/SysCsRecord.h"
#include "app/SystemTables.h"
#include "app/TqDbset.h"
#include "forms/FormDataType.h"
#include "forms/FormDefinition.h"
#include "forms/FormMessages.h"
#include "forms/FormPageSettings.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/text/CFormat.h"

#include <QFile>
#include <QFileInfo>

using platform::CFormat;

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

bool LoadStored(platform::Database &db, int nFlag, int nForm, StoredForm &out) {
    out.def.SetKeys(&db, nFlag, nForm);
    if (!out.def.LoadAll())
        return false;
    out.settings.Load(&db, nFlag, QString::number(nForm));
    return true;
}

// Writes the definition and its page settings under a form number, in one transaction that may
// also remove the form stored there before.
void StoreAs(StoredForm &form, platform::Database &db, int nForm, int nOpen, bool replace) {
    ScopedTransaction trans(&db);
    if (replace)
        CFormDefinition::Delete(form.def.nFlag, nForm, &db);
    form.def.SetKeys(&db, form.def.nFlag, nForm);
    form.def.nOpen = nOpen;
    form.def.Store();
    form.settings.Save(&db, form.def.nFlag, QString::number(nForm));
    trans.Commit();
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

void RememberPath(int which, const QString &path) {
    platform::Database *params = GetSystemDatabase();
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

QString RememberedStructurePath(int which) {
    platform::Database *params = GetSystemDatabase();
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
            if (!module.GetFormAt(row, nFlag, item) || !LoadStored(db, nFlag, item.nForm, form))
                continue;
            StoreAs(form, transfer, item.nForm, form.def.nOpen, false);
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
    RememberPath(10, path);
    return ok;
}

bool ImportForms(CFormDataType &module, platform::Database &db, const QString &path, int productNo,
                 int year) {
    RememberPath(11, path);
    platform::Database transfer;
    QList<QPair<int, int>> keys;
    try {
        transfer.Open(path, true);
        CSysCsRecord header;
        if (CSysCsRecord(&transfer).Find(kCsStructureFile, 0, header) <= 0 ||
            header.CsVal.trimmed() != HeaderText(productNo, year))
            return false; // another product's or year's file, or no structure file at all
        platform::Recordset rs(&transfer);
        for (rs.Open(QStringLiteral("SELECT nFlag,nForm FROM TqFormList ORDER BY nFlag,nForm")); !rs.IsEOF();
             rs.MoveNext())
            keys.append({rs.GetLong(0), rs.GetLong(1)});
    } catch (const platform::DbError &) {
        return false;
    }
    if (keys.isEmpty()) {
        forms::Message(QStringLiteral("没有可载入的文档结构！"), forms::kIconError);
        return false;
    }
    for (const auto &[nFlag, nForm] : keys) {
        StoredForm form;
        if (!LoadStored(transfer, nFlag, nForm, form))
            continue;
        CTemplateFormItem existing;
        CTqDocTemplate *tpl = module.FindForm(existing, nFlag, nForm);
        if (!tpl) {
            // A number some stored form of the kind holds already is not taken over.
            const bool taken =
                QueryCount(
                    CFormat("SELECT Count(*) FROM TqFormList WHERE nFlag=%d AND nForm=%d", nFlag, nForm),
                    &db) > 0;
            StoreAs(form, db, taken ? NextFreeForm(db, nFlag, nForm) : nForm, form.def.nOpen, false);
            continue;
        }
        const int answer = forms::Message(existing.strName + QStringLiteral("\n\n　　已存在，覆盖吗？"),
                                          forms::kYesNoCancel | forms::kIconQuestion);
        if (answer == forms::kAnswerYes) {
            StoreAs(form, db, nForm, existing.bUserForm ? kOpenUserForm : 0, true);
        } else if (answer == forms::kAnswerNo) {
            if (!tpl->m_bUserForms) {
                forms::Message(existing.strName + QStringLiteral("\n\n　　系统不能产生该种文档模扳的复件！"),
                               forms::kIconInformation);
                continue;
            }
            if (tpl->m_forms.isEmpty()) {
                forms::Message(existing.strName + QStringLiteral("\n\n　　文档模扳异常！"),
                               forms::kIconInformation);
                continue;
            }
            StoreAs(form, db, NextFreeForm(db, nFlag, tpl->m_forms.last().nForm), kOpenUserForm, false);
        }
    }
    transfer.Close();
    forms::Message(QStringLiteral("已成功地从文件：%1中载入文档结构！").arg(path), forms::kIconInformation);
    return true;
}

int NextFreeForm(platform::Database &db, int nFlag, int after) {
    const int highest = QueryIntValue(
        &db, CFormat("SELECT iif(Count(*)>0,Max(nForm),0) FROM TqFormList WHERE nFlag=%d", nFlag));
    return std::max(after, highest) + 1;
}

int AddCopy(CTqDocTemplate &tpl, platform::Database &db) {
    if (tpl.m_forms.isEmpty())
        return -1;
    const CTemplateFormItem last = tpl.m_forms.last();
    StoredForm form;
    if (!LoadStored(db, tpl.m_nFlag, last.nForm, form))
        return -1;
    // A stored form of the kind that the list does not show may hold the next number already:
    // the copy takes one that no form has.
    const int nForm = NextFreeForm(db, tpl.m_nFlag, last.nForm);
    form.def.sFna = CopyName(form.def.sFna);
    StoreAs(form, db, nForm, kOpenUserForm, false);
    CLogTask(kOpFormTemplate, QStringLiteral("增加文档模板：") + form.def.sFna);
    return nForm;
}

bool DeleteRows(CFormDataType &module, const QList<int> &rows, platform::Database &db, QList<int> &keptRows) {
    keptRows.clear();
    if (forms::Message(QStringLiteral("真的要删除文档模扳吗？"), forms::kYesNo | forms::kIconQuestion) !=
        forms::kAnswerYes)
        return false;
    int deleted = 0;
    for (int row : rows) {
        int nFlag = 0;
        CTemplateFormItem item;
        if (!module.GetFormAt(row, nFlag, item))
            continue;
        if (item.bUserForm) {
            CFormDefinition::Delete(nFlag, item.nForm, &db);
            CLogTask(kOpFormTemplate, QStringLiteral("删除文档模板：") + item.strName);
            ++deleted;
        } else {
            keptRows.append(row - deleted);
        }
    }
    return true;
}

bool Paste(CFormDataType &module, const QStringList &keys, const QString &sourcePath, platform::Database &db,
           int &nFlag, int &nForm) {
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
    if (!LoadStored(*source, srcFlag, srcForm, form)) {
        forms::Message(QStringLiteral("源文档模板尚未存在盘，无法粘帖！"), forms::kIconError);
        return false;
    }
    other.Close();

    int target = -1;
    int nOpen = kOpenUserForm;
    bool replace = false;
    CTemplateFormItem existing;
    if (!sameFile && module.FindForm(existing, srcFlag, srcForm)) {
        if (forms::Message(QStringLiteral("该文档模扳已存在，覆盖吗？"),
                           forms::kYesNo | forms::kIconQuestion) != forms::kAnswerYes)
            return false;
        target = srcForm;
        replace = true;
        // A registered form stays one: it is not listed again as the operator's own.
        nOpen = existing.bUserForm ? kOpenUserForm : 0;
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
        const bool taken = QueryCount(CFormat("SELECT Count(*) FROM TqFormList WHERE nFlag=%d AND nForm=%d",
                                              srcFlag, srcForm),
                                      &db) > 0;
        if (sameFile || taken || srcForm == 0)
            target = NextFreeForm(db, srcFlag, tpl->m_forms.last().nForm);
        else
            target = srcForm;
        if (sameFile)
            form.def.sFna = CopyName(form.def.sFna);
    }
    StoreAs(form, db, target, nOpen, replace);
    CLogTask(kOpFormTemplate,
             QStringLiteral("从") + sourcePath + QStringLiteral("粘贴文档模板：") + form.def.sFna);
    nFlag = srcFlag;
    nForm = target;
    return true;
}

} // namespace templatelist
