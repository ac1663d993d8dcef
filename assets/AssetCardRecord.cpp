// The fixed-asset card record and the operations on AST; see the header.
#include "assets/AssetCardRecord.h"

#include "accounting/SubjectSetup.h"
#include "accounting/ZwSubt.h"
#include "app/CheckedWrite.h"
#include "app/DataAccess.h"
#include "app/DbErrorText.h"
#include "app/LineSummary.h"
#include "app/LoginSession.h"
#include "app/ShownRow.h"
#include "app/StorableValues.h"
#include "platform/db/CodeFilter.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/MessageService.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

using platform::Database;

namespace {

// The first text of the card longer than its AST column, in the field-length refusal; the
// card form's control of that text goes into control.
QString TooLongText(const CAssetCardRecord &card, int *control = nullptr) {
    const struct {
        const char *caption;
        const QString &text;
        int size;
        int control;
    } texts[] = {
        {"代码", card.KNO, 25, 1012},        {"规格特征", card.ggtz, 60, 1028},
        {"存放地点", card.cfdd, 60, 1029},   {"使用部门", card.sybm, 30, 1032},
        {"单位", card.dw, 10, 1030},         {"累计折旧科目", card.MO, 25, 1020},
        {"折旧费用科目", card.ZO, 25, 1021}, {"购建年月", card.BT, 6, 1022},
        {"工作量单位", card.gb, 10, 1031},   {"备注", card.bz, 250, 1026},
    };
    for (const auto &t : texts)
        if (const QString refusal = FieldLengthRefusal(QString::fromUtf8(t.caption), t.text, t.size);
            !refusal.isEmpty()) {
            if (control)
                *control = t.control;
            return refusal;
        }
    return QString();
}

// The first amount of the card the year file would not keep to the cent (from 10^13 yuan), named
// by its caption; the card form's control of that amount goes into control.
QString UnstorableCardAmount(const CAssetCardRecord &card, int *control = nullptr) {
    const struct {
        const char *caption;
        Amount amount;
        int control;
    } amounts[] = {{"买价", card.mmy, 1017}, {"安装费", card.Amy, 1018}, {"残值", card.zy, 1019}};
    for (const auto &a : amounts)
        if (const QString why = UnstorableAmount(QString::fromUtf8(a.caption), a.amount); !why.isEmpty()) {
            if (control)
                *control = a.control;
            return why;
        }
    return QString();
}

// The first quantity, life or period of the card the file would keep at 10^14 or more (the
// nearest double of a figure just below 10^14 may be 10^14 itself), which the card could not show
// when read back, named by its caption; the card form's control of that figure goes into control.
QString UnstorableCardMeasure(const CAssetCardRecord &card, int *control = nullptr) {
    const struct {
        const char *caption;
        CardMeasure measure;
        int control;
    } measures[] = {{"数量", card.nu, 1015},
                    {"使用年限或总工作量", card.uy, 1024},
                    {"折旧计提期或当期工作量", card.zt, 1025}};
    for (const auto &m : measures)
        if (const double kept = m.measure.ToDouble(); !CardMeasure::Holds(kept)) {
            if (control)
                *control = m.control;
            return QStringLiteral("%1%2存入年度文件后为%3，超出了卡片能显示的范围（整数部分最多%4位）")
                .arg(QString::fromUtf8(m.caption), m.measure.Format(), QString::number(kept, 'f', 0),
                     QString::number(CardMeasure::kIntegerDigits));
        }
    return QString();
}

const QString kEditRight = QStringLiteral("0130");

// Appends card as a new AST row with its six figures (uy, nu, mmy, Amy, zy, zt) as given.
void InsertCardRow(const CAssetCardRecord &card, const std::array<double, 6> &figures, Database &db) {
    // Refused in the system's words before the database would refuse it in its own.
    if (const QString refusal = TooLongText(card); !refusal.isEmpty())
        throw platform::DbError(refusal);
    if (const QString why = UnstorableCardAmount(card); !why.isEmpty())
        throw UnstorableValueError(QStringLiteral("固定资产卡片") + card.KNO, why);
    // What is written: a figure left as loaded goes back as the file held it.
    for (const int i : {0, 1, 5})
        if (!CardMeasure::Holds(figures[i]))
            throw UnstorableValueError(QStringLiteral("固定资产卡片") + card.KNO,
                                       UnstorableCardMeasure(card));
    db.Execute(
        QStringLiteral("Insert Into AST(uy,nu,mmy,Amy,zy,zt,my,K,KNO,ggtz,cfdd,sybm,dw,MO,ZO,BT,gb,bz) "
                       "Values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {figures[0], figures[1], figures[2], figures[3], figures[4], figures[5], card.my,
         QString::number(card.method), card.KNO, card.ggtz, card.cfdd, card.sybm, card.dw, card.MO, card.ZO,
         card.BT, card.gb, card.bz},
        platform::dbFailOnError);
}

} // namespace

