/*
 * Builds one mixer row for an audio process: a drag handle, the name, an optional own-device
 * label, a volume slider, a level text, and mute, pin and expand buttons. Below them sits an
 * options panel that is filled the first time the row is shown expanded. sync copies a process and
 * its AppRowModel into the widgets, and does nothing when isShowing reports the same process at
 * the same generation. User actions go to AppListController together with process_, the copy
 * stored by the last sync. The row also accepts the list's own drag payloads and reports entry and
 * drop to the controller.
 */
#include "ui/mixer/AppRowView.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/common/Fade.h"
#include "ui/common/SmallSlider.h"
#include "ui/common/StyledText.h"
#include "ui/common/SymbolButton.h"
#include "ui/common/SymbolIcon.h"
#include "ui/common/TickedSlider.h"
#include "ui/common/ViewTheme.h"
#include "ui/mixer/DragHandle.h"
#include "ui/mixer/DragPayload.h"
#include "ui/mixer/OutputPicker.h"
#include "ui/mixer/model/AppListController.h"

namespace tembrel {

namespace {
// Band sliders run in hundredths of a decibel: continuous for the user.
constexpr int bandScale = 100;
// The width a name keeps while its line is short of room.
constexpr int nameLeastWidth = 96;
}  // namespace

AppRowView::AppRowView(std::int32_t pid, AppListController& controller, std::function<void(std::int32_t)> onDragStart,
                       std::function<void(std::int32_t)> onExpandToggled, QWidget* parent)
    : QWidget(parent), pid_(pid), controller_(controller) {
    setAcceptDrops(true);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(6, 5, 6, 5);
    stack->setSpacing(8);

    auto* main = new QHBoxLayout;
    main->setSpacing(8);
    // The drag callback is moved into the handle's action and is called with this row's pid when
    // the handle starts a drag.
    handle_ = new DragHandle(1.0, [this, drag = std::move(onDragStart)] { drag(pid_); }, this);
    main->addWidget(handle_);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* nameLine = new QHBoxLayout;
    nameLine->setSpacing(6);
    name_ = new StyledText({}, systemFont(12.5), StyledText::Style::primary, this);
    name_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);  // hugs its text, elides when tight
    nameLine->addWidget(name_);
    device_ = new QWidget(this);
    auto* deviceLine = new QHBoxLayout(device_);
    deviceLine->setContentsMargins(0, 0, 0, 0);
    deviceLine->setSpacing(3);
    deviceLine->addWidget(new SymbolIcon("hifispeaker.fill", 10, SymbolIcon::Style::tint, device_));
    deviceName_ = new StyledText({}, systemFont(10), StyledText::Style::tint, device_);
    deviceLine->addWidget(deviceName_);
    device_->setToolTip(tr("This app plays through its own output device"));
    // The device label stays hidden until sync receives a model that has a device label.
    device_->hide();
    nameLine->addWidget(device_, 0);
    nameLine->addStretch(1);
    column->addLayout(nameLine);
    volume_ = new TickedSlider(AppRowModel::volumeLower, AppRowModel::volumeUpper, AppRowModel::snapThreshold,
                               [this](float v) { controller_.setVolume(process_, v); }, this);
    column->addWidget(volume_);
    main->addLayout(column, 1);

    level_ = new StyledText({}, systemFont(10), StyledText::Style::secondary, this);
    level_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    level_->setFixedWidth(32);
    main->addWidget(level_);

    mute_ = new SymbolButton("speaker.wave.2.fill", 11, 14, this);
    pin_ = new SymbolButton("pin", 11, 14, this);
    expand_ = new SymbolButton("chevron.down", 11, 14, this);
    for (SymbolButton* b : {mute_, pin_, expand_}) main->addWidget(b);
    connect(mute_, &QAbstractButton::clicked, this, [this] { controller_.toggleMute(process_); });
    connect(pin_, &QAbstractButton::clicked, this, [this] { controller_.togglePin(process_); });
    // Expansion goes through the list's callback rather than straight to the controller, so the
    // list can bump its generation and resync every row.
    connect(expand_, &QAbstractButton::clicked, this, [this, toggled = std::move(onExpandToggled)] { toggled(pid_); });
    stack->addLayout(main);

    options_ = new QWidget(this);
    // The panel starts empty and hidden; buildOptions fills it only when the row is first shown
    // expanded.
    options_->hide();
    stack->addWidget(options_);
}

