#include "app_delegate.h"
#include "main_app_window.h"
#include "app/app_view.h"

int main(int argc, char **argv)
{
    qly::AppDelegate app(argc, argv);
    qly::MainAppWindow window;
    window.show();
    window.appView()->start();
    return app.exec();
}
