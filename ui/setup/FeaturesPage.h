#pragma once

#include <QWidget>
#include <map>

#include "platform/core/Cancellable.h"
#include "ui/setup/model/SetupPageTexts.h"
#include "ui/setup/SetupViewInputs.h"

namespace tembrel {

class SegmentedPicker;
class SwitchToggle;
class WrappingText;

// The third page: where the program lives, four feature switches, and tips.
// Every control writes its store at once.
class FeaturesPage : public QWidget {
    Q_OBJECT
public:
    FeaturesPage(const SetupViewInputs& inputs, QWidget* parent = nullptr);

    SegmentedPicker* displayModePicker() const { return modePicker_; }
    QString displayModeCaption() const;
    SwitchToggle* toggle(SetupOption option) const { return toggles_.at(option); }

private:
    void syncDisplayMode();

    SetupDisplayModeBinding displayMode_;
    SegmentedPicker* modePicker_;
    WrappingText* modeCaption_;
    std::map<SetupOption, SwitchToggle*> toggles_;
    CancellableBag subscriptions_;
};

}  // namespace tembrel
