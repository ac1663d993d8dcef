// The template list's work on the stored forms; see the header.
#include "forms/TemplateListData.h"

#include "app/LogTask.h"
#include "app/TqDbset.h"
#include "forms/FormDataType.h"
#include "forms/FormDefinition.h"
#include "forms/FormMessages.h"
#include "forms/FormPageSettings.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/text/CFormat.h"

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

} // namespace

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
