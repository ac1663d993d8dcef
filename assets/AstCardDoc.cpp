// The fixed-asset card form's document; see the header.
#include "assets/AstCardDoc.h"

#include "app/DataAccess.h"
#include "app/LogWriter.h"
#include "app/LoginSession.h"
#include "forms/TqDocTemplate.h"
#include "platform/db/Database.h"
#include "platform/db/ScopedTransaction.h"
#include "platform/message/ActionReport.h"
#include "platform/message/MessageService.h"

#include <algorithm>

namespace {

struct CellDef {
    const char *caption; // nullptr for a value cell
    int l, t, r, b;
    int borders[4];
};

// The card's cells: captions and the value cells beside them, in the card's own units.
const CellDef kCells[42] = {
    {"代码", 0, 0, 100, 10, {2, 2, 1, 1}},
    {nullptr, 100, 0, 300, 10, {1, 2, 1, 1}},
    {"名称", 300, 0, 400, 10, {1, 2, 1, 1}},
    {nullptr, 400, 0, 900, 10, {1, 2, 2, 1}},
    {"规格特征", 0, 10, 100, 20, {2, 1, 1, 1}},
    {nullptr, 100, 10, 900, 20, {1, 1, 2, 1}},
    {"存放地点", 0, 20, 100, 30, {2, 1, 1, 1}},
    {nullptr, 100, 20, 450, 30, {1, 1, 1, 1}},
    {"使用部门", 450, 20, 550, 30, {1, 1, 1, 1}},
    {nullptr, 550, 20, 900, 30, {1, 1, 2, 1}},
    {"原值", 0, 30, 100, 40, {2, 1, 1, 1}},
    {nullptr, 100, 30, 300, 40, {1, 1, 1, 1}},
    {"数量", 300, 30, 400, 40, {1, 1, 1, 1}},
    {nullptr, 400, 30, 600, 40, {1, 1, 1, 1}},
    {"单位", 600, 30, 700, 40, {1, 1, 1, 1}},
    {nullptr, 700, 30, 900, 40, {1, 1, 2, 1}},
    {"买价", 0, 40, 100, 50, {2, 1, 1, 1}},
    {nullptr, 100, 40, 300, 50, {1, 1, 1, 1}},
    {"安装费", 300, 40, 400, 50, {1, 1, 1, 1}},
    {nullptr, 400, 40, 600, 50, {1, 1, 1, 1}},
    {"残值", 600, 40, 700, 50, {1, 1, 1, 1}},
    {nullptr, 700, 40, 900, 50, {1, 1, 2, 1}},
    {"累计折\\旧科目", 0, 50, 100, 60, {2, 1, 1, 1}},
    {nullptr, 100, 50, 300, 60, {1, 1, 1, 1}},
    {nullptr, 300, 50, 900, 60, {1, 1, 2, 1}},
    {"折旧费\\用科目", 0, 60, 100, 70, {2, 1, 1, 1}},
    {nullptr, 100, 60, 300, 70, {1, 1, 1, 1}},
    {nullptr, 300, 60, 900, 70, {1, 1, 2, 1}},
    {"购建年月", 0, 70, 100, 80, {2, 1, 1, 1}},
    {nullptr, 100, 70, 300, 80, {1, 1, 1, 1}},
    {"折旧方法", 300, 70, 400, 80, {1, 1, 1, 1}},
    {nullptr, 400, 70, 600, 80, {1, 1, 1, 1}},
    {"工作量\\单位", 600, 70, 700, 80, {1, 1, 1, 1}},
    {nullptr, 700, 70, 900, 80, {1, 1, 2, 1}},
    {"使用年限或\\总工作量", 0, 80, 100, 90, {2, 1, 1, 1}},
    {nullptr, 100, 80, 300, 90, {1, 1, 1, 1}},
    {"已提折旧", 300, 80, 400, 90, {1, 1, 1, 1}},
    {nullptr, 400, 80, 600, 90, {1, 1, 1, 1}},
    {"折旧计提期或当期工作量", 600, 80, 800, 90, {1, 1, 1, 1}},
    {nullptr, 800, 80, 900, 90, {1, 1, 2, 1}},
    {"备\\注", 0, 90, 50, 120, {2, 1, 1, 2}},
    {nullptr, 50, 90, 900, 120, {1, 1, 2, 2}},
};

QString Money(const Amount &a) {
    return a.Format(0, 2, 2);
}
QString Number(CardMeasure x) {
    return x.Format();
}

} // namespace

