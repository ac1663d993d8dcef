// The program's entry point.
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow frame;
    frame.setCentralWidget(new QMdiArea(&frame));
    frame.setWindowTitle(QStringLiteral("Norvan财务管理"));
    frame.showMaximized();
    return app.exec();
}
