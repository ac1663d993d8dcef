// The bill-to-voucher builder.
#include "generator/BillVoucherBuilder.h"

#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/StorableValues.h"
#include "app/SysCsRecord.h"
#include "generator/PzMakerLinks.h"
#include "generator/PzMakerSettings.h"
#include "inventory/CostSheet.h"
#include "inventory/GoodsBill.h"
#include "inventory/Settlement.h"
#include "inventory/StoredNumbers.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"

#include <QDate>

using platform::Database;

namespace {

constexpr int kGoodsFilterCs = 9000, kGoodsFilterCsN = 150, kSettlementFilterCsN = 160;

QString BusyRefusal() {
    return QStringLiteral("不能生成凭证，请稍后再试！");
}

} // namespace

CBillVoucherBuilder::CBillVoucherBuilder(CPzMakerSettings &settings, Database &inv, IBillPicker &picker)
    : m_settings(settings), m_inv(inv), m_picker(picker) {}

int CBillVoucherBuilder::Generator() const {
    return m_settings.m_nGeneratorInUse;
}

int CBillVoucherBuilder::Kind() const {
    return BookedDocumentKind(Generator());
}

CVoucherLineArray CBillVoucherBuilder::VoucherLines() const {
    CVoucherLineArray out;
    for (const Line &l : m_lines) {
        CVoucherLineRecord r;
        r.MRY = l.MRY;
        r.KNO = l.KNO;
        r.F = l.F;
        r.MY = l.MY;
        out.append(r);
    }
    return out;
}

int CBillVoucherBuilder::GetBusinessMonth(const QString &date) const {
    const int n = QueryIntValue(
        m_inv, QStringLiteral("Select Count(*) From SysCsTab Where CS=4 And Trim(CsVal)<=?"), {date});
    if (n < 13)
        return n;
    return QueryIntValue(m_inv, QStringLiteral("Select Count(*) From SysCsTab Where CS=4 And Trim(CsVal)=?"),
                         {date}) == 1
               ? 12
               : 13;
}

QString CBillVoucherBuilder::CurrentBusinessMonth() const {
    const QDate today = QDate::currentDate();
    const int month =
        GetBusinessMonth(QString::number(m_settings.Year() * 10000 + today.month() * 100 + today.day()));
    return month >= 2 && month <= 12 ? QString::number(month).rightJustified(2, u'0') : QStringLiteral("01");
}

bool CBillVoucherBuilder::Build() {
    m_lines.clear();
    if (!m_settings.RunOnRelatedFile(
            m_inv,
            [&] {
                m_invSettings.Load(m_inv, m_settings.Year());
                m_invSettings.Validate(m_inv, m_settings.Year());
            },
            BusyRefusal()))
        return false;
    const int g = Generator();
    if (g == 0 || g == 5 || g == 6) {
        if (!SelectGoodsBills())
            return false;
    } else if (g >= 1 && g <= 4) {
        if (!SelectCostSheetMonth())
            return false;
    } else if (g == 7 || g == 8) {
        if (!SelectSettlements())
            return false;
    } else {
        return false;
    }
    return ComputeWhenFileFree();
}

bool CBillVoucherBuilder::BuildFromResult(const QString &result) {
    m_lines.clear();
    m_strResult = result;
    return m_settings.RunOnRelatedFile(
               m_inv,
               [&] {
                   m_invSettings.Load(m_inv, m_settings.Year());
                   m_invSettings.Validate(m_inv, m_settings.Year());
               },
               BusyRefusal()) &&
           ComputeWhenFileFree();
}

bool CBillVoucherBuilder::ComputeWhenFileFree() {
    // A refusal is told once and ends the try: only a file held by another program tries again.
    bool built = false;
    if (!m_settings.RunOnRelatedFile(
            m_inv,
            [&] {
                m_lines.clear();
                built = Compute();
            },
            BusyRefusal()))
        m_lines.clear();
    return built;
}

bool CBillVoucherBuilder::Compute() {
    m_strSourcesRead.clear();
    const int g = Generator();
    if (g < 1 || g > 4) {
        // Each document is taken once, however often the picker named it (a trailing piece
        // shorter than a number stays as it was, and names nothing).
        const QString rest = m_strResult.mid(m_strResult.size() / 6 * 6);
        QStringList pieces = CPzMakerSettings::SplitSources(m_strResult);
        pieces.removeDuplicates();
        m_strResult = pieces.join(QString()) + rest;
    }
    bool ok = false;
    if (!CheckPickedFree())
        ok = false;
    else if (g >= 1 && g <= 4)
        ok = FromCostSheet();
    else if (g >= 0 && g < CPzMakerSettings::kGeneratorCount)
        ok = FromDocuments();
    if (!ok || !CompactAndCheck()) {
        m_lines.clear();
        m_strSourcesRead.clear();
        return false;
    }
    return true;
}

