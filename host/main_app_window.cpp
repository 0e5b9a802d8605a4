#include "main_app_window.h"
#include "qt_plugins.h"
#include "ui_main_app_window.h"
#include "app/app_view.h"

namespace qly {

MainAppWindow::MainAppWindow(QWidget *parent) : QMainWindow(parent), m_ui(new Ui::MainAppWindow)
{
    m_ui->setupUi(this);
    awakeFromNib();
}

MainAppWindow::~MainAppWindow()
{
    delete m_ui;
}

void MainAppWindow::awakeFromNib()
{
    // The application's view fills the window. Taking it as the central widget may resize the
    // window to the view's own size, so the frame the interface file gives is put back after.
    m_appView = new AppView;
    const QRect frame = geometry();
    setCentralWidget(m_appView);
    setGeometry(frame);
    update();
    // The host's plug-ins (the platform services the application asks for) go into the view's
    // registry before the application starts asking for them.
    RegisterGeneratedPlugins(*m_appView->registry());
}

} // namespace qly
