// The voucher generator's settings, the finding of its related file and the link operations.
#include "generator/PzMakerSettings.h"

#include "app/BusyFileWait.h"
#include "app/DataAccess.h"
#include "app/GeneralTools.h"
#include "app/LoginSession.h"
#include "app/SysCsRecord.h"
#include "generator/BookedLines.h"
#include "inventory/CostSheet.h"
#include "inventory/GoodsBill.h"
#include "inventory/InvDataSettings.h"
#include "inventory/Settlement.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

using platform::Database;

namespace {

// The file a data-file pattern stands for in a year, in full: its folder taken against the year
// file's folder, and for a name "*.<ext>" the year's name with that extension (".\*.CHD" in
// /data/a for 2026 is /data/a/2026.CHD); another name stays as written.
QString FileLookedFor(const QString &pattern, const QString &baseFolder, const QString &title) {
    QString p = pattern.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    const QString folderPart = slash >= 0 ? p.left(slash) : QString();
    QString name = slash >= 0 ? p.mid(slash + 1) : p;
    if (name.startsWith(QLatin1String("*.")) && !name.mid(2).contains(QLatin1Char('*')) &&
        !name.mid(2).contains(QLatin1Char('?')))
        name = title + name.mid(1);
    const QString folder =
        QDir::isAbsolutePath(folderPart) ? folderPart : QDir(baseFolder).absoluteFilePath(folderPart);
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).filePath(name)));
}

} // namespace

void CPzMakerSettings::Load(Database &yearDb) {
    m_pDb = &yearDb;
    m_nYear = QueryIntValue(yearDb, QStringLiteral("Select iif(Count(*)>0,Max(PY),0) From SysTab"));
    m_writeBacks.clear();
    m_dataSources.clear();
    m_generators.clear();
    DefineWriteBacks();
    DefineDataSources();
    DefineGenerators();
}

void CPzMakerSettings::DefineWriteBacks() {
    const QString gd = QStringLiteral("GdDir"), p3 = QStringLiteral("P3");
    const QString tt = QStringLiteral("TT"), cer = QStringLiteral("CER");
    for (int i = 0; i < 5; ++i)
        m_writeBacks.append({0, QChar(u'1' + i), {gd, p3}, {tt, tt}, {cer, cer}});
    m_writeBacks.append({0, u'6', {gd}, {QStringLiteral("STT")}, {QStringLiteral("SCER")}});
    m_writeBacks.append(
        {0, u'7', {QStringLiteral("MoneySheetDir"), QStringLiteral("MoneySheet")}, {tt, tt}, {cer, cer}});
}

void CPzMakerSettings::DefineDataSources() {
    CDataSourceDef source;
    source.name = QStringLiteral("存货账套");
    source.path = QStringLiteral("./*.CHD");
    source.keyTable = QStringLiteral("CH");
    const QString wh = QStringLiteral("仓    库"), goods = QStringLiteral("存    货"),
                  unit = QStringLiteral("单    位"), customer = QStringLiteral("客    户"),
                  cash = QStringLiteral("货币资金"), retail = QStringLiteral("零售点");
    source.categories = {
        {QStringLiteral("存货(资产类)"), u'1', {wh, goods}},
        {QStringLiteral("存货销售收入(损益类)"), u'0', {goods}},
        {QStringLiteral("存货销售成本(损益类)"), u'0', {goods}},
        {QStringLiteral("存货领用成本(损益类或成本类)"), u'0', {unit}},
        {QStringLiteral("存货进项税(负债类)"), u'0', {goods}},
        {QStringLiteral("存货销项税(负债类)"), u'0', {goods}},
        {QStringLiteral("应付账款(负债类)"), u'0', {customer}},
        {QStringLiteral("应收账款(资产类)"), u'0', {customer}},
        {QStringLiteral("货币资金(资产类)"), u'0', {cash}},
        {QStringLiteral("零售库存(资产类)"), u'0', {retail}},
        {QStringLiteral("进销差价(资产类)"), u'0', {retail}},
    };
    m_dataSources.append(source);
    for (int i = 0; i < m_dataSources.size(); ++i) {
        const QString stored = CSysCsRecord(m_pDb).GetValue(kPathCs, i).trimmed();
        if (!stored.isEmpty())
            m_dataSources[i].path = stored;
    }
}

