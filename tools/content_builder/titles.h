// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace builder {

// Words that tell apart topics of one title. `candidates[i]` lists, best first, the short words
// that may stand in the parentheses of topic i (what it is, the kind it belongs to, a synonym,
// the whole it is part of, a word of its definition the others lack). Each topic gets the first
// of its words that no other topic of the title takes, tried round by round until none changes;
// an empty word where none is left.
std::vector<QString> chooseQualifiers(const std::vector<QStringList> &candidates);

// The first word of `gloss` that none of `others` holds, and that is not a word of `title`.
QString distinguishingWord(const QString &gloss, const QStringList &others, const QString &title);

} // namespace builder
