// Shared pieces of the inventory master-data dialogs.
#include "inventory/widgets/ListDialogParts.h"

#include "platform/db/Database.h"
#include "platform/db/PageCache.h"
#include "platform/shell/MessageBox.h"
#include "ui/widgets/TqDlg.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QVBoxLayout>

void WarnRefusal(const QString &text, QWidget *parent) {
    if (!text.isEmpty())
        platform::MessageBox(text, QString(), platform::MB_OK | platform::MB_ICONEXCLAMATION, parent);
}

void LayOutListDialog(CTqDlg *dlg, QWidget *list, int width, int height) {
    dlg->m_bEnterMovesFocus = false;
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    dlg->SetOkButton(buttons->button(QDialogButtonBox::Ok));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dlg, &CTqDlg::reject);
    auto *layout = new QVBoxLayout(dlg);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    dlg->resize(width, height);
}

CListReadConnection::~CListReadConnection() = default;

platform::Database &CListReadConnection::For(platform::Database &db) {
    const QString path = db.GetName();
    if (m_own && m_own->IsOpen() && m_own->GetName() == path)
        return *m_own;
    m_own.reset();
    m_wal = false;
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        auto own = std::make_unique<platform::Database>();
        try {
            own->Open(path, true); // reading only: the file's journal stays as its owner set it
            // It reads the list's tables once from end to end: their pages are not kept.
            platform::LimitPageCache(*own, 1024);
            m_wal = own->UsesWriteAheadLog();
            m_own = std::move(own);
            return *m_own;
        } catch (const platform::DbError &) {
            m_wal = false; // read through the program's connection, lines with the headers
        }
    }
    return db;
}

bool CListReadConnection::MayWait(const platform::Database &conn) const {
    return m_own && &conn == m_own.get() && m_wal;
}
