#pragma once

#include <QMainWindow>

namespace Ui {
class MainAppWindow;
}

namespace qly {

class AppView;

// The one main window, laid out by the main interface file. It keeps the interface file's
// frame, not the size the library's view would ask for.
class MainAppWindow final : public QMainWindow {
    Q_OBJECT
public:
    explicit MainAppWindow(QWidget *parent = nullptr);
    ~MainAppWindow() override;

    AppView *appView() const { return m_appView; }

private:
    // Puts the library's view into the window and registers the plug-ins; runs once.
    void awakeFromNib();

    Ui::MainAppWindow *m_ui;
    AppView *m_appView = nullptr;
};

} // namespace qly
