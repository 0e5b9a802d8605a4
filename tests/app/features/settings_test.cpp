// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "app/features/home/home_view_side_bar.h"
#include "app/features/home/home_view_side_menu.h"
#include "app/features/settings/settings_controller.h"
#include "app/features/settings/settings_view.h"
#include "app/features/settings/current_user_controller.h"
#include "app/shared/services/api_client.h"
#include "app/shared/services/device_service.h"
#include "app/shared/services/local_storage.h"
#include "app/shared/views/navigation_event_listener.h"
#include "app/shared/views/textfield.h"
#include "app/shared/workspace/workspace.h"
#include "app/utils/constants.h"
#include "app/utils/event_bus.h"
#include "publisher_server/publisher.h"
#include "app/shared/services/plugin_providers.h"
#include "qt_plugins.h"
#include "support/fake_plugins.h"
#include "support/snackbars.h"
#include "support/workspace_screen.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace qly;

namespace {

// Completes without suspending, so a request never waits for the device details.
QCoro::Task<Device> device()
{
    co_return Device{"machine-1", "test", OS::linux};
}

// A preference file, the local publisher server, and a container over both, as at start-up.
struct Reader {
    // The order matters: the port must be known before the client's address is built, the storage
    // must be ready before the container uses it, and the stored profile is loaded before a test
    // builds a form.
    explicit Reader(QString preferenceFile) : file(std::move(preferenceFile))
    {
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The port
        // really in use is returned.
        port = server->start(0);
        auto plugin = std::make_shared<QtPreferencesPlugin>(file);
        storage = std::make_shared<LocalStoragePrefsImpl>([plugin] { return plugin; });
        test::await(storage->init());
        container = ProviderContainer({test::closedServices(), localStorageProvider.overrideWithValue(storage),
                                       baseApiClientProvider.overrideWithValue(std::make_shared<ApiClient>(
                                           QUrl(QString("http://127.0.0.1:%1/api/").arg(port)), device))});
        test::await(container.read(currentUserControllerProvider)->init());
        // Recording starts only here, so messages shown while the profile was being loaded would
        // not be in the list.
        snackbarWatch = test::recordSnackbars(container, snackbars);
    }
    // Returns a copy of the current profile; nullopt means there is none.
    std::optional<User> user() { return *container.read(currentUserProvider); }
    // Reads the server's file afresh on each call, one JSON object per line. If the file cannot be
    // opened the list is empty, which the tests read as nothing sent. A line that is not JSON
    // still counts, as an empty object.
    QList<QJsonObject> received() const
    {
        QList<QJsonObject> lines;
        QFile kept(feedback.filePath("feedback.jsonl"));
        if (kept.open(QIODevice::ReadOnly))
            while (!kept.atEnd())
                lines << QJsonDocument::fromJson(kept.readLine()).object();
        return lines;
    }

    QString file;
    // Must stay above the server: members are built in order of declaration, and the server's path
    // comes from this directory. They are destroyed in reverse, so the directory outlasts the
    // server.
    QTemporaryDir feedback;
    std::unique_ptr<publisher::PublisherServer> server = std::make_unique<publisher::PublisherServer>(
        std::vector<publisher::Step>{}, feedback.filePath("feedback.jsonl"));
    quint16 port = 0;
    std::shared_ptr<LocalStoragePrefsImpl> storage;
    ProviderContainer container;
    // Declared before the subscription that fills it, so the subscription ends first and cannot
    // write to a destroyed list.
    QStringList snackbars;
    Subscription snackbarWatch;
};

void type(AppTextField *field, const QString &text)
{
    field->setText(text);
}

} // namespace

