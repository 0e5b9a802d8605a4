// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <exception>
#include <stdexcept>
#include <variant>

namespace qly {

// The value of an asynchronous provider: still loading, done with data, or failed.
template <typename T>
class AsyncValue final {
public:
    using ValueType = T;

    AsyncValue() = default; // loading
    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value) { return AsyncValue(std::in_place_index<1>, std::move(value)); }
    static AsyncValue error(std::exception_ptr error)
    {
        return AsyncValue(std::in_place_index<2>, Error{std::move(error)});
    }

    bool isLoading() const { return m_state.index() == 0; }
    bool hasValue() const { return m_state.index() == 1; }
    bool hasError() const { return m_state.index() == 2; }

    // The data; fails with the stored error, or with a logic error while loading.
    const T &value() const
    {
        if (hasError())
            std::rethrow_exception(std::get<2>(m_state).error);
        if (isLoading())
            throw std::logic_error("AsyncValue is still loading");
        return std::get<1>(m_state);
    }
    const T *valueOrNull() const { return hasValue() ? &std::get<1>(m_state) : nullptr; }
    std::exception_ptr error() const { return hasError() ? std::get<2>(m_state).error : nullptr; }

    template <typename OnData, typename OnError, typename OnLoading>
    auto when(OnData &&onData, OnError &&onError, OnLoading &&onLoading) const
    {
        if (hasValue())
            return onData(std::get<1>(m_state));
        if (hasError())
            return onError(std::get<2>(m_state).error);
        return onLoading();
    }

    friend bool operator==(const AsyncValue &a, const AsyncValue &b)
    {
        if (a.m_state.index() != b.m_state.index())
            return false;
        if (a.hasValue())
            return std::get<1>(a.m_state) == std::get<1>(b.m_state);
        if (a.hasError())
            return std::get<2>(a.m_state).error == std::get<2>(b.m_state).error;
        return true;
    }

private:
    struct Loading {};
    struct Error {
        std::exception_ptr error;
    };
    template <std::size_t I, typename V>
    AsyncValue(std::in_place_index_t<I> index, V &&value) : m_state(index, std::forward<V>(value))
    {
    }

    std::variant<Loading, T, Error> m_state;
};

template <typename T>
struct IsAsyncValue : std::false_type {
};
template <typename T>
struct IsAsyncValue<AsyncValue<T>> : std::true_type {
};

} // namespace qly