QStringList CBillVoucherBuilder::LoadFilters(int csn) {
    QStringList filters;
    if (platform::Database *year = m_settings.YearDb())
        CSysCsRecord(year).LoadOrderedList(kGoodsFilterCs, csn, 0, filters);
    if (filters.isEmpty())
        CSysCsRecord(&m_inv).LoadOrderedList(kGoodsFilterCs, csn, 0, filters);
    return filters;
}

void CBillVoucherBuilder::SaveFilters(int csn, const QStringList &filters) {
    platform::Database *year = m_settings.YearDb();
    if (!year)
        return;
    try {
        platform::ScopedTransaction t(year);
        CSysCsRecord cs(year);
        cs.DeleteOrderedList(kGoodsFilterCs, csn, 0);
        cs.SaveOrderedList(kGoodsFilterCs, csn, 0, filters, year);
        t.Commit();
    } catch (const platform::DbError &e) {
        // The choices only spare typing next time: the build goes on without them.
        platform::Warn(DbFailureText(QStringLiteral("单据的筛选条件未能保存，下次须重新选择。"), e));
    }
}

bool CBillVoucherBuilder::SelectGoodsBills() {
    QStringList filters = LoadFilters(kGoodsFilterCsN);
    if (filters.size() != 7)
        filters = {QString(), CurrentBusinessMonth(), QString(),          QString(),
                   QString(), QStringLiteral("0"),    QStringLiteral("0")};
    QString result;
    const QHash<QString, QString> taken =
        m_settings.YearDb() ? CPzMakerLinks::PendingDocumentVouchers(Generator(), *m_settings.YearDb())
                            : QHash<QString, QString>();
    if (!m_picker.PickGoodsBills(Generator(), Kind(), taken, filters, result, m_inv))
        return false;
    m_strResult = result;
    SaveFilters(kGoodsFilterCsN, filters);
    return true;
}

bool CBillVoucherBuilder::SelectSettlements() {
    QStringList filters = LoadFilters(kSettlementFilterCsN);
    if (filters.size() != 5)
        filters = {QString(), CurrentBusinessMonth(), QString(), QString(), QStringLiteral("0")};
    QString result;
    const QHash<QString, QString> taken =
        m_settings.YearDb() ? CPzMakerLinks::PendingDocumentVouchers(Generator(), *m_settings.YearDb())
                            : QHash<QString, QString>();
    if (!m_picker.PickSettlements(Generator(), Kind(), taken, filters, result, m_inv))
        return false;
    m_strResult = result;
    SaveFilters(kSettlementFilterCsN, filters);
    return true;
}

bool CBillVoucherBuilder::CheckPickedFree() {
    const int g = Generator();
    const QHash<QString, QString> pending =
        m_settings.YearDb() ? CPzMakerLinks::PendingDocumentVouchers(g, *m_settings.YearDb())
                            : QHash<QString, QString>();
    if (g >= 1 && g <= 4) {
        // A month whose voucher of the kind the sheet names, or the year file records (its link
        // waiting, or held by a voucher made before the month changed), makes no second one.
        CSysCsRecord sheet;
        QString voucher = CSysCsRecord(&m_inv).Find(6, m_strResult.toInt(), sheet) > 0
                              ? CostSlot(sheet.CsNa, g - 1)
                              : QString();
        if (voucher.isEmpty())
            voucher = pending.value(m_strResult.trimmed());
        if (!voucher.isEmpty()) {
            platform::ReportError(QStringLiteral("%1月份的此类凭证已生成凭证%2！").arg(m_strResult, voucher));
            return false;
        }
        return true;
    }
    for (const QString &piece : CPzMakerSettings::SplitSources(m_strResult)) {
        // A header that stands twice would book the document's lines twice over.
        const int headers = m_settings.SourceDocumentHeaders(g, piece, m_inv);
        if (headers > 1) {
            platform::ReportError(
                QStringLiteral("存货数据文件中%1“%2”的单据头有%3行，数据已损坏，不能生成凭证！")
                    .arg(g == 7 || g == 8 ? QStringLiteral("结算单") : QStringLiteral("单据"), piece,
                         QString::number(headers)));
            return false;
        }
        bool exists = false;
        QString voucher = m_settings.SourceDocumentVoucher(g, piece, m_inv, exists);
        // Lines whose header is gone (or names another kind) are no document: the save refuses
        // them in the same words.
        if (!exists) {
            platform::ReportError(QStringLiteral("单据：“%1”不存在！").arg(piece));
            return false;
        }
        if (voucher.isEmpty())
            voucher = pending.value(piece);
        if (!voucher.isEmpty()) {
            platform::ReportError(QStringLiteral("单据：“%1”已生成凭证%2！").arg(piece, voucher));
            return false;
        }
    }
    return true;
}

