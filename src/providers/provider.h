// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "async_value.h"
#include "subscription.h"

#include <QHash>
#include <QTimer>
#include <QString>

#include "providers/task.h"

#include <any>
#include <coroutine>
#include <optional>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace qly {

class ProviderContainer;
class ProviderObserver;
class Ref;

namespace detail {
class ContainerCore;
struct Node;
} // namespace detail

// What a provider of T holds: objects are shared (the container owns them, callers borrow),
// AsyncValue<X> providers are built by a coroutine yielding X.
template <typename T>
struct ProviderTraits {
    using State = std::shared_ptr<T>;
    using Result = std::shared_ptr<T>;
    static constexpr bool isAsync = false;
};
template <typename X>
struct ProviderTraits<AsyncValue<X>> {
    using State = AsyncValue<X>;
    using Result = QCoro::Task<X>;
    static constexpr bool isAsync = true;
};

// Replaces what a provider (or a whole family) creates, for one container.
struct Override {
    const void *origin = nullptr;
    std::any creator;
};

// The identity and the recipe of a provider. Plain providers are identified by their address,
// family members by their family's address and their key.
class ProviderBase {
public:
    virtual ~ProviderBase() = default;

    virtual bool isAutoDispose() const = 0;
    // The name given to the provider, or its type name.
    QString name() const;

    virtual const void *origin() const { return this; }
    virtual std::size_t keyHash() const { return 0; }
    // Called only for providers of the same origin.
    virtual bool sameKey(const ProviderBase &) const { return true; }
    // A copy that the container may keep; plain providers must outlive the container.
    virtual std::shared_ptr<const ProviderBase> clone() const
    {
        return std::shared_ptr<const ProviderBase>(std::shared_ptr<const ProviderBase>(), this);
    }
    // The error of an AsyncValue state in its error case, else null.
    virtual std::exception_ptr asyncError(const std::any &) const { return nullptr; }
    virtual void build(Ref &ref) const = 0;

protected:
    explicit ProviderBase(QString name = {}) : m_name(std::move(name)) {}
    ProviderBase(const ProviderBase &) = default;

private:
    QString m_name;
};

// Hooks into a container's providers; used for logging.
class ProviderObserver {
public:
    virtual ~ProviderObserver() = default;
    virtual void didAddProvider(const ProviderBase &, const std::any &) {}
    virtual void didUpdateProvider(const ProviderBase &, const std::any & /*previous*/, const std::any & /*next*/) {}
    virtual void didDisposeProvider(const ProviderBase &) {}
    virtual void providerDidFail(const ProviderBase &, std::exception_ptr) {}
};

// Handed to a provider's recipe while it builds: reads other providers and registers clean-up.
class Ref final : public std::enable_shared_from_this<Ref> {
public:
    Ref(std::weak_ptr<detail::ContainerCore> core, detail::Node *node);
    Q_DISABLE_COPY_MOVE(Ref)

    // Reads the provider and rebuilds the caller whenever it changes.
    template <typename P>
    typename P::State watch(const P &provider)
    {
        return std::any_cast<typename P::State>(watchAny(provider));
    }
    // Reads the provider once.
    template <typename P>
    typename P::State read(const P &provider)
    {
        return std::any_cast<typename P::State>(readAny(provider));
    }
    // Runs when this build of the provider ends (rebuild or disposal), in registration order.
    void onDispose(std::function<void()> callback);
    void invalidateSelf();
    // False once the provider was rebuilt or disposed: results of this build are then dropped.
    bool mounted() const { return m_node != nullptr; }
    ProviderContainer container() const;

    // Internal: used by the provider recipes.
    const std::any *overrideFor(const void *origin) const;
    void setState(std::any state);
    // Like setState, for a result that may arrive while the provider is still building.
    void deliver(std::any state);
    void detach() { m_node = nullptr; }

private:
    std::any watchAny(const ProviderBase &provider);
    std::any readAny(const ProviderBase &provider);
    std::shared_ptr<detail::ContainerCore> lockedCore() const;

    std::weak_ptr<detail::ContainerCore> m_core;
    detail::Node *m_node;
};

namespace detail {
template <typename X>
QCoro::Task<> deliverWhenDone(std::shared_ptr<Ref> ref, QCoro::Task<X> task)
{
    AsyncValue<X> value;
    try {
        value = AsyncValue<X>::data(co_await std::move(task));
    } catch (...) {
        value = AsyncValue<X>::error(std::current_exception());
    }
    if (ref->mounted())
        ref->deliver(std::any(std::move(value)));
}
} // namespace detail