bool CAstCardDoc::PickGroup(platform::Database &db, QString &code) const {
    const GroupPicker *picker = FindHook<GroupPicker>();
    return picker && (*picker)(db, code);
}

bool CAstCardDoc::CanEditCards() const {
    return m_pLogin && m_pLogin->HasRight(QStringLiteral("0130"));
}

void CAstCardDoc::InitParameters() {
    m_card.m_nCardWidth = 662;
    m_card.m_nCardHeight = 470;
    const int spacing[4] = {10, 30, 10, 0};
    std::copy(std::begin(spacing), std::end(spacing), m_card.m_spacing);
    QStringList params = m_pTemplate ? m_pTemplate->m_openParameters : QStringList();
    if (params.size() != 2)
        params = {QStringLiteral("171"), QString()};
    m_strGroupCode = params[0];
    m_current.Clear();
    m_current.KNO = params[1];
    if (m_pTemplate)
        m_pTemplate->m_openParameters = params;
}

bool CAstCardDoc::AskConditions(int) {
    QString code = m_strGroupCode;
    if (!m_pDatabase || !PickGroup(*m_pDatabase, code))
        return false;
    m_strGroupCode = code;
    m_strGroupName = code.isEmpty()
                         ? QString()
                         : QueryStringValue(*m_pDatabase,
                                            QStringLiteral("Select RTrim(NA) From SUBT Where KNO=?"), {code});
    return true;
}

bool CAstCardDoc::SetGroup(const QString &code) {
    if (code == m_strGroupCode)
        return false;
    m_strGroupCode = code;
    m_strGroupName =
        QueryStringValue(*m_pDatabase, QStringLiteral("Select RTrim(NA) From SUBT Where KNO=?"), {code});
    FillList();
    return true;
}

void CAstCardDoc::LoadRows() {
    const QString code = m_current.KNO;
    m_loaded = LoadStoredCard(code, *m_pDatabase);
    const CStoredCard &stored = m_loaded->Get();
    // The card shown is the one a delete of its row removes.
    if (m_listedCards.contains(code))
        m_listedCards[code] = stored;
    // The card shown is the row read; a code without card keeps the code typed, to be filled in
    // and stored as a new card.
    m_current = stored.card;
    m_current.KNO = code;
    m_current.LoadBooks(*m_pDatabase);
    BuildCardCells(false);
    if (!stored.unshown.isEmpty())
        platform::Warn(UnshownFigureText(stored));
}

void CAstCardDoc::SelectCard(const QString &code) {
    m_current.KNO = code;
    LoadRows();
    KeepCurrentAsSaved();
}

void CAstCardDoc::KeepCurrentAsSaved() {
    m_saved = m_current;
}

void CAstCardDoc::RefreshNames() {
    m_current.LoadBooks(*m_pDatabase);
    BuildCardCells(false);
}

void CAstCardDoc::FillList() {
    LoadAssetCodes(m_strGroupCode, m_listCodes, m_listNames, *m_pDatabase);
    m_listedCards = ReadStoredCards(m_listCodes, *m_pDatabase);
}

