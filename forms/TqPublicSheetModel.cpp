// The document properties sheet's working copy and its save; see the header.
#include "forms/TqPublicSheetModel.h"

#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/ShownRow.h"
#include "forms/FormDataType.h"
#include "forms/FormDefinitionEdits.h"
#include "forms/FormMessages.h"
#include "forms/FormPageSettings.h"
#include "forms/TqDoc.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <optional>

namespace {
constexpr int kTqPublicSheetModelFail = platform::dbFailOnError;
constexpr int kTqPublicSheetModelCsOpenParameters = 9000;
} // namespace

namespace {
// The stored columns of a form, as the sheet compares them.
QList<CFormColumn> TqPublicSheetStoredColumns(platform::Database &db, int flag, int form) {
    CFormDefinition stored;
    stored.SetKeys(&db, flag, form);
    stored.LoadColumns();
    return stored.m_columns;
}
} // namespace

CTqPublicSheetModel::CTqPublicSheetModel(CTqDoc *doc) : m_pDoc(doc) {
    platform::Database *db = doc->m_pDatabase;
    m_working.SetKeys(db, doc->m_definition.nFlag, doc->m_definition.nForm);
    const bool watched = db && db->IsOpen() && doc->ColumnsNameStoredData();
    // Read under the number the document's form has: a renumbered form is watched at its new one.
    const auto reader = [doc](platform::Database &file) {
        return TqPublicSheetStoredColumns(file, doc->m_definition.nFlag, doc->m_definition.nForm);
    };
    m_bLoadedStored = db && db->IsOpen() && m_working.LoadListRow();
    if (m_bLoadedStored) {
        m_working.LoadColumns();
        if (watched)
            m_loadedColumns.emplace(reader, m_working.m_columns);
        m_working.LoadTopWords();
        m_working.LoadHeadNotes();
    } else {
        // A form that was never stored is edited from what the document made of it.
        m_working = doc->m_definition;
        m_working.SetKeys(db, doc->m_definition.nFlag, doc->m_definition.nForm);
        // Columns another window or copy stores meanwhile are not replaced unseen either.
        if (watched)
            m_loadedColumns.emplace(*db, reader);
    }
    doc->NormaliseColumns(m_working);
    m_loaded = m_working;
}

QString CTqPublicSheetModel::ReportedName() const {
    return QStringLiteral("“%1”的文档属性").arg(m_working.sFna);
}

bool CTqPublicSheetModel::Changed() {
    m_pDoc->NormaliseColumns(m_working);
    return m_working != m_loaded;
}

QString CTqPublicSheetModel::ColumnsChangedText() const {
    return QStringLiteral(
               "“%1”的栏属性已被其他窗口或其他程序修改，未存盘！请关闭文档属性后重新打开，再修改。")
        .arg(m_pDoc->m_definition.sFna);
}

CFormDataType *CTqPublicSheetModel::Module() const {
    return m_pDoc->FindModule(m_pDoc->m_nModuleNo);
}

bool CTqPublicSheetModel::CheckHeaderBlocks(QString &warning) const {
    return formedit::CheckHeaderBlocks(m_working, warning);
}

bool CTqPublicSheetModel::IsFormNumberTaken(int form) const {
    platform::Database *db = m_working.GetDatabase();
    if (db && db->IsOpen() &&
        QueryCount(*db, QStringLiteral("SELECT Count(*) FROM TqFormList WHERE nFlag=? AND nForm=?"),
                   {m_working.nFlag, form}) > 0)
        return true;
    CTemplateFormItem item;
    CFormDataType *module = Module();
    return module && module->FindForm(item, m_working.nFlag, form) != nullptr;
}