void CPzMakerSettings::DefineGenerators() {
    const char *names[] = {"存货购进", "存货销售成本", "内部调拨成本", "存货领用",  "存货移库",
                           "存货损溢", "存货销售收入", "付存货货款",   "收存货货款"};
    const int writeBacks[] = {0, 1, 2, 3, 4, 0, 5, 6, 6};
    for (int i = 0; i < kGeneratorCount; ++i)
        m_generators.append({QString::fromUtf8(names[i]), writeBacks[i], 0});
}

namespace {

// The tables and columns of the inventory file that this system reads or writes. A file that
// lacks one is refused when it is opened, rather than failing later with the database's words.
struct RequiredTable {
    const char *table;
    const char *columns;
};
constexpr RequiredTable kInventoryTables[] = {
    {"GdDir", "Yw,GNo,PTT,PT,TT,T,Cer,STT,ST,SCer,DPY,DNo,FNo,Op0,Op1,Op2,Op3"},
    {"P3", "Yw,GNo,PTT,PT,TT,Cer,FNo,Op1,CNo,KNo,MRY,Nu,F,My,Mym,MyPercent,Mys,Tax,RN"},
    {"MoneySheetDir", "Yw,JTT,JT,JNo,FNo,Op2,TT,Cer,Op3"},
    {"MoneySheet", "Yw,JTT,JNo,FNo,TT,Cer,KNo,PY,PTT,PT,GNo,F,My"},
    {"MoneyDir", "KNO,NA,MNO"},
    {"CH", "KNO,NA,CLAS,ISGOODS,BEN,TAXRATE"},
    {"GdLib", "KNO,NA"},
    {"Frd", "CLAS,YW,KNO,NA,ISGOODS,FNO"},
    {"GdNum", "KNO"},
    {"GdPrice", "KNO"},
    {"BenToZw", "CNo"},
    {"Opr", "OPNO,NA"},
    {"SysCsTab", "CS,CSN,CSNA,CSVAL"},
};

// What the file lacks, one table a line; empty when nothing.
QString MissingInventoryParts(Database &related) {
    QStringList missing;
    for (const RequiredTable &t : kInventoryTables) {
        const QString table = QString::fromLatin1(t.table);
        if (!related.HasTable(table)) {
            missing << QStringLiteral("数据表“%1”").arg(table);
            continue;
        }
        QStringList have;
        for (const platform::FieldDef &f : related.GetTableDef(table).fields)
            have << f.name.toUpper();
        QStringList lacks;
        for (const QString &column : QString::fromLatin1(t.columns).split(QLatin1Char(',')))
            if (!have.contains(column.toUpper()))
                lacks << column;
        if (!lacks.isEmpty())
            missing << QStringLiteral("数据表“%1”的字段“%2”").arg(table, lacks.join(QStringLiteral("”、“")));
    }
    return missing.join(QStringLiteral("，"));
}

} // namespace

