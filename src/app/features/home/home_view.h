#pragma once

#include "providers/provider.h"

#include <QWidget>

namespace qly {

// The workspace's page. Until the workspace lands it greets the reader.
class HomeView final : public QWidget {
    Q_OBJECT
public:
    explicit HomeView(ProviderContainer container, QWidget *parent = nullptr);
};

} // namespace qly
