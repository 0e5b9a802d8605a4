// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace qly {

// A ring that shows a fraction, or spins while there is none.
class CircularProgressIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgressIndicator(int diameter = 36, int stroke = 4, QWidget *parent = nullptr);

    void setValue(std::optional<double> value);
    std::optional<double> value() const { return m_value; }
    bool isSpinning() const { return !m_value.has_value(); }
    // Draws the percentage in the centre while there is a value.
    void setShowPercentage(bool show);
    // The text drawn in the centre ("45%"), or empty.
    QString centreText() const;

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateAnimation();

    int m_diameter;
    int m_stroke;
    std::optional<double> m_value;
    bool m_showPercentage = false;
    qreal m_phase = 0;
    QVariantAnimation *m_spin;
};

} // namespace qly