QString AssetMethodName(int method) {
    static const char *const names[] = {"平均年限法", "工作量法", "年数总和法", "双倍余额递减法"};
    return method >= 0 && method <= 3 ? QString::fromUtf8(names[method]) : QString();
}

QString AssetMethodPrintName(int method) {
    static const char *const names[] = {"平均年限法", "工作量法", "年数和法", "双倍余额递减法"};
    return method >= 0 && method <= 3 ? QString::fromUtf8(names[method]) : QString();
}

bool CAssetCardRecord::IsEqual(const CAssetCardRecord &o) const {
    return method == o.method && uy == o.uy && nu == o.nu && mmy == o.mmy && Amy == o.Amy && zy == o.zy &&
           zt == o.zt && my == o.my && KNO == o.KNO && ggtz == o.ggtz && cfdd == o.cfdd && sybm == o.sybm &&
           dw == o.dw && MO == o.MO && ZO == o.ZO && BT == o.BT && gb == o.gb && bz == o.bz &&
           fullNameKNO == o.fullNameKNO && fullNameMO == o.fullNameMO && fullNameZO == o.fullNameZO &&
           value == o.value && accumulatedDepreciation == o.accumulatedDepreciation;
}

QString SubjectFullName(const QString &code, Database &db) {
    if (code.isEmpty())
        return QString();
    CZwSubt subject(1);
    subject.Text(CZwSubt::KNO) = code;
    QString fullName;
    QStringList codes, names;
    return subject.GetFullName(&db, fullName, codes, names) > 0 ? fullName : QString();
}

Amount PostedBalance(const QString &code, Database &db) {
    qint64 cents = 0;
    platform::Recordset rs(&db);
    rs.Scan(QStringLiteral("Select Sum(PSMY) From %1 Where KNO=?").arg(QLatin1String(kLineSummaryTable)),
            {code}, [&](const platform::RowView &r) { cents = r.GetInt(0); });
    return Amount::FromCents(cents);
}

bool CAssetCardRecord::Load(bool withBooks, const QString &code, Database &db) {
    const CStoredCard stored = ReadStoredCard(code, db);
    *this = stored.card;
    if (!stored.held)
        return false;
    if (withBooks)
        LoadBooks(db);
    return true;
}

CStoredCard ReadStoredCard(const QString &code, Database &db) {
    CStoredCard stored;
    stored.code = code;
    platform::Recordset rs(&db);
    rs.Open(QStringLiteral("Select uy,nu,mmy,Amy,zy,zt,my,RTrim(K),RTrim(KNO),RTrim(ggtz),RTrim(cfdd),"
                           "RTrim(sybm),RTrim(dw),RTrim(MO),RTrim(ZO),RTrim(BT),RTrim(gb),RTrim(bz) "
                           "From AST Where KNO=?"),
            {code});
    if (rs.IsEOF())
        return stored;
    stored.held = true;
    for (int i = 0; i < 6; ++i)
        stored.figures[i] = rs.GetDouble(i);
    CAssetCardRecord &c = stored.card;
    // In the order the card shows them, the amounts below. One the card cannot show (its edit would
    // not take it) stays zero there, and the first is named.
    const auto unshown = [&stored](int column, const char *caption) {
        stored.unshownFigures[column] =
            QString::fromUtf8(caption) + QString::number(stored.figures[column], 'g', 17);
        if (stored.unshown.isEmpty())
            stored.unshown = stored.unshownFigures[column];
    };
    const struct {
        CardMeasure CAssetCardRecord::*measure;
        int column;
        const char *caption;
    } measures[] = {{&CAssetCardRecord::nu, 1, "数量"},
                    {&CAssetCardRecord::uy, 0, "使用年限或总工作量"},
                    {&CAssetCardRecord::zt, 5, "折旧计提期或当期工作量"}};
    for (const auto &m : measures) {
        const double value = stored.figures[m.column];
        if (CardMeasure::Holds(value))
            c.*m.measure = CardMeasure::FromDouble(value);
        else
            unshown(m.column, m.caption);
    }
    // The amount edits take as many integer digits as the measures' edits.
    const Amount kBeyondAmounts = Amount::FromCents(10000000000000000);
    const struct {
        Amount CAssetCardRecord::*amount;
        int column;
        const char *caption;
    } amounts[] = {{&CAssetCardRecord::mmy, 2, "买价"},
                   {&CAssetCardRecord::Amy, 3, "安装费"},
                   {&CAssetCardRecord::zy, 4, "残值"}};
    for (const auto &a : amounts) {
        const double value = stored.figures[a.column];
        const Amount amount = Amount::FromDouble(value);
        if (std::isfinite(value) && amount.Abs() < kBeyondAmounts)
            c.*a.amount = amount;
        else
            unshown(a.column, a.caption);
    }
    c.my = rs.GetDouble(6);
    // A method that is no number reads as the first method.
    c.method = rs.GetText(7).trimmed().toInt();
    QString *texts[] = {&c.KNO, &c.ggtz, &c.cfdd, &c.sybm, &c.dw, &c.MO, &c.ZO, &c.BT, &c.gb, &c.bz};
    for (int i = 0; i < 10; ++i)
        *texts[i] = rs.GetText(8 + i);
    return stored;
}

