#pragma once

#include <QMainWindow>

namespace Ui {
class MainAppWindow;
}

namespace qly {

// The one main window, laid out by the main interface file.
class MainAppWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainAppWindow(QWidget *parent = nullptr);
    ~MainAppWindow() override;

private:
    Ui::MainAppWindow *m_ui;
};

} // namespace qly
