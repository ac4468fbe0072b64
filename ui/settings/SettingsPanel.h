/*
 * Declares the settings panel widget, which owns a SettingsPanelModel and builds its column from
 * the model's entry list, one widget per entry. Its accessors hand out the controls it built so
 * they can be inspected or driven from outside. Each control is kept twice: once in the positional
 * entries_ list and once in a pointer or map keyed by theme or toggle. Store subscriptions live in
 * subscriptions_ for as long as the panel does.
 */
#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Cancellable.h"
#include "ui/settings/model/SettingsPanelModel.h"

class QSlider;

namespace tembrel {

class AdaptiveButton;
class PlainTintButton;
class PrivacyNoticeView;
class SegmentedPicker;
class SettingsPermissionRowView;
class SettingsToggleRow;
class StyledText;
class ThemeSwatch;

// The settings popover's content: one scrolling column, 300 × 560, tinted
// with the theme's colour, in whatever colour scheme its host has. Every
// control writes its store at once; what the stores publish is shown without
// being written back. Its permission objects are its own and go with it.
class SettingsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 300;
    static constexpr int panelHeight = 560;
    static constexpr int leastHeight = 120;

    explicit SettingsPanel(SettingsPanelConfig config, QWidget* parent = nullptr);
    ~SettingsPanel() override;

    QSize sizeHint() const override { return {panelWidth, panelHeight}; }

    // The reference is valid only while the panel lives, because the panel owns the model through
    // model_.
    SettingsPanelModel& model() { return *model_; }

    // The entries of the column that are shown, top to bottom.
    std::vector<SettingsEntry> shownEntries() const;
    // The index counts positions in entries_; at() throws std::out_of_range past the end rather
    // than reading garbage.
    QWidget* entryWidget(std::size_t index) const { return entries_.at(index).second; }

    ThemeSwatch* swatch(AppIconTheme theme) const;
    SegmentedPicker* appearancePicker() const { return appearancePicker_; }
    SegmentedPicker* menuBarIconPicker() const { return iconPicker_; }
    SettingsToggleRow* toggleRow(SettingsToggle toggle) const;
    QWidget* duckLevelRow() const { return duckRow_; }
    QSlider* duckLevelSlider() const { return duckSlider_; }
    QString duckLevelText() const;
    PlainTintButton* shortcutsButton() const { return shortcutsButton_; }
    PlainTintButton* editPermissionsButton() const { return editPermissions_; }
    SettingsPermissionRowView* audioRow() const { return audioRow_; }
    SettingsPermissionRowView* inputRow() const { return inputRow_; }
    PrivacyNoticeView* privacyNotice() const { return privacy_; }
    std::vector<PlainTintButton*> supportLinkButtons() const { return links_; }
    AdaptiveButton* restartButton() const { return restart_; }
    AdaptiveButton* quitButton() const { return quit_; }
    QString versionText() const;
    QColor accentColor() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addEntry(SettingsEntry entry, QWidget* widget);
    QWidget* makeThemeBlock(QWidget* parent);
    QWidget* makeAppearanceBlock(QWidget* parent);
    QWidget* makeMenuBarIconBlock(QWidget* parent);
    QWidget* makeFeaturesBlock(QWidget* parent);
    QWidget* makePermissionsBlock(QWidget* parent);
    QWidget* makeSupportBlock(QWidget* parent);
    QWidget* makeUpdatesBlock(QWidget* parent);
    QWidget* makeTroubleshootingBlock(QWidget* parent);
    SettingsToggleRow* addToggle(SettingsToggle toggle, QWidget* parent);
    void bindToggle(SettingsToggle toggle, const Published<bool>* property, std::function<void(bool)> write);
    void syncTheme();
    void syncDuckLevel(float level);
    void syncEntries();

    std::unique_ptr<SettingsPanelModel> model_;
    // Each entry of the column paired with the widget built for it, in column order; entryWidget
    // reads it by position.
    std::vector<std::pair<SettingsEntry, QWidget*>> entries_;
    // One swatch per theme, looked up by swatch(); std::map keeps them ordered by the theme's enum
    // value.
    std::map<AppIconTheme, ThemeSwatch*> swatches_;
    // Toggle rows keyed by which setting they drive, read back through toggleRow().
    std::map<SettingsToggle, SettingsToggleRow*> toggles_;
    // These raw pointers start null, and the accessors return whatever they hold, so a control
    // that was never built reads as nullptr.
    SegmentedPicker* appearancePicker_ = nullptr;
    SegmentedPicker* iconPicker_ = nullptr;
    QWidget* duckRow_ = nullptr;
    QSlider* duckSlider_ = nullptr;
    StyledText* duckText_ = nullptr;
    PlainTintButton* shortcutsButton_ = nullptr;
    PlainTintButton* editPermissions_ = nullptr;
    SettingsPermissionRowView* audioRow_ = nullptr;
    SettingsPermissionRowView* inputRow_ = nullptr;
    PrivacyNoticeView* privacy_ = nullptr;
    std::vector<PlainTintButton*> links_;
    AdaptiveButton* restart_ = nullptr;
    AdaptiveButton* quit_ = nullptr;
    StyledText* version_ = nullptr;
    // Declared last, so by C++ member order it is destroyed first, ending the subscriptions before
    // model_ and the widget pointers go away.
    CancellableBag subscriptions_;
};

}  // namespace tembrel
