// The conditions dialog of the comparison of the accounting books with the related books (946):
// the data source, which opens its related file into the comparison's document, one of its
// relation categories, and the month whose end the comparison shows. 打开 tries the related file
// again when it did not open with the source (another program held it, or it was missing).
#pragma once

#include "generator/PzMakerSettings.h"
#include "ui/widgets/TqDlg.h"
#include "ui/widgets/TqListCtrl.h"

class QComboBox;

namespace platform {
class Database;
}

// The relation categories of one data source; 打开 (Enter, double-click) confirms the dialog.
class CRelationCategoryPickList : public CTqListCtrl {
    Q_OBJECT
public:
    explicit CRelationCategoryPickList(QWidget *parent = nullptr) : CTqListCtrl(parent) {}
    // One row per category of the data source (none for -1), the first one selected.
    void Fill(const CPzMakerSettings &settings);
    void OnOpenItem() override;
    void CustomizePopup(QMenu *popup) override;
    bool IsCommandAllowed(int id) override;
    void GetIconIds(QList<unsigned> &ids) override;

    platform::Database *m_pRelated = nullptr;
    int m_nSource = -1;
};

class CBookComparisonDlg : public CTqDlg {
    Q_OBJECT
public:
    // related is where the chosen data source's file is opened (the document's).
    CBookComparisonDlg(CPzMakerSettings &settings, platform::Database &related, int month,
                       QWidget *parent = nullptr);
    void OnInitDialog() override;
    bool CommitData() override;
    // The data source chosen in the box: its file is opened and the list shows its categories.
    void OnSourceCloseUp();
    // Opens the related file of source into the document's connection; a failure is told and
    // leaves it closed. 打开 calls it again while the file is not open.
    void OpenRelatedFile(int source);
    // False when no data source is defined: the dialog has nothing to offer.
    bool HasSources() const { return !m_settings.m_dataSources.isEmpty(); }

    CRelationCategoryPickList *m_list;
    QComboBox *m_sourceBox;
    QComboBox *m_monthBox;
    int m_nSource = 0;
    int m_nCategory = 0;
    int m_nMonth = 1;

private:
    CPzMakerSettings &m_settings;
    platform::Database &m_related;
    QStringList m_patterns; // each data source's file pattern, as it stood when the dialog opened
};
