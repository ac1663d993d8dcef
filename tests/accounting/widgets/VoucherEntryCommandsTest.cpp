// The entry view's command handler on a stand-in view: the context menu it builds, its commands
// sent through a command target as menus and keys send them (enabled by the logged-in operator's
// rights), the review toggle stored and shown, number proposals and their refusal box, printing a
// browsed selection, the keys it adds, and the commands this version does not provide.
#include "accounting/widgets/VoucherEntryCommands.h"
#include "accounting/EntryTemplates.h"
#include "accounting/GeneratedLines.h"
#include "accounting/widgets/EntryTemplateDlg.h"
#include "app/AppCommands.h"
#include "frame/widgets/TqhsWinApp.h"
#include "platform/message/ActionReport.h"
#include "platform/shell/CommandIds.h"
#include "platform/shell/CommandTarget.h"
#include "platform/shell/ModalDialog.h"
#include "tests/accounting/widgets/AccountingWidgetFixture.h"

#include <QScopeGuard>
#include <QWidget>

namespace {

// The view and its voucher document as the handler sees them, recording what it was asked.
class FakeEntryHost : public IVoucherEntryHost {
public:
    FakeEntryHost(platform::Database &db, CFrameworkApp &app) : m_db(db), m_app(app) {
        SetWindowApp(&m_window, &app);
    }

    platform::Database &YearDatabase() override { return m_db; }
    // The view's window, which knows the application it works for.
    QWidget *DialogParent() override { return &m_window; }
    bool IsTextRegion() override { return m_note.isEmpty(); }
    QString CurrentNoteName() override { return m_note; }
    QString CurrentRowSubject() override { return m_subject; }
    bool IsReadOnly() override {
        // The document's rule: no right to make vouchers, browsing, reviewed, another maker.
        return !m_app.HasRight(QStringLiteral("0116")) || m_position >= 0 || !m_voucher.OPN.isEmpty() ||
               m_voucher.OPP != m_app.GetLoginSession().GetOperatorNo();
    }
    CVoucherRecord ReadVoucherFromCells() override { return m_voucher; }
    CVoucherRecord CurrentVoucher() override { return m_voucher; }
    CStoredVoucher &StoredVoucher() override { return m_stored; }
    bool IsNumberTaken(const QString &tt, const QString &cer) override {
        return m_takenKeys.contains(tt + u'_' + cer);
    }
    void ApplyProposedNumber(const CVoucherRecord &voucher) override {
        m_voucher = voucher;
        m_bEdited = true;
    }
    void ApplyReviewState(const QString &opn, const QString &mk, const QString &reviewerText) override {
        m_voucher.OPN = opn;
        m_voucher.MK = mk;
        m_reviewerText = reviewerText;
        ++m_nRepaints;
    }
    bool IsGeneratorKeyPending() override { return false; }
    int BrowsePosition() override { return m_position; }
    int SelectionCount() override { return int(m_selection.size()); }
    bool ShowNeighbourVoucher(bool bPrevious) override {
        const int next = FindNeighbourVoucher(m_selection, m_position, bPrevious, m_db, &m_voucher);
        if (next < 0)
            return false;
        m_position = next;
        return true;
    }
    void SetDirectPrint(bool on) override { m_bDirect = on; }
    void PrintShownVoucher(bool bOnForms) override {
        m_printed << m_voucher.TT + u'_' + m_voucher.CER + (bOnForms ? u'F' : u'P') +
                         (m_bDirect ? u'D' : u'-');
    }
    void RunSubjectPicker() override { ++m_nPicks; }
    void InsertGeneratedLines(const CVoucherLineArray &lines, const QString &bz) override {
        m_inserted += lines;
        m_insertedBz << bz;
    }
    void PutGeneratedLines(int generator, const QString &sources, const QString &,
                           const CVoucherLineArray &lines) override {
        m_generator = generator;
        m_sources = sources;
        m_inserted += lines;
    }
    void AddInfo(const QString &text) override { m_info << text; }
    int m_generator = -1;
    QString m_sources;