bool CPzMakerSettings::OpenRelatedDataFile(int source, Database &related) {
    m_strRelatedFault.clear();
    m_bRelatedBusy = false;
    if (source < 0 || source >= m_dataSources.size() || !m_pDb)
        return false;
    CDataSourceDef &def = m_dataSources[source];
    if (related.IsOpen())
        related.Close();
    const QString folder = QFileInfo(m_pDb->GetName()).absolutePath();
    const QString found = FindFileByTitle(def.path, folder, QString::number(m_nYear));
    m_strMissingFile =
        found.isEmpty() ? FileLookedFor(def.path, folder, QString::number(m_nYear)) : QString();
    def.path.clear();
    if (found.isEmpty())
        return false;
    QString missing;
    FileWaitResult state = FileWaitResult::InUse;
    try {
        // Another program may hold the file, in its own rollback journal even against readers:
        // every statement of this connection waits only a moment for it, and the opening with
        // its table check is tried again for a few seconds, never the database's long wait.
        related.SetBusyTimeout(kFileWaitStepMs);
        state = RunWhenFileFree(m_pWindows, found, [&] {
            if (related.IsOpen())
                related.Close();
            // The inventory file is another application's: its journal mode stays as that one set it.
            related.OpenForeign(found);
            missing =
                related.HasTable(def.keyTable) ? QString() : QStringLiteral("数据表“%1”").arg(def.keyTable);
            if (missing.isEmpty() && source == 0)
                missing = MissingInventoryParts(related);
        });
    } catch (const platform::DbError &e) {
        if (related.IsOpen())
            related.Close();
        m_strRelatedFault =
            QStringLiteral("数据文件“%1”打不开：%2").arg(QDir::toNativeSeparators(found), e.Message());
        return false;
    }
    if (state != FileWaitResult::Done) {
        if (related.IsOpen())
            related.Close();
        m_bRelatedBusy = true;
        m_bRelatedCancelled = state == FileWaitResult::Cancelled;
        m_strBusyFile = found;
        m_strRelatedFault = RelatedBusyFault(QStringLiteral("请稍后再试！"));
        return false;
    }
    if (!missing.isEmpty()) {
        related.Close();
        m_strRelatedFault = QStringLiteral("数据文件“%1”缺少%2，不是本系统能使用的存货数据文件。")
                                .arg(QDir::toNativeSeparators(found), missing);
        return false;
    }
    def.path = found;
    return true;
}

QString CPzMakerSettings::RelatedBusyText(const QString &path, bool cancelled, const QString &refused) {
    if (cancelled)
        return QStringLiteral("已取消等待存货数据文件“%1”，%2").arg(QDir::toNativeSeparators(path), refused);
    return QStringLiteral("存货数据文件“%1”正被其他程序使用，%2")
        .arg(QDir::toNativeSeparators(path), refused);
}

bool CPzMakerSettings::RunOnRelatedFile(Database &related, const std::function<void()> &work,
                                        const QString &refused) {
    related.SetBusyTimeout(kFileWaitStepMs);
    const FileWaitResult state = RunWhenFileFree(m_pWindows, related.GetName(), work);
    if (state == FileWaitResult::Done)
        return true;
    platform::ReportError(RelatedBusyText(related.GetName(), state == FileWaitResult::Cancelled, refused));
    return false;
}

QString CPzMakerSettings::OpenFailureText() const {
    return m_strRelatedFault.isEmpty() ? QStringLiteral("打开关联数据文件失败！")
                                       : QStringLiteral("打开关联数据文件失败！\n") + m_strRelatedFault;
}

bool CPzMakerSettings::CheckRight(const QString &code) const {
    if (RightsTextHasCode(m_strRights, code))
        return true;
    platform::ReportError(GeneratorRightRefusal(code));
    return false;
}

QString GeneratorRightRefusal(const QString &code) {
    QString name = code;
    if (code == QLatin1String("0126"))
        name = QStringLiteral("设置凭证生成器的数据源文件");
    else if (code == QLatin1String("0127"))
        name = QStringLiteral("设置凭证生成器的数据关联");
    else if (code == QLatin1String("0128"))
        name = QStringLiteral("选择在使用凭证生成器");
    return QStringLiteral("您没有“%1”的权限！").arg(name);
}

int CPzMakerSettings::ReadGeneratorInUse() const {
    const QString value = CSysCsRecord(m_pDb).GetValue(kInUseCs, 1).trimmed();
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok && n >= 0 && n < kGeneratorCount ? n : -1;
}

