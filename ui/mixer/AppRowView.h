#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "engine/taps/AudioProcess.h"
#include "ui/mixer/model/AppRowModel.h"

class QComboBox;
class QPushButton;
class QSlider;

namespace tembrel {

class AppListController;
class DragHandle;
class StyledText;
class SymbolButton;
class SymbolIcon;
class TickedSlider;

// One row of the application list: handle, name and volume slider, level,
// mute / pin / options buttons, and the options block while open. It shows
// what it is given (show) and sends every control to the list's controller
// with the process as the row last showed it; showing never calls anything.
class AppRowView : public QWidget {
    Q_OBJECT
public:
    AppRowView(std::int32_t pid, AppListController& controller, std::function<void(std::int32_t)> onDragStart,
               std::function<void(std::int32_t)> onExpandToggled, QWidget* parent = nullptr);

    std::int32_t pid() const { return pid_; }
    const AudioProcess& process() const { return process_; }
    // generation: changes whenever something besides the process changes what the row shows.
    void sync(const AudioProcess& p, const AppRowModel& model, std::uint64_t generation);
    bool isShowing(const AudioProcess& p, std::uint64_t generation) const {
        return shownOnce_ && generation == generation_ && p == process_ && p.icon == process_.icon;
    }

    TickedSlider* volumeSlider() const { return volume_; }
    SymbolButton* muteButton() const { return mute_; }
    SymbolButton* pinButton() const { return pin_; }
    SymbolButton* expandButton() const { return expand_; }
    QComboBox* picker() const { return picker_; }
    QSlider* bandSlider(EQBand band) const { return bandSliders_[static_cast<std::size_t>(band)]; }
    QPushButton* resetButton() const { return reset_; }
    QWidget* optionsBlock() const { return options_; }
    DragHandle* handle() const { return handle_; }
    const QString& levelText() const;
    QString deviceLabelText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildOptions();
    void showOptions(const AppRowModel& model);

    std::int32_t pid_;
    AppListController& controller_;
    AudioProcess process_;
    std::uint64_t generation_ = 0;
    bool shownOnce_ = false;
    RowBackground background_ = RowBackground::clear;

    DragHandle* handle_;
    StyledText* name_;
    QWidget* device_;
    StyledText* deviceName_;
    TickedSlider* volume_;
    StyledText* level_;
    SymbolButton* mute_;
    SymbolButton* pin_;
    SymbolButton* expand_;
    QWidget* options_;
    QComboBox* picker_ = nullptr;
    std::vector<PickerEntry> pickerEntries_;
    QWidget* soundControls_ = nullptr;
    std::array<QSlider*, 3> bandSliders_{};
    std::array<StyledText*, 3> bandTexts_{};
    QPushButton* reset_ = nullptr;
};

}  // namespace tembrel
