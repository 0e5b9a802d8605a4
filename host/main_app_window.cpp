#include "main_app_window.h"
#include "ui_main_app_window.h"

namespace qly {

MainAppWindow::MainAppWindow(QWidget *parent) : QMainWindow(parent), m_ui(new Ui::MainAppWindow)
{
    m_ui->setupUi(this);
}

MainAppWindow::~MainAppWindow()
{
    delete m_ui;
}

} // namespace qly