TEST(Settings, TheProfileIsSavedFromTheFormAndSurvivesARestart)
{
    // Lives outside the inner block, so the file is still there for the second reader.
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        // The block destroys this reader and its form before the second reader opens the file.
        // Whatever comes back can only have come from the file.
        Reader r(file);
        EXPECT_EQ(r.user(), std::nullopt);
        UserSettings form(r.container);
        EXPECT_EQ(form.firstName()->text(), "") << "no profile: empty fields";

        // Invalid input stores nothing and says why under the field.
        struct Case {
            QString first, email, error;
            // Points to the getter of the field that must carry the error, so one loop can check
            // different fields.
            AppTextField *(UserSettings::*field)() const;
        } invalid[] = {
            {"", "ada@example.org", "First Name is required", &UserSettings::firstName},
            {"Ada", "", "Email is required", &UserSettings::email},
            {"Ada", "ada at example", "Enter a valid e-mail address", &UserSettings::email},
        };
        // The three cases share one form. Each sets both the first name and the e-mail, so no
        // input carries over from the case before.
        for (const Case &c : invalid) {
            type(form.firstName(), c.first);
            type(form.email(), c.email);
            form.saveButton()->click();
            test::settle();
            EXPECT_EQ((form.*c.field)()->errorText(), c.error) << c.error.toStdString();
            EXPECT_EQ(r.user(), std::nullopt) << c.error.toStdString();
        }

        // Awkward but valid text is kept exactly, the last name may stay empty.
        const QString first = "Ada \"A\" <b> & 🌿\n" + QString(50'000, 'x');
        type(form.firstName(), first);
        type(form.lastName(), "");
        type(form.email(), "ada@example.org");
        form.saveButton()->click();
        // Saving finishes later than the click, so the profile has to be waited for.
        ASSERT_TRUE(test::waitUntil([&] { return r.user().has_value(); }));
        EXPECT_TRUE(*r.user() == User(first, "", "ada@example.org")) << "the text exactly as typed";
        EXPECT_TRUE(test::waitUntil([&] { return r.snackbars.contains("Information updated successfully"); }));
    }
    // A new run over the same preference file: the profile comes back and fills the form.
    Reader again(file);
    // Needs no wait, because the reader's constructor has already loaded the profile.
    ASSERT_TRUE(again.user().has_value());
    EXPECT_EQ(again.user()->email, "ada@example.org");
    UserSettings form(again.container);
    EXPECT_EQ(form.email()->text(), "ada@example.org");
    EXPECT_TRUE(test::waitUntil([&] { return form.firstName()->text().startsWith("Ada \"A\""); }))
        << "the name fields take their input's value after the current event";
    EXPECT_EQ(form.firstName()->errorText(), "") << "filled, not typed: nothing to say";
    EXPECT_EQ(form.lastName()->errorText(), "");
}

TEST(Settings, ADamagedProfileCountsAsNoneAndIsKeptUntilANewOneIsSaved)
{
    // Broken JSON, then valid JSON that is an array and a bare string, then an object whose first
    // name is a number.
    const QString damaged[] = {"{not json", "[1, 2]", "\"text\"", R"({"firstName": 5, "email": "a@b.c"})"};
    for (const QString &stored : damaged) {
        QTemporaryDir dir;
        {
            // Writes the text through a storage of its own, bypassing the profile code that would
            // not produce it. The block closes that storage before the reader opens the same file.
            auto plugin = std::make_shared<QtPreferencesPlugin>(dir.filePath("prefs.ini"));
            LocalStoragePrefsImpl storage([plugin] { return plugin; });
            test::await(storage.init());
            test::await(storage.setJson(LocalStorageKeys::currentUser, stored));
        }
        // Must exist before the reader, since the profile is read, and the warning logged, inside
        // the reader's constructor.
        test::LogCapture log;
        Reader r(dir.filePath("prefs.ini")); // starts without failing
        EXPECT_EQ(r.user(), std::nullopt) << stored.toStdString();
        EXPECT_TRUE(log.contains("The stored profile cannot be read")) << stored.toStdString();
        // Reading a damaged profile must not overwrite it; the raw text is still in the storage.
        EXPECT_EQ(test::await(r.storage->get(LocalStorageKeys::currentUser)).toString(), stored) << "left as it was";
    }
    // Missing and null fields are empty texts.
    QTemporaryDir dir;
    {
        auto plugin = std::make_shared<QtPreferencesPlugin>(dir.filePath("prefs.ini"));
        LocalStoragePrefsImpl storage([plugin] { return plugin; });
        test::await(storage.init());
        // The e-mail is missing and the last name is null. Both load as empty texts, whereas the
        // number in the damaged profile above made the whole profile count as none.
        test::await(storage.setJson(LocalStorageKeys::currentUser, R"({"firstName": "Ada", "lastName": null})"));
    }
    Reader r(dir.filePath("prefs.ini"));
    EXPECT_EQ(r.user(), User("Ada", "", ""));
}