bool CStoredCard::operator==(const CStoredCard &o) const {
    for (size_t i = 0; i < figures.size(); ++i)
        if (std::bit_cast<std::uint64_t>(figures[i]) != std::bit_cast<std::uint64_t>(o.figures[i]))
            return false;
    return code == o.code && held == o.held && card.IsEqual(o.card) && unshown == o.unshown;
}

CLoadedCard LoadStoredCard(const QString &code, Database &db) {
    return CLoadedCard(db, [code](Database &db) { return ReadStoredCard(code, db); });
}

namespace {

QString UnshownText(const QString &code, const QString &figure) {
    return QStringLiteral("固定资产卡片%1的%2超出了卡片能显示的范围（整数部分最多%3位），卡片上显示为0。"
                          "在该栏录入一个卡片能显示的、不为0的数字后，卡片才能存盘！")
        .arg(code, figure, QString::number(CardMeasure::kIntegerDigits));
}

} // namespace

QString UnshownFigureText(const CStoredCard &stored) {
    return UnshownText(stored.code, stored.unshown);
}

QString UnshownLeftText(const CAssetCardRecord &card, const CStoredCard &loaded, int *control) {
    if (!loaded.held || loaded.code != card.KNO)
        return QString();
    // In the order the load names them. The card holds such a figure as zero: one still zero is
    // the figure left as loaded, and storing the card would write the file's figure back unseen.
    const CAssetCardRecord &was = loaded.card;
    const struct {
        int column;
        bool left;
        int control;
    } figures[] = {{1, card.nu == was.nu, 1015},   {0, card.uy == was.uy, 1024},
                   {5, card.zt == was.zt, 1025},   {2, card.mmy == was.mmy, 1017},
                   {3, card.Amy == was.Amy, 1018}, {4, card.zy == was.zy, 1019}};
    for (const auto &f : figures)
        if (f.left && !loaded.unshownFigures[f.column].isEmpty()) {
            if (control)
                *control = f.control;
            return UnshownText(loaded.code, loaded.unshownFigures[f.column]);
        }
    return QString();
}

void CAssetCardRecord::LoadBooks(Database &db) {
    fullNameKNO = SubjectFullName(KNO, db);
    fullNameMO = SubjectFullName(MO, db);
    fullNameZO = SubjectFullName(ZO, db);
    value = KNO.isEmpty() ? Amount() : PostedBalance(KNO, db);
    accumulatedDepreciation = MO.isEmpty() ? Amount() : -PostedBalance(MO, db);
}

void CAssetCardRecord::Insert(Database &db) const {
    InsertCardRow(
        *this, {uy.ToDouble(), nu.ToDouble(), mmy.ToDouble(), Amy.ToDouble(), zy.ToDouble(), zt.ToDouble()},
        db);
}

void DeleteAssetCard(const QString &code, Database &db) {
    db.Execute(QStringLiteral("Delete From AST Where KNO=?"), {code}, platform::dbFailOnError);
}

