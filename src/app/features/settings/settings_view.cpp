// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "settings_view.h"
#include "settings_controller.h"
#include "current_user_controller.h"
#include "app/features/hotkeys/hotkeys_help.h"
#include "app/shared/services/asset_loader.h"
#include "app/shared/services/package_info_providers.h"
#include "app/shared/services/reader_settings.h"
#include "app/shared/views/adaptive_dialog.h"
#include "app/shared/views/buttons.h"
#include "app/shared/views/icon_button.h"
#include "app/shared/views/layout_views.h"
#include "app/shared/views/route_stack.h"
#include "app/shared/views/textfield.h"
#include "app/shared/workspace/workspace.h"
#include "app/utils/constants.h"
#include "app/utils/event_bus.h"
#include "app/utils/inputs.h"
#include "app/utils/theme.h"
#include "app/utils/zone.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace qly {

namespace {

constexpr int sectionGap = 24;

QFont largeBody()
{
    return AppTheme::pixelFont(16);
}
QFont smallLabel()
{
    return AppTheme::pixelFont(11, QFont::Medium);
}

void emitSnackbar(ProviderContainer &container, const QString &text, AppSnackbarType type)
{
    container.read(eventBusProvider)->emit(NavigationEvent::snackBar(AppSnackbar::text(text, type)));
}

std::optional<QString> emailError(const QString &text)
{
    static const QRegularExpression address(QStringLiteral(R"(^[^@\s]+@[^@\s]+\.[^@\s.]+$)"));
    if (text.trimmed().isEmpty())
        return QStringLiteral("Email is required");
    if (!address.match(text.trimmed()).hasMatch())
        return QStringLiteral("Enter a valid e-mail address");
    return std::nullopt;
}

} // namespace

// ------------------------------------------------------------------ SettingsOption

SettingsOption::SettingsOption(const QString &title, QWidget *body, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new QLabel(title, this);
    heading->setFont(AppTheme::largeTitle());
    column->addWidget(heading);
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("settingsOptionFrame"));
    frame->setStyleSheet(QStringLiteral("#settingsOptionFrame { border: 1px solid %1; border-radius: 12px; }")
                             .arg(AppTheme::tintAlpha(AppTheme::scheme().outline, 0.5).name(QColor::HexArgb)));
    auto *inside = new QVBoxLayout(frame);
    inside->setContentsMargins(8, 10, 8, 10);
    body->setParent(frame);
    inside->addWidget(body);
    column->addWidget(frame);
}

// ------------------------------------------------------------------ ReadingSettings

