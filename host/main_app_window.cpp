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
    m_appView = new AppView;                // 1. the library's view
    const QRect frame = geometry();         // 2. the frame of the interface file
    setCentralWidget(m_appView);            // 3. may resize the window to the view
    setGeometry(frame);                     // 4. keep the interface file's frame
    update();
    RegisterGeneratedPlugins(*m_appView->registry()); // 5.
}

} // namespace qly
