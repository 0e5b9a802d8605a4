// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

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
    // The preference that keeps the window's frame (size, place, maximised) across restarts.
    static constexpr const char *framePreference = "window_frame";

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The frame the reader left the window in, if one is stored and can be used.
    void restoreFrame();
    // Puts the library's view into the window and registers the plug-ins; runs once.
    void awakeFromNib();

    Ui::MainAppWindow *m_ui;
    AppView *m_appView = nullptr;
};

} // namespace qly
