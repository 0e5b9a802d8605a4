// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "provider.h"
#include "provider_container_p.h"

#include <QCoreApplication>
#include <QTimer>

#include <cxxabi.h>
#include <stdexcept>
#include <typeinfo>

namespace qly {

namespace {
QString demangledTypeName(const std::type_info &info)
{
    int status = 0;
    char *name = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    QString result = status == 0 && name ? QString::fromUtf8(name) : QString::fromUtf8(info.name());
    std::free(name);
    return result;
}
} // namespace

QString ProviderBase::name() const
{
    return m_name.isEmpty() ? demangledTypeName(typeid(*this)) : m_name;
}

// ---------------------------------------------------------------- Ref

Ref::Ref(std::weak_ptr<detail::ContainerCore> core, detail::Node *node) : m_core(std::move(core)), m_node(node) {}

std::shared_ptr<detail::ContainerCore> Ref::lockedCore() const
{
    auto core = m_core.lock();
    if (!core || !m_node)
        throw std::logic_error("Ref used after its provider was rebuilt or disposed");
    return core;
}

std::any Ref::watchAny(const ProviderBase &provider)
{
    auto core = lockedCore();
    detail::Node &dependency = core->ensureBuilt(provider);
    core->addDependency(*m_node, dependency);
    return core->stateOf(dependency);
}

std::any Ref::readAny(const ProviderBase &provider)
{
    auto core = lockedCore();
    detail::Node &node = core->ensureBuilt(provider);
    std::any state = core->stateOf(node);
    core->scheduleDisposeCheck(node);
    return state;
}

void Ref::onDispose(std::function<void()> callback)
{
    lockedCore();
    m_node->disposers.push_back(std::move(callback));
}

void Ref::invalidateSelf()
{
    auto core = lockedCore();
    core->invalidateNode(*m_node);
}

ProviderContainer Ref::container() const
{
    return ProviderContainer(lockedCore());
}

const std::any *Ref::overrideFor(const void *origin) const
{
    auto core = m_core.lock();
    if (!core)
        return nullptr;
    auto it = core->overrides.find(origin);
    return it == core->overrides.end() ? nullptr : &it->second;
}

void Ref::setState(std::any state)
{
    if (auto core = m_core.lock(); core && m_node)
        core->setState(*m_node, std::move(state));
}

void Ref::deliver(std::any state)
{
    if (auto core = m_core.lock(); core && m_node)
        core->deliver(shared_from_this(), *m_node, std::move(state));
}

// ---------------------------------------------------------------- ContainerCore

namespace detail {

std::size_t IdentityHash::operator()(const Identity &id) const
{
    return std::hash<const void *>()(id.origin) ^ (id.keyHash * 0x9e3779b97f4a7c15ULL);
}

bool IdentityEqual::operator()(const Identity &a, const Identity &b) const
{
    return a.origin == b.origin && a.keyHash == b.keyHash && a.provider->sameKey(*b.provider);
}

ContainerCore::ContainerCore(std::vector<Override> overrideList,
                             std::vector<std::shared_ptr<ProviderObserver>> observerList)
    : observers(std::move(observerList))
{
    for (Override &entry : overrideList)
        overrides[entry.origin] = std::move(entry.creator);
}

ContainerCore::~ContainerCore()
{
    m_destroying = true;
    // Dependents go before what they depend on.
    while (!nodes.empty()) {
        Node *victim = nullptr;
        for (auto &entry : nodes) {
            if (entry.second->dependents.empty()) {
                victim = entry.second.get();
                break;
            }
        }
        if (!victim) // a cycle cannot be built, but never loop forever
            victim = nodes.begin()->second.get();
        disposeNode(*victim);
    }
}

Node *ContainerCore::find(const ProviderBase &provider)
{
    Identity probe{provider.origin(), provider.keyHash(),
                   std::shared_ptr<const ProviderBase>(std::shared_ptr<const ProviderBase>(), &provider)};
    auto it = nodes.find(probe);
    return it == nodes.end() ? nullptr : it->second.get();
}

Node &ContainerCore::ensureBuilt(const ProviderBase &provider)
{
    Node *node = find(provider);
    if (!node) {
        auto owned = std::make_unique<Node>();
        owned->provider = provider.clone();
        owned->id = Identity{provider.origin(), provider.keyHash(), owned->provider};
        node = owned.get();
        nodes.emplace(node->id, std::move(owned));
    }
    if (node->building)
        throw std::logic_error(("Circular dependency on provider " + provider.name()).toStdString());
    if (!node->built)
        build(*node);
    return *node;
}

void ContainerCore::build(Node &node)
{
    node.building = true;
    node.built = true;
    node.error = nullptr;
    const bool first = !node.everBuilt;
    std::any previous = node.state;
    node.ref = std::make_shared<Ref>(weak_from_this(), &node);
    std::shared_ptr<Ref> ref = node.ref; // keeps this build's ref alive until the recipe returns
    try {
        node.provider->build(*ref);
    } catch (...) {
        node.error = std::current_exception();
    }
    node.building = false;
    if (node.error) {
        for (const auto &observer : observers)
            observer->providerDidFail(*node.provider, node.error);
        return;
    }
    node.everBuilt = true;
    for (const auto &observer : observers) {
        if (first)
            observer->didAddProvider(*node.provider, node.state);
        else
            observer->didUpdateProvider(*node.provider, previous, node.state);
    }
}

const std::any &ContainerCore::stateOf(Node &node)
{
    if (node.error)
        std::rethrow_exception(node.error);
    return node.state;
}

void ContainerCore::setState(Node &node, std::any state)
{
    if (node.building) {
        // The recipe's own value; announced when the build ends.
        node.state = std::move(state);
        return;
    }
    std::any previous = std::exchange(node.state, std::move(state));
    node.error = nullptr;
    for (const auto &observer : observers)
        observer->didUpdateProvider(*node.provider, previous, node.state);
    notify(node);
}

void ContainerCore::deliver(const std::shared_ptr<Ref> &ref, Node &node, std::any state)
{
    if (!node.building) {
        setState(node, std::move(state));
        return;
    }
    // An asynchronous recipe that finished without suspending: its result is still a later
    // change of the provider, so it arrives on the next turn like any other.
    QTimer::singleShot(0, &m_context, [ref, state = std::move(state)]() mutable {
        if (ref->mounted())
            ref->deliver(std::move(state));
    });
}

void ContainerCore::notify(Node &node)
{
    // A listener or a dependent's rebuild may dispose nodes, so look each one up again.
    const Identity id = node.id;
    node.listeners.notify(node.state);
    auto self = nodes.find(id);
    if (self == nodes.end())
        return;
    std::vector<Identity> dependents;
    for (Node *dependent : self->second->dependents)
        dependents.push_back(dependent->id);
    for (const Identity &dependentId : dependents) {
        auto it = nodes.find(dependentId);
        if (it != nodes.end())
            invalidateNode(*it->second);
    }
}

void ContainerCore::addDependency(Node &dependent, Node &dependency)
{
    dependent.dependencies.insert(&dependency);
    dependency.dependents.insert(&dependent);
}

void ContainerCore::endBuild(Node &node)
{
    if (node.ref) {
        node.ref->detach();
        node.ref.reset();
    }
    const auto disposers = std::exchange(node.disposers, {});
    for (const auto &disposer : disposers)
        disposer();
    const auto dependencies = std::exchange(node.dependencies, {});
    for (Node *dependency : dependencies) {
        dependency->dependents.erase(&node);
        scheduleDisposeCheck(*dependency);
    }
}

void ContainerCore::invalidateNode(Node &node)
{
    if (!node.built)
        return;
    endBuild(node);
    node.built = false;
    if (node.building)
        return; // invalidated from inside its own build: the current build finishes
    if (!node.listeners.isEmpty() || !node.dependents.empty()) {
        build(node);
        if (!node.error)
            notify(node);
    } else {
        scheduleDisposeCheck(node);
    }
}

void ContainerCore::invalidate(const ProviderBase &provider)
{
    if (Node *node = find(provider))
        invalidateNode(*node);
}

Subscription ContainerCore::listen(Node &node, std::function<void(const std::any &)> listener)
{
    Subscription inner = node.listeners.add(std::move(listener));
    std::weak_ptr<ContainerCore> weak = weak_from_this();
    const Identity id = node.id;
    auto shared = std::make_shared<Subscription>(std::move(inner));
    return Subscription([weak, id, shared] {
        shared->cancel();
        if (auto core = weak.lock()) {
            auto it = core->nodes.find(id);
            if (it != core->nodes.end())
                core->scheduleDisposeCheck(*it->second);
        }
    });
}

void ContainerCore::scheduleDisposeCheck(Node &node)
{
    if (m_destroying || !node.provider->isAutoDispose() || node.disposeScheduled)
        return;
    node.disposeScheduled = true;
    std::weak_ptr<ContainerCore> weak = weak_from_this();
    const Identity id = node.id;
    QTimer::singleShot(0, &m_context, [weak, id] {
        auto core = weak.lock();
        if (!core)
            return;
        auto it = core->nodes.find(id);
        if (it == core->nodes.end())
            return;
        Node &candidate = *it->second;
        candidate.disposeScheduled = false;
        if (candidate.listeners.isEmpty() && candidate.dependents.empty() && !candidate.building)
            core->disposeNode(candidate);
    });
}

void ContainerCore::disposeNode(Node &node)
{
    endBuild(node);
    for (Node *dependent : node.dependents)
        dependent->dependencies.erase(&node);
    std::unique_ptr<Node> owned = std::move(nodes.find(node.id)->second);
    nodes.erase(owned->id);
    if (owned->everBuilt) {
        for (const auto &observer : observers)
            observer->didDisposeProvider(*owned->provider);
    }
}

} // namespace detail

// ---------------------------------------------------------------- ProviderContainer

ProviderContainer::ProviderContainer(std::vector<Override> overrides,
                                     std::vector<std::shared_ptr<ProviderObserver>> observers)
    : m_core(std::make_shared<detail::ContainerCore>(std::move(overrides), std::move(observers)))
{
}

std::any ProviderContainer::readAny(const ProviderBase &provider) const
{
    detail::Node &node = m_core->ensureBuilt(provider);
    std::any state = m_core->stateOf(node);
    m_core->scheduleDisposeCheck(node);
    return state;
}

Subscription ProviderContainer::listenAny(const ProviderBase &provider, std::function<void(const std::any &)> listener,
                                          bool fireImmediately) const
{
    detail::Node &node = m_core->ensureBuilt(provider);
    if (fireImmediately)
        listener(m_core->stateOf(node));
    return m_core->listen(node, std::move(listener));
}

void ProviderContainer::invalidate(const ProviderBase &provider) const
{
    m_core->invalidate(provider);
}

bool ProviderContainer::exists(const ProviderBase &provider) const
{
    return m_core->find(provider) != nullptr;
}

} // namespace qly
