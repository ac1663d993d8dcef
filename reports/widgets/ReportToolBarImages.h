// Drawn images of the report tool bar and the format bar.
#pragma once

#include <QImage>
#include <QList>

// One 16x15 picture per command of ids (0: a separator, no picture), left to right.
QImage ReportToolBarImage(const QList<int> &ids);
