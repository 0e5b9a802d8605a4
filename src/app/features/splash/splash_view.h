// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QWidget>

namespace qly {

class AssetLoader;

// Shown while the application starts: the logo, 150 px, in the centre of a plain page.
class SplashView final : public QWidget {
    Q_OBJECT
public:
    explicit SplashView(AssetLoader &assets, QWidget *parent = nullptr);
};

} // namespace qly
