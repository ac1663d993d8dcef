// Two running copies of the program on one year file, each opening, changing and clearing the
// vouchers of one month in windows of its own, some of them open for a long time: every voucher
// stored at the end holds the lines of a save its window reported, and no reported save was
// replaced or deleted by a window that had not loaded it.
//
// The copies work in rounds and keep in step by signals, never by waiting a while: each round
// both open their windows, and only once both have opened do both save, so each round both save
// over the one voucher both have just loaded. A fixed number of rounds runs under ctest; with
// TQ_VOUCHER_COPIES_SECONDS set, rounds run for that many seconds and the figures are printed.
//
// Each save stores a voucher of its own: two lines whose summary is the save's id ("2-17", the
// 17th save of copy 2), so the lines stored tell which save stored them, and each window knows
// the id of the voucher it loaded or last stored. A save reported "S <number> <id loaded> <id
// stored>" (loaded "-": a new voucher; stored "D": deleted) was replaced by a window that had not
// loaded it exactly when its id is never the loaded id of a later reported save yet is not
// stored at the end, or when two reported saves both replaced one id.
#include "accounting/VoucherRecord.h"
#include "platform/db/DbError.h"
#include "platform/message/MessageService.h"
#include "tests/accounting/AccountingFixture.h"
#include "tests/accounting/VoucherDocDriving.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestHome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kTwoCopiesRounds = 40;
constexpr int kTwoCopiesWindows = 4; // windows a copy keeps open at most
const QStringList kTwoCopiesNumbers{QStringLiteral("A001"), QStringLiteral("A002"), QStringLiteral("A003")};
const QString kTwoCopiesChangedText = QStringLiteral("已被其他窗口或其他程序修改或删除");
const QString kTwoCopiesTakenText = QStringLiteral("该凭证号已存在，不能存盘！");

// The amount of the save with that id: "<copy>-<n>" gives copy × 100000 + n yuan and 25 fen.
QString TwoCopiesAmount(const QString &id) {
    return QStringLiteral("%1.25").arg(id.section(QLatin1Char('-'), 0, 0).toLongLong() * 100000 +
                                       id.section(QLatin1Char('-'), 1).toLongLong());
}

// The lines the save with that id stores, as the store reads them back: "MRY KNO F MY".
QStringList TwoCopiesLines(const QString &id) {
    const QString amount = TwoCopiesAmount(id);
    return {id + QStringLiteral(" 1001 1 ") + amount, id + QStringLiteral(" 5001 -1 ") + amount};
}

QStringList TwoCopiesStoredLines(const QString &cer, platform::Database &db) {
    CVoucherLineArray lines;
    LoadVoucherLines(QStringLiteral("03"), cer, lines, db);
    QStringList out;
    for (const CVoucherLineRecord &l : lines)
        out << QStringLiteral("%1 %2 %3 %4").arg(l.MRY, l.KNO, QString::number(l.F), l.MY.Text());
    return out;
}

// One window of a copy: the voucher number it shows and the id of the voucher it loaded or last
// stored ("-" when it shows a new voucher).
struct TwoCopiesWindow {
    std::unique_ptr<CTqzwpzDoc> doc;
    QString cer;
    QString known;
};

