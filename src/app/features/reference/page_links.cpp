// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "page_links.h"
#include "reference_view.h"
#include "app/features/topic/topic_service.h"
#include "app/shared/workspace/workspace.h"
#include "app/shared/views/route_stack.h"
#include "app/utils/logger.h"
#include "app/utils/zone.h"

#include <QPointer>

namespace qly {

namespace {
enum class Where { asTheWorkspaceDecides, newTab, newTabInstead };

// The single tap of a page's links whose topic check is still on its way: a double tap's second
// tap that comes before it has opened anything turns it into the new-tab opening itself.
struct PendingTap {
    std::optional<qint64> id;
    bool toNewTab = false;
};

QCoro::Task<> openNumber(QPointer<QWidget> origin, ProviderContainer container, qint64 id, Where where,
                         std::shared_ptr<PendingTap> pending)
{
    if (where == Where::asTheWorkspaceDecides)
        *pending = PendingTap{id, false};
    else if (where == Where::newTabInstead && pending->id == id) {
        pending->toNewTab = true; // nothing opened yet: nothing to take back
        co_return;
    }
    const bool topic = co_await container.future(isTopicProvider(id));
    if (where == Where::asTheWorkspaceDecides && pending->id == id) {
        if (pending->toNewTab)
            where = Where::newTab;
        *pending = PendingTap{};
    }
    if (!origin)
        co_return;
    if (!topic) {
        if (where != Where::newTabInstead) // the first click showed its reference already
            showReferenceDialog(container, origin, id);
    } else if (where == Where::newTabInstead) {
        container.read(workspaceProvider)->openTopicOnNewTabInstead(id);
    } else {
        container.read(workspaceProvider)->openTopic(id, where == Where::newTab);
    }
}
} // namespace

void showReferenceDialog(const ProviderContainer &container, QWidget *origin, qint64 referenceId)
{
    RouteStack *root = RouteStack::outermostAbove(origin);
    if (!root) {
        logWarning(QStringLiteral("No route stack to show reference %1 in").arg(referenceId));
        return;
    }
    spawn(root->showDialog(new ReferenceView(container, referenceId)));
}

PageLinks pageLinks(ProviderContainer container, QWidget *origin)
{
    QPointer<QWidget> guarded(origin);
    PageLinks links;
    auto pending = std::make_shared<PendingTap>();
    links.openNumber = [guarded, container, pending](qint64 id, bool newTab) {
        spawn(openNumber(guarded, container, id, newTab ? Where::newTab : Where::asTheWorkspaceDecides, pending));
    };
    links.openNumberOnNewTabInstead = [guarded, container, pending](qint64 id) {
        spawn(openNumber(guarded, container, id, Where::newTabInstead, pending));
    };
    links.openReference = [guarded, container](qint64 id) {
        if (guarded)
            showReferenceDialog(container, guarded, id);
    };
    return links;
}

} // namespace qly