int LoadAssetCodes(const QString &group, QStringList &codes, QStringList &names, Database &db) {
    codes.clear();
    names.clear();
    const platform::SqlCondition below =
        group.isEmpty() ? platform::SqlCondition{} : platform::CodesBelow(QStringLiteral("KNO"), group);
    const QString where = platform::WhereClause(below);
    platform::Recordset rs(&db);
    rs.Scan(QStringLiteral("Select KNO From AST %1 Order By KNO").arg(where), below.values,
            [&](const platform::RowView &r) { codes << QString::fromUtf8(r.GetUtf8(0)).trimmed(); });
    QHash<QString, QString> subjectNames;
    rs.Scan(QStringLiteral("Select KNO,NA From SUBT %1").arg(where), below.values,
            [&](const platform::RowView &r) {
                subjectNames.insert(QString::fromUtf8(r.GetUtf8(0)).trimmed(),
                                    QString::fromUtf8(r.GetUtf8(1)).trimmed());
            });
    names.reserve(codes.size());
    for (const QString &code : codes)
        names << subjectNames.value(code);
    return int(codes.size());
}

int ValidateAssetCard(CAssetCardRecord &card, Database &db, QString &message) {
    int control = 0;
    message = TooLongText(card, &control);
    if (!message.isEmpty())
        return control;
    struct Check {
        bool failed;
        const char *text;
        int control;
    };
    const Check numbers[] = {
        {card.zy < Amount(), "残值应不小于零！", 1019},
        {card.zt < CardMeasure::FromDouble(-0.00001), "本期折旧期长(或工作量)应不小于零！", 1025},
        {card.uy < CardMeasure::FromDouble(-0.00001), "使用年限(或总工作量)应不小于零！", 1024},
        {card.nu < CardMeasure::FromDouble(0.9999), "数量应不小于1！", 1015},
        {card.mmy < Amount(), "买价应不小于零！", 1017},
        {card.Amy < Amount(), "安装费应不小于零！", 1018},
        {card.method < 0 || card.method > 3, "折旧方法不正确！", 1027},
        {card.dw.trimmed().isEmpty(), "未给出固定资产计量单位！", 1030},
    };
    for (const Check &c : numbers)
        if (c.failed) {
            message = QString::fromUtf8(c.text);
            return c.control;
        }
    message = UnstorableCardAmount(card, &control);
    if (message.isEmpty())
        message = UnstorableCardMeasure(card, &control);
    if (!message.isEmpty()) {
        message += QStringLiteral("，不能存盘！");
        return control;
    }
    if (card.method != kWorkload)
        card.gb.clear();
    else if (card.gb.trimmed().isEmpty()) {
        message = QStringLiteral("未给出固定资产工作量的计量单位！");
        return 1031;
    }
    // Double declining balance needs two years: its yearly rate 2 / life reaches 1 below that.
    if (card.method == kDoubleDeclining && card.uy < CardMeasure::FromDouble(2)) {
        message = QStringLiteral("双倍余额递减法的使用年限应不小于2年！");
        return 1024;
    }
    const QString &bt = card.BT;
    if (bt.size() != 6 || bt.left(4) < QLatin1String("1000") || bt.mid(4) < QLatin1String("01") ||
        bt.mid(4) > QLatin1String("12") ||
        !std::all_of(bt.begin(), bt.end(), [](QChar c) { return c.isDigit(); })) {
        message = QStringLiteral("未录入有效的固定资产购建年月！");
        return 1022;
    }
    const Check subjects[] = {
        {!IsLeafSubject(db, 1, card.KNO), "固定资产应为最低级会计科目！", 1012},
        {!IsLeafSubject(db, 1, card.MO), "累计折旧科目应为最低级会计科目！", 1020},
        {!IsLeafSubject(db, 1, card.ZO), "折旧费科目应为最低级会计科目！", 1021},
    };
    for (const Check &c : subjects)
        if (c.failed) {
            message = QString::fromUtf8(c.text);
            return c.control;
        }
    message.clear();
    return 0;
}

bool MayEditAssetCards(const CLoginSession &login) {
    if (login.IsOpen() && login.HasRight(kEditRight))
        return true;
    platform::ReportError(QStringLiteral("您没有“固定资产卡片编辑”的权限！"));
    return false;
}