// The copy's part: run only when the test below starts this program again with the file.
TEST(VoucherTwoCopiesChild, OpensChangesAndClearsVouchers) {
    using namespace voucherdriving;
    const QString path = qEnvironmentVariable("TQ_VOUCHER_COPIES_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "run by VoucherTwoCopiesTest";
    const int copy = qEnvironmentVariableIntValue("TQ_VOUCHER_COPY");
    QFile records(qEnvironmentVariable("TQ_VOUCHER_COPY_RECORDS"));
    ASSERT_TRUE(records.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text));
    const auto record = [&records](const QString &line) {
        records.write(line.toUtf8() + '\n');
        records.flush();
    };
    CFrameworkApp app;
    app.SetFileExt(QStringLiteral("hsd"));
    ASSERT_TRUE(app.GetLoginSession().Open(path, QStringLiteral("104"), false, QStringLiteral("hsd")));
    app.GetLoginSession().LoadRights();
    // A save waits out the other copy's however long this machine makes it; the program shows a
    // wait with 取消 instead.
    app.GetLoginSession().m_database.SetBusyTimeout(60000);
    platform::ScriptedMessageBoxes strayBoxes; // boxes no step below expects

    std::mt19937 dice(7919u * unsigned(copy));
    int saves = 0;
    std::vector<TwoCopiesWindow> windows;
    // A window on the voucher of the number, or on a new voucher of that number when there is none.
    const auto open = [&](const QString &cer) {
        TwoCopiesWindow w{MakeVoucherDoc(app, 1, QStringLiteral("03_") + cer, nullptr), cer, QString()};
        if (w.doc) {
            w.known = w.doc->CellText(0, CTqzwpzDoc::kSummary).trimmed();
            if (w.known.isEmpty()) // gone between its header and its lines: shown empty, as new
                w.known = QStringLiteral("-");
        } else {
            w.doc = MakeVoucherDoc(app, 0, QString(), nullptr);
            if (!w.doc)
                return w;
            SetVoucherHead(*w.doc, QStringLiteral("制证年"), QStringLiteral("2026"));
            SetVoucherHead(*w.doc, QStringLiteral("制证月"), QStringLiteral("3"));
            SetVoucherHead(*w.doc, QStringLiteral("制证日"), QStringLiteral("10"));
            SetVoucherHead(*w.doc, QStringLiteral("凭证号"), cer);
            w.known = QStringLiteral("-");
        }
        return w;
    };
    const auto anyNumber = [&] { return kTwoCopiesNumbers.at(int(dice() % kTwoCopiesNumbers.size())); };
    // Changes the window's voucher to a new save's lines, or clears it, and saves.
    const auto save = [&](TwoCopiesWindow &w, bool clear) {
        CTqzwpzDoc &doc = *w.doc;
        const QString id = QStringLiteral("%1-%2").arg(copy).arg(++saves);
        for (int r = 0; r < doc.RowCount(); ++r)
            TypeVoucherRow(doc, r, QString(), QString(), QString(), QString(), QString());
        if (!clear) {
            TypeVoucherRow(doc, 0, QStringLiteral("1001"), TwoCopiesAmount(id), QString(), QString(), id);
            TypeVoucherRow(doc, 1, QStringLiteral("5001"), QString(), TwoCopiesAmount(id), QString(), id);
        }
        platform::ScriptedMessageBoxes boxes({platform::IDYES, platform::IDOK});
        bool saved = false;
        try {
            saved = doc.SaveData(false);
        } catch (const platform::DbError &e) {
            record(QStringLiteral("E ") + w.cer + QLatin1Char(' ') + e.Message());
            return;
        }
        for (const QString &text : boxes.Texts()) {
            if (text.contains(QStringLiteral("删除该凭证吗")))
                continue;
            if (text.contains(kTwoCopiesChangedText))
                record(QStringLiteral("R ") + w.cer + QStringLiteral(" changed"));
            else if (text == kTwoCopiesTakenText)
                record(QStringLiteral("R ") + w.cer + QStringLiteral(" taken"));
            else
                record(QStringLiteral("U ") + text.simplified());
        }
        if (!saved)
            return;
        if (doc.SavedReport().startsWith(QStringLiteral("已存盘"))) {
            record(QStringLiteral("S %1 %2 %3").arg(w.cer, w.known, id));
            w.known = id;
        } else if (doc.SavedReport().startsWith(QStringLiteral("已删除凭证"))) {
            record(QStringLiteral("S %1 %2 D").arg(w.cer, w.known));
            w.known = QStringLiteral("-");
        }
    };

    // Windows opened in a round's saves (beside the other copy's) join the others with the next round.
    std::vector<TwoCopiesWindow> openedMeanwhile;
    testsupport::SignalParent("ready");
    for (int round = 0; testsupport::WaitForParent(); ++round) {
        // Each round both copies open the round's voucher (the first window), maybe one more before;
        // the oldest windows are closed.
        if (dice() % 2)
            openedMeanwhile.push_back(open(anyNumber()));
        openedMeanwhile.push_back(open(kTwoCopiesNumbers.at(round % kTwoCopiesNumbers.size())));
        for (TwoCopiesWindow &w : openedMeanwhile) {
            ASSERT_TRUE(w.doc);
            windows.insert(windows.begin(), std::move(w));
        }
        openedMeanwhile.clear();
        while (windows.size() > kTwoCopiesWindows)
            windows.pop_back();
        testsupport::SignalParent("opened");
        if (!testsupport::WaitForParent())
            break;
        // The round's voucher is changed; each older window is changed, cleared or left alone.
        std::vector<int> order(windows.size());
        for (int i = 0; i < int(order.size()); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), dice);
        for (int i : order) {
            const unsigned choice = dice() % 10;
            if (i == 0 || choice < 5)
                save(windows[i], false);
            else if (choice < 8 && windows[i].doc->m_nOpenMode == 1)
                save(windows[i], true);
            if (dice() % 4 == 0)
                openedMeanwhile.push_back(open(anyNumber()));
        }
        testsupport::SignalParent("acted");
    }
    for (const QString &text : strayBoxes.Texts())
        record(QStringLiteral("U ") + text.simplified());
}

