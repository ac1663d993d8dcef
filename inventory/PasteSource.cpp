// The source file of a paste.
#include "inventory/PasteSource.h"

#include <QFileInfo>

namespace {
// Only an inventory data file is opened: another file's tables are never read as records.
platform::ReadOnlySource::Kind InventoryFile(const QString &sourcePath, const QString &table) {
    return {QStringLiteral("CHD"),
            {table},
            QStringLiteral("剪贴板中的记录不是来自存货数据文件，不能粘贴！"),
            QStringLiteral("打开数据文件“%1”失败！").arg(QFileInfo(sourcePath).fileName())};
}
} // namespace

CInvPasteSource::CInvPasteSource(const QString &sourcePath, platform::Database &target, const QString &table,
                                 QString &reason)
    : m_source(sourcePath, target, InventoryFile(sourcePath, table)) {
    if (!m_source.Get())
        reason = m_source.Reason();
}
