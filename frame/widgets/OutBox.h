// The information box: a multi-column list of the check messages the grid views write. It is
// created hidden at the bottom of the main frame; the views show it when they have something to
// say.
#pragma once

#include "frame/widgets/TqBar.h"

class QListWidget;

class COutBox : public CTqBar {
    Q_OBJECT
public:
    enum { IDC_LIST = 1302, kColumnWidth = 360 };

    explicit COutBox(QWidget *parent = nullptr);
    QListWidget *GetInfoList() const { return m_pList; }

private:
    QListWidget *m_pList;
};