CTqPublicSheetModel::CommitResult CTqPublicSheetModel::Commit() {
    m_bStored = false;
    QString warning;
    // A save that cannot go through asks nothing; the save itself looks again under the lock.
    if (m_loadedColumns && Changed() && m_working.m_columns != m_loaded.m_columns &&
        m_working.GetDatabase() && !m_loadedColumns->StillStored(*m_working.GetDatabase())) {
        platform::ReportError(ColumnsChangedText());
        return kStay;
    }
    if (!CheckHeaderBlocks(warning) &&
        forms::Message(warning, unsigned(forms::kYesNo) | forms::kIconQuestion) != forms::kAnswerYes)
        return kStay;
    const CFormDefinition &current = m_pDoc->m_definition;
    const bool renumbered = m_working.nForm != current.nForm;
    if (renumbered && IsFormNumberTaken(m_working.nForm)) {
        forms::Message(QStringLiteral("文档模板的序号已被使用，返回修改！"), forms::kIconError);
        return kStayOnFormNumber;
    }
    const bool retitled = m_working.sFna != current.sFna;
    if (Changed()) {
        if (!Store(m_pDoc->m_pSystemDb))
            return kStay;
        m_bStored = true;
        platform::ReportAction(QStringLiteral("已存盘：") + ReportedName());
    } else {
        platform::ReportAction(QStringLiteral("未存盘：") + ReportedName() + QStringLiteral("（未修改）"));
    }
    if (!renumbered && !retitled)
        return kClosed;
    if (CFormDataType *module = Module()) {
        if (ITemplateList *list = module->GetTemplateList()) {
            list->Fill();
            const int row = module->IndexOfForm(m_working.nFlag, m_working.nForm);
            if (row >= 0)
                list->SelectRow(row);
        } else {
            module->PrepareRows();
        }
    }
    return kClosed;
}

