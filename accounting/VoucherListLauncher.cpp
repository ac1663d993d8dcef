// Opening the voucher form through the voucher list; see the header.
#include "accounting/VoucherListLauncher.h"

#include "accounting/VoucherList.h"
#include "app/FrameworkApp.h"
#include "forms/TqDocTemplate.h"
#include "platform/message/MessageService.h"

#include <QDate>

QStringList DefaultVoucherFormParameters(int year) {
    const QDate today = QDate::currentDate();
    return {QString::number(today.month() + 100).mid(1),
            QStringLiteral("0001"),
            QString::number(year * 10000 + today.month() * 100 + today.day()),
            QStringLiteral("0"),
            QStringLiteral("0"),
            QString(),
            QString(),
            QString(),
            QString(),
            QStringLiteral("0"),
            QStringLiteral("0"),
            QString(),
            QStringLiteral("1"),
            QStringLiteral("1")};
}

void CVoucherListLauncherDoc::InitParameters() {
    if (!m_pTemplate || m_pTemplate->m_openParameters.size() == 14)
        return;
    CFrameworkApp *app = GetAppContext();
    const int year =
        app && app->m_loginSession.IsOpen() ? app->m_loginSession.GetYear() : QDate::currentDate().year();
    m_pTemplate->m_openParameters = DefaultVoucherFormParameters(year);
}

bool CVoucherListLauncherDoc::AskConditions(int openMode) {
    // A new voucher opens the form's empty grid, as every form without its document does.
    if (openMode != 1 || !m_pTemplate)
        return CTqDoc::AskConditions(openMode);
    bool browse = false;
    const int answer = RunVoucherList(m_pTemplate->m_openParameters, 0, browse);
    // Filters and selection are kept for the next opening, as a closing document keeps them.
    CTqDoc::OnCloseDocument();
    if (answer == platform::IDOK)
        OpenChosenVouchers(
            SplitVoucherSelection(m_pTemplate->m_openParameters.value(VoucherListParam::Selection)), browse);
    return false;
}
