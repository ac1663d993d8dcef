// A real year data file in a temporary folder, as tests of every subsystem need one.
//
// The file is created the way a new account set's year file is: system tables, the default
// rows (header row, operators 101 and 102 with empty passwords, their rights) and the
// business-month calendar of the year, plus whatever modules the test hands in. Each test gets
// its own folder and file; nothing is shared between tests.
//
//   class VoucherStoreTest : public YearFileFixture {};
//   TEST_F(VoucherStoreTest, Saves) { platform::Database& db = Db(); ... }
#pragma once

#include "app/ModuleBroadcasts.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class TestYearFile {
public:
    // Creates <temporary folder>/<year>.hsd and keeps it open.
    explicit TestYearFile(int year = 2026, const broadcast::ModuleList &modules = {});
    ~TestYearFile();

    platform::Database &Db() { return m_db; }
    int Year() const { return m_year; }
    // The account set's folder, ending with "/".
    QString Folder() const;
    QString Path() const;

    // Adds an operator with the given four-character right codes; psd is stored as given.
    void AddOperator(const QString &opno, const QString &name, const QStringList &rights,
                     const QString &psd = QString());
    // Creates a further file in the same folder with the same tables and default rows (for
    // copies between two files). The caller owns the open database.
    std::unique_ptr<platform::Database> CreateSibling(const QString &fileName, int year,
                                                      const broadcast::ModuleList &modules = {});
    // An empty database file (no tables) in the same folder, open.
    std::unique_ptr<platform::Database> CreateEmpty(const QString &fileName);

private:
    QTemporaryDir m_dir;
    platform::Database m_db;
    int m_year;
};

// Creates a year data file at path (system tables, default rows, calendar) and leaves it open
// in db.
void CreateYearFileAt(platform::Database &db, const QString &path, int year,
                      const broadcast::ModuleList &modules = {});

class YearFileFixture : public ::testing::Test {
protected:
    void SetUp() override { m_file = std::make_unique<TestYearFile>(Year(), Modules()); }
    void TearDown() override { m_file.reset(); }

    // Override to change the year or to add module descriptors before SetUp runs.
    virtual int Year() const { return 2026; }
    virtual broadcast::ModuleList Modules() { return {}; }

    platform::Database &Db() { return m_file->Db(); }
    TestYearFile &File() { return *m_file; }

    std::unique_ptr<TestYearFile> m_file;
};
