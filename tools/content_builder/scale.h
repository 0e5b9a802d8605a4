// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QString>

namespace qly::content {

// What a benchmark-only database holds: the shipped topics, and more made up of the shipped
// topics' own paragraphs until there are `topics` of them and about `megabytes` of topic text.
struct ScaleOptions {
    QString source;
    QString output;
    int topics = 30000;
    int megabytes = 250;
    // Topics this large or larger (a few), for the page that is slow to open.
    int largeTopics = 8;
    int largeKilobytes = 320;
};

// Writes the database (same schema, index entries and references as the source); the same
// options always give the same file content. Returns an error message, empty on success.
QString writeScaleDatabase(const ScaleOptions &options);

} // namespace qly::content
