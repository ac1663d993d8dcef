#include "admin/YearFileInfo.h"

#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "app/SysCsRecord.h"
#include "platform/db/ChangedColumns.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"

YearFileHeader CurrentYearFileHeader(CLoginSession &session) {
    return {session.GetUnitName(), session.GetSupervisor(), session.GetIdentCode(),
            session.GetLegalRepresentative()};
}

YearFileHeader ReadYearFileHeader(CLoginSession &session) {
    platform::Recordset rs(&session.m_database);
    rs.Open(QStringLiteral("SELECT rtrim(NA),rtrim(KJ),rtrim(AN),rtrim(T1) FROM SYSTAB"));
    if (rs.IsEOF())
        return YearFileHeader();
    return {rs.GetText(0).trimmed(), rs.GetText(1).trimmed(), rs.GetText(2).trimmed(),
            rs.GetText(3).trimmed()};
}

bool SaveYearFileHeader(CLoginSession &session, const YearFileHeader &loaded, const YearFileHeader &header,
                        CLogWriter &log) {
    // Each field the operator changed, none other.
    platform::ChangedColumns changes;
    changes.Set("NA", header.unitName, loaded.unitName);
    changes.Set("KJ", header.supervisor, loaded.supervisor);
    changes.Set("AN", header.identCode, loaded.identCode);
    changes.Set("T1", header.legalRep, loaded.legalRep);
    if (changes.IsEmpty())
        return false;
    YearFileHeader stored;
    {
        ScopedTransaction trans(&session.m_database);
        changes.Update(session.m_database, "Systab", "1=1", {}); // its one row
        stored = ReadYearFileHeader(session);
        trans.Commit();
    }
    session.SetHeaderFields(stored.unitName, stored.supervisor, stored.legalRep, session.GetT13());
    session.SetIdentCode(stored.identCode);
    log.Write(2, QStringLiteral("修改主体及主管名为：") + stored.unitName + QStringLiteral(" 和 ") +
                     stored.supervisor);
    return true;
}

bool SetOperationLogSwitch(CFrameworkApp &app, bool on) {
    if (!app.GetSystemDb().IsOpen())
        return false;
    CSysCsRecord access(&app.GetSystemDb());
    {
        // The old row goes and the new one comes together: a failed insert must not leave the
        // log switched on behind the operator's back.
        ScopedTransaction trans(&app.GetSystemDb());
        access.Delete(0, 0);
        if (!on) {
            CSysCsRecord row;
            row.Set(0, 0, QStringLiteral("日志开关"), QStringLiteral("0"));
            access.Insert(row, nullptr, platform::dbFailOnError);
        }
        trans.Commit();
    }
    if (!on) {
        // The end of work is still recorded before the log closes.
        app.GetLog().EndWork(QString());
        app.GetLog().SetOn(false);
        return true;
    }
    app.GetLog().SetOn(true);
    if (app.GetLog().BeginWork(app.GetLoginSession().GetOperatorLabel()))
        return true;
    // No log can be had: the work ends, once the operator has saved or given up his documents.
    app.EndWorkWithoutLog();
    return false;
}