    platform::Database &m_db;
    CFrameworkApp &m_app;
    QWidget m_window;
    CVoucherRecord m_voucher;
    CStoredVoucher m_stored; // the voucher as the document loaded it
    QString m_note, m_subject, m_reviewerText;
    QStringList m_selection, m_printed, m_info, m_insertedBz;
    QStringList m_takenKeys; // TT_CER that another voucher of the file holds
    CVoucherLineArray m_inserted;
    int m_position = -1;
    int m_nPicks = 0, m_nRepaints = 0;
    bool m_bDirect = false, m_bEdited = false;
};

class VoucherEntryCommandsWidgetTest : public AccountingWidgetFixture {
protected:
    void SetUp() override {
        AccountingWidgetFixture::SetUp();
        AddSubjects({{"1001", "现金"}, {"2001", "借款"}});
        // 106 makes, reviews and cancels reviews; 107 only makes vouchers.
        File().AddOperator(QStringLiteral("106"), QStringLiteral("复核员"),
                           {QStringLiteral("0114"), QStringLiteral("0116"), QStringLiteral("0117"),
                            QStringLiteral("0118"), QStringLiteral("0121"), QStringLiteral("0124"),
                            QStringLiteral("0125")});
        File().AddOperator(QStringLiteral("107"), QStringLiteral("制单员"),
                           {QStringLiteral("0114"), QStringLiteral("0116")});
        m_host = std::make_unique<FakeEntryHost>(Db(), *m_app);
        m_commands = std::make_unique<CVoucherEntryCommands>(*m_host);
        m_commands->Install(m_target);
    }
    void TearDown() override {
        CVoucherEntryCommands::SetLedgerOpener(nullptr);
        m_commands.reset();
        m_host.reset();
        AccountingWidgetFixture::TearDown();
    }
    void AddBalanced(const QString &tt, const QString &cer, const QString &maker = QStringLiteral("107")) {
        AddVoucher(tt, cer, {{"1001", 10}, {"2001", -10}}, maker);
    }
    // Shows the stored voucher as an opened document does.
    void Show(const QString &tt, const QString &cer) {
        ASSERT_TRUE(CVoucherRecord::Load(tt, cer, m_host->m_voucher, Db()));
        m_host->m_stored = CStoredVoucher::Read(tt, cer, Db());
    }
    QString StoredReviewer(const QString &tt, const QString &cer) {
        CVoucherRecord rec;
        EXPECT_TRUE(CVoucherRecord::Load(tt, cer, rec, Db()));
        return rec.OPN;
    }
    bool Enabled(int id) { return m_target.QueryCommandState(id).IsEnabled(); }

