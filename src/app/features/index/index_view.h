#pragma once

#include "providers/provider.h"

#include <QWidget>

namespace qly {

class SearchList;

// The "Index" panel: every title and synonym, by letter, filtered by how they begin.
class IndexView final : public QWidget {
    Q_OBJECT
public:
    explicit IndexView(ProviderContainer container, QWidget *parent = nullptr);
    SearchList *list() const { return m_list; }

private:
    SearchList *m_list;
};

} // namespace qly