// What ProviderContainer::future fails with when the provider goes (with its container) before
// it settles.
class ProviderDisposedError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {
// Resumes a coroutine with the first settled state a listener sees.
template <typename State>
struct StateWaiter {
    std::optional<State> result;
    std::coroutine_handle<> handle;
    Subscription subscription;

    void complete(const State &state)
    {
        if (result)
            return;
        result = state;
        if (handle) // resumed later: never from inside the container's notification
            QTimer::singleShot(0, [h = handle] { h.resume(); });
    }
};

// Lives inside the waiter's listener: when the container drops the listener without a settled
// state (the provider went), the waiter is resumed with an error instead of waiting for ever.
template <typename State>
class WaiterGuard final {
public:
    explicit WaiterGuard(std::shared_ptr<StateWaiter<State>> waiter) : m_waiter(std::move(waiter)) {}
    Q_DISABLE_COPY_MOVE(WaiterGuard)
    ~WaiterGuard()
    {
        m_waiter->complete(State::error(
            std::make_exception_ptr(ProviderDisposedError("the provider was disposed before it had a value"))));
    }

private:
    std::shared_ptr<StateWaiter<State>> m_waiter;
};

template <typename State>
QCoro::Task<typename State::ValueType> settledValue(std::shared_ptr<StateWaiter<State>> waiter);

template <typename State>
struct WaitFor {
    std::shared_ptr<StateWaiter<State>> waiter;
    bool await_ready() const noexcept { return waiter->result.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { waiter->handle = handle; }
    State await_resume()
    {
        waiter->subscription.cancel();
        return *waiter->result;
    }
};
} // namespace detail

// A provider whose state has a known type.
template <typename T>
class TypedProvider : public ProviderBase {
public:
    using Traits = ProviderTraits<T>;
    using State = typename Traits::State;
    using Result = typename Traits::Result;

    std::exception_ptr asyncError(const std::any &state) const override
    {
        if constexpr (Traits::isAsync) {
            if (const auto *value = std::any_cast<State>(&state))
                return value->error();
        }
        return nullptr;
    }

    void build(Ref &ref) const override
    {
        if constexpr (Traits::isAsync) {
            using X = typename State::ValueType;
            ref.setState(std::any(State::loading()));
            std::shared_ptr<Ref> keep = ref.shared_from_this();
            try {
                detail::deliverWhenDone<X>(keep, create(ref));
            } catch (...) {
                if (ref.mounted())
                    ref.deliver(std::any(State::error(std::current_exception())));
            }
        } else {
            ref.setState(std::any(State(create(ref))));
        }
    }

protected:
    using ProviderBase::ProviderBase;
    virtual Result create(Ref &ref) const = 0;
};

template <typename T, bool AutoDispose>
class BasicProvider final : public TypedProvider<T> {
public:
    using typename TypedProvider<T>::State;
    using typename TypedProvider<T>::Result;
    using Creator = std::function<Result(Ref &)>;

    BasicProvider(Creator create) : m_create(std::move(create)) {}
    BasicProvider(QString name, Creator create) : TypedProvider<T>(std::move(name)), m_create(std::move(create)) {}
    Q_DISABLE_COPY_MOVE(BasicProvider)

    bool isAutoDispose() const override { return AutoDispose; }

    Override overrideWith(Creator create) const { return Override{this, std::any(std::move(create))}; }
    Override overrideWithValue(State value) const requires(!ProviderTraits<T>::isAsync)
    {
        return overrideWith([value](Ref &) { return value; });
    }

protected:
    Result create(Ref &ref) const override
    {
        if (const std::any *replacement = ref.overrideFor(this))
            return std::any_cast<const Creator &>(*replacement)(ref);
        return m_create(ref);
    }

private:
    Creator m_create;
};

template <typename T>
using Provider = BasicProvider<T, false>;
template <typename T>
using AutoDisposeProvider = BasicProvider<T, true>;

// One provider instance per key; equal keys share it.
template <typename K, typename T, bool AutoDispose>
class BasicFamily final {
public:
    using State = typename ProviderTraits<T>::State;
    using Result = typename ProviderTraits<T>::Result;
    using Creator = std::function<Result(Ref &, const K &)>;