// What the copies reported, and what became of it.
struct TwoCopiesFigures {
    int rounds = 0, stored = 0, deleted = 0, refusedChanged = 0, refusedTaken = 0, errors = 0;
    int overwritten = 0;   // reported saves replaced or deleted by a window that had not loaded them
    int replacedTwice = 0; // saves that replaced a voucher another reported save had replaced already
    QStringList unexpected;
};

class VoucherTwoCopiesTest : public AccountingFixture {};

TEST_F(VoucherTwoCopiesTest, NoReportedSaveIsReplacedByAWindowThatHadNotLoadedIt) {
    AddSubjects({{"1001", "现金"}, {"5001", "收入"}});
    AddClasses({{"A", "记账"}});
    File().AddOperator(QStringLiteral("104"), QStringLiteral("张三"), {QStringLiteral("0116")});
    // Reported saves by number: (id loaded, id stored); the vouchers there at the start first.
    QHash<QString, QList<std::pair<QString, QString>>> saves;
    for (int i = 0; i < kTwoCopiesNumbers.size(); ++i) {
        const QString id = QStringLiteral("0-%1").arg(i + 1);
        CVoucherRecord header;
        header.T = QStringLiteral("20260310");
        header.TT = QStringLiteral("03");
        header.CER = kTwoCopiesNumbers[i];
        header.OPP = QStringLiteral("104");
        CVoucherLineArray lines(2);
        lines[0] = {id, QStringLiteral("1001"), 1, Amount::FromText(TwoCopiesAmount(id)), {}, {}, {}};
        lines[1] = {id, QStringLiteral("5001"), -1, Amount::FromText(TwoCopiesAmount(id)), {}, {}, {}};
        ASSERT_TRUE(CVoucherRecord::InsertVoucher(header, lines, Db(), false));
        saves[header.CER].append({QStringLiteral("-"), id});
    }

    // Owned here: a check that fails ends the test and the copies with it.
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int copy = 1; copy <= 2; ++copy) {
        QProcess *p = copies.emplace_back(std::make_unique<QProcess>()).get();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TQ_VOUCHER_COPIES_FILE"), File().Path());
        env.insert(QStringLiteral("TQ_VOUCHER_COPY"), QString::number(copy));
        env.insert(QStringLiteral("TQ_VOUCHER_COPY_RECORDS"),
                   File().Folder() + QStringLiteral("copy%1.txt").arg(copy));
        ASSERT_TRUE(testsupport::StartChild(*p, QStringLiteral("VoucherTwoCopiesChild.*"), env));
    }
    for (const auto &p : copies)
        ASSERT_TRUE(testsupport::WaitForChild(*p, "ready").ok) << p->readAll().toStdString();
    TwoCopiesFigures figures;
    const int seconds = qEnvironmentVariableIntValue("TQ_VOUCHER_COPIES_SECONDS");
    QElapsedTimer timer;
    timer.start();
    for (; seconds > 0 ? timer.elapsed() < seconds * 1000LL : figures.rounds < kTwoCopiesRounds;
         ++figures.rounds) {
        for (const char *step : {"opened", "acted"}) {
            for (const auto &p : copies)
                testsupport::SignalChild(*p);
            for (const auto &p : copies)
                ASSERT_TRUE(testsupport::WaitForChild(*p, step, 300000).ok) << p->readAll().toStdString();
        }
    }
    for (const auto &p : copies) {
        p->closeWriteChannel();
        ASSERT_TRUE(p->waitForFinished(300000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }

    for (int copy = 1; copy <= 2; ++copy) {
        QFile file(File().Folder() + QStringLiteral("copy%1.txt").arg(copy));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        for (const QString &line :
             QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList f = line.split(QLatin1Char(' '));
            if (f.value(0) == u"S" && f.size() == 4) {
                saves[f[1]].append({f[2], f[3]});
                ++(f[3] == u"D" ? figures.deleted : figures.stored);
            } else if (f.value(0) == u"R") {
                ++(f.value(2) == u"changed" ? figures.refusedChanged : figures.refusedTaken);
            } else if (f.value(0) == u"E") {
                ++figures.errors;
                figures.unexpected << line;
            } else {
                figures.unexpected << line;
            }
        }
    }

    for (auto it = saves.cbegin(); it != saves.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        QHash<QString, int> replacedBy; // id -> the reported saves that replaced or deleted it
        QSet<QString> storedIds;
        for (const auto &[loaded, stored] : it.value()) {
            if (loaded != u"-")
                ++replacedBy[loaded];
            if (stored != u"D")
                storedIds.insert(stored);
        }
        for (const auto &[loaded, stored] : it.value())
            EXPECT_TRUE(loaded == u"-" || storedIds.contains(loaded)) << loaded.toStdString();
        for (int n : replacedBy)
            figures.replacedTwice += n - 1;
        // What is stored is a reported save's voucher that no later reported save replaced.
        const QStringList lines = TwoCopiesStoredLines(it.key(), Db());
        const QString now = lines.isEmpty() ? QString() : lines[0].section(QLatin1Char(' '), 0, 0);
        if (!lines.isEmpty()) {
            EXPECT_EQ(lines, TwoCopiesLines(now));
            EXPECT_TRUE(storedIds.contains(now)) << now.toStdString();
            EXPECT_EQ(replacedBy.value(now), 0) << now.toStdString();
        }
        for (const QString &id : storedIds)
            if (id != now && replacedBy.value(id) == 0)
                ++figures.overwritten;
    }
    // Nothing else was stored in the month: no other number, no line without its header.
    EXPECT_EQ(Count(QStringLiteral("CerDir Where TT='03'")),
              QueryIntValue(
                  Db(), QStringLiteral(
                            "Select Count(*) From CerDir Where TT='03' And CER In ('A001','A002','A003')")));
    EXPECT_EQ(Count(QStringLiteral("P0 Where TT='03'")), 2 * Count(QStringLiteral("CerDir Where TT='03'")));

    std::printf(
        "two copies: %d rounds in %lld s, %d saves reported (%d stored, %d deleted), refused: %d "
        "changed elsewhere, %d number taken; %d database errors; overwritten: %d, replaced twice: %d\n",
        figures.rounds, timer.elapsed() / 1000, figures.stored + figures.deleted, figures.stored,
        figures.deleted, figures.refusedChanged, figures.refusedTaken, figures.errors, figures.overwritten,
        figures.replacedTwice);
    EXPECT_EQ(figures.overwritten, 0);
    EXPECT_EQ(figures.replacedTwice, 0);
    EXPECT_TRUE(figures.unexpected.isEmpty()) << figures.unexpected.join(QLatin1Char('\n')).toStdString();
    // Both copies saved over the round's voucher each round: one of them must have been refused.
    EXPECT_GE(figures.refusedChanged + figures.refusedTaken, figures.rounds);
}

} // namespace
