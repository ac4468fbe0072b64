#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/taps/AudioProcess.h"

class QAbstractButton;
class QVBoxLayout;

namespace tembrel {

class AppListController;
class PinnedEntryView;
class StyledText;
class SymbolIcon;

// The drawer of pinned applications that are not playing: a divider, the
// header that opens and closes it, and while open one entry per application,
// reconciled by application id.
class PinnedDrawerView : public QWidget {
    Q_OBJECT
public:
    PinnedDrawerView(AppListController& controller, std::function<void(const std::string&)> onDragStart,
                     QWidget* parent = nullptr);

    void sync(const std::vector<PinnedApp>& entries, bool open);

    QAbstractButton* headerButton() const { return header_; }
    QString countText() const;
    const std::string& chevronSymbol() const;
    bool entriesShown() const;
    std::vector<PinnedEntryView*> entryViews() const;

private:
    AppListController& controller_;
    std::function<void(const std::string&)> onDragStart_;
    QAbstractButton* header_;
    StyledText* count_;
    SymbolIcon* chevron_;
    QWidget* entries_;
    QVBoxLayout* entriesLayout_;
    std::unordered_map<std::string, PinnedEntryView*> views_;
    std::vector<std::string> order_;
};

}  // namespace tembrel
