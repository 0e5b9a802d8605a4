// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include "providers/provider.h"

#include <QWidget>

namespace qly {

// The dialog of one reference: its name as a heading above its body, and "Close".
class ReferenceView final : public QWidget {
    Q_OBJECT
public:
    ReferenceView(ProviderContainer container, qint64 id, QWidget *parent = nullptr);
    ~ReferenceView() override;

    QWidget *content() const { return m_content; }
    QSize sizeHint() const override { return {720, QWidget::sizeHint().height()}; }

private:
    void showState();

    ProviderContainer m_container;
    qint64 m_id;
    Subscription m_subscription;
    QWidget *m_body;
    QWidget *m_content = nullptr;
};

} // namespace qly
