// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

struct sqlite3;

namespace qly {

// What the host provides to the library, one interface per kind of plug-in. The library reaches
// them only through the PluginRegistry.

class Plugin {
public:
    virtual ~Plugin() = default;
};

class DeviceInfoPlugin : public Plugin {
public:
    // The machine's model ("x86_64 Debian GNU/Linux 12").
    virtual QString model() const = 0;
};

class InAppReviewPlugin : public Plugin {
public:
    virtual void requestReview() = 0;
};

struct PackageInfo {
    QString appName;
    QString packageName;
    QString version;
    QString buildNumber;
    QString buildSignature; // empty where the platform signs nothing
    QString installerStore; // empty outside a store
    friend bool operator==(const PackageInfo &, const PackageInfo &) = default;
};

class PackageInfoPlugin : public Plugin {
public:
    virtual PackageInfo packageInfo() const = 0;
};

class ClipboardPlugin : public Plugin {
public:
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
};

class DirectoriesPlugin : public Plugin {
public:
    // Per-user folders; an empty text when the system has none.
    virtual QString applicationSupportDirectory() const = 0;
    virtual QString libraryDirectory() const = 0;
    virtual QString dataDirectory() const = 0;
};

class DeviceIdentifierPlugin : public Plugin {
public:
    virtual QString deviceId() const = 0;
};

class PrintingPlugin : public Plugin {
public:
    // Prints an HTML document through the system's print dialog; yields whether it printed.
    virtual bool printHtml(const QString &html, const QString &title) = 0;
};

class PreferencesPlugin : public Plugin {
public:
    // Every stored value; served from memory, so that a read costs no more than a copy of the map.
    virtual QVariantMap all() const = 0;
    virtual bool set(const QString &key, const QVariant &value) = 0;
    virtual bool remove(const QString &key) = 0;
    // What the reader should be told about the store as it was found at the start (a file that
    // could not be used and was kept aside), or nothing.
    virtual QString startNotice() const { return {}; }
};

class SqlitePlugin : public Plugin {
public:
    // Opens an existing database file for reading and writing; null with `error` set on failure.
    virtual sqlite3 *open(const QString &path, QString *error) = 0;
};

class UrlLauncherPlugin : public Plugin {
public:
    virtual bool launch(const QUrl &url) = 0;
};

} // namespace qly
