// Qt's translations and the program's icon.
#include "frame/widgets/ProgramLook.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QPainter>
#include <QPixmap>
#include <QTranslator>

QTranslator *InstallQtTranslations(QCoreApplication &app, const QLocale &system) {
    const QLocale locale =
        system.language() == QLocale::Chinese ? system : QLocale(QLocale::Chinese, QLocale::China);
    auto *translator = new QTranslator(&app);
    // qtbase holds the dialogs and buttons; "qt" is the meta catalogue where a system keeps one.
    for (const char *catalogue : {"qtbase", "qt"}) {
        if (translator->load(locale, QString::fromLatin1(catalogue), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator);
            return translator;
        }
    }
    delete translator;
    return nullptr;
}

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // A bound ledger: a dark blue cover with a red spine and the character 账 on it.
        const qreal m = size / 16.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 70, 140));
        p.drawRoundedRect(QRectF(1.5 * m, 0.5 * m, 13 * m, 15 * m), 1.5 * m, 1.5 * m);
        p.setBrush(QColor(190, 40, 40));
        p.drawRect(QRectF(1.5 * m, 0.5 * m, 2.5 * m, 15 * m));
        if (size >= 24) {
            QFont font;
            font.setPixelSize(int(size * 0.55));
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(4 * m, 0, 11 * m, 16 * m), Qt::AlignCenter, QStringLiteral("账"));
        } else {
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6 * m, 4 * m, 7 * m, 2 * m));
            p.drawRect(QRectF(6 * m, 8 * m, 7 * m, 1 * m));
            p.drawRect(QRectF(6 * m, 11 * m, 7 * m, 1 * m));
        }
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void SetUpProgramLook(QApplication &app) {
    InstallQtTranslations(app);
    QApplication::setWindowIcon(ProgramIcon());
    // No application display name: a desktop would append it to every window's caption.
}
