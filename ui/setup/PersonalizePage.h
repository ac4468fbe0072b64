/*
 * Declares the personalize page, which exposes its theme tiles and appearance picker and holds the
 * subscriptions that keep them in step with their stores.
 */
#pragma once

#include <QWidget>
#include <vector>

#include "platform/core/Cancellable.h"
#include "ui/setup/SetupViewInputs.h"

namespace tembrel {

class SegmentedPicker;
class ThemeTile;

// The fourth page: the application icon's theme and the appearance.
class PersonalizePage : public QWidget {
    Q_OBJECT
public:
    PersonalizePage(const SetupViewInputs& inputs, QWidget* parent = nullptr);

    const std::vector<ThemeTile*>& tiles() const { return tiles_; }
    SegmentedPicker* appearancePicker() const { return appearance_; }

private:
    // Tiles in the order of allAppIconThemes.
    std::vector<ThemeTile*> tiles_;
    SegmentedPicker* appearance_;
    CancellableBag subscriptions_;
};

}  // namespace tembrel
