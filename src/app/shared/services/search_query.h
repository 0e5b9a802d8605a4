#pragma once

#include "providers/provider.h"

#include <QString>

namespace qly {

// The query of the search panel, as the workspace sets it and the pages mark it. The search
// feature provides it; until then the provider holds none.
class SearchQuery {
public:
    virtual ~SearchQuery() = default;
    // Shows the query in the search field; a manual change is searched after the debounce interval.
    virtual void queryChanged(QString query, bool manual) = 0;
    virtual QString query() const = 0;
};

extern const Provider<SearchQuery> searchQueryProvider;

} // namespace qly
