#include "search_view.h"
#include "app/features/search_list/search_list.h"
#include "app/features/search_list/search_list_controller.h"

#include <QVBoxLayout>

namespace qly {

SearchView::SearchView(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_list(new SearchList(container, container.read(searchControllerProvider), this))
{
    setObjectName(QStringLiteral("searchView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    setFocusProxy(m_list); // choosing the panel puts the cursor in its field
}

} // namespace qly