ReadingSettings::ReadingSettings(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_textSize(new QComboBox), m_fullWidth(new QCheckBox(QStringLiteral("Full width"))),
      m_reopenTabs(new QCheckBox(QStringLiteral("Reopen my tabs at start"))), m_theme(new QComboBox)
{
    auto settings = m_settings = container.read(readerSettingsProvider);
    for (int percent : ReaderSettings::textSizeSteps())
        m_textSize->addItem(QStringLiteral("%1 %").arg(percent), percent);
    m_textSize->setAccessibleName(QStringLiteral("Text size"));
    m_fullWidth->setAccessibleDescription(QStringLiteral("Lets the text of topics run the page's full width"));
    auto *body = new QWidget;
    auto *form = new QFormLayout(body);
    form->setContentsMargins(8, 0, 8, 0);
    // On a narrow side bar a label goes above its field rather than pushing it past the edge.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(QStringLiteral("Text size"), m_textSize);
    form->addRow(m_fullWidth);
    form->addRow(m_reopenTabs);
    m_theme->addItem(QStringLiteral("System"), QStringLiteral("system"));
    m_theme->addItem(QStringLiteral("Light"), QStringLiteral("light"));
    m_theme->addItem(QStringLiteral("Dark"), QStringLiteral("dark"));
    m_theme->setAccessibleName(QStringLiteral("Theme"));
    m_theme->setAccessibleDescription(QStringLiteral("The colours of the program, which change at once"));
    form->addRow(QStringLiteral("Theme"), m_theme);
    connect(m_theme, &QComboBox::activated, this,
            [this, settings](int index) { settings->setTheme(m_theme->itemData(index).toString()); });
    m_reopenTabs->setAccessibleDescription(QStringLiteral("Opens the tabs of the last session again on the next start"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingsOption(QStringLiteral("Reading"), body));
    showValues(settings->textSize(), settings->fullWidth());
    m_watch = settings->watch([this, settings] { showValues(settings->textSize(), settings->fullWidth()); });
    connect(m_textSize, &QComboBox::activated, this,
            [this, settings](int index) { settings->setTextSize(m_textSize->itemData(index).toInt()); });
    connect(m_fullWidth, &QCheckBox::toggled, this, [settings](bool on) { settings->setFullWidth(on); });
    connect(m_reopenTabs, &QCheckBox::toggled, this, [settings](bool on) { settings->setReopenTabs(on); });
}

void ReadingSettings::showValues(int percent, bool fullWidth)
{
    // A size between the steps (set with the wheel past a step) shows as its own entry.
    int index = m_textSize->findData(percent);
    if (index < 0) {
        const QList<int> &steps = ReaderSettings::textSizeSteps();
        index = static_cast<int>(std::lower_bound(steps.begin(), steps.end(), percent) - steps.begin());
        m_textSize->insertItem(index, QStringLiteral("%1 %").arg(percent), percent);
    }
    m_textSize->setCurrentIndex(index);
    const QSignalBlocker quiet(m_fullWidth);
    m_fullWidth->setChecked(fullWidth);
    const QSignalBlocker quietToo(m_reopenTabs);
    m_reopenTabs->setChecked(m_settings->reopenTabs());
    m_theme->setCurrentIndex(std::max(0, m_theme->findData(m_settings->theme())));
}

// ------------------------------------------------------------------ UserSettings

UserSettings::UserSettings(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_container(std::move(container))
{
    auto field = [this](const QString &label, bool required, QStringList hints) {
        AppTextFieldInput::InputOptions options;
        options.labelText = label;
        options.autofillHints = std::move(hints);
        return new AppTextFieldInput(StringInput(QString(), required), options, this);
    };
    m_first = field(QStringLiteral("First Name"), true, {QStringLiteral("givenName")});
    m_last = field(QStringLiteral("Last Name"), false, {QStringLiteral("familyName")});
    AppTextField::Options mail;
    mail.labelText = QStringLiteral("Email");
    mail.validator = emailError;
    mail.autofillHints = {QStringLiteral("email")};
    m_email = new AppTextField(mail, this);
    m_save = filledButton(QStringLiteral("Save"), this);
    connect(m_save, &QPushButton::clicked, this, &UserSettings::save);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (QWidget *w : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_last), static_cast<QWidget *>(m_email)})
        column->addWidget(w);
    column->addWidget(m_save, 0, Qt::AlignLeft);

    // The fields show the current profile; with none they start empty and Save creates it.
    m_userWatch = m_container.listen(
        currentUserProvider,
        [this](const std::shared_ptr<std::optional<User>> &user) {
            const User shown = user && *user ? **user : User();
            m_first->setInput(StringInput(shown.firstName, true));
            m_last->setInput(StringInput(shown.lastName, false));
            m_email->setText(shown.email);
        },
        true);
}

void UserSettings::save()
{
    bool valid = true;
    for (AppTextField *field : {static_cast<AppTextField *>(m_first), static_cast<AppTextField *>(m_last), m_email})
        valid = field->validate() && valid;
    if (!valid)
        return;
    spawn([](QPointer<UserSettings> self, std::shared_ptr<CurrentUserController> controller, QString email,
             QString first, QString last) -> QCoro::Task<> {
        try {
            QCoro::Task<> updating = controller->updateUser(email.trimmed(), first, last);
            co_await std::move(updating);
        } catch (...) {
            // Shown by the controller; the fields keep what was typed.
        }
        Q_UNUSED(self);
    }(this, m_container.read(currentUserControllerProvider), m_email->text(), m_first->text(), m_last->text()));
}

// ------------------------------------------------------------------ SendFeedback

SendFeedback::SendFeedback(ProviderContainer container, QWidget *parent)
    : QWidget(parent), m_container(std::move(container))
{
    AppTextField::Options options;
    options.labelText = QStringLiteral("Have a question or comment?");
    options.hintText = QStringLiteral("Send us a message");
    options.minLines = 5;
    options.maxLines = 10;
    m_message = new AppTextField(options, this);
    m_send = filledButton(QStringLiteral("Send"), this);
    connect(m_send, &QPushButton::clicked, this, &SendFeedback::send);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_message);
    column->addWidget(m_send, 0, Qt::AlignLeft);
}

void SendFeedback::send()
{
    const QString message = m_message->text();
    if (message.isEmpty()) {
        emitSnackbar(m_container, QStringLiteral("Please enter a message before sending."), AppSnackbarType::error);
        return;
    }
    m_send->setEnabled(false);
    spawn(
        [](QPointer<SendFeedback> self, std::shared_ptr<SettingsController> controller, QString text) -> QCoro::Task<> {
            bool sent = false;
            try {
                QCoro::Task<> sending = controller->sendFeedback(text);
                co_await std::move(sending);
                sent = true;
            } catch (...) {
                // Shown by the controller; the message stays in the field.
            }
            if (!self)
                co_return;
            self->m_send->setEnabled(true);
            if (sent && self->m_message->text() == text)
                self->m_message->clear();
        }(this, m_container.read(settingsControllerProvider), message));
}

