/*
 * The provider starts with a null pointer, so readers must expect none.
 */
#include "search_query.h"

namespace qly {

const Provider<SearchQuery> searchQueryProvider{QStringLiteral("searchQueryProvider"),
                                                [](Ref &) { return std::shared_ptr<SearchQuery>(); }};

} // namespace qly
