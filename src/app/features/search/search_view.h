#pragma once

#include "providers/provider.h"

#include <QWidget>

namespace qly {

class SearchList;

// The "Search" panel: topics whose title is the query or whose text contains it.
class SearchView final : public QWidget {
    Q_OBJECT
public:
    explicit SearchView(ProviderContainer container, QWidget *parent = nullptr);
    SearchList *list() const { return m_list; }

private:
    SearchList *m_list;
};

} // namespace qly
