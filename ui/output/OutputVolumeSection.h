#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "engine/devices/MasterVolumeStore.h"
#include "engine/devices/OutputDeviceStore.h"
#include "platform/core/Cancellable.h"
#include "ui/common/ViewTheme.h"
#include "ui/output/model/OpenCount.h"
#include "ui/output/model/OutputVolumeModel.h"

namespace tembrel {

class OutputDeviceMenu;
class StyledText;
class SymbolButton;
class TickedSlider;
class WrappedText;

// The output card's content: the target device menu with the pin, and the
// software output volume with its percentage, mute, and the hint about the
// hardware volume (shown by itself for the first openings, later behind the
// info button). Re-syncs whenever one of its stores publishes.
class OutputVolumeSection : public QWidget {
    Q_OBJECT
public:
    using Prompt = std::function<ThemedPromptResult(const OutputVolumeModel::RenamePrompt&)>;

    // calls: the store operations (EngineOutputCardCalls over the stores when
    // none is given); themeLook is read each time the rename prompt opens;
    // prompt defaults to the themed prompt.
    OutputVolumeSection(std::shared_ptr<MasterVolumeStore> masterVolumeStore,
                        std::shared_ptr<OutputDeviceStore> outputDeviceStore, Preferences& defaults,
                        std::function<ThemeLook()> themeLook, QWidget* parent = nullptr,
                        std::shared_ptr<OutputCardCalls> calls = nullptr, Prompt prompt = {});
    ~OutputVolumeSection() override;

    // Counts one opening of the mixer (the shell calls it); see OpenCount.
    static void recordOpen(Preferences& defaults) { OpenCount::recordOpen(defaults); }

    OutputCardState state() const;
    bool showingHint() const { return showingHint_; }

    OutputDeviceMenu* deviceMenu() const { return deviceMenu_; }
    SymbolButton* pinButton() const { return pin_; }
    SymbolButton* infoButton() const { return info_; }
    SymbolButton* muteButton() const { return mute_; }
    TickedSlider* slider() const { return slider_; }
    StyledText* percentageText() const { return percentage_; }
    WrappedText* hint() const { return hint_; }
    bool hintShown() const;

    // Runs the rename prompt for the current rename target (the menu's rename item).
    void rename();

private:
    void sync();
    void choose(const OutputMenuItem& item);

    std::shared_ptr<MasterVolumeStore> master_;
    std::shared_ptr<OutputDeviceStore> devices_;
    std::shared_ptr<OpenCount> openCount_;
    std::shared_ptr<OutputCardCalls> calls_;  // shared: a rename outlives a view rebuilt during the prompt
    std::function<ThemeLook()> themeLook_;
    Prompt prompt_;
    bool showingHint_ = false;

    OutputDeviceMenu* deviceMenu_;
    SymbolButton* pin_;
    SymbolButton* info_;
    StyledText* percentage_;
    SymbolButton* mute_;
    TickedSlider* slider_;
    WrappedText* hint_;
    CancellableBag subscriptions_;
};

}  // namespace tembrel
