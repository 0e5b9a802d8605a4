#include "page_links.h"
#include "reference_view.h"
#include "app/features/topic/topic_service.h"
#include "app/shared/workspace/workspace.h"
#include "app/shared/views/navigator.h"
#include "app/utils/logger.h"
#include "app/utils/zone.h"

#include <QPointer>

namespace qly {

namespace {
QCoro::Task<> openNumber(QPointer<QWidget> origin, ProviderContainer container, qint64 id, bool newTab)
{
    const bool topic = co_await container.future(isTopicProvider(id));
    if (!origin)
        co_return;
    if (!topic)
        showReferenceDialog(container, origin, id);
    else
        container.read(workspaceProvider)->openTopic(id, newTab);
}
} // namespace

void showReferenceDialog(const ProviderContainer &container, QWidget *origin, qint64 referenceId)
{
    Navigator *root = nullptr;
    for (QWidget *w = origin; w; w = w->parentWidget())
        if (auto *navigator = qobject_cast<Navigator *>(w))
            root = navigator;
    if (!root) {
        logWarning(QStringLiteral("No navigator to show reference %1 in").arg(referenceId));
        return;
    }
    spawn(root->showDialog(new ReferenceView(container, referenceId)));
}

PageLinks pageLinks(ProviderContainer container, QWidget *origin)
{
    QPointer<QWidget> guarded(origin);
    PageLinks links;
    links.openNumber = [guarded, container](qint64 id, bool newTab) {
        spawn(openNumber(guarded, container, id, newTab));
    };
    links.openReference = [guarded, container](qint64 id) {
        if (guarded)
            showReferenceDialog(container, guarded, id);
    };
    return links;
}

} // namespace qly