bool CBillVoucherBuilder::SelectCostSheetMonth() {
    int month = GetLastCostSheetMonth(m_inv);
    if (month >= 13)
        return false;
    const QHash<QString, QString> taken =
        m_settings.YearDb() ? CPzMakerLinks::PendingDocumentVouchers(Generator(), *m_settings.YearDb())
                            : QHash<QString, QString>();
    if (!m_picker.PickCostMonth(Kind(), taken, month, m_inv))
        return false;
    m_strResult = QString::number(month).rightJustified(2, u'0');
    return true;
}

bool CBillVoucherBuilder::FromDocuments() {
    // Each document's lines, and the digest of what the voucher books from them for the save to
    // compare, read as of one moment; then what all of them book together.
    CVoucherBooking booking(Generator(), m_settings, m_invSettings.m_options);
    QList<Item> items;
    for (const QString &number : CPzMakerSettings::SplitSources(m_strResult)) {
        QList<Item> lines;
        QString fault;
        {
            const platform::ScopedReadMoment oneMoment(m_inv);
            if (ReadBookedDocumentLines(Generator(), number, m_inv, lines, fault) < 0) {
                platform::ReportError(fault);
                return false;
            }
        }
        m_strSourcesRead += CPzMakerSettings::SourceReadEntry(number, booking.Digest(lines));
        items += lines;
    }
    return Book(booking, items);
}

bool CBillVoucherBuilder::FromCostSheet() {
    // The month's lines of the generator's kind, read as of one moment; the save compares the
    // digest of what the voucher books from them.
    CVoucherBooking booking(Generator(), m_settings, m_invSettings.m_options);
    QList<Item> items;
    QString fault;
    {
        const platform::ScopedReadMoment oneMoment(m_inv);
        if (!ReadBookedMonthLines(Generator(), m_strResult, m_inv, items, fault)) {
            platform::ReportError(fault);
            return false;
        }
    }
    if (items.isEmpty()) {
        platform::ReportError(QStringLiteral("本月无此类存货单据!"));
        return false;
    }
    m_strSourcesRead = BookedDigestText(booking.Digest(items));
    return Book(booking, items);
}

bool CBillVoucherBuilder::Book(CVoucherBooking &booking, const QList<Item> &items) {
    QString fault;
    if (booking.Book(items, m_lines, fault))
        return true;
    platform::ReportError(fault);
    return false;
}

namespace {

// The document lines a voucher line sums, the first few by name.
QString SummedSources(const QStringList &sources) {
    constexpr int kNamed = 3;
    const QString named = sources.mid(0, kNamed).join(QStringLiteral("、"));
    return sources.size() > kNamed ? named + QStringLiteral("等%1行").arg(sources.size()) : named;
}

} // namespace

bool CBillVoucherBuilder::CompactAndCheck() {
    QList<Line> kept;
    for (const Line &l : m_lines) {
        if (l.MY.IsZero())
            continue;
        bool merged = false;
        for (Line &k : kept)
            if (k.KNO == l.KNO && k.F == l.F) {
                k.MY += l.MY;
                k.sources += l.sources;
                merged = true;
                break;
            }
        if (!merged)
            kept.append(l);
    }
    // Each document line was checked as it was read; what they sum to is checked here, before it
    // reaches the voucher.
    for (const Line &l : kept) {
        const QString why = UnstorableLineValue(l.MY);
        if (why.isEmpty())
            continue;
        platform::ReportError(QStringLiteral("科目%1%2由%3合计：%4，不能生成凭证！")
                                  .arg(l.KNO, l.F > 0 ? QStringLiteral("借方") : QStringLiteral("贷方"),
                                       SummedSources(l.sources), why));
        return false;
    }
    Amount debit, credit;
    for (const Line &l : kept)
        (l.F > 0 ? debit : credit) += l.MY;
    // A gain-or-loss voucher holds the stock side only: the operator adds where the gains and
    // losses go. Every other voucher takes both sides from the same documents and must balance.
    if (debit != credit && Generator() != 5) {
        platform::ReportError(QStringLiteral("生成的分录借贷不平：借方合计%1，贷方合计%2，不能生成凭证！")
                                  .arg(debit.Text(), credit.Text()));
        return false;
    }
    kept.removeIf([](const Line &l) { return l.MY.IsZero(); });
    m_lines = kept;
    return true;
}