    platform::CommandTarget m_target;
    std::unique_ptr<FakeEntryHost> m_host;
    std::unique_ptr<CVoucherEntryCommands> m_commands;
};

TEST_F(VoucherEntryCommandsWidgetTest, ContextMenuItemsStandAboveCut) {
    using resources::MenuItem;
    MenuItem popup = MenuItem::Popup(
        QStringLiteral("表格"), {MenuItem::Command(platform::ID_EDIT_COPY, QStringLiteral("复制")),
                                 MenuItem::Command(platform::ID_EDIT_CUT, QStringLiteral("剪切(&T)\tCtrl+X")),
                                 MenuItem::Command(platform::ID_EDIT_PASTE, QStringLiteral("粘贴"))});
    m_commands->CustomizeContextMenu(popup);
    QList<int> ids;
    for (const MenuItem &item : popup.children)
        ids << item.id;
    EXPECT_EQ(ids, QList<int>({platform::ID_EDIT_COPY,
                               43704,
                               43202,
                               43502,
                               43505,
                               43710,
                               43111,
                               0,
                               43012,
                               43013,
                               0,
                               43701,
                               43702,
                               0,
                               43706,
                               0,
                               43711,
                               43712,
                               0,
                               platform::ID_EDIT_CUT,
                               platform::ID_EDIT_PASTE}));
    // In the grid body F2 opens the chart of accounts: the key is named there only.
    EXPECT_EQ(popup.children.at(1).text, QStringLiteral("查找连续可用凭证号(&Y)"));
    EXPECT_EQ(popup.children.at(3).text, QStringLiteral("会计科目...(&S)\tF2"));
    EXPECT_EQ(popup.children.at(11).text, QStringLiteral("复核登账\tF11"));
    // Without a cut item the voucher items go at the end.
    MenuItem bare = MenuItem::Popup(QStringLiteral("表格"), {});
    m_commands->CustomizeContextMenu(bare);
    EXPECT_EQ(bare.children.size(), VoucherEntryMenuItems().size());
}

TEST_F(VoucherEntryCommandsWidgetTest, F11ReviewsAndCancelsWithTheOperatorsRights) {
    AddBalanced("03", "0001");
    Show("03", "0001");

    // 107 has neither right: F11 is disabled and does nothing.
    Login(QStringLiteral("107"));
    EXPECT_FALSE(Enabled(ID_VOUCHER_REVIEW_TOGGLE));
    EXPECT_FALSE(m_target.ExecuteCommand(ID_VOUCHER_REVIEW_TOGGLE));
    EXPECT_TRUE(StoredReviewer("03", "0001").isEmpty());

    // 106 reviews the voucher of 107 with F11 and takes the review back with F11.
    Login(QStringLiteral("106"));
    EXPECT_TRUE(Enabled(ID_VOUCHER_REVIEW));
    EXPECT_FALSE(Enabled(ID_VOUCHER_CANCEL_REVIEW));
    platform::ScopedActionReports reports;
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_REVIEW_TOGGLE));
        EXPECT_TRUE(boxes.Shown().isEmpty());
    }
    EXPECT_EQ(reports.Last(), QStringLiteral("凭证03_0001已复核"));
    EXPECT_EQ(StoredReviewer("03", "0001"), QStringLiteral("106"));
    EXPECT_EQ(m_host->m_voucher.OPN, QStringLiteral("106"));
    EXPECT_EQ(m_host->m_reviewerText, QStringLiteral("复核员(106)"));
    EXPECT_FALSE(Enabled(ID_VOUCHER_REVIEW));
    EXPECT_TRUE(Enabled(ID_VOUCHER_CANCEL_REVIEW));
    EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_REVIEW_TOGGLE));
    EXPECT_TRUE(StoredReviewer("03", "0001").isEmpty());
    EXPECT_TRUE(m_host->m_reviewerText.isEmpty());
    EXPECT_EQ(reports.Last(), QStringLiteral("凭证03_0001已取消复核"));
    EXPECT_EQ(m_host->m_nRepaints, 2);
    EXPECT_EQ(LogNotes(),
              QStringList({QStringLiteral("105 复核：03_0001"), QStringLiteral("105 取消复核：03_0001")}));

    // Once the month is closed the review stays.
    EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_REVIEW));
    Exec(QStringLiteral("Update SysTab Set MM=3"));
    Login(QStringLiteral("106"));
    EXPECT_FALSE(Enabled(ID_VOUCHER_REVIEW_TOGGLE));
    EXPECT_FALSE(m_target.ExecuteCommand(ID_VOUCHER_CANCEL_REVIEW));
    EXPECT_EQ(StoredReviewer("03", "0001"), QStringLiteral("106"));
}

TEST_F(VoucherEntryCommandsWidgetTest, BrowsingPastEitherEndSaysItWrapped) {
    AddBalanced("03", "0001");
    AddBalanced("03", "0002");
    AddBalanced("03", "0003");
    Login(QStringLiteral("107"));
    // The selection runs in reverse list order: the list's first voucher is its last entry.
    m_host->m_selection = {"03_0003", "03_0002", "03_0001"};
    m_host->m_position = 2;
    platform::ScopedActionReports reports;
    m_commands->OnNeighbourVoucher(true);
    m_commands->OnNeighbourVoucher(true);
    EXPECT_TRUE(reports.Texts().isEmpty());
    EXPECT_EQ(m_host->m_position, 0);
    m_commands->OnNeighbourVoucher(true);
    EXPECT_EQ(m_host->m_position, 2);
    EXPECT_EQ(reports.Texts(), QStringList({QStringLiteral("已过最后一张凭证，回到第一张")}));
    m_commands->OnNeighbourVoucher(false);
    EXPECT_EQ(m_host->m_position, 0);
    EXPECT_EQ(reports.Last(), QStringLiteral("已过第一张凭证，回到最后一张"));
}

TEST_F(VoucherEntryCommandsWidgetTest, TheMakerBrowsingHisOwnVoucherIsToldHeCannotReviewIt) {
    AddBalanced("03", "0001", QStringLiteral("106"));
    AddBalanced("03", "0002", QStringLiteral("106"));
    Login(QStringLiteral("106"));
    m_host->m_selection = {"03_0002", "03_0001"};
    m_host->m_position = 1;
    Show("03", "0001");
    // Neither menu item nor F11 is offered for his own voucher.
    EXPECT_FALSE(Enabled(ID_VOUCHER_REVIEW));
    EXPECT_FALSE(Enabled(ID_VOUCHER_REVIEW_TOGGLE));
    // Reached all the same (the module menu's item), the store's refusal is shown.
    platform::ScriptedMessageBoxes boxes;
    m_commands->OnReviewToggle();
    EXPECT_EQ(boxes.Texts(),
              QStringList({QStringLiteral("凭证：03_0001\n\t操作员与复核员相同，不能复核！")}));
    EXPECT_TRUE(StoredReviewer("03", "0001").isEmpty());
}

