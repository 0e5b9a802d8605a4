// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "app/shared/services/translation_service.h"
#include "app/utils/exception.h"
#include "support/content_fixture.h"
#include "translation_server/translator.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Checks translation from English into languages that the server reaches in two steps, by way of
// Spanish. The test first reads the server's language list and routes, then starts it on a free
// port and sends a shipped topic through the program's own client and service. Last it hands the
// server a plain text request directly, without HTTP. Tags and words are compared separately,
// since the tags must stay the same and the words must change.
QCoro::Task<Device> readerDevice()
{
    co_return Device{"machine-1", "test", OS::linux};
}

// Keeps each tag whole and in the order of the text, so comparing two lists shows a tag that was
// lost, moved or altered, whatever the words between them.
QStringList tagsIn(const QString &html)
{
    static const QRegularExpression tag(R"(<[^>]+>)");
    QStringList tags;
    for (auto it = tag.globalMatch(html); it.hasNext();)
        tags << it.next().captured();
    return tags;
}

// Takes its argument by value because remove() changes the string in place. Runs of white space
// become one blank, so the result can be split into words.
QString words(QString html)
{
    return html.remove(QRegularExpression("<[^>]*>")).simplified();
}

} // namespace

TEST(ChainedTranslation, EnglishReachesEveryLanguageAnInstalledPairLeadsToThroughSpanish)
{
    translation::TranslationServer server;
    if (!server.available().contains("es"))
        GTEST_SKIP() << "the English-Spanish pair is not installed (scripts/install-deps.sh installs it)";
    // What the languages list says, as the reader's program reads it.
    QStringList listed, through;
    // An entry without "through" reads as an empty string here, so languages reached directly are
    // listed but not counted as chained.
    for (const QJsonValue &entry : server.languages()["data"].toObject()["languages"].toArray()) {
        listed << entry.toObject()["language"].toString();
        if (entry.toObject()["through"].toString() == "es")
            through << entry.toObject()["language"].toString();
    }
    EXPECT_GE(listed.size() - 1, 10) << "English into ten languages or more: " << listed.join(", ").toStdString();
    for (const char *direct : {"es", "ca", "eo", "gl"})
        EXPECT_TRUE(listed.contains(direct)) << direct;
    for (const char *chained : {"fr", "pt", "it", "oc", "ast", "an"}) {
        EXPECT_TRUE(through.contains(chained)) << chained << " is marked as reached through Spanish";
        // The route is dereferenced on the next line, so a missing one has to end the test here.
        ASSERT_TRUE(server.routeTo(chained));
        EXPECT_EQ(server.routeTo(chained)->modes.first(), "eng-spa");
    }
    EXPECT_FALSE(through.contains("es"));
    EXPECT_FALSE(server.routeTo("xx"));

    // A topic into French and Portuguese over HTTP, on a free port: its markup comes back whole.
    const quint16 port = server.start(0);
    ASSERT_NE(port, 0);
    auto client = std::make_shared<ApiClient>(QUrl(QString("http://127.0.0.1:%1/language/translate/v2").arg(port)),
                                              readerDevice);
    GoogleTranslateServiceImpl service(client);
    test::ShippedContent c;
    const QString glycolysis =
        test::await(c.db->rawQuery("SELECT body FROM xenon_data WHERE id = 30279")).value(0).value("body").toString();
    ASSERT_TRUE(glycolysis.contains("bullet_green"));
    // Kept for comparison: a chain that stopped after its first step would return this text for
    // French and Portuguese as well.
    const QString spanish = test::await(service.translate("es", glycolysis), 40000);
    for (const auto &[code, word] : {std::pair{"fr", "une"}, std::pair{"pt", "uma"}}) {
        const QString translated = test::await(service.translate(code, glycolysis), 40000);
        EXPECT_EQ(tagsIn(translated), tagsIn(glycolysis)) << code << ": every tag with its attributes, in order";
        EXPECT_NE(words(translated), words(glycolysis)) << code;
        EXPECT_NE(words(translated), words(spanish)) << code << " is not left in Spanish";
        // Splitting at blanks makes the word match as a whole, not as part of a longer one.
        EXPECT_TRUE(words(translated).split(' ').contains(word))
            << code << ": " << words(translated).left(300).toStdString();
        // A mark counts only at the start of a word and directly before a letter, digit or
        // underscore, so an asterisk standing alone passes.
        EXPECT_FALSE(words(translated).contains(QRegularExpression(R"((^|\s)[*#@]\w)"))) << "no unknown-word marks";
    }
    // Plain text goes the same way, and comes back unescaped.
    const auto [status, reply] = server.answer(
        "POST", R"({"q": "Kale is a green vegetable & it is good.", "source": "en", "target": "it", "format": "text"})");
    EXPECT_EQ(status, 200);
    const QString plain =
        reply["data"].toObject()["translations"].toArray().at(0).toObject()["translatedText"].toString();
    EXPECT_TRUE(plain.contains(" & ") && !plain.contains("&amp;")) << plain.toStdString();
}