void CAstCardDoc::BuildCardCells(bool withValues) {
    m_card.m_title.SetAsTitle(GetCardTitleHeight(0), GetCardCaption(0));
    m_card.m_cells.clear();
    const CAssetCardRecord &c = m_current;
    QString values[42];
    values[3] = c.fullNameKNO;
    values[11] = Money(c.value);
    values[24] = c.fullNameMO;
    values[27] = c.fullNameZO;
    values[37] = Money(c.accumulatedDepreciation);
    if (withValues) {
        values[1] = c.KNO;
        values[5] = c.ggtz;
        values[7] = c.cfdd;
        values[9] = c.sybm;
        values[13] = Number(c.nu);
        values[15] = c.dw;
        values[17] = Money(c.mmy);
        values[19] = Money(c.Amy);
        values[21] = Money(c.zy);
        values[23] = c.MO;
        values[26] = c.ZO;
        values[29] = c.BT;
        values[31] = AssetMethodPrintName(c.method);
        values[33] = c.gb;
        values[35] = Number(c.uy);
        values[39] = Number(c.zt);
        values[41] = c.bz;
    }
    for (int i = 0; i < 42; ++i) {
        const CellDef &d = kCells[i];
        CCardCell cell;
        cell.m_nLeft = d.l;
        cell.m_nTop = d.t;
        cell.m_nRight = d.r;
        cell.m_nBottom = d.b;
        cell.m_nLeftBorder = d.borders[0];
        cell.m_nTopBorder = d.borders[1];
        cell.m_nRightBorder = d.borders[2];
        cell.m_nBottomBorder = d.borders[3];
        cell.m_bPrePrinted = 1;
        if (d.caption) {
            cell.m_strText = QString::fromUtf8(d.caption);
            cell.m_nAlign = 6;
        } else {
            cell.m_strText = values[i];
            cell.m_nAlign = 0;
        }
        m_card.m_cells.append(cell);
    }
}

bool CAstCardDoc::GetSaveQuestion(QString &question) {
    question.clear();
    if (IsReadOnly())
        return false;
    if (m_pHost)
        m_pHost->ReadControls();
    return !m_current.IsEqual(m_saved);
}

namespace {

// The operation log's row for a saved card: module 1's operation 12.
constexpr int kAccountingModule = 1;
constexpr int kLogAssetCard = 12;

// A saved card as its save line names it: its code and full name.
QString CardLabel(const CAssetCardRecord &card) {
    QString text = QStringLiteral("固定资产卡片 ") + card.KNO;
    if (!card.fullNameKNO.isEmpty())
        text += QLatin1Char(' ') + card.fullNameKNO;
    return text;
}

} // namespace

bool CAstCardDoc::SaveData(bool) {
    if (SaveCard())
        return true;
    // The status bar says 未存盘 too, but the information box keeps what each save did.
    platform::ReportAction(UnsavedReport());
    return false;
}

