// The shared year-file fixture.
#include "tests/support/YearFileFixture.h"

#include "platform/db/SqlText.h"

#include <stdexcept>

// Makes year files in a temporary folder that lives as long as its TestYearFile. The main file and
// its siblings go through the same steps: create the database, make the tables, insert the default
// rows, then checkpoint. An empty file gets only the first step.
void CreateYearFileAt(platform::Database &db, const QString &path, int year,
                      const broadcast::ModuleList &modules) {
    db.Create(path);
    broadcast::CreateSystemTables(db, modules);
    broadcast::InsertDefaultRows(db, year, modules);
    // What the WAL holds goes into the file itself, so that a test may copy the new file as a
    // file while it is open (the program copies open files through BackupTo).
    db.Checkpoint();
}

TestYearFile::TestYearFile(int year, const broadcast::ModuleList &modules) : m_year(year) {
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    CreateYearFileAt(m_db, Path(), year, modules);
}

// A test may already have closed the file itself. Closing comes before the members go, so the
// database is shut when m_dir removes the folder.
TestYearFile::~TestYearFile() {
    if (m_db.IsOpen())
        m_db.Close();
}

QString TestYearFile::Folder() const {
    return m_dir.path() + QLatin1Char('/');
}

QString TestYearFile::Path() const {
    return Folder() + QString::number(m_year) + QStringLiteral(".hsd");
}

void TestYearFile::AddOperator(const QString &opno, const QString &name, const QStringList &rights,
                               const QString &psd) {
    m_db.Execute(QStringLiteral("INSERT INTO OPR(OPNO,NA,PSD) VALUES(?,?,?)"), {opno, name, psd},
                 platform::dbFailOnError);
    for (const QString &right : rights)
        m_db.Execute(QStringLiteral("INSERT INTO PWR(OPNO,PWR) VALUES(?,?)"), {opno, right},
                     platform::dbFailOnError);
}

// The year sets only the default rows; fileName is used as given, extension included. The caller
// should let go of the returned database before this object, whose folder holds the file.
std::unique_ptr<platform::Database> TestYearFile::CreateSibling(const QString &fileName, int year,
                                                                const broadcast::ModuleList &modules) {
    auto db = std::make_unique<platform::Database>();
    CreateYearFileAt(*db, Folder() + fileName, year, modules);
    return db;
}

std::unique_ptr<platform::Database> TestYearFile::CreateEmpty(const QString &fileName) {
    auto db = std::make_unique<platform::Database>();
    db->Create(Folder() + fileName);
    return db;
}
