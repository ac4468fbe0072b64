/*
 * Assembles the output card: a target block with the device menu and the pin button, and a volume
 * block with a header (title, info button, percentage, mute), the gain slider and a wrapped hint.
 * Each observed store value triggers sync, which snapshots the stores into an OutputCardState and
 * lets OutputVolumeModel set every widget's label, symbol and visibility. User actions go out
 * through OutputCardCalls, not to the stores directly. The only local state is showingHint_, and
 * renaming works from copies of the calls and the prompt.
 */
#include "ui/output/OutputVolumeSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/common/Fade.h"
#include "ui/common/StyledText.h"
#include "ui/common/SymbolButton.h"
#include "ui/common/prompt/ThemedPrompt.h"
#include "ui/common/TickedSlider.h"
#include "ui/output/model/EngineOutputCardCalls.h"
#include "ui/output/OutputDeviceMenu.h"
#include "ui/output/WrappedText.h"

namespace tembrel {

namespace {
// Qt reads the std::string as UTF-8.
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

OutputVolumeSection::OutputVolumeSection(std::shared_ptr<MasterVolumeStore> masterVolumeStore,
                                         std::shared_ptr<OutputDeviceStore> outputDeviceStore, Preferences& defaults,
                                         std::function<ThemeLook()> themeLook, QWidget* parent,
                                         std::shared_ptr<OutputCardCalls> calls, Prompt prompt)
    : QWidget(parent),
      master_(std::move(masterVolumeStore)),
      devices_(std::move(outputDeviceStore)),
      openCount_(OpenCount::shared(defaults)),
      calls_(std::move(calls)),
      themeLook_(std::move(themeLook)),
      prompt_(std::move(prompt)) {
    // Without injected calls, the default acts on the same device and master volume stores this
    // view observes.
    if (!calls_) calls_ = std::make_shared<EngineOutputCardCalls>(devices_, master_);
    if (!prompt_) {
        // Captures the themeLook function, not this, so the prompt can still run if the view is
        // gone. The look is read each time the prompt opens and falls back to the blue theme when
        // no function was given.
        prompt_ = [look = themeLook_](const OutputVolumeModel::RenamePrompt& p) {
            return ThemedPrompt::show(p.title, p.message, p.initialText, p.placeholder, p.saveTitle, p.resetTitle,
                                      look ? look() : ThemeLook::of(AppIconTheme::blue));
        };
    }

    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(0, 0, 0, 0);
    card->setSpacing(10);

    // Target block.
    auto* target = new QVBoxLayout;
    target->setSpacing(2);
    target->addWidget(new StyledText(tr("Target device"), systemFont(11), StyledText::Style::secondary, this));
    auto* menuRow = new QHBoxLayout;
    menuRow->setSpacing(6);
    // The menu calls back into choose, which handles the rename item here and passes every other
    // item to the model.
    deviceMenu_ = new OutputDeviceMenu([this](const OutputMenuItem& item) { choose(item); }, this);
    menuRow->addWidget(deviceMenu_);
    pin_ = new SymbolButton("pin", 12, 16, this);
    connect(pin_, &QAbstractButton::clicked, this, [this] { calls_->togglePinnedDefault(); });
    menuRow->addWidget(pin_);
    menuRow->addStretch(1);
    target->addLayout(menuRow);
    card->addLayout(target);

    // Volume block.
    auto* volume = new QVBoxLayout;
    volume->setSpacing(6);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new StyledText(tr("Output Volume"), systemFont(13, QFont::DemiBold), StyledText::Style::primary,
                                     this));
    info_ = new SymbolButton("info.circle", 12, 16, this);
    info_->setToolTip(qs(OutputVolumeModel::infoHelp()));
    connect(info_, &QAbstractButton::clicked, this, [this] {
        // Flipping the flag changes state(), and the sync that follows right away applies it to
        // the hint.
        showingHint_ = !showingHint_;
        sync();
    });
    header->addWidget(info_);
    header->addStretch(1);
    percentage_ = new StyledText({}, systemFont(11), StyledText::Style::secondary, this);
    percentage_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fixed at each sync to the current text's width, so the stretch before it takes up the rest
    // of the row.
    percentage_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    header->addWidget(percentage_);
    mute_ = new SymbolButton("speaker.wave.2.fill", 13, 16, this);
    // Mute toggles against the store's current value, not against the symbol the button shows.
    connect(mute_, &QAbstractButton::clicked, this, [this] { calls_->setMuted(!master_->isMuted().value()); });
    header->addWidget(mute_);
    volume->addLayout(header);
    slider_ = new TickedSlider(OutputVolumeModel::lowerGain, OutputVolumeModel::upperGain,
                              OutputVolumeModel::snapThreshold, [this](float v) { calls_->setGain(v); }, this);
    volume->addWidget(slider_);
    hint_ = new WrappedText(qs(OutputVolumeModel::hintText()), systemFont(10), StyledText::Style::secondary, this);
    volume->addWidget(hint_);
    card->addLayout(volume);