TEST_F(VoucherEntryCommandsWidgetTest, NumberKeysOnTheNumberCell) {
    for (const char *cer : {"0001", "0002", "0004"})
        AddBalanced("03", cer);
    Login(QStringLiteral("106"));
    m_host->m_voucher.T = QStringLiteral("20260315");
    m_host->m_voucher.TT = QStringLiteral("01");
    m_host->m_voucher.CER = QStringLiteral("0001");
    m_host->m_voucher.OPP = QStringLiteral("106");

    // In the grid body F2 is the subject picker and the number items are off.
    EXPECT_FALSE(Enabled(ID_VOUCHER_FIRST_FREE));
    EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_NUMBER_F2));
    EXPECT_EQ(m_host->m_nPicks, 1);

    m_host->m_note = VoucherNumberNote();
    EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_NUMBER_F2));
    EXPECT_EQ(m_host->m_voucher.CER, QStringLiteral("0003"));
    EXPECT_EQ(m_host->m_voucher.TT, QStringLiteral("03"));
    EXPECT_TRUE(m_host->m_bEdited);
    EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_HIGHEST_NUMBER));
    EXPECT_EQ(m_host->m_voucher.CER, QStringLiteral("0005"));
    EXPECT_EQ(m_host->m_nPicks, 1);
    // On the number cell the context menu names F2 beside the number it finds, once.
    resources::MenuItem popup = resources::MenuItem::Popup(QStringLiteral("表格"), {});
    m_commands->CustomizeContextMenu(popup);
    QStringList withF2;
    for (const resources::MenuItem &item : popup.children)
        if (item.text.endsWith(QLatin1String("\tF2")))
            withF2 << item.text;
    EXPECT_EQ(withF2, QStringList{QStringLiteral("查找连续可用凭证号(&Y)\tF2")});
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 3);

    // A date outside the year: the reason in the information list and in a box.
    m_host->m_voucher.T = QStringLiteral("20270315");
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_FIRST_FREE));
    EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("时间不在本年度内\n无法产生凭证号！")}));
    EXPECT_EQ(m_host->m_info,
              QStringList({QStringLiteral("时间不在本年度内"), QStringLiteral("无法产生凭证号！")}));
    EXPECT_EQ(m_host->m_voucher.CER, QStringLiteral("0005"));
}

TEST_F(VoucherEntryCommandsWidgetTest, PrintingManyPrintsTheSelectionDirectlyAndReturns) {
    for (const char *cer : {"0001", "0002", "0003"})
        AddBalanced("03", cer);
    Login(QStringLiteral("106"));
    EXPECT_FALSE(Enabled(ID_VOUCHER_PRINT_MANY));
    m_host->m_selection = {"03_0003", "03_0002", "03_0001"};
    m_host->m_position = 2;
    Show("03", "0001");
    EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_PRINT_MANY));
    EXPECT_EQ(m_host->m_printed, QStringList({"03_0001PD", "03_0002PD", "03_0003PD"}));
    EXPECT_EQ(m_host->m_position, 2);
    EXPECT_EQ(m_host->m_voucher.CER, QStringLiteral("0001"));
    EXPECT_FALSE(m_host->m_bDirect);

    m_host->m_printed.clear();
    EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_PRINT_MANY_FORMS));
    EXPECT_EQ(m_host->m_printed, QStringList({"03_0001FD", "03_0002FD", "03_0003FD"}));

    // Ctrl+PageDown: the next row of the list; Ctrl+PageUp back.
    EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_NEXT));
    EXPECT_EQ(m_host->m_voucher.CER, QStringLiteral("0002"));
    EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_PREVIOUS));
    EXPECT_EQ(m_host->m_voucher.CER, QStringLiteral("0001"));
}

