/*
 * Builds and keeps in step the mixer card's app list: a header with the presets menu, a box of
 * per-process rows, a hint, an empty text and the pinned drawer. Each store subscription calls
 * syncAll, which runs syncRows and then syncDrawer. syncRows reconciles rows by pid: it creates
 * missing views, skips unchanged ones, deletes departed ones and reorders with a slide. A
 * generation counter forces rows to resync even when their process is unchanged; it is bumped when
 * devices, the sound-controls setting or a row's expansion change. Drags run through runDrag,
 * which blocks in the platform drag loop and then reports the end to the controller.
 */
#include "ui/mixer/AppListSection.h"

#include <QDrag>
#include <QHBoxLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVBoxLayout>
#include <unordered_set>
#include <utility>

#include "ui/common/StyledText.h"
#include "ui/mixer/model/AppRowModel.h"
#include "ui/mixer/AppRowView.h"
#include "ui/mixer/DragPayload.h"
#include "ui/mixer/model/EngineMixerStoreCalls.h"
#include "ui/mixer/model/PinnedDrawerModel.h"
#include "ui/mixer/PinnedDrawerView.h"
#include "ui/mixer/PinnedEntryView.h"

namespace tembrel {

AppListSection::AppListSection(MixerStores stores, std::function<ThemeLook()> themeLook, QWidget* parent,
                               std::shared_ptr<MixerStoreCalls> calls, PresetsMenu::Prompt prompt)
    : QWidget(parent), stores_(std::move(stores)), calls_(std::move(calls)) {
    // Without injected calls, the section drives the stores through EngineMixerStoreCalls built
    // over the same stores.
    if (!calls_) calls_ = std::make_shared<EngineMixerStoreCalls>(stores_);
    // The controller's drawer-open state is stored in the defaults under pinnedDrawerOpenKey and
    // starts as false when no value is stored.
    controller_ = std::make_unique<AppListController>(
        *calls_, AppStorageBool::shared(*stores_.defaults, AppListController::pinnedDrawerOpenKey, false));

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    auto* header = new QHBoxLayout;
    auto* title = new StyledText(tr("Apps"), systemFont(11, QFont::DemiBold), StyledText::Style::secondary, this);
    title->setUppercase(true);
    title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // a long preset title gives way, not this
    header->addWidget(title);
    header->addStretch(1);
    presetsMenu_ = new PresetsMenu(*stores_.presetStore, calls_, std::move(themeLook), std::move(prompt), this);
    header->addWidget(presetsMenu_);
    stack->addLayout(header);

    rowsBox_ = new QWidget(this);
    rowsLayout_ = new QVBoxLayout(rowsBox_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(4);
    stack->addWidget(rowsBox_);

    hint_ = new StyledText(QString::fromUtf8("Drag \u2261 to reorder \u00b7 pin to keep an app handy"), systemFont(10),
                           StyledText::Style::tertiary, this);
    hint_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // The Ignored horizontal policy lets the hint narrow with the card instead of widening the
    // card to fit its text.
    hint_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* hintBox = new QVBoxLayout;
    hintBox->setContentsMargins(0, 2, 0, 0);
    hintBox->addWidget(hint_);
    stack->addLayout(hintBox);

    emptyBox_ = new QWidget(this);
    auto* emptyLayout = new QVBoxLayout(emptyBox_);
    emptyLayout->setContentsMargins(0, 8, 0, 8);
    emptyText_ = new StyledText({}, systemFont(11), StyledText::Style::secondary, emptyBox_);
    emptyLayout->addWidget(emptyText_);
    stack->addWidget(emptyBox_);

    // A pinned entry's drag uses that entry's view as the source, so the drag image shows the
    // entry. If no entry matches the bundle ID, the drawer itself is the source.
    drawer_ = new PinnedDrawerView(
        *controller_,
        [this](const std::string& bundleID) {
            QWidget* source = drawer_;
            for (auto* entry : drawer_->entryViews())
                if (entry->bundleID() == bundleID) source = entry;
            // true marks this as a pinned drag, so runDrag ends it through endPinnedDrag.
            runDrag(source, beginPinnedDrag(bundleID), true);
        },
        this);
    stack->addWidget(drawer_);
    stack->addStretch(1);

    // Every store publishes its current value at once: the first sync happens here.
    subscriptions_.insert(stores_.tapManager->processes().sink([this](const auto&) { syncAll(); }));
    subscriptions_.insert(stores_.tapManager->pinnedInactive().sink([this](const auto&) { syncAll(); }));
    // A device-list change bumps generation_ so that every row rebuilds its model. Picker entries
    // and device availability depend on the devices even when the process itself is unchanged.
    subscriptions_.insert(stores_.outputDeviceStore->availableDevices().sink([this](const auto&) {
        ++generation_;
        syncAll();
    }));
    // Only the empty text depends on whether the audio server runs, so this subscription updates
    // it alone and does not resync rows or the drawer.
    subscriptions_.insert(stores_.outputDeviceStore->audioServerRunning().sink([this](bool running) {
        emptyText_->setText(QString::fromStdString(AppListLayout::emptyText(running)));
    }));
    // The sound-controls setting feeds every row's model, so generation_ is bumped to make
    // unchanged processes resync too.
    subscriptions_.insert(stores_.settings->showSoundControls().sink([this](bool) {
        ++generation_;
        syncAll();
    }));
    // Opening or closing the drawer changes which pieces show, so both rows and drawer are
    // resynced.
    subscriptions_.insert(controller_->pinnedDrawerOpen().sink([this](bool) { syncAll(); }));
}

// Subscriptions are cancelled first, so no store publish can reach syncAll while the child widgets
// are being torn down.
AppListSection::~AppListSection() { subscriptions_.cancelAll(); }

// syncDrawer runs last, so its setting of the empty box's visibility is the one that stands after
// each sync.
void AppListSection::syncAll() {
    syncRows();
    syncDrawer();
}

void AppListSection::syncRows() {
    const std::vector<AudioProcess>& processes = stores_.tapManager->processes().value();
    const std::vector<OutputDevice>& devices = stores_.outputDeviceStore->availableDevices().value();
    const bool showSound = stores_.settings->showSoundControls().value();

    std::vector<std::int32_t> order;
    order.reserve(processes.size());
    for (const AudioProcess& p : processes) {
        order.push_back(p.id);
        // operator[] inserts a null pointer for a pid not yet seen. Through the reference, the
        // view created below is stored straight into the map.
        AppRowView*& view = rowViews_[p.id];
        if (!view) {
            view = new AppRowView(
                p.id, *controller_, [this](std::int32_t pid) { runDrag(row(pid), beginRowDrag(pid), false); },
                [this](std::int32_t pid) {
                    controller_->toggleExpanded(pid);
                    ++generation_;
                    syncRows();
                },
                rowsBox_);
        }
        // A process without a device of its own counts as available. Otherwise its device UID must
        // be found among the current devices.
        const bool ownAvailable = !p.outputDeviceUID || stores_.outputDeviceStore->isDeviceAvailable(*p.outputDeviceUID);
        // The list republishes every few seconds: a row that shows the same thing is left alone.
        if (view->isShowing(p, generation_)) continue;
        view->sync(p, AppRowModel::make(p, controller_->isExpanded(p.id), devices, ownAvailable, showSound),
                   generation_);
    }
    // Every pid in order now has a view, so any extra map entries belong to processes that left.
    // The scan for them runs only when the counts differ.
    if (order.size() != rowViews_.size()) {
        const std::unordered_set<std::int32_t> present(order.begin(), order.end());
        for (auto it = rowViews_.begin(); it != rowViews_.end();) {
            if (present.contains(it->first)) {
                ++it;
                continue;
            }
            // Later: the row may be inside the handler of the control that removed it.
            rowsLayout_->removeWidget(it->second);
            // The row is hidden at once, so it vanishes now even though its deletion waits for the
            // event loop.
            it->second->hide();
            it->second->deleteLater();
            // erase returns the next iterator, which keeps the loop valid while entries are
            // removed.
            it = rowViews_.erase(it);
        }
    }
    // Rows are moved only when the pid sequence differs from the last one shown; added or removed
    // rows also count as a change.
    if (order != order_) {
        // Rows that stay slide from where they stood to their new place.
        std::unordered_map<AppRowView*, QPoint> before;
        // Start positions are taken only while the box is on screen. New rows are not in order_,
        // so they appear in place without sliding.
        if (rowsBox_->isVisible())
            for (std::int32_t pid : order_)
                if (auto it = rowViews_.find(pid); it != rowViews_.end()) before[it->second] = it->second->pos();
        // insertWidget moves a widget already in the layout without recreating it.
        for (std::size_t i = 0; i < order.size(); ++i)
            rowsLayout_->insertWidget(static_cast<int>(i), rowViews_.at(order[i]));
        order_ = std::move(order);
        if (!before.empty()) {
            // activate applies the new order at once, so pos() below reads each row's new place
            // rather than its old one.
            rowsLayout_->activate();
            for (const auto& [view, from] : before) {
                const QPoint to = view->pos();
                if (to == from) continue;
                // The animation is parented to the row, so it goes away if the row is deleted.
                // DeleteWhenStopped frees it when the 150 ms slide ends.
                auto* slide = new QPropertyAnimation(view, "pos", view);
                slide->setDuration(150);
                slide->setEasingCurve(QEasingCurve::InOutQuad);
                slide->setStartValue(from);
                slide->setEndValue(to);
                slide->start(QAbstractAnimation::DeleteWhenStopped);
            }
        }
    }

    // AppListLayout decides which pieces show, from the number of running processes, the number of
    // inactive pinned apps and whether the drawer is open.
    const AppListLayout layout = AppListLayout::make(processes.size(), stores_.tapManager->pinnedInactive().value().size(),
                                                     controller_->pinnedDrawerOpen().value());
    rowsBox_->setVisible(layout.showsRows);
    hint_->setVisible(layout.showsHint);
    emptyBox_->setVisible(layout.showsEmptyText);
}

void AppListSection::syncDrawer() {
    const std::vector<PinnedApp>& pinned = stores_.tapManager->pinnedInactive().value();
    const bool open = controller_->pinnedDrawerOpen().value();
    // A process count of 0 is passed here, so only the pinned count and the open state decide the
    // drawer's visibility.
    drawer_->setVisible(AppListLayout::make(0, pinned.size(), open).showsDrawer);
    drawer_->sync(pinned, open);
    // The empty box shows exactly when no process is listed, replacing the visibility that
    // syncRows just set.
    emptyBox_->setVisible(stores_.tapManager->processes().value().empty());
}

AppRowView* AppListSection::row(std::int32_t pid) const {
    auto it = rowViews_.find(pid);
    return it == rowViews_.end() ? nullptr : it->second;
}

std::vector<AppRowView*> AppListSection::rows() const {
    std::vector<AppRowView*> list;
    // at() is used because every pid in order_ has a view after syncRows; operator[] would
    // otherwise insert a null entry.
    for (std::int32_t pid : order_) list.push_back(rowViews_.at(pid));
    return list;
}

// isHidden reads the widget's own flag, so these report the intended state even while the section
// itself is off screen.
bool AppListSection::hintShown() const { return !hint_->isHidden(); }
bool AppListSection::emptyTextShown() const { return !emptyBox_->isHidden(); }
QString AppListSection::emptyText() const { return emptyText_->text(); }

QMimeData* AppListSection::beginRowDrag(std::int32_t pid) { return makeDragPayload(controller_->appRowDragItem(pid)); }
void AppListSection::endRowDrag() { controller_->appRowDragEnded(); }
QMimeData* AppListSection::beginPinnedDrag(const std::string& bundleID) {
    return makeDragPayload(controller_->pinnedRowDragItem(bundleID));
}
void AppListSection::endPinnedDrag() { controller_->pinnedRowDragEnded(); }

void AppListSection::runDrag(QWidget* source, QMimeData* payload, bool pinned) {
    // With no source view, the section owns the drag and no drag image is set.
    auto* drag = new QDrag(source ? source : this);
    drag->setMimeData(payload);
    // grab renders the source as it looks right now, so the drag image matches the row or entry.
    if (source) drag->setPixmap(source->grab());
    // exec blocks in a nested event loop, during which the section may be destroyed. If it is, the
    // QPointer becomes null and the end call is skipped.
    QPointer<AppListSection> self(this);
    drag->exec(Qt::MoveAction);
    // However the drag ended (a drop anywhere, outside, cancelled), it is over.
    if (!self) return;
    // The flag chooses which of the controller's drag-end hooks runs.
    if (pinned) endPinnedDrag();
    else endRowDrag();
}

}  // namespace tembrel
