// What the tests of the two login dialogs share: a home folder and a registry of the test's
// own, empty administration slots, and year data files that carry this program's version stamp.
#pragma once

#include "frame/widgets/LoginServices.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Registry.h"
#include "tests/support/YearFileFixture.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class LoginDialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        platform::SetHomeFolderOverride(m_tmp.path());
        platform::SetRegistryFile(m_tmp.filePath(QStringLiteral("registry.ini")));
        m_saved = LoginServices();
        LoginServices() = CLoginServices();
    }
    void TearDown() override {
        LoginServices() = m_saved;
        platform::SetHomeFolderOverride(QString());
        platform::SetRegistryFile(QString());
    }
    // A year data file at path (its folders made) with the unit name given and this program's
    // stamp, as every login leaves it; it stays open in db.
    static void CreateStampedYearFile(platform::Database &db, const QString &path, int year,
                                      const QString &unit) {
        QDir().mkpath(QFileInfo(path).path());
        CreateYearFileAt(db, path, year);
        db.Execute(QStringLiteral("UPDATE SYSTAB SET NA=?"), {unit}, platform::dbFailOnError);
        db.Execute(QStringLiteral("INSERT INTO SysCsTab(CS,CSN,CSNA,CSVAL) VALUES(9133,1,'0','5')"),
                   platform::dbFailOnError);
    }
    static QStringList Items(QComboBox *combo) {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }

    QTemporaryDir m_tmp;
    CLoginServices m_saved;
};