    // Every store publishes its current value at once: the first sync happens here.
    auto resync = [this](const auto&) { sync(); };
    subscriptions_.insert(devices_->availableDevices().sink(resync));
    subscriptions_.insert(devices_->selectedDeviceUID().sink(resync));
    subscriptions_.insert(devices_->defaultDeviceUID().sink(resync));
    subscriptions_.insert(devices_->systemDefaultOutputChanged().sink(resync));
    subscriptions_.insert(master_->gain().sink(resync));
    subscriptions_.insert(master_->isMuted().sink(resync));
    subscriptions_.insert(openCount_->value().sink(resync));
}

// Cancelled first, so no store publishes into a view whose widgets are being torn down.
OutputVolumeSection::~OutputVolumeSection() { subscriptions_.cancelAll(); }

OutputCardState OutputVolumeSection::state() const {
    OutputCardState s;
    s.devices = devices_->availableDevices().value();
    s.selectedDeviceUID = devices_->selectedDeviceUID().value();
    s.defaultDeviceUID = devices_->defaultDeviceUID().value();
    // Set only when the store reports a target device ID; otherwise the field keeps
    // OutputCardState's default.
    if (auto id = devices_->targetDeviceID()) s.resolvedTargetUID = devices_->deviceUID(*id);
    s.targetPinnedAsDefault = devices_->isTargetPinnedAsDefault();
    s.gain = master_->gain().value();
    s.isMuted = master_->isMuted().value();
    s.openCount = openCount_->value().value();
    s.showingHint = showingHint_;
    return s;
}

void OutputVolumeSection::sync() {
    const OutputCardState s = state();
    deviceMenu_->sync(qs(OutputVolumeModel::menuLabel(s)), OutputVolumeModel::menuItems(s));
    pin_->setSymbol(OutputVolumeModel::pinSymbol(s));
    pin_->setEnabled(OutputVolumeModel::pinEnabled(s));
    pin_->setToolTip(qs(OutputVolumeModel::pinHelp(s)));
    info_->setVisible(OutputVolumeModel::showsInfoButton(s));
    info_->setSymbol(OutputVolumeModel::infoSymbol(s));
    percentage_->setText(qs(OutputVolumeModel::percentage(s)));
    // Done after setText so the size hint measures the new text.
    percentage_->setFixedWidth(percentage_->sizeHint().width());
    mute_->setSymbol(OutputVolumeModel::muteSymbol(s));
    slider_->setValue(s.gain);
    const bool hint = OutputVolumeModel::showsHint(s);
    // Before the card is first shown there is nothing to fade from.
    if (isVisible()) fadeVisible(hint_, hint);
    else hint_->setVisible(hint);
}

// Reports where the hint is headed, not what is on screen now, so it is already true at the start
// of a fade-in.
bool OutputVolumeSection::hintShown() const { return isFadingTowardsVisible(hint_); }

void OutputVolumeSection::choose(const OutputMenuItem& item) {
    // The rename item is handled here because it needs the prompt; every other item goes to the
    // model along with the calls.
    if (item.kind == OutputMenuItem::Kind::rename) return rename();
    OutputVolumeModel::choose(*calls_, item);
}

void OutputVolumeSection::rename() {
    const std::optional<OutputDevice> target = OutputVolumeModel::renameTarget(state());
    // No rename target means no prompt.
    if (!target) return;
    // The prompt runs a modal loop in which this view may be rebuilt or gone:
    // what the rename needs afterwards is held here, not read from this.
    const std::shared_ptr<OutputCardCalls> calls = calls_;
    const Prompt prompt = prompt_;
    const ThemedPromptResult result = prompt(OutputVolumeModel::renamePrompt(*target));
    // The result goes on whatever its kind, together with the UID read before the prompt opened.
    OutputVolumeModel::applyRename(*calls, target->uid, result);
}

}  // namespace tembrel
