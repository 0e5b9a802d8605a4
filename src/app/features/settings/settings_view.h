// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/shared/views/textfield.h"
#include "providers/provider.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qly {

class AppTextField;
class AppTextFieldInput;
class ReaderSettings;

// A titled section of the settings panel whose body sits in a rounded frame.
class SettingsOption final : public QWidget {
    Q_OBJECT
public:
    SettingsOption(const QString &title, QWidget *body, QWidget *parent = nullptr);
};

// The settings section "Hotkeys": its title over the hotkeys help.
class HotKeysSettings final : public QWidget {
    Q_OBJECT
public:
    explicit HotKeysSettings(QWidget *parent = nullptr);
};

// The settings section "Reading": the pages' text size and their measure.
class ReadingSettings final : public QWidget {
    Q_OBJECT
public:
    explicit ReadingSettings(ProviderContainer container, QWidget *parent = nullptr);
    QComboBox *textSize() const { return m_textSize; }
    QCheckBox *fullWidth() const { return m_fullWidth; }
    QCheckBox *reopenTabs() const { return m_reopenTabs; }
    QComboBox *theme() const { return m_theme; }

private:
    void showValues(int percent, bool fullWidth);

    QComboBox *m_textSize;
    QCheckBox *m_fullWidth;
    QCheckBox *m_reopenTabs;
    QComboBox *m_theme;
    std::shared_ptr<ReaderSettings> m_settings;
    Subscription m_watch;
};

// The profile form: first name, last name and e-mail, saved together.
class UserSettings final : public QWidget {
    Q_OBJECT
public:
    explicit UserSettings(ProviderContainer container, QWidget *parent = nullptr);
    AppTextField *firstName() const { return m_first; }
    AppTextField *lastName() const { return m_last; }
    AppTextField *email() const { return m_email; }
    QPushButton *saveButton() const { return m_save; }

private:
    void save();

    ProviderContainer m_container;
    AppTextFieldInput *m_first;
    AppTextFieldInput *m_last;
    AppTextField *m_email;
    QPushButton *m_save;
    Subscription m_userWatch;
};

// The feedback form: a message to the publisher.
class SendFeedback final : public QWidget {
    Q_OBJECT
public:
    explicit SendFeedback(ProviderContainer container, QWidget *parent = nullptr);
    AppTextField *message() const { return m_message; }
    QPushButton *sendButton() const { return m_send; }

private:
    void send();

    ProviderContainer m_container;
    AppTextField *m_message;
    QPushButton *m_send;
};

// The side menu's "Settings" panel.
class SettingsView final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsView(ProviderContainer container, QWidget *parent = nullptr);
    QPushButton *manualButton() const { return m_manual; }
    UserSettings *userSettings() const { return m_user; }
    SendFeedback *sendFeedback() const { return m_feedback; }
    ReadingSettings *readingSettings() const { return m_reading; }

private:
    QPushButton *m_manual;
    ReadingSettings *m_reading;
    UserSettings *m_user;
    SendFeedback *m_feedback;
};

// The user manual's entries: a picture area and a text, each followed by a divider.
class Manual final : public QWidget {
    Q_OBJECT
public:
    explicit Manual(ProviderContainer container, QWidget *parent = nullptr);
    // The entries' texts, in order.
    QStringList texts() const { return m_texts; }

private:
    QStringList m_texts;
};

// The user manual page, with an app bar whose back control returns to the workspace.
class UserManualView final : public QWidget {
    Q_OBJECT
public:
    explicit UserManualView(ProviderContainer container, QWidget *parent = nullptr);
    Manual *manual() const { return m_manual; }
    QWidget *backButton() const { return m_back; }
    // The line whose link opens the "About this encyclopedia" topic.
    QLabel *aboutLink() const { return m_about; }

private:
    Manual *m_manual;
    QWidget *m_back;
    QLabel *m_about;
};

// "v" and the version, at the foot of the side menu.
class PackageInfoLabel final : public QWidget {
    Q_OBJECT
public:
    explicit PackageInfoLabel(ProviderContainer container, QWidget *parent = nullptr);
    QString text() const;

private:
    QLabel *m_label;
    Subscription m_watch;
};

// Opens the user manual over whatever route stack holds `from`.
void openUserManual(QWidget *from, ProviderContainer container);

} // namespace qly