// Called only from showOptions while picker_ is still null, and it sets picker_, so it runs once
// per row. Each band gets a slider and a value text, stored at the index given by the band's enum
// value.
void AppRowView::buildOptions() {
    auto* block = new QVBoxLayout(options_);
    block->setContentsMargins(41, 0, 0, 0);
    block->setSpacing(8);

    auto* outputLine = new QHBoxLayout;
    outputLine->setSpacing(6);
    auto* outputLabel = new StyledText(tr("Output"), systemFont(11), StyledText::Style::secondary, options_);
    outputLabel->setFixedWidth(46);
    outputLine->addWidget(outputLabel);
    picker_ = new OutputPicker(options_);
    picker_->setFont(systemFont(11));
    // activated is sent for the user's choices only, never for a programmatic update.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        // Ignores indices outside the entries the picker was last filled with.
        if (index < 0 || static_cast<std::size_t>(index) >= pickerEntries_.size()) return;
        // An entry without a uid is passed on as an empty optional.
        const std::optional<std::string> uid = pickerEntries_[static_cast<std::size_t>(index)].uid;
        controller_.setOutputDevice(process_, uid);
    });
    outputLine->addWidget(picker_, 1);
    block->addLayout(outputLine);

    soundControls_ = new QWidget(options_);
    auto* bands = new QVBoxLayout(soundControls_);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(8);
    // The ranges are in decibels: bass and treble run from −12 to 12, and voice from 0 to 9.
    // Multiplied by bandScale, bass becomes a slider range of −1200 to 1200.
    const struct {
        EQBand band;
        const char* label;
        int lower;
        int upper;
    } lines[] = {{EQBand::bass, "Bass", -12, 12}, {EQBand::treble, "Treble", -12, 12}, {EQBand::voice, "Voice", 0, 9}};
    for (const auto& l : lines) {
        // The band's enum value is its index into bandSliders_ and bandTexts_, so each band value
        // must fall within those arrays.
        const auto i = static_cast<std::size_t>(l.band);
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* label = new StyledText(tr(l.label), systemFont(11), StyledText::Style::secondary, soundControls_);
        label->setFixedWidth(46);
        line->addWidget(label);
        auto* slider = new SmallSlider(soundControls_);
        slider->setRange(l.lower * bandScale, l.upper * bandScale);
        slider->setFixedHeight(16);
        const EQBand band = l.band;
        // A slider value is divided by bandScale, so 350 is sent as 3.5 dB. valueChanged also
        // fires while the knob is dragged, so changes are sent continuously.
        connect(slider, &QSlider::valueChanged, this, [this, band](int v) {
            controller_.setEQBand(process_, band, static_cast<float>(v) / bandScale);
        });
        // Let go, the knob moves onto the value the row shows (the rounded one).
        connect(slider, &QSlider::sliderReleased, this, [this, slider, band] {
            // The value is read from process_.eq, so it is the band as of the last sync.
            const float shown = bandValue(process_.eq, band);
            // A non-finite value leaves the knob where the user released it.
            if (!std::isfinite(shown)) return;
            // Blocking signals keeps this correction from firing valueChanged and sending it back
            // to the controller.
            const QSignalBlocker quiet(slider);
            slider->setValue(static_cast<int>(std::lround(shown * bandScale)));
        });
        line->addWidget(slider, 1);
        auto* text = new StyledText({}, systemFont(10), StyledText::Style::secondary, soundControls_);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setFixedWidth(30);
        line->addWidget(text);
        bands->addLayout(line);
        bandSliders_[i] = slider;
        bandTexts_[i] = text;
    }
    reset_ = new QPushButton(tr("Reset sound"), soundControls_);
    reset_->setFlat(true);
    reset_->setFont(systemFont(11));
    reset_->setCursor(Qt::PointingHandCursor);
    connect(reset_, &QPushButton::clicked, this, [this] { controller_.resetSound(process_); });
    bands->addWidget(reset_, 0, Qt::AlignLeft);
    block->addWidget(soundControls_);
}

