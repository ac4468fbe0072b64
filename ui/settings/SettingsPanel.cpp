/*
 * Builds the settings panel from a config owned by a SettingsPanelModel. The constructor creates
 * one widget for every possible entry, records each in entries_ in build order, and then
 * subscribes to the stores so the controls show their values. User actions go to the model, and
 * store updates come back through the subscriptions, with no write-back. syncEntries hides the
 * entries the model does not currently list, and the destructor cancels every subscription before
 * the widgets go away.
 */
#include "ui/settings/SettingsPanel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "app/appearance/AppImages.h"
#include "ui/common/AdaptiveButton.h"
#include "ui/common/SmallSlider.h"
#include "ui/common/StyledText.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/common/ViewTheme.h"
#include "ui/common/model/PlatformTexts.h"
#include "ui/settings/SettingsPieces.h"
#include "ui/setup/PrivacyNoticeView.h"
#include "ui/setup/SegmentedPicker.h"
#include "ui/setup/SetupPieces.h"
#include "ui/setup/SwitchToggle.h"
#include "ui/setup/WrappingText.h"
#include "ui/setup/model/PrivacyNoticeModel.h"

namespace tembrel {

namespace {

// The slider works in thousandths of the level between the range's ends.
constexpr int duckSliderSteps = 700;

// The level is clamped to the allowed range and measured from its minimum in thousandths, so a
// level 0.25 above the minimum gives 250.
int duckSliderValue(float level) {
    const float clamped = std::clamp(level, AppSettings::minDuckLevel, AppSettings::maxDuckLevel);
    return static_cast<int>(std::lround((clamped - AppSettings::minDuckLevel) * 1000.0f));
}

// Values outside 0–700 give the range's ends. Any value in between is the minimum plus value/1000;
// for example, 250 gives the minimum plus 0.25.
float duckLevelOfSlider(int value) {
    // The ends are the range's own single-precision values.
    if (value <= 0) return AppSettings::minDuckLevel;
    if (value >= duckSliderSteps) return AppSettings::maxDuckLevel;
    return AppSettings::minDuckLevel + static_cast<float>(value) / 1000.0f;
}

// Returns a block with no margins and the given spacing, and hands its layout back through column
// so the caller can fill it.
QWidget* makeBlock(QWidget* parent, int spacing, QVBoxLayout** column) {
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    *column = layout;
    return block;
}

// QString::fromStdString reads the bytes as UTF-8.
QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SettingsPanel::SettingsPanel(SettingsPanelConfig config, QWidget* parent)
    : QWidget(parent), model_(std::make_unique<SettingsPanelModel>(std::move(config))) {
    // Its designed height at most; a short screen gets less, and the column scrolls.
    setFixedWidth(panelWidth);
    // The width is fixed; the height can range from leastHeight to panelHeight, and it starts at
    // panelHeight.
    setMinimumHeight(leastHeight);
    setMaximumHeight(panelHeight);
    resize(panelWidth, panelHeight);
    const SettingsPanelConfig& c = model_->config();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    // makeScrollingPage fills column with the scrolled page's layout; that layout's parent widget
    // is used as the parent of every entry.
    outer->addWidget(makeScrollingPage(this, &column));
    column->setContentsMargins(20, 20, 20, 20);
    QWidget* content = column->parentWidget();

    // Every block, the updates block too: it comes and goes with the updater.
    for (SettingsEntry entry : settingsEntries(c.showMenuBarIconSetting, c.showTroubleshooting, true, true)) {
        QWidget* widget = nullptr;
        switch (entry) {
            case SettingsEntry::title:
                widget = new StyledText(QStringLiteral("Settings"), systemFont(15, QFont::Bold),
                                        StyledText::Style::primary, content);
                break;
            case SettingsEntry::theme: widget = makeThemeBlock(content); break;
            case SettingsEntry::appearance: widget = makeAppearanceBlock(content); break;
            case SettingsEntry::divider: widget = new SettingsDivider(content); break;
            case SettingsEntry::menuBarIcon: widget = makeMenuBarIconBlock(content); break;
            case SettingsEntry::autoSwitch: widget = addToggle(SettingsToggle::autoSwitch, content); break;
            case SettingsEntry::features: widget = makeFeaturesBlock(content); break;
            case SettingsEntry::permissions: widget = makePermissionsBlock(content); break;
            case SettingsEntry::privacyNotice:
                privacy_ = new PrivacyNoticeView(accentColor(), true, privacyPoints(), content);
                widget = privacy_;
                break;
            case SettingsEntry::support: widget = makeSupportBlock(content); break;
            case SettingsEntry::updates: widget = makeUpdatesBlock(content); break;
            case SettingsEntry::troubleshooting: widget = makeTroubleshootingBlock(content); break;
            case SettingsEntry::footer:
                version_ = new StyledText(qs(settingsVersionString(BundleInfo::main())), systemFont(10),
                                          StyledText::Style::tertiary, content);
                widget = version_;
                break;
        }
        // Each widget is recorded in entries_ in build order, and syncEntries depends on that
        // order.
        column->addWidget(widget);
        addEntry(entry, widget);
    }
    column->addStretch(1);

    // The stores, shown as they are and whenever they change.
    if (c.iconManager) subscriptions_.insert(c.iconManager->currentTheme().sink([this](AppIconTheme) { syncTheme(); }));
    else syncTheme();
    if (c.appearanceStore)
        subscriptions_.insert(c.appearanceStore->mode().sink([this](AppearanceMode mode) {
            // The picker index is the mode's underlying value, while a pick maps back through
            // allAppearanceModes, so those two orders must agree with the System, Light, Dark
            // segments.
            appearancePicker_->setCurrentIndex(static_cast<int>(mode));
        }));
    // iconPicker_ exists only if the menu bar icon entry was built, hence the null check.
    if (iconPicker_ && c.menuBarIconStyleStore)
        subscriptions_.insert(c.menuBarIconStyleStore->style().sink(
            [this](MenuBarIconStyle style) { iconPicker_->setCurrentIndex(static_cast<int>(style)); }));
    // The lambdas hold a raw model pointer. The connections use this panel as their context, so
    // they end with the panel, which owns the model.
    SettingsPanelModel* model = model_.get();
    // A null property means there is no store: the switch keeps its default state, but clicks
    // still go to the model.
    bindToggle(SettingsToggle::autoSwitch, c.outputDeviceStore ? &c.outputDeviceStore->autoSwitchToBluetooth() : nullptr,
               [model](bool on) { model->setAutoSwitch(on); });
    bindToggle(SettingsToggle::openAtLogin,
               c.launchAtLoginManager ? &c.launchAtLoginManager->isEnabled() : nullptr,
               [model](bool on) { model->setOpenAtLogin(on); });
    bindToggle(SettingsToggle::lowerDuringCalls, c.settings ? &c.settings->autoDuckEnabled() : nullptr,
               [model](bool on) { model->setAutoDuck(on); });
    bindToggle(SettingsToggle::showSoundControls, c.settings ? &c.settings->showSoundControls() : nullptr,
               [model](bool on) { model->setShowSoundControls(on); });
    bindToggle(SettingsToggle::scrollOnIcon, c.settings ? &c.settings->scrollToAdjust() : nullptr,
               [model](bool on) { model->setScrollToAdjust(on); });
    // The duck row's visibility is asked of the model each time auto-ducking changes. Without a
    // settings store the row stays hidden and shows the default level.
    if (c.settings) {
        subscriptions_.insert(
            c.settings->autoDuckEnabled().sink([this](bool) { duckRow_->setVisible(model_->duckLevelRowShown()); }));
        subscriptions_.insert(c.settings->duckLevel().sink([this](float level) { syncDuckLevel(level); }));
    } else {
        duckRow_->setVisible(false);
        syncDuckLevel(AppSettings::defaultDuckLevel);
    }
    // Without an updater, the entries are filtered once and never again.
    if (c.updater) subscriptions_.insert(c.updater->isAvailable().sink([this](bool) { syncEntries(); }));
    else syncEntries();
    // The permission rows follow the model's permission statuses. These subscriptions are
    // cancelled first in the destructor.
    subscriptions_.insert(model_->audioPermission().status().sink([this](AudioRecordingPermission::Status s) {
        const SettingsPermissionRow row = audioPermissionRow(s);
        audioRow_->sync(qs(row.title), qs(row.statusText), row.dot);
    }));
    subscriptions_.insert(model_->inputPermission().status().sink([this](InputMonitoringPermission::Status s) {
        const SettingsPermissionRow row = inputPermissionRow(s);
        inputRow_->sync(qs(row.title), qs(row.statusText), row.dot);
    }));
}

// The destructor body runs before any member or child widget is destroyed, so no sink can reach a
// half-torn-down panel.
SettingsPanel::~SettingsPanel() {
    // The rows hold subscriptions to the model's permission objects: they go first.
    subscriptions_.cancelAll();
}

void SettingsPanel::addEntry(SettingsEntry entry, QWidget* widget) {
    // Tags the widget with its entry's raw name as the "settingsEntry" property.
    widget->setProperty("settingsEntry", QString::fromUtf8(rawValue(entry).data(), static_cast<int>(rawValue(entry).size())));
    entries_.emplace_back(entry, widget);
}

QWidget* SettingsPanel::makeThemeBlock(QWidget* parent) {
    QVBoxLayout* column = nullptr;
    QWidget* block = makeBlock(parent, 8, &column);
    column->addWidget(makeSettingsHeading(QStringLiteral("Theme"), block));
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    for (AppIconTheme theme : allAppIconThemes) {
        auto* swatch = new ThemeSwatch(theme, block);
        // Keeps each swatch by theme so syncTheme can mark the current one.
        swatches_[theme] = swatch;
        // A click only asks the model; the swatch's mark changes when the icon manager publishes
        // the new theme and syncTheme runs.
        connect(swatch, &QAbstractButton::clicked, this, [this, theme] { model_->selectTheme(theme); });
        row->addWidget(swatch, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    column->addLayout(row);
    return block;
}

QWidget* SettingsPanel::makeAppearanceBlock(QWidget* parent) {
    QVBoxLayout* column = nullptr;
    QWidget* block = makeBlock(parent, 8, &column);
    column->addWidget(makeSettingsHeading(QStringLiteral("Appearance"), block));
    appearancePicker_ = new SegmentedPicker({QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")},
                                            block);
    connect(appearancePicker_, &SegmentedPicker::selected, this,
            [this](int index) { model_->selectAppearance(allAppearanceModes[static_cast<std::size_t>(index)]); });
    column->addWidget(appearancePicker_);
    return block;
}

QWidget* SettingsPanel::makeMenuBarIconBlock(QWidget* parent) {
    QVBoxLayout* column = nullptr;
    QWidget* block = makeBlock(parent, 8, &column);
    column->addWidget(makeSettingsHeading(qs(platformText("Menu Bar Icon")), block));
    iconPicker_ = new SegmentedPicker({QStringLiteral("Branded"), QStringLiteral("Generic")}, block);
    // A missing branded image leaves that segment empty; the picker still works.
    const QIcon branded = hasAppImage(menuBarImageName) ? appImage(menuBarImageName) : QIcon(QPixmap(1, 1));
    // The generic icon is drawn in black at the panel's device pixel ratio, so it stays sharp on
    // high-density screens.
    const QIcon generic(SymbolRegistry::pixmap(genericMenuBarSymbolName, Qt::black,
                                               QSizeF(menuBarIconSize, menuBarIconSize), devicePixelRatioF()));
    iconPicker_->setSegmentImages({branded, generic}, menuBarIconSize);
    // Only the user's pick restarts the program: the store's value is shown
    // with setCurrentIndex, which never fires selected().
    connect(iconPicker_, &SegmentedPicker::selected, this,
            [this](int index) { model_->selectMenuBarIconStyle(allMenuBarIconStyles[static_cast<std::size_t>(index)]); });
    column->addWidget(iconPicker_);
    column->addWidget(new StyledText(QStringLiteral("Requires a restart."), systemFont(10), StyledText::Style::secondary,
                                     block));
    return block;
}

SettingsToggleRow* SettingsPanel::addToggle(SettingsToggle toggle, QWidget* parent) {
    // The row's title and caption come from the toggle kind and the update feed URL.
    const SettingsToggleTexts texts = settingsToggleTexts(toggle, model_->config().updateFeedURL);
    auto* row = new SettingsToggleRow(qs(texts.title), qs(texts.caption), parent);
    // bindToggle looks rows up with at(), which throws std::out_of_range for a toggle whose row
    // was never added; toggleRow returns null instead.
    toggles_[toggle] = row;
    return row;
}

void SettingsPanel::bindToggle(SettingsToggle toggle, const Published<bool>* property, std::function<void(bool)> write) {
    SwitchToggle* control = toggles_.at(toggle)->toggle();
    // Clicks write the store; the store's value is shown without writing back.
    connect(control, &QAbstractButton::clicked, this, [write = std::move(write)](bool on) { write(on); });
    // setChecked never emits clicked, so showing the store's value does not write it back.
    if (property) subscriptions_.insert(property->sink([control](bool on) { control->setChecked(on); }));
}

QWidget* SettingsPanel::makeFeaturesBlock(QWidget* parent) {
    QVBoxLayout* column = nullptr;
    QWidget* block = makeBlock(parent, 10, &column);
    column->addWidget(makeSettingsHeading(QStringLiteral("Features"), block));
    column->addWidget(addToggle(SettingsToggle::openAtLogin, block));
    column->addWidget(addToggle(SettingsToggle::lowerDuringCalls, block));

    duckRow_ = new QWidget(block);
    auto* duck = new QHBoxLayout(duckRow_);
    duck->setContentsMargins(0, 0, 0, 0);
    duck->setSpacing(8);
    duck->addWidget(new StyledText(QStringLiteral("Lower to"), systemFont(11), StyledText::Style::secondary, duckRow_));
    duckSlider_ = new SmallSlider(duckRow_);
    // 700 steps of 0.001 each: a single step moves the level by 0.01 and a page step by 0.05.
    duckSlider_->setRange(0, duckSliderSteps);
    duckSlider_->setSingleStep(10);
    duckSlider_->setPageStep(50);
    duckSlider_->setFixedHeight(16);
    duck->addWidget(duckSlider_, 1);
    duckText_ = new StyledText({}, systemFont(10), StyledText::Style::secondary, duckRow_);
    duckText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    duckText_->setFixedWidth(30);
    duck->addWidget(duckText_);
    // Every move is written at once; the text follows from the store.
    connect(duckSlider_, &QSlider::valueChanged, this, [this](int value) {
        const float level = duckLevelOfSlider(value);
        // With no settings store, nothing would echo the value back, so the text is updated here.
        if (model_->config().settings) model_->setDuckLevel(level);
        else duckText_->setText(qs(tembrel::duckLevelText(level)));
    });
    column->addWidget(duckRow_);

    column->addWidget(addToggle(SettingsToggle::showSoundControls, block));
    column->addWidget(addToggle(SettingsToggle::scrollOnIcon, block));
    shortcutsButton_ = new PlainTintButton(QStringLiteral("Keyboard Shortcuts…"), 12, block);
    connect(shortcutsButton_, &QAbstractButton::clicked, this, [this] { model_->openShortcuts(); });
    column->addWidget(shortcutsButton_);
    return block;
}

QWidget* SettingsPanel::makePermissionsBlock(QWidget* parent) {
    QVBoxLayout* column = nullptr;
    QWidget* block = makeBlock(parent, 8, &column);
    column->addWidget(makeSettingsHeading(QStringLiteral("Permissions"), block));
    audioRow_ = new SettingsPermissionRowView(block);
    inputRow_ = new SettingsPermissionRowView(block);
    column->addWidget(audioRow_);
    column->addWidget(inputRow_);
    editPermissions_ = new PlainTintButton(QStringLiteral("Edit Permissions…"), 12, block);
    connect(editPermissions_, &QAbstractButton::clicked, this, [this] { model_->editPermissions(); });
    column->addWidget(editPermissions_);
    return block;
}

QWidget* SettingsPanel::makeSupportBlock(QWidget* parent) {
    QVBoxLayout* column = nullptr;
    QWidget* block = makeBlock(parent, 4, &column);
    column->addWidget(new WrappingText(
        QStringLiteral("If Tembrel has saved you a headache or two, a coffee helps keep it going."), systemFont(11),
        WrappingText::Style::secondary, block));
    // One button is made for each link the model lists, in its order.
    for (const SupportLink& link : model_->links()) {
        auto* button = new PlainTintButton(qs(link.title), 13, block);
        button->setCursor(Qt::PointingHandCursor);
        // The link is captured by value, so each button opens its own link.
        connect(button, &QAbstractButton::clicked, this, [this, link] {
            if (model_->config().openURL)
                model_->openLink(link);
            else
                QDesktopServices::openUrl(QUrl(qs(link.url)));
        });
        links_.push_back(button);
        column->addWidget(button, 0, Qt::AlignLeft);
    }
    return block;
}

QWidget* SettingsPanel::makeUpdatesBlock(QWidget* parent) {
    QVBoxLayout* column = nullptr;
    QWidget* block = makeBlock(parent, 8, &column);
    column->addWidget(makeSettingsHeading(QStringLiteral("Updates"), block));
    SettingsToggleRow* row = addToggle(SettingsToggle::checkUpdates, block);
    column->addWidget(row);
    SwitchToggle* toggle = row->toggle();
    // The update switch is set once from the model and has no subscription, so it is refreshed
    // only after its own clicks.
    toggle->setChecked(model_->automaticallyChecksForUpdates());
    connect(toggle, &QAbstractButton::clicked, this, [this, toggle](bool on) {
        model_->setAutomaticallyChecksForUpdates(on);
        // Shows what the checker now holds (off without one).
        toggle->setChecked(model_->automaticallyChecksForUpdates());
    });
    auto* check = new PlainTintButton(QStringLiteral("Check for Updates…"), 12, block);
    connect(check, &QAbstractButton::clicked, this, [this] { model_->checkForUpdates(); });
    column->addWidget(check);
    return block;
}

QWidget* SettingsPanel::makeTroubleshootingBlock(QWidget* parent) {
    QVBoxLayout* column = nullptr;
    QWidget* block = makeBlock(parent, 8, &column);
    column->addWidget(makeSettingsHeading(QStringLiteral("Troubleshooting"), block));
    column->addWidget(new WrappingText(
        QStringLiteral("If something seems stuck or off, restarting is usually the quickest fix."), systemFont(10),
        WrappingText::Style::secondary, block));
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    restart_ = new AdaptiveButton(QStringLiteral("Restart Tembrel"), false, ControlSize::regular, block);
    quit_ = new AdaptiveButton(QStringLiteral("Quit Tembrel"), false, ControlSize::regular, block);
    restart_->setFont(systemFont(12));
    quit_->setFont(systemFont(12));
    connect(restart_, &QPushButton::clicked, this, [this] { model_->restart(); });
    connect(quit_, &QPushButton::clicked, this, [this] {
        // With no onQuit callback, the application's event loop exits with code 0.
        if (model_->config().onQuit)
            model_->quit();
        else
            QCoreApplication::exit(0);
    });
    row->addWidget(restart_);
    row->addWidget(quit_);
    row->addStretch(1);
    column->addLayout(row);
    return block;
}

std::vector<SettingsEntry> SettingsPanel::shownEntries() const {
    std::vector<SettingsEntry> shown;
    // isHidden reports only explicit hiding, so the result is already correct before the panel is
    // shown.
    for (const auto& [entry, widget] : entries_)
        if (!widget->isHidden()) shown.push_back(entry);
    return shown;
}

// at() throws for a theme with no swatch; swatches exist only once the theme block is built.
ThemeSwatch* SettingsPanel::swatch(AppIconTheme theme) const { return swatches_.at(theme); }

SettingsToggleRow* SettingsPanel::toggleRow(SettingsToggle toggle) const {
    const auto it = toggles_.find(toggle);
    return it == toggles_.end() ? nullptr : it->second;
}

QString SettingsPanel::duckLevelText() const { return duckText_->text(); }
QString SettingsPanel::versionText() const { return version_->text(); }

QColor SettingsPanel::accentColor() const {
    const auto& icons = model_->config().iconManager;
    // Falls back to blue without an icon manager, the same fallback syncTheme uses.
    return accentQColor(icons ? icons->currentTheme().value() : AppIconTheme::blue);
}

void SettingsPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows that the program starts reach the model; a show from the window system, such as
    // restoring a minimised window, does not.
    if (!event->spontaneous()) model_->onShown();
}

void SettingsPanel::syncTheme() {
    const QColor accent = accentColor();
    // Only the tint: the colour scheme is the host's.
    QPalette p = palette();
    p.setColor(QPalette::Highlight, accent);
    // The palette is copied and only its Highlight role is changed, so the other colours stay as
    // inherited.
    setPalette(p);
    const AppIconTheme current =
        model_->config().iconManager ? model_->config().iconManager->currentTheme().value() : AppIconTheme::blue;
    for (auto& [theme, swatch] : swatches_) swatch->setCurrent(theme == current);
    if (privacy_) privacy_->setAccentColor(accent);
}

void SettingsPanel::syncDuckLevel(float level) {
    // The slider shows the adjusted level from shownDuckLevel, while the text shows the stored
    // level.
    const float shown = shownDuckLevel(level);
    {
        // Without the blocker, setValue would emit valueChanged, and the handler would write the
        // level straight back to the store.
        const QSignalBlocker quiet(duckSlider_);
        duckSlider_->setValue(duckSliderValue(shown));
    }
    duckText_->setText(qs(tembrel::duckLevelText(level)));
}

void SettingsPanel::syncEntries() {
    // The entries shown are a subsequence of those built: match them in order.
    const std::vector<SettingsEntry> shown = model_->entries();
    std::size_t next = 0;
    for (auto& [entry, widget] : entries_) {
        // With entries built as title, theme, updates, footer and the model listing title, theme,
        // footer: title and theme match in turn, updates does not match footer and is hidden, and
        // footer then matches.
        const bool visible = next < shown.size() && shown[next] == entry;
        if (visible) ++next;
        widget->setVisible(visible);
    }
}

}  // namespace tembrel