bool CTqPublicSheetModel::Store(platform::Database *paramDb) {
    platform::Database *db = m_working.GetDatabase();
    const int flag = m_working.nFlag;
    const int oldForm = m_pDoc->m_definition.nForm;
    const int newForm = m_working.nForm;
    const bool renumbered = newForm != oldForm;
    if (!db || !db->IsOpen())
        return true;
    m_pDoc->NormaliseColumns(m_working);
    const bool columnsChanged = m_working.m_columns != m_loaded.m_columns;

    // The parameter database's transaction encloses the year data file's, so that a failure
    // of either leaves both as they were (short of the last commit).
    std::optional<platform::ScopedTransaction> paramTrans;
    if (renumbered && paramDb && paramDb->IsOpen())
        paramTrans.emplace(paramDb);
    // Whether the form has a list row under the write lock.
    bool held = false;
    const auto write = [&] {
        if (renumbered) {
            for (const char *table : {"TQPAGESET", "TQFONT", "FIELDWIDTH"})
                db->Execute(QStringLiteral("UPDATE %1 SET SFIELDMODE=? WHERE nFlag=? AND Trim(SFIELDMODE)=?")
                                .arg(QLatin1String(table)),
                            {QString::number(newForm), flag, QString::number(oldForm)},
                            kTqPublicSheetModelFail);
            if (paramTrans) {
                // Parameters left under the new number by an earlier form belong to nobody.
                paramDb->Execute(QStringLiteral("DELETE FROM SysCsTab WHERE Cs=? AND CsN=? AND Trim(CsNa)=?"),
                                 {kTqPublicSheetModelCsOpenParameters, flag, QString::number(newForm)},
                                 kTqPublicSheetModelFail);
                paramDb->Execute(
                    QStringLiteral("UPDATE SysCsTab SET CsNa=? WHERE Cs=? AND CsN=? AND Trim(CsNa)=?"),
                    {QString::number(newForm), kTqPublicSheetModelCsOpenParameters, flag,
                     QString::number(oldForm)},
                    kTqPublicSheetModelFail);
            }
            // The definition's rows go to the new number as stored; rows left there by an earlier
            // form belong to nobody.
            for (const char *table : {"TqFormList", "TqFormFormula", "TqFormTopWord", "TqFormHeadNote"}) {
                db->Execute(
                    QStringLiteral("DELETE FROM %1 WHERE nFlag=? AND nForm=?").arg(QLatin1String(table)),
                    {flag, newForm}, kTqPublicSheetModelFail);
                db->Execute(QStringLiteral("UPDATE %1 SET nForm=? WHERE nFlag=? AND nForm=?")
                                .arg(QLatin1String(table)),
                            {newForm, flag, oldForm}, kTqPublicSheetModelFail);
            }
        }
        m_working.SetKeys(db, flag, newForm);
        if (!held) {
            // The form's first store: every part of it, with its page settings as they read now.
            const QString fieldMode = QString::number(newForm);
            CFormPageSettings settings;
            settings.m_pModules = m_pDoc->m_pModules;
            settings.Load(db, flag, fieldMode);
            m_working.InsertListRow();
            m_working.SaveColumns();
            m_working.SaveTopWords();
            m_working.SaveHeadNotes();
            settings.Save(db, flag, fieldMode);
        } else {
            // Only the parts this sheet changed; what another copy changed of the others stays.
            platform::ChangedColumns changes;
            changes.Set("sFna", m_working.GetStoredName(), m_loaded.GetStoredName());
            changes.Set("nOpen", m_working.nOpen, m_loaded.nOpen);
            changes.Set("nTopNum", m_working.nTopNum, m_loaded.nTopNum);
            changes.Update(*db, "TqFormList", "nFlag=? AND nForm=?", {flag, newForm});
            if (columnsChanged)
                m_working.SaveColumns();
            if (m_working.m_topWords != m_loaded.m_topWords)
                m_working.SaveTopWords();
            if (m_working.m_headNotes != m_loaded.m_headNotes)
                m_working.SaveHeadNotes();
        }
        // The columns as the file now keeps them, under the number they went to.
        return m_loadedColumns ? TqPublicSheetStoredColumns(*db, flag, newForm) : QList<CFormColumn>();
    };
    // The new number is looked for again under the write lock: the write deletes what stands
    // under it, and another copy may have stored a form there since the sheet looked.
    CWriteRefusal refused;
    const bool stored = RunCheckedWrite(
        *db, CWriteOutcome(kFormTemplateRows, {}),
        [&] {
            if (renumbered && IsFormNumberTaken(newForm))
                return CWriteRefusal(QStringLiteral("文档模板的序号已被使用，返回修改！"),
                                     platform::MB_OK | platform::MB_ICONERROR);
            CFormDefinition current;
            current.SetKeys(db, flag, oldForm);
            held = current.LoadListRow();
            if (!held && m_bLoadedStored)
                // A save would bring back a form another copy deleted.
                return CWriteRefusal(
                    ChangedElsewhere(QStringLiteral("文档模板“%1”").arg(m_loaded.sFna), ShownRowAct::Save));
            // The form must still be the one the sheet loaded, by its name too: another copy may
            // have deleted it and stored a new form under its number.
            if (held && m_bLoadedStored && current.sFna.trimmed() != m_loaded.sFna.trimmed())
                return CWriteRefusal(
                    ChangedElsewhere(QStringLiteral("文档模板“%1”").arg(m_loaded.sFna), ShownRowAct::Save));
            return CWriteRefusal();
        },
        [&] {
            if (!m_loadedColumns || !columnsChanged) {
                write();
                return CWriteRefusal();
            }
            QString refusal;
            return m_loadedColumns->Save(*db, CWriteOutcome(kFormTemplateRows, {}), write,
                                         ColumnsChangedText(), &refusal)
                       ? CWriteRefusal()
                       : CWriteRefusal(refusal, platform::MB_OK | platform::MB_ICONERROR);
        },
        &refused);
    if (stored && paramTrans)
        paramTrans->Commit();
    paramTrans.reset();
    if (!stored) {
        // Told once both files are given back, so that no other copy waits on the box.
        platform::ShowMessage(refused.text, refused.style);
        return false;
    }

    // The open document now belongs to the new number: its open parameters are stored there
    // when it closes, and a reload finds its definition.
    if (renumbered) {
        m_pDoc->m_formItem.nForm = newForm;
        m_pDoc->m_definition.nForm = newForm;
    }
    return true;
}
