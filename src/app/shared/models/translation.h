// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QHashFunctions>
#include <QString>

namespace qly {

// A language topics can be shown in: its name as the menu shows it and the code sent to the
// translation service.
struct Translation {
    QString language;
    QString code;

    QString toString() const;
    friend bool operator==(const Translation &, const Translation &) = default;
};

size_t qHash(const Translation &translation, size_t seed = 0);

} // namespace qly
