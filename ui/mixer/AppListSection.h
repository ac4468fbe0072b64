#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Cancellable.h"
#include "ui/common/ViewTheme.h"
#include "ui/mixer/model/AppListController.h"
#include "ui/mixer/model/MixerStores.h"
#include "ui/mixer/PresetsMenu.h"

class QMimeData;
class QVBoxLayout;

namespace tembrel {

class AppRowView;
class PinnedDrawerView;
class StyledText;

// The card's content listing every tapped application: the header with the
// presets menu, one row per process (reconciled by pid, so a republish never
// rebuilds the row under the pointer), the hint or the empty text, and the
// pinned drawer. It re-syncs whenever one of the stores it shows publishes.
class AppListSection : public QWidget {
    Q_OBJECT
public:
    // calls: the store operations (EngineMixerStoreCalls over stores when none is given).
    AppListSection(MixerStores stores, std::function<ThemeLook()> themeLook, QWidget* parent = nullptr,
                   std::shared_ptr<MixerStoreCalls> calls = nullptr, PresetsMenu::Prompt prompt = {});
    ~AppListSection() override;

    AppListController& controller() { return *controller_; }
    PresetsMenu* presetsMenu() const { return presetsMenu_; }
    PinnedDrawerView* drawer() const { return drawer_; }
    AppRowView* row(std::int32_t pid) const;
    // The rows in the order shown.
    std::vector<AppRowView*> rows() const;
    bool hintShown() const;
    bool emptyTextShown() const;
    QString emptyText() const;

    // Drags, as the handles start and end them; public so tests can play a drag
    // without the platform's drag loop.
    QMimeData* beginRowDrag(std::int32_t pid);
    void endRowDrag();
    QMimeData* beginPinnedDrag(const std::string& bundleID);
    void endPinnedDrag();

private:
    void syncAll();
    void syncRows();
    void syncDrawer();
    void runDrag(QWidget* source, QMimeData* payload, bool pinned);

    MixerStores stores_;
    std::shared_ptr<MixerStoreCalls> calls_;
    std::unique_ptr<AppListController> controller_;
    PresetsMenu* presetsMenu_;
    QWidget* rowsBox_;
    QVBoxLayout* rowsLayout_;
    StyledText* hint_;
    QWidget* emptyBox_;
    StyledText* emptyText_;
    PinnedDrawerView* drawer_;
    std::unordered_map<std::int32_t, AppRowView*> rowViews_;
    std::vector<std::int32_t> order_;
    // Bumped when anything but a row's own process changes what rows show.
    std::uint64_t generation_ = 1;
    CancellableBag subscriptions_;
};

}  // namespace tembrel