TEST(Settings, FeedbackReachesThePublisherInTheProfilesName)
{
    QTemporaryDir dir;
    Reader r(dir.filePath("prefs.ini"));
    SendFeedback form(r.container);

    // Nothing typed: asked to type, nothing sent.
    form.sendButton()->click();
    test::settle();
    // Compares the whole list, so a second message would fail it too.
    EXPECT_EQ(r.snackbars, QStringList{"Please enter a message before sending."});

    // No profile, or one without a name or an e-mail: nothing sent, the message stays.
    const std::optional<User> incomplete[] = {std::nullopt, User("", "", "ada@example.org"),
                                              User("Ada", "Lovelace", "")};
    for (const std::optional<User> &user : incomplete) {
        // Mind the order of arguments: updateUser() takes the e-mail first, while User's
        // constructor takes it last.
        if (user)
            test::await(r.container.read(currentUserControllerProvider)
                            ->updateUser(user->email, user->firstName, user->lastName));
        test::settle();
        // Cleared after settling, so that a message about the saved profile is not mistaken for
        // the answer to the send button.
        r.snackbars.clear();
        type(form.message(), "Hello");
        form.sendButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !r.snackbars.isEmpty(); }));
        EXPECT_TRUE(r.snackbars.first().contains("profile")) << r.snackbars.first().toStdString();
        EXPECT_EQ(form.message()->text(), "Hello");
        EXPECT_TRUE(r.received().isEmpty());
    }

    // With an empty last name: the name ends with one blank.
    test::await(r.container.read(currentUserControllerProvider)->updateUser("ada@example.org", "Ada", ""));
    test::settle();
    const QString message = "Is kale \"raw\" <safe> & sound? 🌿\nThanks";
    type(form.message(), message);
    r.snackbars.clear();
    form.sendButton()->click();
    // The field is emptied only when sending succeeded, so an empty field marks the end of the
    // request.
    ASSERT_TRUE(test::waitUntil([&] { return form.message()->text().isEmpty(); }));
    EXPECT_EQ(r.snackbars, QStringList{"Message sent successfully. We will get back to you very soon"});
    // Exactly one line also shows that none of the earlier attempts got through.
    ASSERT_EQ(r.received().size(), 1);
    const QJsonObject sent = r.received().first();
    EXPECT_EQ(sent.value("r_name").toString(), "Ada ");
    EXPECT_EQ(sent.value("r_from").toString(), "ada@example.org");
    EXPECT_EQ(sent.value("r_subject").toString(), "Feedback from Ada ");
    EXPECT_EQ(sent.value("r_body").toString(), message);

    // A failing request keeps the message.
    r.server.reset(); // nobody answers any more
    type(form.message(), "Second");
    r.snackbars.clear();
    form.sendButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !r.snackbars.isEmpty(); }, 10000));
    EXPECT_EQ(form.message()->text(), "Second");
    EXPECT_EQ(r.received().size(), 1);
}

