// The voucher generator's set-up dialogs on the open year file: the data-file path of each
// data source (942) and the generator in use (944), with the commands of the accounting module
// menu that open them and the data relations (43708, 40010, 43709).
#pragma once

#include "generator/PzMakerSettings.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

#include <QList>

class CFilterEdit;
class CLogWriter;
class CTqhsWinApp;
class QLabel;
class QPushButton;

class CGeneratorSourcesDlg : public CTqDlg {
    Q_OBJECT
public:
    // rights: the logged-in operator's (the store refuses the change without 0126).
    CGeneratorSourcesDlg(platform::Database &yearDb, CLogWriter &log, const QString &rights,
                         QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;
    // False when no data source is defined (the operator was told; the dialog ends cancelled).
    bool HasSources() const { return !m_settings.m_dataSources.isEmpty(); }

    QList<QLabel *> m_labels;
    QList<CFilterEdit *> m_edits;
    // The path each edit was given: an OK writes only those the user changed.
    QStringList m_shownPaths;

private:
    platform::Database &m_db;
    CLogWriter &m_log;
    CPzMakerSettings m_settings;
};

class CGeneratorList : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CGeneratorList(QWidget *parent = nullptr) : CTqListCtrl(parent) {}
    void Fill();
    void OnOpenItem() override;
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;

    CPzMakerSettings m_settings;
    // The generator in use when the list was filled (-1: none), the choice an OK compares with.
    int m_nShown = -1;
};

class CChooseGeneratorDlg : public CTqDlg {
    Q_OBJECT
public:
    // rights: the logged-in operator's (the store refuses the change without 0128).
    CChooseGeneratorDlg(platform::Database &yearDb, CLogWriter &log, const QString &rights,
                        QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;

    CGeneratorList *m_list;

private:
    platform::Database &m_db;
    CLogWriter &m_log;
    QString m_strRights;
};

// Installs 43708, 43709 and 40010 with their update handlers: 43708 and 43709 need their right
// and no document window open, 40010 its right.
void InstallGeneratorSetupCommands(CTqhsWinApp &app);
