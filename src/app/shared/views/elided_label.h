// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QWidget>

namespace qly {

// One line of text cut with an ellipsis when it does not fit.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(QString text = {}, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace qly