// ------------------------------------------------------------------ SettingsView

SettingsView::SettingsView(ProviderContainer container, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    QScrollArea *scroll = transparentScroller(QStringLiteral("settingsScroll"), content, this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(sectionGap);
    m_manual = filledButton(QStringLiteral("QLY User Manual"), content);
    connect(m_manual, &QPushButton::clicked, this, [this, container] { openUserManual(this, container); });
    column->addWidget(m_manual);
    column->addWidget(m_reading = new ReadingSettings(container, content));
    column->addWidget(m_user = new UserSettings(container, content));
    column->addWidget(m_feedback = new SendFeedback(container, content));
    column->addWidget(new HotKeysSettings(content));
    column->addStretch(1);
    outer->addWidget(scroll);
}

// ------------------------------------------------------------------ Manual

namespace {

// An 80 by 80 picture area: an asset picture, a side-menu entry's icon in the selected-entry
// highlight above its label, or nothing.
class ManualPicture final : public QWidget {
public:
    ManualPicture(QImage picture, QString icon, QString label, QWidget *parent)
        : QWidget(parent), m_picture(std::move(picture)), m_icon(std::move(icon)), m_label(std::move(label))
    {
        setFixedSize(80, 80);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const ColorScheme &scheme = AppTheme::scheme();
        if (!m_picture.isNull()) {
            const QSize fitted = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
            painter.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
                              m_picture);
            return;
        }
        if (m_icon.isEmpty())
            return;
        const QRect pill((width() - 56) / 2, 16, 56, 32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.secondaryContainer);
        painter.drawRoundedRect(pill, 16, 16);
        painter.setPen(scheme.onSecondaryContainer);
        painter.setFont(iconFont(24));
        painter.drawText(pill, Qt::AlignCenter, m_icon);
        painter.setFont(smallLabel());
        painter.setPen(scheme.onSurface);
        painter.drawText(QRect(0, pill.bottom() + 4, width(), 16), Qt::AlignHCenter | Qt::AlignTop, m_label);
    }

private:
    QImage m_picture;
    QString m_icon;
    QString m_label;
};

} // namespace

Manual::Manual(ProviderContainer container, QWidget *parent) : QWidget(parent)
{
    struct Entry {
        QString picture; // asset name under user_manual/, or empty
        const SidePanel *item = nullptr;
        QString text;
    };
    std::vector<Entry> entries;
    entries.push_back({QStringLiteral("navigator"), nullptr,
                       QStringLiteral("Clicking on any Body System within the Navigator window will populate related "
                                      "topics under the Search Bar.")});
    for (const SidePanel &item : sidePanels)
        entries.push_back({QString(), &item, QString::fromUtf8(item.description)});
    entries.push_back({QStringLiteral("toolbar"), nullptr,
                       QStringLiteral("This Tool Bar contains functions for, Print, Bookmarking, and Notes")});
    entries.push_back({QString(), nullptr,
                       QStringLiteral("Using a Single Tap on a topic hyperlink will open the topic and create a tab for "
                                      "the topic on the menu bar. This topic tab name will be replaced with topic name "
                                      "when using a single Tap on a topic.")});
    entries.push_back(
        {QStringLiteral("tab_next_prev"), nullptr,
         QStringLiteral("Using this Arrow Tab will advance you backward and forward through the list of topics.")});
    entries.push_back(
        {QString(), nullptr,
         QStringLiteral("Using a Double Tap on a topic hyperlink will open the topic in a new menu bar tab. "
                        "Additional double Tabs on hyperlinked topics will open a new topic menu tab.")});
    entries.push_back({QStringLiteral("topic_tab_next_prev"), nullptr,
                       QStringLiteral("Using this Arrow tab will advance you backward and forward through the list of "
                                      "double tapped topics.")});

    auto assets = container.read(assetLoaderProvider);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const Entry &entry : entries) {
        auto *row = new QWidget(this);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 8, 0, 8);
        line->setSpacing(8);
        QImage picture;
        if (!entry.picture.isEmpty())
            picture = QImage::fromData(
                assets->loadNow(QStringLiteral("assets/user_manual/") + entry.picture + QStringLiteral(".png")));
        line->addWidget(new ManualPicture(picture, entry.item ? QString::fromUtf8(entry.item->icon) : QString(),
                                          entry.item ? QString::fromUtf8(entry.item->label) : QString(), row),
                        0, Qt::AlignVCenter);
        auto *text = new QLabel(entry.text, row);
        text->setFont(largeBody());
        text->setWordWrap(true);
        line->addWidget(text, 1);
        column->addWidget(row);
        auto *divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(QStringLiteral("color: %1;")
                                   .arg(AppTheme::tintAlpha(AppTheme::scheme().outline, 0.3).name(QColor::HexArgb)));
        column->addWidget(divider);
        m_texts << entry.text;
    }
}

