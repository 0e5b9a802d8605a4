// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QPixmap>
#include <QWidget>

namespace qly {

class AssetLoader;

// The application's logo ("assets/logo.png") in a square of the given edge.
class AppLogo final : public QWidget {
    Q_OBJECT
public:
    AppLogo(AssetLoader &assets, int size, QWidget *parent = nullptr);
    bool hasImage() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_image;
};

} // namespace qly
