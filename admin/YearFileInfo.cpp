#include "admin/YearFileInfo.h"

#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "app/SysCsRecord.h"
#include "platform/db/SqlText.h"

YearFileHeader CurrentYearFileHeader(CLoginSession &session) {
    return {session.GetUnitName(), session.GetSupervisor(), session.GetIdentCode(),
            session.GetLegalRepresentative()};
}

void SaveYearFileHeader(CLoginSession &session, const YearFileHeader &header, CLogWriter &log) {
    session.m_database.Execute(QStringLiteral("Update Systab Set NA=?,AN=?,KJ=?,T1=?"),
                               {header.unitName, header.identCode, header.supervisor, header.legalRep},
                               platform::dbFailOnError);
    session.SetHeaderFields(header.unitName, header.supervisor, header.legalRep, session.GetT13());
    session.SetIdentCode(header.identCode);
    log.Write(2, QStringLiteral("修改主体及主管名为：") + header.unitName + QStringLiteral(" 和 ") +
                     header.supervisor);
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
