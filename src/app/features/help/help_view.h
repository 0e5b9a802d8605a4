// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QMenuBar;
class QTabBar;
class QStackedWidget;

namespace qly {

class Manual;

// The manual's page on using the program at a desktop: the keys, the mouse, searching, marks,
// printing and translation.
class DesktopGuide final : public QWidget {
    Q_OBJECT
public:
    explicit DesktopGuide(QWidget *parent = nullptr);
    // The sections' headings, in order.
    QStringList headings() const { return m_headings; }

private:
    QStringList m_headings;
};

// The user manual as the Help menu opens it: the manual's own page and the desktop page, one tab
// each, under an app bar whose back control (or Escape) returns to the workspace.
class HelpManualView final : public QWidget {
    Q_OBJECT
public:
    explicit HelpManualView(ProviderContainer container, bool desktopFirst = false, QWidget *parent = nullptr);
    QTabBar *tabs() const { return m_tabs; }
    Manual *manual() const { return m_manual; }
    DesktopGuide *desktop() const { return m_desktop; }
    QWidget *backButton() const { return m_back; }

private:
    QTabBar *m_tabs;
    QStackedWidget *m_pages;
    Manual *m_manual;
    DesktopGuide *m_desktop;
    QWidget *m_back;
};

// "About Quillory": the version, and the licences of the content and of the libraries.
class AboutView final : public QWidget {
    Q_OBJECT
public:
    explicit AboutView(ProviderContainer container, QWidget *parent = nullptr);
    QString text() const;

private:
    Subscription m_version;
    QLabel *m_versionLabel;
    QLabel *m_body;
};

// The title of the content's own topic about itself, which the Help menu opens when the content
// has it.
inline constexpr auto aboutEncyclopediaTitle = "About this encyclopedia";

// The Help menu on a window's menu bar: User Manual (F1), Keyboard Shortcuts, About this
// encyclopedia (only while the content has that topic) and About Quillory. Pages and dialogs
// open on the outermost route stack above `root`.
QMenu *installHelpMenu(QMenuBar *bar, ProviderContainer container, QWidget *root);

} // namespace qly