void CPzMakerSettings::WriteGeneratorInUse(int generator) {
    platform::ScopedTransaction t(m_pDb);
    CSysCsRecord cs(m_pDb);
    cs.Delete(kInUseCs, 1);
    if (generator >= 0 && generator < kGeneratorCount) {
        CSysCsRecord row;
        row.Set(kInUseCs, 1, QStringLiteral("在使用凭证生成器索引"), QString::number(generator));
        cs.Insert(row);
    }
    t.Commit();
}

bool CPzMakerSettings::OpenGeneratorInUse(Database &related) {
    m_nGeneratorInUse = ReadGeneratorInUse();
    if (m_nGeneratorInUse < 0) {
        platform::ReportError(QStringLiteral("未选择在使用凭证生成器"));
        return false;
    }
    if (!OpenRelatedDataFile(m_generators.at(m_nGeneratorInUse).dataSource, related)) {
        // A path set whose file is gone is no path left unchosen: say which file is missing; a file
        // found but refused says why.
        if (!m_strMissingFile.isEmpty())
            platform::ReportError(
                QStringLiteral("凭证生成器的相关数据文件“%1”不存在！").arg(m_strMissingFile));
        else
            platform::ReportError(m_strRelatedFault.isEmpty()
                                      ? QStringLiteral("未选择在使用凭证生成器的相关数据文件路径")
                                      : m_strRelatedFault);
        return false;
    }
    return true;
}

QString CPzMakerSettings::GeneratorMark(int generator) const {
    if (generator < 0 || generator >= m_generators.size())
        return QString();
    return QString(m_writeBacks.at(m_generators.at(generator).writeBack).mark);
}

int CPzMakerSettings::WriteBackOfMark(const QString &mark) const {
    const QString m = mark.trimmed();
    if (m.isEmpty())
        return -1;
    for (int i = 0; i < m_writeBacks.size(); ++i)
        if (m_writeBacks.at(i).mark == m.at(0))
            return i;
    return -1;
}

QStringList CPzMakerSettings::SplitSources(const QString &sources) {
    QStringList pieces;
    for (qsizetype i = 0; i + 6 <= sources.size(); i += 6)
        pieces << sources.mid(i, 6);
    return pieces;
}

namespace {

bool IsCostGenerator(int g) {
    return g >= 1 && g <= 4;
}

// The bills whose month's lines a cost generator books.
QString MonthBillsName(int g) {
    const char16_t *const names[] = {u"销货单", u"内部调拨单", u"存货领用单", u"移库单"};
    return IsCostGenerator(g) ? QString::fromUtf16(names[g - 1]) : QString();
}

// The header table, its kind and its number column of a per-document generator.
struct DocumentTable {
    QString table, numberColumn, voucherColumn;
    QString kind;
};

DocumentTable DocumentsOf(int g) {
    if (g == 7 || g == 8)
        return {QStringLiteral("MoneySheetDir"), QStringLiteral("JNO"), QStringLiteral("CER"),
                QString::number(g - 7)};
    if (g == 6)
        return {QStringLiteral("GdDir"), QStringLiteral("GNO"), QStringLiteral("SCER"), QStringLiteral("1")};
    return {QStringLiteral("GdDir"), QStringLiteral("GNO"), QStringLiteral("CER"), QString::number(g)};
}

// What a link operation must tell: handed to the caller, whose transaction on the related file is
// still open, to be told once that transaction ended; else told now, after the operation's own
// commit.
void TellAfterCommit(const QString &text, QStringList *notes) {
    if (notes)
        notes->append(text);
    else
        platform::ReportError(text);
}

} // namespace

bool CPzMakerSettings::CheckSourceDocuments(int g, const QString &sources, Database &related) {
    const QString refusal = SourceDocumentsRefusal(g, sources, related);
    if (!refusal.isEmpty())
        platform::ReportError(refusal);
    return refusal.isEmpty() && g >= 0 && g < kGeneratorCount;
}