// ------------------------------------------------------------------ UserManualView

UserManualView::UserManualView(ProviderContainer container, QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    setPalette(AppTheme::palette());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 8, 0);
    QToolButton *back = iconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), 24, bar);
    m_back = back;
    connect(back, &QToolButton::clicked, this, [this] {
        if (RouteStack *routeStack = RouteStack::nearestAbove(parentWidget()))
            routeStack->maybePop();
    });
    barRow->addWidget(back);
    barRow->addStretch(1);
    outer->addWidget(bar);

    auto *content = new QWidget;
    QScrollArea *scroll = transparentScroller(QStringLiteral("manualScroll"), content, this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("Quillory User Manual"), content);
    title->setFont(AppTheme::largeTitle());
    column->addWidget(title);
    // What the encyclopedia is and is not, before how to use it.
    m_about = new QLabel(QStringLiteral("<a href=\"about\">About this encyclopedia</a>: where its content comes from, "
                                        "what it covers and does not, and why nothing in it replaces a doctor's or "
                                        "pharmacist's advice."),
                         content);
    m_about->setFont(largeBody());
    m_about->setWordWrap(true);
    m_about->setTextFormat(Qt::RichText);
    connect(m_about, &QLabel::linkActivated, this, [this, container] {
        container.read(workspaceProvider)->openTopic(aboutTopicId, false);
        if (RouteStack *routeStack = RouteStack::nearestAbove(parentWidget()))
            routeStack->maybePop(); // back to the workspace, where the topic now shows
    });
    column->addWidget(m_about);
    column->addWidget(m_manual = new Manual(container, content));
    // What the program is made of, as the sources' licences ask.
    auto *creditsTitle = new QLabel(QStringLiteral("Credits"), content);
    creditsTitle->setFont(AppTheme::largeTitle());
    column->addWidget(creditsTitle);
    auto *credits = new QLabel(
        QStringLiteral(
            "<p>The topics are built from WordNet 3.0 (Princeton University, under the WordNet 3.0 licence), "
            "the GNU Collaborative International Dictionary of English (GNU General Public License, version 3 "
            "or later) and the Indian Food Composition Tables 2017 (National Institute of Nutrition, "
            "Hyderabad; data packages under the MIT licence).</p>"
            "<p>The navigator's anatomical drawings are the Expression Atlas anatomograms of EMBL-EBI "
            "(npm package @ebi-gene-expression-group/anatomogram, version 2.4.0), used under the Creative "
            "Commons Attribution 4.0 International licence (CC BY 4.0); the navigator recolours and crops "
            "them.</p>"
            "<p>Typefaces: Poppins (SIL Open Font License) and Material Icons (Apache License 2.0).</p>"),
        content);
    credits->setObjectName(QStringLiteral("manualCredits"));
    credits->setWordWrap(true);
    credits->setTextFormat(Qt::RichText);
    column->addWidget(credits);
    column->addStretch(1);
    outer->addWidget(scroll, 1);
}

void openUserManual(QWidget *from, ProviderContainer container)
{
    if (!RouteStack::nearestAbove(from))
        return;
    // On the window's root route stack: a box over a wide window, the whole of a narrow one.
    spawn(AdaptiveDialog::of(from).push([container] { return new UserManualView(container); },
                                        QStringLiteral("userManual")));
}

// ------------------------------------------------------------------ PackageInfoLabel

PackageInfoLabel::PackageInfoLabel(ProviderContainer container, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_label->setFont(AppTheme::pixelFont(12)); // the small body style, in the theme's disabled colour
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, AppTheme::tintAlpha(AppTheme::scheme().onSurface, 0.38));
    m_label->setPalette(palette);
    row->addWidget(m_label);
    m_watch = container.listen(
        packageInfoProvider,
        [this](const AsyncValue<PackageInfo> &info) {
            const bool shown = info.hasValue() && !info.value().version.isEmpty();
            m_label->setText(shown ? QStringLiteral("v") + info.value().version : QString());
        },
        true);
}

QString PackageInfoLabel::text() const
{
    return m_label->text();
}

HotKeysSettings::HotKeysSettings(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SettingsOption(QStringLiteral("Hotkeys"), new HotKeysHelp));
}

} // namespace qly
