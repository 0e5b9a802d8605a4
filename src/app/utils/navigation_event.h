// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app/utils/event_bus.h"
#include "providers/observable.h"

#include <QColor>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace qly {

using ProgressObservable = Observable<double>;
using MessageObservable = Observable<QString>;

// A short message shown at the bottom of the window.
class Snackbar {
public:
    explicit Snackbar(QString text, std::optional<QColor> background = std::nullopt,
                      std::chrono::milliseconds duration = std::chrono::seconds(4))
        : m_text(std::move(text)), m_background(background), m_duration(duration)
    {
    }
    virtual ~Snackbar() = default;

    const QString &text() const { return m_text; }
    const std::optional<QColor> &background() const { return m_background; }
    std::chrono::milliseconds duration() const { return m_duration; }
    virtual QString toString() const { return QStringLiteral("Snackbar(text: %1)").arg(m_text); }

    // A button beside the text ("Undo"); pressing it runs `run` once and dismisses the snackbar.
    struct Action {
        QString label;
        std::function<void()> run;
    };
    const std::optional<Action> &action() const { return m_action; }
    // How long a snackbar offering to undo something stays: long enough to reach its button.
    static constexpr std::chrono::milliseconds undoDuration{6000};
    static std::shared_ptr<const Snackbar> withUndo(QString text, std::function<void()> undo)
    {
        auto snackbar = std::make_shared<Snackbar>(std::move(text), std::nullopt, undoDuration);
        snackbar->m_action = Action{QStringLiteral("Undo"), std::move(undo)};
        return snackbar;
    }

private:
    QString m_text;
    std::optional<QColor> m_background;
    std::chrono::milliseconds m_duration;
    std::optional<Action> m_action;
};

enum class AppSnackbarType { success, error };
QString toString(AppSnackbarType type);

// A snackbar whose colour follows its type (green for success, the error colour for error).
class AppSnackbar final : public Snackbar {
public:
    AppSnackbar(QString text, AppSnackbarType type) : Snackbar(std::move(text)), m_type(type) {}
    using Snackbar::text;
    static std::shared_ptr<const AppSnackbar> text(QString text, AppSnackbarType type = AppSnackbarType::success)
    {
        return std::make_shared<const AppSnackbar>(std::move(text), type);
    }

    AppSnackbarType type() const { return m_type; }
    QString toString() const override
    {
        return QStringLiteral("AppSnackbar(text: %1, type: %2)").arg(text(), qly::toString(m_type));
    }

    static constexpr int width = 400;

private:
    AppSnackbarType m_type;
};

// What controllers ask the screen to do: show a snackbar, or show or hide the loading overlay.
class NavigationEvent final : public Event {
public:
    enum class Kind { snackBar, showLoading, hideLoading };

    static NavigationEvent snackBar(std::shared_ptr<const Snackbar> snackbar);
    static NavigationEvent showLoading(std::shared_ptr<ProgressObservable> progress,
                                       std::shared_ptr<MessageObservable> message);
    static NavigationEvent hideLoading();

    Kind kind() const { return m_kind; }
    const std::shared_ptr<const Snackbar> &snackbar() const { return m_snackbar; }
    const std::shared_ptr<ProgressObservable> &progress() const { return m_progress; }
    const std::shared_ptr<MessageObservable> &message() const { return m_message; }

    QString toString() const override;
    // Same case with identical payloads.
    friend bool operator==(const NavigationEvent &a, const NavigationEvent &b)
    {
        return a.m_kind == b.m_kind && a.m_snackbar == b.m_snackbar && a.m_progress == b.m_progress &&
               a.m_message == b.m_message;
    }

private:
    explicit NavigationEvent(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    std::shared_ptr<const Snackbar> m_snackbar;
    std::shared_ptr<ProgressObservable> m_progress;
    std::shared_ptr<MessageObservable> m_message;
};

} // namespace qly