QString CPzMakerSettings::SourceDocumentsRefusal(int g, const QString &sources, Database &related) {
    if (g < 0 || g >= kGeneratorCount)
        return QString();
    if (IsCostGenerator(g)) {
        CSysCsRecord row;
        if (CSysCsRecord(&related).Find(6, TextToInt(sources), row) <= 0)
            return QStringLiteral("在存货数据文件中找不到%1月份的成本计算表！").arg(sources);
        if (!CostSlot(row.CsNa, g - 1).isEmpty())
            return QStringLiteral("%1月份的此类凭证已生成！").arg(sources);
        return QString();
    }
    for (const QString &piece : SplitSources(sources)) {
        bool exists = false;
        const QString voucher = SourceDocumentVoucher(g, piece, related, exists);
        if (!exists)
            return QStringLiteral("单据：“%1”不存在！").arg(piece);
        if (!voucher.isEmpty())
            return QStringLiteral("单据：“%1”已生成凭证%2！").arg(piece, voucher);
    }
    return QString();
}

QString CPzMakerSettings::SourceDocumentVoucher(int g, const QString &piece, Database &related,
                                                bool &exists) {
    exists = false;
    if (g < 0 || g >= kGeneratorCount || IsCostGenerator(g))
        return QString();
    const DocumentTable d = DocumentsOf(g);
    const QString monthColumn = g == 6 ? QStringLiteral("STT") : QStringLiteral("TT");
    platform::Recordset rs(&related);
    rs.Open(QStringLiteral("Select Trim(%1),Trim(%2) From %3 Where Yw=? And %4=?")
                .arg(monthColumn, d.voucherColumn, d.table, d.numberColumn),
            {d.kind, piece});
    if (rs.IsEOF())
        return QString();
    exists = true;
    // A voucher number that was never written (Null) leaves the document free.
    const QString cer = rs.GetText(1);
    return cer.isEmpty() ? QString() : rs.GetText(0) + QLatin1Char('_') + cer;
}

QString CPzMakerSettings::SourceReadEntry(const QString &piece, const platform::RowDigest &booked) {
    return piece + BookedDigestText(booked);
}

namespace {

// One document's entry in what the generator read: its six-character number and the digest of
// what the voucher books from it, as 32 hexadecimal digits.
constexpr qsizetype kReadEntry = 6 + 32;

// What generator g books from the documents of sources (each document's number and digest), or
// from the month of a cost generator (the digest alone), as stored now, through the relations of
// settings under the inventory file's options as they are now.
QString BookedNow(int g, const QString &sources, const CPzMakerSettings &settings, Database &related) {
    CVoucherBooking booking(g, settings, related);
    if (IsCostGenerator(g))
        return BookedDigestText(booking.StoredDigest(sources.trimmed(), related));
    QString read;
    for (const QString &piece : CPzMakerSettings::SplitSources(sources))
        read += CPzMakerSettings::SourceReadEntry(piece, booking.StoredDigest(piece, related));
    return read;
}

} // namespace

QString CPzMakerSettings::SourceDocumentsRead(int g, const QString &sources, Database &related) {
    if (g < 0 || g >= kGeneratorCount)
        return QString();
    const platform::ScopedReadMoment oneMoment(related);
    return BookedNow(g, sources, *this, related);
}

