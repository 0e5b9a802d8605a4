-- SPDX-License-Identifier: GPL-3.0-or-later
-- SPDX-FileCopyrightText: The Quillory developers

-- The tables of the content database and the indexes a reader needs.
CREATE TABLE xenon_data (
    id INTEGER PRIMARY KEY,
    parent INTEGER,
    title TEXT,
    body TEXT
);
CREATE INDEX xenon_data_parent ON xenon_data (parent);

CREATE TABLE xenon_reference (
    id INTEGER PRIMARY KEY,
    title TEXT,
    body TEXT
);

CREATE TABLE xenon_index (
    id INTEGER PRIMARY KEY,
    data_id INTEGER NOT NULL,
    title TEXT
);
-- Both cover the rows they find: the whole index in title order, and a prefix of a title in any
-- letter case (LIKE 'ca%' reads a range of the NOCASE index instead of every row).
CREATE INDEX xenon_index_title ON xenon_index (title, data_id);
CREATE INDEX xenon_index_title_nocase ON xenon_index (title COLLATE NOCASE, data_id);
CREATE INDEX xenon_index_data_id ON xenon_index (data_id);

CREATE TABLE xenon_bookmark (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    data_id INTEGER NOT NULL,
    created TEXT
);
CREATE INDEX xenon_bookmark_data_id ON xenon_bookmark (data_id);

CREATE TABLE xenon_note (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    text TEXT NOT NULL,
    date INTEGER NOT NULL,
    data_id INTEGER NOT NULL
);
CREATE INDEX xenon_note_data_id ON xenon_note (data_id);

CREATE TABLE xenon_annotation (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    text TEXT NOT NULL,
    type TEXT NOT NULL,
    data_id INTEGER NOT NULL,
    created INTEGER
);
CREATE INDEX xenon_annotation_data_id ON xenon_annotation (data_id);

CREATE TABLE xenon_config (
    key TEXT PRIMARY KEY,
    val TEXT
);
