#include "ui/root/SettingsButton.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/desktop/PopoverPlacement.h"
#include "ui/common/FocusMark.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/common/ViewTheme.h"

namespace tembrel {

namespace {
// The bordered circle's padding around the symbol's frame.
constexpr int borderPadding = 4;
// Below this a panel cut to the room beside its button is too short to use:
// it lies over the button instead.
constexpr int leastPanelHeight = 240;

// Tells its button when the popover goes away, however it was closed.
class HideWatcher : public QObject {
public:
    HideWatcher(QObject* parent, std::function<void()> onHide) : QObject(parent), onHide_(std::move(onHide)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) onHide_();
        return false;
    }

private:
    std::function<void()> onHide_;
};
}  // namespace

SettingsButton::SettingsButton(double glyphSize, int frame, SettingsPanelMaker makePanel, SettingsPanelInputs inputs,
                               QWidget* parent)
    : QAbstractButton(parent),
      glyphSize_(glyphSize),
      frame_(frame),
      makePanel_(std::move(makePanel)),
      inputs_(std::move(inputs)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(tr("Settings"));
    connect(this, &QAbstractButton::clicked, this, &SettingsButton::openSettings);
}

QSize SettingsButton::sizeHint() const {
    const int d = frame_ + 2 * borderPadding;
    return {d, d};
}

void SettingsButton::setShowingSettings(bool showing) {
    if (showing == showingSettings_) return;
    showingSettings_ = showing;
    if (showing && !popover_) {
        // A popup: the platform closes it on a click elsewhere.
        auto* popover = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
        popover->setAttribute(Qt::WA_DeleteOnClose);
        popover->setAttribute(Qt::WA_WindowPropagation);
        popover->setPalette(palette());
        auto* layout = new QVBoxLayout(popover);
        layout->setContentsMargins(0, 0, 0, 0);
        if (QWidget* panel = makePanel_(inputs_, popover)) layout->addWidget(panel);
        popover->installEventFilter(new HideWatcher(popover, [this] { setShowingSettings(false); }));
        // Its own size, not adjustSize's: that keeps a window within two
        // thirds of the screen, cutting a panel that fits.
        const QSize wanted = popover->sizeHint();
        // Below the button, or above it where there is no room below, and on
        // the screen's usable area whole: a short screen gets a shorter panel,
        // which scrolls.
        const QRect button(mapToGlobal(QPoint(0, 0)), size());
        QScreen* s = QGuiApplication::screenAt(button.center());
        if (!s) s = screen();
        const QRect frame = s ? panelFrame(wanted, button, s->availableGeometry(), leastPanelHeight)
                              : QRect(button.bottomLeft() + QPoint(0, 5), wanted);
        popover->resize(frame.size());
        popover->move(frame.topLeft());
        popover_ = popover;
        popover->show();
    } else if (!showing && popover_) {
        QWidget* popover = popover_;
        popover_ = nullptr;
        popover->close();
    }
    update();
}

void SettingsButton::openSettings() {
    // Without a panel there is nothing to show.
    if (makePanel_) setShowingSettings(true);
}

void SettingsButton::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = colorSchemeOf(this);
    const bool dark = scheme == ColorScheme::dark;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool pressed = isDown() || showingSettings_;
    painter.setBrush(dark ? QColor(255, 255, 255, pressed ? 60 : 38) : QColor(0, 0, 0, pressed ? 34 : 16));
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 28), 1));
    painter.drawEllipse(r);
    paintFocusMark(painter, this, width() / 2.0);
    const QColor color = underMouse() ? primaryColor(scheme) : secondaryColor(scheme);
    const QRectF glyph((width() - glyphSize_) / 2, (height() - glyphSize_) / 2, glyphSize_, glyphSize_);
    SymbolRegistry::paint(painter, glyph, "gearshape.fill", color);
}

}  // namespace tembrel