QString CPzMakerSettings::SourceDocumentsChangedRefusal(int g, const QString &sources, const QString &sourcesRead,
                                                        Database &related) {
    if (g < 0 || g >= kGeneratorCount)
        return QString();
    const QString again = QStringLiteral("，凭证未存盘！请重新生成凭证。");
    if (IsCostGenerator(g)) {
        // The month as the voucher was made of it: every line of the kind, what it books.
        if (BookedNow(g, sources, *this, related) == sourcesRead)
            return QString();
        return QStringLiteral("%1月份的%2已有修改或增减").arg(sources.trimmed(), MonthBillsName(g)) + again;
    }
    const QStringList changed = ChangedDocuments(g, sources, sourcesRead, related, true);
    if (changed.isEmpty())
        return QString();
    return QStringLiteral("%1“%2”已被修改")
               .arg(g == 7 || g == 8 ? QStringLiteral("结算单") : QStringLiteral("单据"), changed.first()) +
           again;
}

QStringList CPzMakerSettings::ChangedDocuments(int g, const QString &sources, const QString &sourcesRead,
                                               Database &related, bool firstOnly) const {
    CVoucherBooking booking(g, *this, related);
    QHash<QString, QString> read; // number -> its entry
    for (qsizetype at = 0; at + kReadEntry <= sourcesRead.size(); at += kReadEntry)
        read.insert(sourcesRead.mid(at, 6), sourcesRead.mid(at, kReadEntry));
    QStringList changed;
    for (const QString &piece : SplitSources(sources)) {
        // Each document's lines read once, as stored now; one the generator did not read is no
        // document as read.
        if (read.value(piece) != SourceReadEntry(piece, booking.StoredDigest(piece, related))) {
            changed << piece;
            if (firstOnly)
                break;
        }
    }
    return changed;
}

int CPzMakerSettings::SourceDocumentHeaders(int g, const QString &piece, Database &related) {
    if (g < 0 || g >= kGeneratorCount || IsCostGenerator(g))
        return 0;
    const DocumentTable d = DocumentsOf(g);
    return QueryIntValue(
        related, QStringLiteral("Select Count(*) From %1 Where Yw=? And %2=?").arg(d.table, d.numberColumn),
        {d.kind, piece});
}

QStringList CPzMakerSettings::LinkSourceDocuments(int g, const QString &sources, const QString &tt,
                                                  const QString &cer, Database &related, QStringList *notes,
                                                  const QString &sourcesRead, QString *heldNote) {
    if (g < 0 || g >= kGeneratorCount)
        return {};
    const CWriteBackDef &wb = m_writeBacks.at(m_generators.at(g).writeBack);
    platform::ScopedTransaction transaction(&related);
    QStringList taken; // documents another voucher took (or that are gone) since the check
    // A month whose cost sheet is gone (the inventory program deleted it after the voucher was
    // saved) is not linked and not let go: its voucher keeps it until deleted, for a sheet made
    // again must not take the month's cost a second time.
    CSysCsRecord costSheet;
    if (IsCostGenerator(g) && CSysCsRecord(&related).Find(6, TextToInt(sources), costSheet) <= 0) {
        transaction.Commit();
        if (heldNote)
            *heldNote = QStringLiteral("在存货数据文件中找不到%1月份的成本计算表,请删除此凭证后重新生成！")
                            .arg(sources);
        return {sources.trimmed()};
    }
    // Documents that no longer hold what the voucher booked from them are left unlinked, for the
    // caller to hold with the voucher.
    QStringList changed;
    if (!sourcesRead.isEmpty()) {
        if (IsCostGenerator(g) &&
            !SourceDocumentsChangedRefusal(g, sources, sourcesRead, related).isEmpty()) {
            transaction.Commit();
            return {sources.trimmed()};
        }
        if (!IsCostGenerator(g))
            changed = ChangedDocuments(g, sources, sourcesRead, related);
    }
    for (int i = 0; i < wb.tables.size(); ++i) {
        const QString &m = wb.monthColumns.at(i), &n = wb.numberColumns.at(i);
        // Documents another voucher took meanwhile keep their voucher.
        const QString set =
            QStringLiteral("Update %1 Set %2=?,%3=? Where (%3='' Or %3 Is Null Or (%2=? And %3=?))")
                .arg(wb.tables.at(i), m, n);
        if (IsCostGenerator(g)) {
            related.Execute(set + QStringLiteral(" And Yw=? And PTT=?"),
                            {tt, cer, tt, cer, QString::number(g), sources}, platform::dbFailOnError);
            continue;
        }
        const DocumentTable d = DocumentsOf(g);
        for (const QString &piece : SplitSources(sources))
            if (!changed.contains(piece) &&
                related.Execute(set + QStringLiteral(" And Yw=? And %1=?").arg(d.numberColumn),
                                {tt, cer, tt, cer, d.kind, piece}, platform::dbFailOnError) < 1 &&
                i == 0)
                taken << piece;
    }
    if (IsCostGenerator(g))
        related.Execute(QStringLiteral("Update SysCsTab Set CsNa=? Where Cs=6 And CsN=?"),
                        {WithCostSlot(costSheet.CsNa, g - 1, tt + QLatin1Char('_') + cer), costSheet.CsN},
                        platform::dbFailOnError);
    transaction.Commit();
    if (!taken.isEmpty())
        TellAfterCommit(QStringLiteral("下列单据已生成其他凭证或已被删除，未与凭证%1_%2关联：%3")
                            .arg(tt, cer, taken.join(QLatin1Char(' '))),
                        notes);
    return changed;
}

