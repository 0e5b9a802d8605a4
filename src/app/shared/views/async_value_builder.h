// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "app_exception_indicator.h"
#include "app_loading_indicator.h"
#include "app/utils/exception.h"
#include "providers/async_value.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace qly {

// Hosts the one view that stands for the current asynchronous value.
class AsyncValueBuilderBase : public QWidget {
    Q_OBJECT
public:
    explicit AsyncValueBuilderBase(QWidget *parent = nullptr);
    QWidget *content() const { return m_content; }

protected:
    void setContent(QWidget *content);

private:
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
};

// Lists (not texts) get the empty view when they hold nothing.
template <typename T>
concept EmptiableList = !std::is_same_v<T, QString> && !std::is_same_v<T, QByteArray> && requires(const T &list)
{
    typename T::value_type;
    {
        std::size(list)
        } -> std::convertible_to<std::size_t>;
};

// A view over an AsyncValue<T>: the loading, error, empty or data view. Builders may yield
// null to fall back to the default view of their case.
template <typename T>
class AsyncValueBuilder final : public AsyncValueBuilderBase {
public:
    using DataBuilder = std::function<QWidget *(const T &)>;
    using ErrorBuilder = std::function<QWidget *(std::exception_ptr)>;
    using PlainBuilder = std::function<QWidget *()>;

    struct Options {
        ErrorBuilder error;
        PlainBuilder loading;
        PlainBuilder empty;
        QString emptyText;
    };

    explicit AsyncValueBuilder(DataBuilder dataBuilder, Options options = {}, QWidget *parent = nullptr)
        : AsyncValueBuilderBase(parent), m_data(std::move(dataBuilder)), m_options(std::move(options))
    {
        setValue(AsyncValue<T>::loading());
    }

    void setValue(const AsyncValue<T> &value) { setContent(build(value)); }

private:
    QWidget *build(const AsyncValue<T> &value)
    {
        if (value.isLoading()) {
            QWidget *view = m_options.loading ? m_options.loading() : nullptr;
            return view ? view : new AppLoadingIndicator;
        }
        if (value.hasError()) {
            QWidget *view = m_options.error ? m_options.error(value.error()) : nullptr;
            return view ? view : new AppExceptionIndicator(QString(), errorText(value.error()));
        }
        const T &shown = *value.valueOrNull();
        if constexpr (EmptiableList<T>) {
            if (std::size(shown) == 0) {
                QWidget *view = m_options.empty ? m_options.empty() : nullptr;
                if (view)
                    return view;
                return new AppExceptionIndicator(m_options.emptyText.isEmpty() ? QStringLiteral("Nothing to show")
                                                                               : m_options.emptyText);
            }
        }
        return m_data(shown);
    }

    DataBuilder m_data;
    Options m_options;
};

} // namespace qly
