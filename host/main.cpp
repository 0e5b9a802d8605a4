#include "main_app_window.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);
    qly::MainAppWindow window;
    window.show();
    return app.exec();
}
