/*
 * Implements the presets button and its pop-up. The button keeps title_ in step with the preset
 * store through two subscriptions, sizes itself to the title, and elides the title when squeezed.
 * A click builds a fresh QMenu from PresetsMenuModel::content, runs it in the tracking run-loop
 * mode, then deletes it. Menu actions hold only preset ids and a guarded pointer, and look the
 * preset up again when triggered. Apply, delete and save go through the shared MixerStoreCalls,
 * and save asks for a name through the prompt.
 */
#include "ui/mixer/PresetsMenu.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <utility>

#include "platform/core/RunLoop.h"
#include "ui/common/FocusMark.h"
#include "ui/common/LiteralTitle.h"
#include "ui/common/StyledText.h"
#include "ui/common/SymbolRegistry.h"
#include "ui/common/TextFit.h"
#include "ui/common/prompt/ThemedPrompt.h"

namespace tembrel {

namespace {
// These are the point size of the title, the side of the square glyph and the pixel gap between
// them; sizeHint, minimumSizeHint and paintEvent all lay out with these three.
constexpr double fontSize = 11;
constexpr double symbolSize = 12;
constexpr int gap = 4;
}  // namespace

PresetsMenu::PresetsMenu(const PresetStore& presetStore, std::shared_ptr<MixerStoreCalls> calls,
                         std::function<ThemeLook()> themeLook, Prompt prompt, QWidget* parent)
    : QAbstractButton(parent),
      presetStore_(presetStore),
      calls_(std::move(calls)),
      themeLook_(std::move(themeLook)),
      prompt_(std::move(prompt)) {
    setFont(systemFont(fontSize));
    setToolTip(QString::fromUtf8(PresetsMenuModel::helpText));
    // Its ideal width at most; a long preset name gives way and is elided.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    // The default prompt calls themeLook each time it opens and falls back to the blue look when
    // themeLook is empty.
    if (!prompt_) {
        prompt_ = [look = themeLook_](const PresetsMenuModel::SavePrompt& p) {
            return ThemedPrompt::show(p.title, p.message, p.initialText, p.placeholder, p.saveTitle, p.resetTitle,
                                      look ? look() : ThemeLook::of(AppIconTheme::blue));
        };
    }
    // The argument is ignored and both store values are read again, so whichever sink fires, the
    // title reflects the current pair. An unchanged title skips relayout and repaint.
    auto retitle = [this](auto&&) {
        const QString t =
            QString::fromStdString(PresetsMenuModel::title(presetStore_.presets().value(), presetStore_.activePresetID().value()));
        if (t == title_) return;
        title_ = t;
        updateGeometry();
        update();
    };
    subscriptions_.insert(presetStore_.presets().sink(retitle));
    subscriptions_.insert(presetStore_.activePresetID().sink(retitle));
    connect(this, &QAbstractButton::clicked, this, &PresetsMenu::openMenu);
}

// For a title 60 px wide, the width is 12 + 4 + 60 + 2 = 78, and the height is the larger of the
// line height and 12, plus 2.
QSize PresetsMenu::sizeHint() const {
    // The title never wraps; it is shown whole wherever the header has room.
    return {static_cast<int>(symbolSize) + gap + textWidth(this, title_) + 2,
            std::max(fontMetrics().height(), static_cast<int>(symbolSize)) + 2};
}

QSize PresetsMenu::minimumSizeHint() const {
    const QSize ideal = sizeHint();
    // Room for about eight characters of the title.
    const int least = static_cast<int>(symbolSize) + gap + 8 * fontMetrics().averageCharWidth() + 2;
    return {std::min(ideal.width(), least), ideal.height()};
}

void PresetsMenu::paintEvent(QPaintEvent*) {
    const ColorScheme scheme = colorSchemeOf(this);
    // Drawn in the stronger colour while pressed or hovered, and in the secondary colour
    // otherwise.
    const QColor c = isDown() || underMouse() ? primaryColor(scheme) : secondaryColor(scheme);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF glyph(0, (height() - symbolSize) / 2, symbolSize, symbolSize);
    paintFocusMark(painter, this, 4);
    SymbolRegistry::paint(painter, glyph, PresetsMenuModel::symbol, c);
    painter.setPen(c);
    // The text field starts after the glyph and gap; the title is elided to fit it.
    const QRect field(static_cast<int>(symbolSize) + gap, 0, width() - static_cast<int>(symbolSize) - gap, height());
    painter.drawText(field, Qt::AlignLeft | Qt::AlignVCenter, fittedText(this, title_, field.width()));
}

QMenu* PresetsMenu::buildMenu() {
    // A child that takes this view's colour scheme (popups do not by themselves).
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_WindowPropagation);
    menu->setPalette(palette());
    menu->setFont(systemFont(13));
    const std::vector<Preset>& presets = presetStore_.presets().value();
    const QColor checkColor = palette().color(QPalette::WindowText);
    // Each action checks self first, so a trigger arriving after this view is destroyed does
    // nothing.
    QPointer<PresetsMenu> self(this);
    // forDelete chooses between apply and delete. Captures by reference are used only while the
    // menu is being built.
    auto addPresetAction = [&](QMenu* into, const PresetsMenuItem& item, bool forDelete) {
        QAction* action = into->addAction(literalTitle(item.title));
        if (item.checked)
            action->setIcon(QIcon(SymbolRegistry::pixmap("checkmark", checkColor, QSizeF(14, 14), devicePixelRatioF())));
        // Preset items and delete-submenu children must carry an id; it is dereferenced without a
        // check.
        const Uuid id = *item.id;
        // Only the id is captured, so apply sends the store's copy as of the click. If that preset
        // is no longer in the store, nothing is sent.
        connect(action, &QAction::triggered, this, [self, id, forDelete] {
            if (!self) return;
            if (forDelete) return PresetsMenuModel::deletePreset(*self->calls_, id);
            // The preset as the store holds it now.
            for (const Preset& p : self->presetStore_.presets().value())
                if (p.id == id) return PresetsMenuModel::applyPreset(*self->calls_, Preset(p));
        });
    };
    for (const PresetsMenuItem& item : PresetsMenuModel::content(presets, presetStore_.activePresetID().value())) {
        switch (item.kind) {
            // Notes are shown as disabled items that cannot be chosen.
            case PresetsMenuItem::Kind::note: menu->addAction(literalTitle(item.title))->setEnabled(false); break;
            case PresetsMenuItem::Kind::preset: addPresetAction(menu, item, false); break;
            case PresetsMenuItem::Kind::divider: menu->addSeparator(); break;
            case PresetsMenuItem::Kind::save:
                connect(menu->addAction(literalTitle(item.title)), &QAction::triggered, this,
                        &PresetsMenu::saveCurrentLevels);
                break;
            case PresetsMenuItem::Kind::deleteSubmenu: {
                QMenu* sub = menu->addMenu(literalTitle(item.title));
                for (const PresetsMenuItem& child : item.children) addPresetAction(sub, child, true);
                break;
            }
        }
    }
    return menu;
}

void PresetsMenu::openMenu() {
    const QPointer<QMenu> menu(buildMenu());
    {
        // Timers of the default mode wait while the menu is tracked.
        const RunLoopModeScope tracking(RunLoop::main(), RunLoopMode::tracking);
        // Opens just below the button's bottom-left corner and blocks until the menu closes. The
        // inner block ends the tracking scope before the menu is deleted.
        menu->exec(mapToGlobal(QPoint(0, height())));
    }
    delete menu.data();  // none when this view went away meanwhile, taking its menu
}

void PresetsMenu::saveCurrentLevels() {
    // The prompt runs a modal loop in which this view may be rebuilt or gone:
    // everything the save needs afterwards is held here, not read from this.
    const std::shared_ptr<MixerStoreCalls> calls = calls_;
    const Prompt prompt = prompt_;
    PresetsMenuModel::saveCurrentLevels(*calls, prompt);
}

}  // namespace tembrel