bool IsStoredAs(const CAssetCardRecord &stored, const CAssetCardRecord &card) {
    // The row's texts are read back without trailing blanks; its numbers as the exact values
    // written.
    const auto text = [](const QString &t) {
        qsizetype n = t.size();
        while (n > 0 && t[n - 1] == u' ')
            --n;
        return t.left(n);
    };
    return stored.method == card.method && stored.uy == card.uy && stored.nu == card.nu &&
           stored.mmy == card.mmy && stored.Amy == card.Amy && stored.zy == card.zy && stored.zt == card.zt &&
           stored.my == card.my && stored.KNO == text(card.KNO) && stored.ggtz == text(card.ggtz) &&
           stored.cfdd == text(card.cfdd) && stored.sybm == text(card.sybm) && stored.dw == text(card.dw) &&
           stored.MO == text(card.MO) && stored.ZO == text(card.ZO) && stored.BT == text(card.BT) &&
           stored.gb == text(card.gb) && stored.bz == text(card.bz);
}

namespace {

QString TakenText(const QString &code) {
    return QStringLiteral("卡片编号%1已存在，不能存盘！").arg(code);
}

QString ChangedText(const QString &code) {
    return ChangedElsewhere(QStringLiteral("固定资产卡片") + code,
                            QStringLiteral("未存盘！请重新选择该卡片，或改用未使用的卡片编号存为新卡片。"));
}

// The first of the card's three subjects that is not a lowest-level subject of the chart, said as
// the card's checks say it; empty when all three are. Asked again under the save's write lock: the
// card's checks ran before it, and another copy may have deleted a subject or given it a
// sub-subject since, so that the card would book on a subject the books do not hold.
QString CardSubjectsRefusal(const CAssetCardRecord &card, Database &db) {
    const struct {
        const QString &code;
        const char *text;
    } subjects[] = {{card.KNO, "固定资产应为最低级会计科目！"},
                    {card.MO, "累计折旧科目应为最低级会计科目！"},
                    {card.ZO, "折旧费科目应为最低级会计科目！"}};
    for (const auto &subject : subjects)
        if (!IsLeafSubject(db, 1, subject.code))
            return QString::fromUtf8(subject.text);
    return QString();
}

// The six figures (uy, nu, mmy, Amy, zy, zt) card stores: under the code loaded, a figure the
// window left as loaded as the file held it (a double no six decimals write, say), any other as
// the nearest double.
std::array<double, 6> FiguresToStore(const CAssetCardRecord &card, const CStoredCard &loaded) {
    std::array<double, 6> figures = {card.uy.ToDouble(),  card.nu.ToDouble(), card.mmy.ToDouble(),
                                     card.Amy.ToDouble(), card.zy.ToDouble(), card.zt.ToDouble()};
    if (!loaded.held || loaded.code != card.KNO)
        return figures;
    const CAssetCardRecord &was = loaded.card;
    const auto measure = [&](int i, CardMeasure typed, CardMeasure shown) {
        if (typed == shown && CardMeasure::Holds(loaded.figures[i]))
            figures[i] = loaded.figures[i];
    };
    const auto amount = [&](int i, Amount typed, Amount shown) {
        if (typed == shown)
            figures[i] = loaded.figures[i];
    };
    measure(0, card.uy, was.uy);
    measure(1, card.nu, was.nu);
    amount(2, card.mmy, was.mmy);
    amount(3, card.Amy, was.Amy);
    amount(4, card.zy, was.zy);
    measure(5, card.zt, was.zt);
    return figures;
}

// Makes card anew under its code, which must hold no card; the card made becomes the loaded one.
// figures as FiguresToStore gave them.
AssetCardSave StoreAsNew(const CAssetCardRecord &card, const std::array<double, 6> &figures,
                         CLoadedCard &loaded, Database &db) {
    CLoadedCard target = LoadStoredCard(card.KNO, db);
    if (target.Get().held) {
        platform::ReportError(TakenText(card.KNO));
        return AssetCardSave::Taken;
    }
    // Refused, and told, when another window or copy made a card of the code meanwhile.
    QString subjects;
    const auto insert = [&] {
        subjects = CardSubjectsRefusal(card, db);
        if (!subjects.isEmpty())
            return false;
        InsertCardRow(card, figures, db);
        return true;
    };
    if (!target.Save(db, CWriteOutcome(AssetCardRows(), {card.KNO}), insert, TakenText(card.KNO))) {
        if (subjects.isEmpty())
            return AssetCardSave::Taken;
        platform::ReportError(subjects);
        return AssetCardSave::Invalid;
    }
    loaded = std::move(target);
    return AssetCardSave::Stored;
}

} // namespace

