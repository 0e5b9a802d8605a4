// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "translation_service.h"
#include "api_client.h"
#include "asset_loader.h"

#include <QJsonArray>
#include <QJsonObject>

#include <stdexcept>

namespace qly {

QList<Translation> AssetsTranslationServiceImpl::parse(const QString &text)
{
    QList<Translation> list;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = lines[i].trimmed().split(QLatin1Char(';'));
        if (fields.size() < 2)
            throw std::runtime_error(
                QStringLiteral("Line %1 of the language list has no \"language;code\" pair").arg(i + 1).toStdString());
        list << Translation{fields[0], fields[1]};
    }
    return list;
}

QCoro::Task<QList<Translation>> AssetsTranslationServiceImpl::getTranslations()
{
    auto assets = m_assets;
    const QString text = co_await assets->loadString(QStringLiteral("assets/language.csv"));
    co_return parse(text);
}

const Provider<TranslationService> translationServiceProvider{
    QStringLiteral("translationServiceProvider"),
    [](Ref &ref) { return std::make_shared<AssetsTranslationServiceImpl>(ref.read(assetLoaderProvider)); }};

const Provider<AsyncValue<QList<Translation>>> translationsProvider{
    QStringLiteral("translationsProvider"), [](Ref &ref) -> QCoro::Task<QList<Translation>> {
        return [](std::shared_ptr<TranslationService> service) -> QCoro::Task<QList<Translation>> {
            co_return co_await service->getTranslations();
        }(ref.read(translationServiceProvider));
    }};

QCoro::Task<QString> GoogleTranslateServiceImpl::translate(QString target, QString text)
{
    if (target == QLatin1String("en"))
        co_return text;
    auto client = m_client;
    const QJsonObject body{{QStringLiteral("q"), text},
                           {QStringLiteral("source"), QStringLiteral("en")},
                           {QStringLiteral("target"), target},
                           {QStringLiteral("format"), QStringLiteral("html")}};
    QCoro::Task<ApiReply> request = client->post(QString(), body);
    const ApiReply reply = co_await std::move(request);
    const QJsonValue data = reply.data.toObject().value(QStringLiteral("data"));
    if (!reply.data.isObject() || !data.isObject() || !data.toObject().value(QStringLiteral("translations")).isArray())
        co_return text;
    const QJsonArray translations = data.toObject().value(QStringLiteral("translations")).toArray();
    if (translations.isEmpty())
        throw std::out_of_range("The translation service sent back no translation");
    // An element that is no map at all is a malformed reply, like a text that is no text (an
    // element that is a map without a text is the unchanged text).
    if (!translations.first().isObject())
        throw std::invalid_argument("The translation service sent back a translation that is not a record");
    const QJsonObject first = translations.first().toObject();
    if (!first.contains(QStringLiteral("translatedText")))
        co_return text;
    const QJsonValue translated = first.value(QStringLiteral("translatedText"));
    if (!translated.isString())
        throw std::invalid_argument("The translation service sent back a translation that is not text");
    co_return translated.toString();
}

QCoro::Task<QStringList> GoogleTranslateServiceImpl::languages()
{
    auto client = m_client;
    auto through = m_through;
    QCoro::Task<ApiReply> request = client->get(QStringLiteral("languages"));
    const ApiReply reply = co_await std::move(request);
    const QJsonValue list =
        reply.data.toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("languages"));
    if (!list.isArray())
        throw std::invalid_argument("The translation service sent no list of languages");
    QStringList codes;
    QHash<QString, QString> reached;
    for (const QJsonValue &entry : list.toArray())
        if (const QJsonValue code = entry.toObject().value(QStringLiteral("language")); code.isString()) {
            codes << code.toString();
            if (const QJsonValue via = entry.toObject().value(QStringLiteral("through"));
                via.isString() && !via.toString().isEmpty())
                reached.insert(code.toString(), via.toString());
        }
    *through = reached;
    co_return codes;
}

const Provider<AsyncValue<QStringList>> availableLanguagesProvider{
    QStringLiteral("availableLanguagesProvider"), [](Ref &ref) -> QCoro::Task<QStringList> {
        return [](std::shared_ptr<GoogleTranslateService> service) -> QCoro::Task<QStringList> {
            co_return co_await service->languages();
        }(ref.read(googleTranslateServiceProvider));
    }};

const Provider<GoogleTranslateService> googleTranslateServiceProvider{
    QStringLiteral("googleTranslateServiceProvider"),
    [](Ref &ref) { return std::make_shared<GoogleTranslateServiceImpl>(ref.watch(translateApiClientProvider)); }};

const Provider<TranslationOutage> translationOutageProvider{
    QStringLiteral("translationOutageProvider"), [](Ref &) { return std::make_shared<TranslationOutage>(); }};

} // namespace qly
