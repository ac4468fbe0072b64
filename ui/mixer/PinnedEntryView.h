#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "engine/taps/AudioProcess.h"

namespace tembrel {

class AdaptiveButton;
class AppListController;
class DragHandle;
class StyledText;
class SymbolButton;

// One entry of the pinned drawer: handle, name and status, level, Show/Open
// and unpin. A drop target for drags of other drawer entries.
class PinnedEntryView : public QWidget {
    Q_OBJECT
public:
    PinnedEntryView(const std::string& bundleID, AppListController& controller,
                    std::function<void(const std::string&)> onDragStart, QWidget* parent = nullptr);

    const std::string& bundleID() const { return entry_.bundleID; }
    void sync(const PinnedApp& e);

    AdaptiveButton* openButton() const { return open_; }
    SymbolButton* unpinButton() const { return unpin_; }
    QString statusText() const;
    QString levelText() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    AppListController& controller_;
    PinnedApp entry_;
    bool shownOnce_ = false;
    DragHandle* handle_;
    StyledText* name_;
    StyledText* status_;
    StyledText* level_;
    AdaptiveButton* open_;
    SymbolButton* unpin_;
};

}  // namespace tembrel
