#include "admin/YearFileInfo.h"

#include "app/DataAccess.h"
#include "app/FrameworkApp.h"
#include "app/LoginSession.h"
#include "app/SysCsRecord.h"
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
    // Column names from here, values bound: each field the operator changed, none other.
    const struct {
        const char *column;
        const QString &was;
        const QString &now;
    } fields[] = {{"NA", loaded.unitName, header.unitName},
                  {"KJ", loaded.supervisor, header.supervisor},
                  {"AN", loaded.identCode, header.identCode},
                  {"T1", loaded.legalRep, header.legalRep}};
    QStringList sets;
    QVariantList values;
    for (const auto &field : fields)
        if (field.now != field.was) {
            sets << QString::fromLatin1(field.column) + QStringLiteral("=?");
            values << field.now;
        }
    if (sets.isEmpty())
        return false;
    YearFileHeader stored;
    {
        ScopedTransaction trans(&session.m_database);
        session.m_database.Execute(QStringLiteral("Update Systab Set ") + sets.join(QLatin1Char(',')), values,
                                   platform::dbFailOnError);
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
