// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#pragma once

#include <QHash>

#include "app/shared/models/translation.h"
#include "providers/async_value.h"
#include "providers/provider.h"

#include <QList>
#include <QString>

#include <optional>

#include "providers/task.h"

namespace qly {

class ApiClient;
class AssetLoader;

// The languages topics can be shown in.
class TranslationService {
public:
    virtual ~TranslationService() = default;
    virtual QCoro::Task<QList<Translation>> getTranslations() = 0;
};

// Reads "assets/language.csv": one "language;code" per line, in file order. A line with fewer
// than two fields (an empty last line too) fails the whole list.
class AssetsTranslationServiceImpl final : public TranslationService {
public:
    explicit AssetsTranslationServiceImpl(std::shared_ptr<AssetLoader> assets) : m_assets(std::move(assets)) {}
    QCoro::Task<QList<Translation>> getTranslations() override;

    static QList<Translation> parse(const QString &text);

private:
    std::shared_ptr<AssetLoader> m_assets;
};

extern const Provider<TranslationService> translationServiceProvider;
// Read once, on first use, and kept for the whole run.
extern const Provider<AsyncValue<QList<Translation>>> translationsProvider;

// Machine translation of a topic's HTML.
class GoogleTranslateService {
public:
    virtual ~GoogleTranslateService() = default;
    virtual QCoro::Task<QString> translate(QString target, QString text) = 0;
    // The codes of the languages the service translates into (GET .../languages).
    virtual QCoro::Task<QStringList> languages() = 0;
    // From the last list of languages: each language the service reaches through another one
    // (code -> the code of the language in between). Such a translation reads less well.
    virtual QHash<QString, QString> reachedThrough() const { return {}; }
};

// The translation API: "en" gives the text back without a request; any other target is a POST of
// the text as HTML to the client's base URL.
class GoogleTranslateServiceImpl final : public GoogleTranslateService {
public:
    explicit GoogleTranslateServiceImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}
    QCoro::Task<QString> translate(QString target, QString text) override;
    QCoro::Task<QStringList> languages() override;
    QHash<QString, QString> reachedThrough() const override { return *m_through; }

private:
    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<QHash<QString, QString>> m_through = std::make_shared<QHash<QString, QString>>();
};

extern const Provider<GoogleTranslateService> googleTranslateServiceProvider;

// The language the translation service last failed for. While it is set, pages opened or shown
// in that language keep their original text without asking the service again; a translation
// that succeeds, or the reader choosing a language, clears it. Runs on the UI thread only.
class TranslationOutage final {
public:
    bool failing(const QString &code) const { return m_failing && *m_failing == code; }
    void failed(const QString &code) { m_failing = code; }
    void clear() { m_failing.reset(); }

private:
    std::optional<QString> m_failing;
};

extern const Provider<TranslationOutage> translationOutageProvider;
// The language codes the service translates into, asked once; a failure leaves it unknown.
extern const Provider<AsyncValue<QStringList>> availableLanguagesProvider;

} // namespace qly