void AppRowView::sync(const AudioProcess& p, const AppRowModel& model, std::uint64_t generation) {
    // The list republishes every few seconds: an unchanged row costs nothing.
    if (isShowing(p, generation)) return;
    shownOnce_ = true;
    generation_ = generation;
    // Every control handler sends process_ to the controller, so it is replaced before any widget
    // is updated.
    process_ = p;

    // The row repaints only when the background kind changes.
    if (background_ != model.background) {
        background_ = model.background;
        update();
    }
    handle_->setIcon(p.icon);
    // After the text changes, the minimum width becomes the smaller of the name's size hint and 96
    // px. A name that wants 150 px can shrink to 96 px, while one that wants 60 px keeps all 60.
    name_->setText(QString::fromStdString(p.name));
    // Short of room, the device label gives way before the name does (a box
    // layout would take from both alike, leaving a short name nothing).
    name_->setMinimumWidth(std::min(name_->sizeHint().width(), nameLeastWidth));
    device_->setVisible(model.deviceLabel.has_value());
    if (model.deviceLabel) deviceName_->setText(QString::fromStdString(*model.deviceLabel));
    volume_->setValue(p.volume);
    level_->setText(QString::fromStdString(model.levelText));

    mute_->setSymbol(model.muteSymbol);
    mute_->setToolTip(QString::fromStdString(model.muteHelp));
    pin_->setSymbol(model.pinSymbol);
    pin_->setToolTip(QString::fromStdString(model.pinHelp));
    pin_->setEnabled(model.pinEnabled);
    expand_->setSymbol(model.expandSymbol);
    expand_->setToolTip(QString::fromStdString(model.expandHelp));

    // Whether the row is open comes from the controller, not from the model.
    const bool open = controller_.isExpanded(pid_);
    // The options are updated only while the row is open; a closed row keeps what it last showed.
    if (open) showOptions(model);
    fadeVisible(options_, open);
}

void AppRowView::showOptions(const AppRowModel& model) {
    // The panel is built on first use.
    if (!picker_) buildOptions();
    // The entries are rebuilt only when they change, so an open popup is left alone.
    if (model.pickerEntries != pickerEntries_) {
        // Blocking signals keeps clear and the refill from emitting the picker's index-change
        // signals.
        const QSignalBlocker quiet(picker_);
        picker_->clear();
        for (const PickerEntry& e : model.pickerEntries) picker_->addItem(QString::fromStdString(e.title));
        pickerEntries_ = model.pickerEntries;
    }
    // Setting the index only when it differs avoids touching a picker that already shows the right
    // entry.
    if (picker_->currentIndex() != model.selectedEntry) {
        const QSignalBlocker quiet(picker_);
        picker_->setCurrentIndex(model.selectedEntry);
    }

    // The sound controls hide when the model lists no bands.
    soundControls_->setVisible(!model.bands.empty());
    for (const BandLine& line : model.bands) {
        const auto i = static_cast<std::size_t>(line.band);
        QSlider* slider = bandSliders_[i];
        // A slider being dragged keeps its own position until the user lets go.
        if (!slider->isSliderDown() && std::isfinite(line.value)) {
            const QSignalBlocker quiet(slider);
            // For example, 3.456 dB becomes lround(345.6) = 346 on the slider.
            slider->setValue(static_cast<int>(std::lround(line.value * bandScale)));
        }
        bandTexts_[i]->setText(QString::fromStdString(line.valueText));
    }
    reset_->setVisible(model.showsReset);
    // The reset text takes the row's tint colour, which is read again on each call.
    QPalette tinted = reset_->palette();
    tinted.setColor(QPalette::ButtonText, tintOf(this));
    reset_->setPalette(tinted);
}

const QString& AppRowView::levelText() const { return level_->text(); }

// isVisible is also false while the row itself is off screen, so the text is empty then as well.
QString AppRowView::deviceLabelText() const { return device_->isVisible() ? deviceName_->text() : QString(); }

void AppRowView::paintEvent(QPaintEvent*) {
    // A clear background draws nothing, so whatever lies behind the row shows through.
    if (background_ == RowBackground::clear) return;
    QColor fill;
    // The accent background is the tint colour at 10% opacity; the other non-clear kind uses the
    // scheme's primary colour at 4%.
    if (background_ == RowBackground::accent) {
        fill = tintOf(this);
        fill.setAlphaF(0.1f);
    } else {
        fill = primaryColor(colorSchemeOf(this));
        fill.setAlphaF(0.04f);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The fill is a rounded rectangle with a 6 px corner radius covering the whole row.
    shape.addRoundedRect(rect(), 6, 6);
    painter.fillPath(shape, fill);
}

void AppRowView::dragEnterEvent(QDragEnterEvent* event) {
    // Payloads other than the list's own are ignored, so the row is not a drop target for them.
    if (!isOwnDrag(event->mimeData())) return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Accepting the drag also reports this row's pid to the controller as the one the drag is now
    // over.
    controller_.appRowDropEntered(pid_);
}

void AppRowView::dragMoveEvent(QDragMoveEvent* event) {
    // Each move accepts again with a move action, so the drop stays allowed everywhere over the
    // row.
    if (!isOwnDrag(event->mimeData())) return event->ignore();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void AppRowView::dropEvent(QDropEvent* event) {
    if (!isOwnDrag(event->mimeData())) return event->ignore();
    // No pid is passed here; the controller only has the pid last given to appRowDropEntered.
    controller_.appRowPerformDrop();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

}  // namespace tembrel