TEST(Settings, ThePanelTheManualAndTheVersionAsTheReaderSeesThem)
{
    auto registry = std::make_shared<PluginRegistry>();
    registry->registerPlugin(PluginRegistry::packageInfo, std::make_shared<test::FixedPackageInfo>("12"));
    test::ShippedWorkspace c({1280, 800}, {pluginRegistryProvider.overrideWithValue(registry)});
    auto key = std::make_shared<RouteStackKey>();
    // Gives the listener the route stack of this workspace. The listener is a local and stays
    // alive until the end of the test.
    key->routeStack = &c.routeStack;
    NavigationEventListener listener(c.container.read(eventBusProvider), key, nullptr);

    // The version at the foot of the side menu: "v" and the version, no blank.
    auto *version = c.view->sideMenu()->findChild<PackageInfoLabel *>();
    ASSERT_NE(version, nullptr);
    // The version arrives after the label has been built, so the text is empty at first.
    ASSERT_TRUE(test::waitUntil([&] { return !version->text().isEmpty(); }));
    EXPECT_EQ(version->text(), "v1.0.0");
    auto *versionText = version->findChild<QLabel *>();
    ASSERT_NE(versionText, nullptr);
    EXPECT_EQ(versionText->font().pixelSize(), 12) << "the small body style";
    EXPECT_EQ(versionText->font().weight(), QFont::Normal);
    // The tolerance is there because a colour stores its alpha in steps, so 0.38 does not come
    // back exactly.
    EXPECT_NEAR(versionText->palette().color(QPalette::WindowText).alphaF(), 0.38, 0.01) << "the disabled colour";
    {
        // An empty version shows nothing, not a lone "v".
        auto empty = std::make_shared<PluginRegistry>();
        // The second argument is the version. The registry above leaves it out and the label reads
        // "v1.0.0".
        empty->registerPlugin(PluginRegistry::packageInfo, std::make_shared<test::FixedPackageInfo>("12", ""));
        ProviderContainer bare({test::closedServices(), pluginRegistryProvider.overrideWithValue(empty)});
        PackageInfoLabel label(bare);
        // The label is empty both before and after the version arrives, so there is no change to
        // wait for; the test can only let pending work run.
        test::settle(20);
        EXPECT_EQ(label.text(), "");
    }

    // The Settings entry shows the panel in its order: the manual button, profile, feedback, hotkeys.
    QTest::mouseClick(c.view->sideMenu()->destination(6), Qt::LeftButton);
    test::finishAnimations(&c.routeStack);
    // The cast gives null if the side bar shows some other panel, and the check below stops the
    // test before it is used.
    auto *panel = qobject_cast<SettingsView *>(c.view->sideBar()->panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->manualButton()->text(), "QLY User Manual");
    EXPECT_LT(panel->manualButton()->y(), panel->userSettings()->y());
    EXPECT_LT(panel->userSettings()->y(), panel->sendFeedback()->y());
    // The gap from the bottom of the profile form to the top of the feedback form: a profile at
    // 100 with a height of 200 puts the feedback at 324.
    EXPECT_EQ(panel->sendFeedback()->y() - (panel->userSettings()->y() + panel->userSettings()->height()), 24);
    test::settle();
    // Saving is part of the check, so the test also fails when the screenshot cannot be written.
    EXPECT_TRUE(c.routeStack.grab().save(test::screenshotPath("settings_panel.png")));

    // The manual opens over the workspace, with its thirteen entries in order.
    panel->manualButton()->click();
    test::finishAnimations(&c.routeStack);
    ASSERT_EQ(c.routeStack.routeNames().last(), "userManual");
    auto *manual = c.routeStack.findChild<UserManualView *>();
    ASSERT_NE(manual, nullptr);
    const QStringList texts = manual->manual()->texts();
    // Stops the test on a wrong count, because the lines below index up to entry 12.
    ASSERT_EQ(texts.size(), 13);
    EXPECT_TRUE(texts[0].startsWith("Clicking on any Body System"));
    // Entries 1 to 7 repeat the descriptions of the side panels in their own order, so a changed
    // description needs no change here. Entries 9 to 11 are covered only by the count.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(texts[1 + i], QString::fromUtf8(sidePanels[static_cast<size_t>(i)].description));
    EXPECT_EQ(texts[8], "This Tool Bar contains functions for, Print, Bookmarking, and Notes");
    EXPECT_TRUE(texts[12].startsWith("Using this Arrow tab will advance you"));
    test::settle();
    EXPECT_TRUE(c.routeStack.grab().save(test::screenshotPath("user_manual.png")));

    // Its back control returns to the workspace.
    QTest::mouseClick(manual->backButton(), Qt::LeftButton);
    test::finishAnimations(&c.routeStack);
    EXPECT_NE(c.routeStack.routeNames().last(), "userManual");
}

TEST(Settings, TheManualLinksToTheAboutTopicAndOpensItInTheWorkspace)
{
    test::ShippedWorkspace c;
    // Opens the manual directly, without going through the settings panel.
    openUserManual(c.view, c.container);
    test::finishAnimations(&c.routeStack);
    ASSERT_EQ(c.routeStack.routeNames().last(), "userManual");
    auto *manual = c.routeStack.findChild<UserManualView *>();
    ASSERT_NE(manual, nullptr);
    QLabel *about = manual->aboutLink();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->text().contains("About this encyclopedia"));
    EXPECT_TRUE(about->text().contains("doctor's or pharmacist's advice"));
    test::settle();

    // A click on the link's first word, on the label's first line of text.
    const int line = about->fontMetrics().height();
    // Finds where the text starts when it is centred vertically: a label 100 high whose text needs
    // 60 starts at 20. The lower bound of 0 covers a text taller than its label.
    const int top = std::max(0, (about->height() - about->heightForWidth(about->width())) / 2);
    // Aims 12 pixels into the first line and at half its height. With a top of 20 and a line of 16
    // that is y = 28. A change to the link's place in the text would make the click miss.
    QTest::mouseClick(about, Qt::LeftButton, {}, QPoint(about->contentsMargins().left() + 12, top + line / 2));
    test::finishAnimations(&c.routeStack);
    EXPECT_NE(c.routeStack.routeNames().last(), "userManual") << "the manual makes way for the topic";
    // The route has already changed by now, but the topic may be selected later, so it gets a wait
    // of its own.
    ASSERT_TRUE(test::waitUntil(
        [&] { return c.container.read(workspaceProvider)->workspaceState().selectedTopic == aboutTopicId; }));
}
