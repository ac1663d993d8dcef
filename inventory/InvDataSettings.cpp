// The inventory file's settings and the finding of files by pattern.
#include "inventory/InvDataSettings.h"

#include "app/DataAccess.h"
#include "app/SysCsRecord.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace {

constexpr std::array<int, CInvDataSettings::kOptionCount> kDefaults = {0, 1, 1, 1, 1, 1, 1, 1, 0, 0, -1};

QString DefaultAccountingPattern() {
    return QStringLiteral("./*.CWD");
}

} // namespace

QString FindFileByTitle(const QString &pattern, const QString &baseFolder, const QString &title) {
    QString p = pattern.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.isEmpty())
        return QString();
    const int slash = int(p.lastIndexOf(QLatin1Char('/')));
    const QString folderPart = slash >= 0 ? p.left(slash) : QString();
    const QString namePart = slash >= 0 ? p.mid(slash + 1) : p;
    if (namePart.isEmpty())
        return QString();
    // Only the name may hold wildcards: a folder is named exactly.
    const QString folder =
        QDir::isAbsolutePath(folderPart) ? folderPart : QDir(baseFolder).absoluteFilePath(folderPart);
    QDir dir(folder);
    if (!dir.exists())
        return QString();
    const QRegularExpression rx(QRegularExpression::wildcardToRegularExpression(namePart),
                                QRegularExpression::CaseInsensitiveOption);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : entries) {
        if (!info.isFile() || !rx.match(info.fileName()).hasMatch())
            continue;
        if (info.completeBaseName().compare(title, Qt::CaseInsensitive) == 0)
            return info.absoluteFilePath();
    }
    return QString();
}

int CInvDataSettings::DefaultOption(int i) {
    return i >= 0 && i < kOptionCount ? kDefaults[size_t(i)] : 0;
}

CInvDataSettings::CInvDataSettings() : m_strPath(DefaultAccountingPattern()), m_options(kDefaults) {}

void CInvDataSettings::Load(platform::Database &inv, int year) {
    m_strPath = CSysCsRecord(&inv).GetValue(0, 0).trimmed();
    LoadOptions(inv);
    Validate(inv, year);
}

void CInvDataSettings::LoadOptions(platform::Database &inv) {
    CSysCsRecord cs(&inv);
    for (int i = 0; i < kOptionCount; ++i) {
        const double v = cs.GetNumber(1, i);
        // A number beyond an int is no option value: it reads as missing.
        m_options[size_t(i)] = std::isfinite(v) && std::fabs(v) < 2147483647.0 ? int(std::trunc(v)) : -1;
    }
    for (int i = 0; i < 10; ++i)
        if (m_options[size_t(i)] < 0)
            m_options[size_t(i)] = kDefaults[size_t(i)];
}

void CInvDataSettings::Validate(platform::Database &inv, int year) {
    for (int i = 0; i < 10; ++i)
        if (m_options[size_t(i)] < 0)
            m_options[size_t(i)] = kDefaults[size_t(i)];
    if (m_options[10] >= 0) {
        const double count = CSysCsRecord(&inv).GetNumber(5, 12);
        if (!(m_options[10] < count))
            m_options[10] = -1;
    }
    if (m_strPath.isEmpty())
        m_strPath = DefaultAccountingPattern();
    LocateAccountingFile(inv, year);
}

bool CInvDataSettings::LocateAccountingFile(platform::Database &inv, int year) {
    const QString folder = QFileInfo(inv.GetName()).absolutePath();
    const QString candidate = FindFileByTitle(m_strPath, folder, QString::number(year));
    m_strPath.clear();
    if (candidate.isEmpty())
        return false;
    // Checked read-only: the file is looked at, never logged into or written. One that does not
    // open counts as no linked file, as one that is missing would: the settings are read by
    // every dialog on the inventory file, and none of them is about the accounting file.
    try {
        platform::Database acc;
        acc.Open(candidate, true);
        if (!acc.HasTable(QStringLiteral("Subt")) || !acc.HasTable(QStringLiteral("CerDir")))
            return false;
    } catch (const platform::DbError &) {
        return false;
    }
    m_strPath = candidate;
    return true;
}

bool CInvDataSettings::LoadAndValidate(platform::Database &inv, int year) {
    Load(inv, year);
    Validate(inv, year);
    return !m_strPath.isEmpty();
}