TEST_F(VoucherEntryCommandsWidgetTest, CommandsThisVersionDoesNotProvideSaySo) {
    Login(QStringLiteral("106"));
    m_host->m_voucher.T = QStringLiteral("20260315");
    m_host->m_voucher.OPP = QStringLiteral("106");
    m_host->m_subject = QStringLiteral("1001");
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_GENERATOR));
        EXPECT_EQ(boxes.Texts(), QStringList({FunctionNotAvailableText()}));
    }
    // The ledger needs right 0101, which 106 lacks; 105 (the fixture's) neither: give it to 108.
    EXPECT_FALSE(Enabled(ID_VOUCHER_LEDGER));
    File().AddOperator(QStringLiteral("108"), QStringLiteral("账簿"), {QStringLiteral("0101")});
    Login(QStringLiteral("108"));
    {
        platform::ScriptedMessageBoxes boxes;
        EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_LEDGER));
        EXPECT_EQ(boxes.Texts(), QStringList({FunctionNotAvailableText()}));
    }
    QStringList opened;
    CVoucherEntryCommands::SetLedgerOpener([&](QWidget *, const QStringList &p) { opened = p; });
    EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_LEDGER));
    EXPECT_EQ(opened, QStringList({"01", "12", "1001"}));
}

TEST_F(VoucherEntryCommandsWidgetTest, TemplateLinesGoIntoTheShownVoucher) {
    CEntryTemplateRecord rec;
    rec.N = QStringLiteral("2");
    rec.NA = QStringLiteral("折旧");
    rec.bz = 3;
    ASSERT_TRUE(AddEntryTemplate(rec, Db()));
    CEntryLineRecord line;
    line.RN = QStringLiteral("1");
    line.MRY = QStringLiteral("\"折旧\"");
    line.KNO = QStringLiteral("1001");
    line.nDirection = 1;
    line.FML = QStringLiteral("7");
    ASSERT_TRUE(AddEntryLine(rec.N, line, Db()));
    Login(QStringLiteral("106"));
    m_host->m_voucher.T = QStringLiteral("20260331");
    m_host->m_voucher.OPP = QStringLiteral("106");
    const auto choose = [](QDialog &d) {
        auto &dlg = static_cast<CEntryTemplateDlg &>(d);
        dlg.m_templates->setFocus();
        dlg.m_templates->clearSelection();
        dlg.m_templates->topLevelItem(0)->setSelected(true);
        d.accept();
    };

    // With the caret in a head cell nothing opens.
    m_host->m_note = VoucherNumberNote();
    {
        platform::ScriptedDialogs dialogs;
        EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_TEMPLATE));
        EXPECT_TRUE(dialogs.Runs().isEmpty());
    }
    // In the body: the template is chosen, evaluated and its lines handed to the view.
    m_host->m_note.clear();
    {
        platform::ScriptedDialogs dialogs;
        dialogs.Then(choose).Then([](QDialog &d) {
            d.accept(); // 开始: every line
            d.accept(); // 确认
        });
        EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_TEMPLATE));
        EXPECT_EQ(dialogs.Runs().size(), 2);
    }
    ASSERT_EQ(m_host->m_inserted.size(), 1);
    EXPECT_EQ(m_host->m_inserted.at(0).KNO, QStringLiteral("1001"));
    EXPECT_EQ(m_host->m_inserted.at(0).MY, Amount::FromCents(700));
    EXPECT_EQ(m_host->m_insertedBz, QStringList({QStringLiteral("3")}));
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 0);

    // A voucher dated in a closed month: the reason, and no template evaluated.
    Exec(QStringLiteral("Update SysTab Set MM=3"));
    {
        platform::ScriptedDialogs dialogs;
        platform::ScriptedMessageBoxes boxes;
        dialogs.Then(choose);
        EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_TEMPLATE));
        EXPECT_EQ(dialogs.Runs().size(), 1);
        EXPECT_EQ(boxes.Texts(), QStringList({QStringLiteral("本月已作月结，不能再作凭证！")}));
    }
    EXPECT_EQ(m_host->m_inserted.size(), 1);
}

TEST_F(VoucherEntryCommandsWidgetTest, ExchangeTransferHandsItsLinesToTheView) {
    Login(QStringLiteral("106"));
    m_host->m_voucher.T = QStringLiteral("20260331");
    m_host->m_voucher.OPP = QStringLiteral("106");
    platform::ScriptedMessageBoxes boxes;
    EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_EXCHANGE));
    // No foreign-currency subject: the view gets no line (and says so itself); nothing stored.
    EXPECT_EQ(m_host->m_insertedBz, QStringList({QString()}));
    EXPECT_TRUE(m_host->m_inserted.isEmpty());
    EXPECT_TRUE(boxes.Texts().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 0);
}