bool CAstCardDoc::SaveCard() {
    if (m_pHost)
        m_pHost->ReadControls();
    // A figure the window cannot show is not stored over while it is left as loaded (the store
    // refuses it too), whatever else the checks would say of the zero shown in its place.
    int control = 0;
    if (const QString left = m_loaded ? UnshownLeftText(m_current, m_loaded->Get(), &control) : QString();
        !left.isEmpty()) {
        platform::ReportError(left);
        if (m_pHost)
            m_pHost->FocusControl(control);
        return false;
    }
    QString message;
    control = m_pHost ? m_pHost->UnreadableFigure(message) : 0;
    if (control == 0)
        control = ValidateAssetCard(m_current, *m_pDatabase, message);
    if (control != 0) {
        platform::ShowMessage(message, platform::MB_OK | platform::MB_ICONERROR);
        if (m_pHost)
            m_pHost->FocusControl(control);
        return false;
    }
    if (!m_pLogin || !m_loaded)
        return false;
    if (m_pHost)
        m_pHost->FocusControl(1012);
    const bool listed = m_listCodes.contains(m_current.KNO);
    switch (SaveAssetCard(m_current, *m_loaded, *m_pLogin, *m_pDatabase)) {
    case AssetCardSave::Stored:
        break;
    case AssetCardSave::Unchanged:
        // Nothing written, and the status bar says so: the card is stored as shown.
        m_saved = m_current;
        m_strSavedReport = QStringLiteral("未存盘：") + CardLabel(m_saved) + QStringLiteral("（未修改）");
        return true;
    case AssetCardSave::Changed:
    case AssetCardSave::Taken:
        // Said; the card stays as typed, and the list shows the cards as stored now.
        FillList();
        if (m_pHost)
            m_pHost->ShowStoredCards(m_saved.KNO);
        return false;
    default:
        return false; // said; the card stays as typed
    }
    // The card is held, and shown, as the file now holds it (a quantity or life of many digits
    // comes back a little other than typed): nothing is left to ask about, and the next save finds
    // the row as this window left it. The names and balances shown stay.
    CAssetCardRecord asStored = m_loaded->Get().card;
    asStored.fullNameKNO = m_current.fullNameKNO;
    asStored.fullNameMO = m_current.fullNameMO;
    asStored.fullNameZO = m_current.fullNameZO;
    asStored.value = m_current.value;
    asStored.accumulatedDepreciation = m_current.accumulatedDepreciation;
    m_current = asStored;
    if (m_pHost)
        m_pHost->WriteControls();
    m_saved = m_current;
    if (listed)
        m_listedCards[m_saved.KNO] = m_loaded->Get();
    m_strSavedReport = QStringLiteral("已存盘：") + CardLabel(m_saved);
    if (m_pLog)
        m_pLog->Write(kAccountingModule, kLogAssetCard, QStringLiteral("存盘：") + CardLabel(m_saved));
    // A card made anew (under a new code, or again after a delete) joins the list.
    if (!listed) {
        FillList();
        if (m_pHost)
            m_pHost->ListChanged(m_current.KNO);
    }
    return true;
}

bool CAstCardDoc::DeleteCards(const QStringList &codes) {
    if (codes.isEmpty() || !CanEditCards())
        return false;
    if (!platform::AskYesNo(QStringLiteral("真的要删除被选择固定资产卡片吗？")))
        return false;
    // Asked, and said, before the write lock is taken.
    if (!MayEditAssetCards(*m_pLogin))
        return false;
    // Only the cards as the list shows them are deleted (the card shown as loaded or stored last).
    QList<CStoredCard> listed;
    for (const QString &code : codes) {
        CStoredCard none; // a code listed without a card: still none
        none.code = code;
        listed << m_listedCards.value(code, none);
    }
    QString refusal;
    bool deleted = false;
    {
        platform::ScopedTransaction transaction(m_pDatabase);
        deleted = DeleteAssetCards(listed, *m_pLogin, *m_pDatabase, &refusal);
        if (deleted) {
            // The card shown, deleted here, is no longer stored: saving it again makes it anew. It
            // is read again under the same lock, so that a card another window makes of its code
            // later is not taken for this one.
            if (m_loaded && codes.contains(m_loaded->Get().code))
                m_loaded->Reload(*m_pDatabase);
            transaction.Commit();
        }
    }
    if (!deleted && refusal.isEmpty())
        return false; // the login may not change cards (said)
    FillList();
    // Done or refused, every list of cards reads them again.
    if (deleted) {
        platform::ReportWriteOutcome(
            {CardRows(), codes, QStringLiteral("已删除：固定资产卡片 ") + codes.join(QStringLiteral("、"))});
        return true;
    }
    platform::ReportWriteOutcome({CardRows(), codes, QString()});
    // Told with the lock given back; the list shows the cards as stored now, the card shown stays.
    platform::ReportError(refusal);
    if (m_pHost)
        m_pHost->ShowStoredCards(m_current.KNO);
    return false;
}

void CAstCardDoc::OnCloseDocument() {
    if (m_pTemplate)
        m_pTemplate->m_openParameters = {m_strGroupCode, m_current.KNO};
    CTqCardDoc::OnCloseDocument();
}
