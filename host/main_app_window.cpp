// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "main_app_window.h"
#include "qt_plugins.h"
#include "ui_main_app_window.h"
#include "app/app_view.h"
#include "platform/plugin_registry.h"
#include "platform/plugins.h"

#include <QCloseEvent>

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
    restoreFrame();
}

void MainAppWindow::restoreFrame()
{
    // Anything but a frame this window saved (another kind of value, damaged bytes) leaves the
    // interface file's frame; a frame off every screen is moved onto one by Qt.
    const auto preferences = m_appView->registry()->get<PreferencesPlugin>(PluginRegistry::preferences);
    const QVariant stored = preferences->all().value(QString::fromLatin1(framePreference));
    if (stored.typeId() != QMetaType::QString && stored.typeId() != QMetaType::QByteArray)
        return;
    const QByteArray frame = QByteArray::fromBase64(stored.toString().toLatin1());
    if (!frame.isEmpty())
        restoreGeometry(frame);
}

void MainAppWindow::closeEvent(QCloseEvent *event)
{
    const auto preferences = m_appView->registry()->get<PreferencesPlugin>(PluginRegistry::preferences);
    preferences->set(QString::fromLatin1(framePreference), QString::fromLatin1(saveGeometry().toBase64()));
    QMainWindow::closeEvent(event);
}

} // namespace qly