    class Member final : public TypedProvider<T> {
    public:
        Member(const BasicFamily *family, K key) : m_family(family), m_key(std::move(key)) {}
        Member(const Member &) = default;

        bool isAutoDispose() const override { return AutoDispose; }
        const void *origin() const override { return m_family; }
        std::size_t keyHash() const override
        {
            using ::qHash;
            return qHash(m_key);
        }
        bool sameKey(const ProviderBase &other) const override
        {
            return static_cast<const Member &>(other).m_key == m_key;
        }
        std::shared_ptr<const ProviderBase> clone() const override { return std::make_shared<Member>(*this); }
        const K &key() const { return m_key; }

    protected:
        Result create(Ref &ref) const override
        {
            if (const std::any *replacement = ref.overrideFor(m_family))
                return std::any_cast<const Creator &>(*replacement)(ref, m_key);
            return m_family->m_create(ref, m_key);
        }

    private:
        const BasicFamily *m_family;
        K m_key;
    };

    BasicFamily(Creator create) : m_create(std::move(create)) {}
    Q_DISABLE_COPY_MOVE(BasicFamily)

    Member operator()(K key) const { return Member(this, std::move(key)); }
    Override overrideWith(Creator create) const { return Override{this, std::any(std::move(create))}; }

private:
    Creator m_create;
};

template <typename K, typename T>
using Family = BasicFamily<K, T, false>;
template <typename K, typename T>
using AutoDisposeFamily = BasicFamily<K, T, true>;

// Owns every object its providers create. Copies are handles to one container, which disposes
// its providers when the last handle goes. Objects made by providers keep their Ref, never a
// container handle, so that they cannot keep their own container alive.
class ProviderContainer final {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {},
                               std::vector<std::shared_ptr<ProviderObserver>> observers = {});
    ProviderContainer(const ProviderContainer &) = default;
    ProviderContainer &operator=(const ProviderContainer &) = default;

    template <typename P>
    typename P::State read(const P &provider) const
    {
        return std::any_cast<typename P::State>(readAny(provider));
    }

    // Calls the listener with every new state of the provider, and once at once when
    // fireImmediately is set. The subscription keeps an auto-dispose provider alive.
    template <typename P>
    Subscription listen(const P &provider, std::function<void(const typename P::State &)> listener,
                        bool fireImmediately = false) const
    {
        return listenAny(
            provider,
            [listener = std::move(listener)](const std::any &state) {
                listener(std::any_cast<const typename P::State &>(state));
            },
            fireImmediately);
    }

    // The data of an asynchronous provider once it has some (or its error, thrown), waiting
    // through loading states. Keeps the provider alive while it waits; fails with
    // ProviderDisposedError when the container goes first.
    template <typename P>
    QCoro::Task<typename P::State::ValueType> future(const P &provider) const
    {
        using State = typename P::State;
        auto waiter = std::make_shared<detail::StateWaiter<State>>();
        try {
            auto guard = std::make_shared<detail::WaiterGuard<State>>(waiter);
            waiter->subscription = listen(
                provider,
                [waiter, guard](const State &state) {
                    if (!state.isLoading())
                        waiter->complete(state);
                },
                true);
        } catch (...) { // the provider failed to build: the task fails, as any other failure
            waiter->complete(State::error(std::current_exception()));
        }
        return detail::settledValue<State>(std::move(waiter));
    }

    // Drops the provider's state: rebuilt at once when watched, else on the next read.
    void invalidate(const ProviderBase &provider) const;
    // Whether the container currently holds an instance of the provider.
    bool exists(const ProviderBase &provider) const;

    std::shared_ptr<detail::ContainerCore> core() const { return m_core; }
    explicit ProviderContainer(std::shared_ptr<detail::ContainerCore> core) : m_core(std::move(core)) {}

private:
    std::any readAny(const ProviderBase &provider) const;
    Subscription listenAny(const ProviderBase &provider, std::function<void(const std::any &)> listener,
                           bool fireImmediately) const;

    std::shared_ptr<detail::ContainerCore> m_core;
};

namespace detail {
template <typename State>
QCoro::Task<typename State::ValueType> settledValue(std::shared_ptr<StateWaiter<State>> waiter)
{
    // A named awaiter (compiler: temporaries, see providers/task.h).
    WaitFor<State> settled{std::move(waiter)};
    const State state = co_await settled;
    co_return state.value();
}
} // namespace detail

} // namespace qly
