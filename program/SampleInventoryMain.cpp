// norvan-sample-inventory <year file>: writes a sample related inventory data file (<year>.CHD)
// beside a year data file, for trying the voucher generator (scripts/sample-inventory).
#include "program/SampleInventory.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("用法：sample-inventory <年度数据文件>，例如 sample-inventory "
                                    "~/Norvan数据/账套1/2026.hsd")
                         .toLocal8Bit()
                         .constData());
        return 2;
    }
    QString error;
    const QString written = WriteSampleInventory(args.at(1), error);
    if (written.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%s\n", QStringLiteral("已写入示例存货数据文件：%1")
                            .arg(QDir::toNativeSeparators(written))
                            .toLocal8Bit()
                            .constData());
    return 0;
}
