// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "translation.h"

namespace qly {

QString Translation::toString() const
{
    return QStringLiteral("Translation(language: %1, code: %2)").arg(language, code);
}

size_t qHash(const Translation &translation, size_t seed)
{
    return qHashMulti(seed, translation.language, translation.code);
}

} // namespace qly