namespace {
constexpr platform::RowKind kAssetCardRows{u"固定资产卡片"};
} // namespace

const platform::RowKind &AssetCardRows() {
    return kAssetCardRows;
}

AssetCardSave SaveAssetCard(const CAssetCardRecord &card, CLoadedCard &loaded, const CLoginSession &login,
                            Database &db) {
    const CStoredCard was = loaded.Get();
    const bool ownCode = card.KNO == was.code;
    if (ownCode && was.held && IsStoredAs(was.card, card) && loaded.StillStored(db))
        return AssetCardSave::Unchanged;
    if (!MayEditAssetCards(login))
        return AssetCardSave::Refused;
    const std::array<double, 6> figures = FiguresToStore(card, was);
    // The card's subjects are checked under the write lock, whatever the card's checks found
    // before it: another copy may have deleted a subject or given it a sub-subject since.
    if (!ownCode)
        return StoreAsNew(card, figures, loaded, db);
    if (const QString left = UnshownLeftText(card, was); !left.isEmpty()) {
        platform::ReportError(left);
        return AssetCardSave::Unshown;
    }
    // Only the card this window loaded (or stored last) is replaced, and only as it was then; a code
    // it showed without card must still hold none.
    QString subjects;
    const auto replace = [&] {
        subjects = CardSubjectsRefusal(card, db);
        if (!subjects.isEmpty())
            return false;
        DeleteAssetCard(card.KNO, db);
        InsertCardRow(card, figures, db);
        return true;
    };
    QString refusal;
    if (loaded.Save(db, CWriteOutcome(AssetCardRows(), {card.KNO}), replace,
                    was.held ? ChangedText(card.KNO) : TakenText(card.KNO), &refusal))
        return AssetCardSave::Stored;
    if (!subjects.isEmpty()) {
        platform::ReportError(subjects);
        return AssetCardSave::Invalid;
    }
    if (!was.held || ReadStoredCard(card.KNO, db).held) {
        platform::ReportError(refusal);
        return was.held ? AssetCardSave::Changed : AssetCardSave::Taken;
    }
    // Deleted by another window or copy since it was loaded: made anew only when the user says so.
    if (!platform::AskYesNo(QStringLiteral("固定资产卡片%1已被其他窗口或其他程序删除。"
                                           "要把本窗口中的该卡片存为新卡片吗？")
                                .arg(card.KNO),
                            platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2))
        return AssetCardSave::Changed;
    return StoreAsNew(card, figures, loaded, db);
}

QHash<QString, CStoredCard> ReadStoredCards(const QStringList &codes, Database &db) {
    QHash<QString, CStoredCard> cards;
    for (const QString &code : codes)
        cards.insert(code, ReadStoredCard(code, db));
    return cards;
}

bool DeleteAssetCards(const QList<CStoredCard> &listed, const CLoginSession &login, Database &db,
                      QString *refusal) {
    if (!MayEditAssetCards(login))
        return false;
    // Each card is read again under the write lock: the list was read before it, and another
    // window or copy may have changed or deleted a card since, or deleted it and made a new card
    // of the same code, which the operator never saw and must not lose.
    QStringList codes;
    for (const CStoredCard &card : listed)
        codes << card.code;
    CWriteRefusal refused;
    if (RunCheckedWrite(
            db, CWriteOutcome(AssetCardRows(), codes),
            [&]() -> CWriteRefusal {
                for (const CStoredCard &card : listed) {
                    const QString code = card.code;
                    const CShownRow<CStoredCard> shown(card,
                                                       [code](Database &from) -> std::optional<CStoredCard> {
                                                           return ReadStoredCard(code, from);
                                                       });
                    if (CWriteRefusal refusal =
                            shown.Check(db, QStringLiteral("固定资产卡片") + code, ShownRowAct::Delete);
                        refusal.Refused())
                        return refusal;
                }
                return {};
            },
            [&] {
                for (const CStoredCard &card : listed)
                    DeleteAssetCard(card.code, db);
            },
            &refused))
        return true;
    if (refusal)
        *refusal = refused.text;
    else if (!db.InTransaction())
        platform::ReportError(refused.text);
    return false;
}
