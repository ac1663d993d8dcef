// The accounting module's part of the standard-interface exchange: its four sections of the
// description file and the order in which their files are written and read. Currencies are
// read before the chart, so that the chart keeps the foreign-currency marks of every currency
// the exchange brings, and the chart before the balances and vouchers that name its codes.
#include "accounting/AccountingMessages.h"
#include "accounting/Currencies.h"
#include "accounting/SubjectExchange.h"
#include "accounting/VoucherExchange.h"
#include "accounting/VoucherRecord.h"
#include "accounting/VoucherSourceLinks.h"
#include "accounting/ZwDataType.h"
#include "app/ExchangeText.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/db/SqlText.h"

#include <QDir>

namespace {

// The imported vouchers are all made by hand, so every voucher the generator made in the file the
// import replaces goes with it: the documents linked to it are freed once the new content is in
// place (the next opening carries the recorded changes over), after whatever that file still had
// recorded. Without this the documents would point at vouchers that are gone, or at imported
// vouchers that happen to take the same number.
void ForgetReplacedSourceLinks(platform::Database &replaced, platform::Database &built,
                               IVoucherSourceLinks *links) {
    if (!links)
        return;
    CVoucherArray vouchers;
    LoadVouchers(platform::SqlCondition(), vouchers, replaced);
    platform::ScopedTransaction transaction(&built);
    links->CarryRecordedLinks(replaced, built);
    for (const CVoucherRecord &v : vouchers)
        if (IsGeneratedMark(v.LY))
            links->ClearSourceLinks(v.LY, v.TT, v.CER, built);
    transaction.Commit();
}

} // namespace

QString CZwDataType::GetExchangeDescription(platform::Database &db) {
    return SubjectExchangeSection(db) + CurrencyExchangeSection() + VoucherExchangeSection() +
           BalanceExchangeSection();
}

bool CZwDataType::ExportExchangeData(const CExchangeContext &context) {
    if (!ExportSubjectsText(context.db, context.strFolder))
        return false;
    CCurrencyArray currencies;
    LoadCurrencies(currencies, context.db);
    for (const CCurrencyRecord &c : currencies) {
        const QString unwritable = GbkUnwritableMessage(QStringLiteral("货币%1").arg(c.WNO.trimmed()),
                                                        QStringLiteral("货币名称"), c.NA);
        if (!unwritable.isEmpty()) {
            zw::ReportError(unwritable);
            return false;
        }
    }
    if (!ExportCurrencies(context.db, context.strFolder)) {
        zw::ReportError(
            QStringLiteral("写文件%1失败！")
                .arg(QDir::toNativeSeparators(QDir(context.strFolder).filePath(QStringLiteral("货币.txt")))));
        return false;
    }
    return ExportVouchersText(context.db, context.strFolder).bOk &&
           ExportBalancesText(context.db, context.strFolder, context.nYear).bOk;
}

bool CZwDataType::ImportExchangeData(const QString &strDescription, const CExchangeContext &context) {
    if (ImportCurrencies(strDescription, context.db, context.strFolder) < 0)
        return false;
    if (!ImportSubjectsText(strDescription, context.db, context.strFolder))
        return false;
    // A file without balances or vouchers brings none; a section that names a file must be read.
    if (!ExtractIniSection(strDescription, QStringLiteral("余额")).isEmpty() &&
        !ImportOpeningBalancesText(strDescription, context.db, context.strFolder, context.nYear).bOk)
        return false;
    if (!ExtractIniSection(strDescription, QStringLiteral("凭证")).isEmpty() &&
        !ImportVouchersText(strDescription, context.db, context.strFolder).bOk)
        return false;
    // A voucher file cut at a line's end passes every check of its own; the balance file's
    // turnover shows what is missing.
    if (context.pCautions && !ExtractIniSection(strDescription, QStringLiteral("余额")).isEmpty()) {
        const QString caution =
            CompareBalancesWithVouchers(strDescription, context.db, context.strFolder, context.nYear);
        if (!caution.isEmpty())
            context.pCautions->append(caution);
    }
    if (context.pReplaced)
        ForgetReplacedSourceLinks(*context.pReplaced, context.db, FindVoucherSourceLinks({this}));
    return true;
}
