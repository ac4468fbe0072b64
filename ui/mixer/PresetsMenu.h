#pragma once

#include <QAbstractButton>
#include <functional>
#include <memory>

#include "engine/settings/PresetStore.h"
#include "platform/core/Cancellable.h"
#include "ui/common/ViewTheme.h"
#include "ui/mixer/model/PresetsMenuModel.h"

class QMenu;

namespace tembrel {

// The presets pull-down at the right of the list's header: its title names
// the active preset; its items apply, save (through the themed prompt) and
// delete presets. It follows the preset store's list and active preset.
class PresetsMenu : public QAbstractButton {
    Q_OBJECT
public:
    using Prompt = std::function<ThemedPromptResult(const PresetsMenuModel::SavePrompt&)>;

    // themeLook is read each time the prompt opens; prompt defaults to the themed prompt.
    PresetsMenu(const PresetStore& presetStore, std::shared_ptr<MixerStoreCalls> calls,
                std::function<ThemeLook()> themeLook, Prompt prompt = {}, QWidget* parent = nullptr);

    QString title() const { return title_; }
    // The menu as it stands now, a child of this view; the caller deletes it.
    QMenu* buildMenu();

    QSize sizeHint() const override;
    // A long title is elided below its ideal width.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();
    void saveCurrentLevels();

    const PresetStore& presetStore_;
    std::shared_ptr<MixerStoreCalls> calls_;  // shared: a save outlives a view rebuilt during the prompt
    std::function<ThemeLook()> themeLook_;
    Prompt prompt_;
    QString title_;
    CancellableBag subscriptions_;
};

}  // namespace tembrel