QString CPzMakerSettings::HeldSourcesNote(int g, const QStringList &held, const QString &tt,
                                          const QString &cer) {
    if (IsCostGenerator(g))
        return QStringLiteral("%1月份的%2在凭证%3_%4生成后已有修改或增减，未与该凭证关联，"
                              "请删除此凭证后重新生成！")
            .arg(held.value(0), MonthBillsName(g), tt, cer);
    return QStringLiteral("下列单据在凭证%1_%2生成后已被修改，未与该凭证关联，请删除此凭证后重新生成！%3")
        .arg(tt, cer, held.join(QLatin1Char(' ')));
}

void CPzMakerSettings::MoveSourceLinks(const QString &mark, const QString &tt0, const QString &cer0,
                                       const QString &tt1, const QString &cer1, Database &related,
                                       QStringList *notes, bool monthHeld) {
    const int w = WriteBackOfMark(mark);
    if (w < 0)
        return;
    const CWriteBackDef &wb = m_writeBacks.at(w);
    platform::ScopedTransaction transaction(&related);
    for (int i = 0; i < wb.tables.size(); ++i)
        related.Execute(QStringLiteral("Update %1 Set %2=?,%3=? Where %2=? And %3=?")
                            .arg(wb.tables.at(i), wb.monthColumns.at(i), wb.numberColumns.at(i)),
                        {tt1, cer1, tt0, cer0}, platform::dbFailOnError);
    const int slot = wb.mark.unicode() - u'2';
    bool costRowMissing = false;
    if (slot >= 0 && slot <= 3) {
        CSysCsRecordArray rows;
        CSysCsRecord(&related).LoadGroup(6, rows);
        const QString was = tt0 + QLatin1Char('_') + cer0;
        const QString now = tt1.isEmpty() && cer1.isEmpty() ? QString() : tt1 + QLatin1Char('_') + cer1;
        costRowMissing = true;
        for (const CSysCsRecord &row : rows) {
            if (CostSlot(row.CsNa, slot) != was)
                continue;
            related.Execute(QStringLiteral("Update SysCsTab Set CsNa=? Where Cs=6 And CsN=?"),
                            {WithCostSlot(row.CsNa, slot, now), row.CsN}, platform::dbFailOnError);
            costRowMissing = false;
            break;
        }
    }
    transaction.Commit();
    // The bills follow all the same; the operator learns that no cost sheet named the voucher,
    // unless it held its month unlinked, which no sheet names.
    if (costRowMissing && !monthHeld)
        TellAfterCommit(QStringLiteral("在存货数据文件中找不到成本凭证记录！"), notes);
}
