// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

// Internal bookkeeping of the provider container; not part of the public interface.

#include "provider.h"

#include <QObject>

#include <set>
#include <unordered_map>

namespace qly::detail {

struct Identity {
    const void *origin = nullptr;
    std::size_t keyHash = 0;
    std::shared_ptr<const ProviderBase> provider;
};
struct IdentityHash {
    std::size_t operator()(const Identity &id) const;
};
struct IdentityEqual {
    bool operator()(const Identity &a, const Identity &b) const;
};

// One provider instance. Owned by the container; dependency edges are plain pointers that
// are removed on both sides before a node is destroyed.
struct Node {
    Identity id;
    std::shared_ptr<const ProviderBase> provider;
    std::any state;
    std::exception_ptr error; // creation failure, rethrown on every read
    std::shared_ptr<Ref> ref; // the ref of the current build
    std::vector<std::function<void()>> disposers;
    std::set<Node *> dependencies; // what this node watches
    std::set<Node *> dependents;   // who watches this node
    ListenerList<const std::any &> listeners;
    bool built = false;
    bool everBuilt = false;
    bool building = false;
    bool disposeScheduled = false;
};

class ContainerCore final : public std::enable_shared_from_this<ContainerCore> {
public:
    ContainerCore(std::vector<Override> overrides, std::vector<std::shared_ptr<ProviderObserver>> observers);
    ~ContainerCore();
    Q_DISABLE_COPY_MOVE(ContainerCore)

    Node *find(const ProviderBase &provider);
    Node &ensureBuilt(const ProviderBase &provider);
    const std::any &stateOf(Node &node);
    void setState(Node &node, std::any state);
    void deliver(const std::shared_ptr<Ref> &ref, Node &node, std::any state);
    void addDependency(Node &dependent, Node &dependency);
    void invalidate(const ProviderBase &provider);
    void invalidateNode(Node &node);
    Subscription listen(Node &node, std::function<void(const std::any &)> listener);
    void scheduleDisposeCheck(Node &node);

    std::unordered_map<const void *, std::any> overrides;
    std::vector<std::shared_ptr<ProviderObserver>> observers;
    std::unordered_map<Identity, std::unique_ptr<Node>, IdentityHash, IdentityEqual> nodes;

private:
    void build(Node &node);
    void endBuild(Node &node);
    void notify(Node &node);
    void disposeNode(Node &node);

    QObject m_context; // scopes the queued disposal checks to the container's life
    bool m_destroying = false;
};

} // namespace qly::detail
