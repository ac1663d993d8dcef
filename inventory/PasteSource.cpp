// The source file of a paste.
#include "inventory/PasteSource.h"

#include <QFileInfo>

CInvPasteSource::CInvPasteSource(const QString &sourcePath, platform::Database &target, const QString &table,
                                 QString &reason) {
    const QFileInfo source(sourcePath);
    m_bSameFile = source.canonicalFilePath() == QFileInfo(target.GetName()).canonicalFilePath();
    if (m_bSameFile) {
        m_source = &target;
        return;
    }
    // Only an inventory data file is opened: another file's tables are never read as records.
    if (!source.isFile() || source.suffix().compare(QStringLiteral("CHD"), Qt::CaseInsensitive) != 0) {
        reason = QStringLiteral("剪贴板中的记录不是来自存货数据文件，不能粘贴！");
        return;
    }
    try {
        m_other.Open(source.absoluteFilePath(), true);
    } catch (const platform::DbError &) {
        reason = QStringLiteral("打开数据文件“%1”失败！").arg(source.fileName());
        return;
    }
    if (!m_other.HasTable(table)) {
        reason = QStringLiteral("剪贴板中的记录不是来自存货数据文件，不能粘贴！");
        return;
    }
    m_source = &m_other;
}