// The generator's finished build names the voucher as its save will store it: the month is the
// one of the date on the head, which may have been moved since the voucher was opened (it once
// named 02_0005 for a voucher stored as 03_0005). A number another voucher of that month holds is
// said to be taken (it was once named as if the voucher could be saved under it).
TEST_F(VoucherEntryCommandsWidgetTest, TheFinishedGeneratorNamesTheMonthOfTheHeadsDate) {
    Login(QStringLiteral("106"));
    m_host->m_voucher.OPP = QStringLiteral("106");
    CVoucherEntryCommands::SetGeneratorRunner(
        [](platform::Database &, QWidget *, int &generator, QString &sources, QString &,
           CVoucherLineArray &lines) {
            generator = 0;
            sources = QStringLiteral("000001");
            lines = {{"购进", "1001", 1, Amount::FromCents(100), {}, {}, {}},
                     {"购进", "2001", -1, Amount::FromCents(100), {}, {}, {}}};
            return true;
        });
    const auto unset = qScopeGuard([] { CVoucherEntryCommands::SetGeneratorRunner(nullptr); });
    struct Case {
        const char *date, *cer, *report;
    };
    const Case cases[] = {
        {"20260315", "0005", "凭证生成完毕：凭证03_0005"}, // opened in February, moved into March
        {"20260210", "0005", "凭证生成完毕：凭证02_0005"},
        {"20260315", "", "凭证生成完毕：凭证03"},
        {"2026  15", "0005", "凭证生成完毕"}, // no month yet: none is named
        {"20260320", "0007", "凭证生成完毕：凭证号03_0007已被其他凭证占用，存盘前请改用未用的凭证号"},
        {"20260220", "0007", "凭证生成完毕：凭证02_0007"}, // 0007 is taken in March only
    };
    m_host->m_takenKeys = {QStringLiteral("03_0007")};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.date);
        m_host->m_voucher.TT = QStringLiteral("02");
        m_host->m_voucher.T = QString::fromLatin1(c.date);
        m_host->m_voucher.CER = QString::fromLatin1(c.cer);
        platform::ScriptedMessageBoxes boxes;
        platform::ScopedActionReports reports;
        EXPECT_TRUE(m_target.ExecuteCommand(ID_VOUCHER_GENERATOR));
        EXPECT_EQ(reports.Texts(), QStringList{QString::fromUtf8(c.report)});
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
    EXPECT_EQ(Count(QStringLiteral("CerDir")), 0);
}

TEST_F(VoucherEntryCommandsWidgetTest, KeysAreAddedToTheModuleTableOnce) {
    resources::ResourceRegistry &registry = resources::ResourceRegistry::Instance();
    const QList<resources::Accelerator> stored = registry.Accelerators(309);
    // The table as it is before the entry view registered its keys (another test of this program
    // may have registered the view already).
    QList<resources::Accelerator> before;
    for (const resources::Accelerator &a : stored) {
        bool voucherKey = false;
        for (const resources::Accelerator &k : VoucherEntryAccelerators())
            voucherKey = voucherKey || (k.key == a.key && k.id == a.id);
        if (!voucherKey)
            before << a;
    }
    registry.AddAccelerators(309, before);
    AddVoucherEntryAccelerators();
    AddVoucherEntryAccelerators();
    const QList<resources::Accelerator> after = registry.Accelerators(309);
    const auto command = [&](const QKeySequence &key) {
        int found = 0, count = 0;
        for (const resources::Accelerator &a : after)
            if (a.key == key) {
                found = a.id;
                ++count;
            }
        return count == 1 ? found : -count;
    };
    EXPECT_EQ(command(QKeySequence(Qt::Key_F2)), ID_VOUCHER_NUMBER_F2);
    EXPECT_EQ(command(QKeySequence(Qt::CTRL | Qt::Key_F2)), ID_VOUCHER_HIGHEST_NUMBER);
    EXPECT_EQ(command(QKeySequence(Qt::Key_F11)), ID_VOUCHER_REVIEW_TOGGLE);
    EXPECT_EQ(command(QKeySequence(Qt::CTRL | Qt::Key_PageUp)), ID_VOUCHER_PREVIOUS);
    EXPECT_EQ(command(QKeySequence(Qt::CTRL | Qt::Key_PageDown)), ID_VOUCHER_NEXT);
    EXPECT_EQ(after.size(), before.size() + 5);
    registry.AddAccelerators(309, stored);
}

} // namespace
