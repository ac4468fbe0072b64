/*
 * Builds the setup's features page inside a scrolling column, with three parts: a two-segment
 * display-mode picker with its caption, a card of switches taken from setupOptionRows, and a list
 * of tips. The picker and switches write straight to the bindings and stores passed in
 * SetupViewInputs. Each control is redrawn from a subscription to the published value, and those
 * subscriptions are kept in subscriptions_ for the page's lifetime. syncDisplayMode is the one
 * place where the picker and caption are set from the current mode.
 */
#include "ui/setup/FeaturesPage.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/common/ViewTheme.h"
#include "ui/setup/SegmentedPicker.h"
#include "ui/setup/SetupCard.h"
#include "ui/setup/SetupPieces.h"
#include "ui/setup/SwitchToggle.h"
#include "ui/setup/WrappingText.h"

namespace tembrel {

FeaturesPage::FeaturesPage(const SetupViewInputs& inputs, QWidget* parent)
    : QWidget(parent), displayMode_(inputs.displayMode) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    // makeScrollingPage must set column, because it is dereferenced next. Its parent widget is the
    // scrolled content, which parents every card below.
    outer->addWidget(makeScrollingPage(this, &column));
    QWidget* content = column->parentWidget();

    column->addWidget(makePageHeader(QStringLiteral("How you'd like it"),
                                     QStringLiteral("All optional — change any of these later in Settings."), content));

    // Where the program lives.
    auto* modeCard = new SetupCard(12, content);
    auto* modeColumn = new QVBoxLayout(modeCard);
    modeColumn->setContentsMargins(0, 0, 0, 0);
    modeColumn->setSpacing(8);
    modeColumn->addWidget(new WrappingText(QStringLiteral("Where Tembrel lives"), systemFont(15, QFont::Bold),
                                           WrappingText::Style::primary, modeCard));
    // Segment order is window, then menuBar. syncDisplayMode maps window to index 0 and any other
    // mode to 1, and the click handler looks up allAppDisplayModes by index, so that array's order
    // must match these titles.
    modePicker_ = new SegmentedPicker({QString::fromStdString(displayModeSegmentTitle(AppDisplayMode::window)),
                                       QString::fromStdString(displayModeSegmentTitle(AppDisplayMode::menuBar))},
                                      modeCard);
    modeColumn->addWidget(modePicker_);
    modeCaption_ = new WrappingText({}, systemFont(11), WrappingText::Style::secondary, modeCard);
    modeColumn->addWidget(modeCaption_);
    column->addWidget(modeCard);
    // The new mode is written through the binding's setter, if there is one, and then the picker
    // and caption are redrawn from the getter. With no setter the picker snaps back to the stored
    // mode.
    connect(modePicker_, &SegmentedPicker::selected, this, [this](int index) {
        if (displayMode_.set) displayMode_.set(allAppDisplayModes[static_cast<std::size_t>(index)]);
        syncDisplayMode();
    });
    // Redrawn whenever the mode publishes, so a change made elsewhere shows too.
    if (displayMode_.changes)
        subscriptions_.insert(displayMode_.changes->sink([this](const AppDisplayMode&) { syncDisplayMode(); }));
    else
        syncDisplayMode();

    // The feature switches, each bound to its store.
    auto* options = new SetupCard(12, content);
    auto* optionColumn = new QVBoxLayout(options);
    optionColumn->setContentsMargins(0, 0, 0, 0);
    optionColumn->setSpacing(12);
    // Each row gets one SwitchToggle, keyed by its option. A duplicate option would replace the
    // map entry, leaving the earlier switch shown but never bound.
    for (const SetupOptionRow& row : setupOptionRows()) {
        auto* toggle = new SwitchToggle;
        toggles_[row.option] = toggle;
        optionColumn->addWidget(makeOptionRow(QString::fromStdString(row.title), QString::fromStdString(row.caption),
                                              toggle, options));
    }
    column->addWidget(options);

    // bind looks up the switch with at(), which throws if setupOptionRows gave no row for that
    // option. setChecked does not emit clicked, so a value arriving from the store never loops
    // back into write.
    auto bind = [this](SetupOption option, const Published<bool>& property, std::function<void(bool)> write) {
        SwitchToggle* toggle = toggles_.at(option);
        // Clicks write the store; the store's value is shown without writing back.
        connect(toggle, &QAbstractButton::clicked, this, [write = std::move(write)](bool on) { write(on); });
        subscriptions_.insert(property.sink([toggle](bool on) { toggle->setChecked(on); }));
    };
    // A switch whose store is absent from inputs is still shown, but its clicks write nowhere and
    // nothing syncs it.
    if (auto login = inputs.launchAtLoginManager)
        bind(SetupOption::openAtLogin, login->isEnabled(), [login](bool on) { login->setIsEnabled(on); });
    if (AppSettings* settings = inputs.settings) {
        bind(SetupOption::lowerDuringCalls, settings->autoDuckEnabled(),
             [settings](bool on) { settings->setAutoDuckEnabled(on); });
        bind(SetupOption::showSoundControls, settings->showSoundControls(),
             [settings](bool on) { settings->setShowSoundControls(on); });
        bind(SetupOption::scrollOnIcon, settings->scrollToAdjust(),
             [settings](bool on) { settings->setScrollToAdjust(on); });
    }

    // Tips, without a card.
    auto* tips = new QWidget(content);
    auto* tipColumn = new QVBoxLayout(tips);
    tipColumn->setContentsMargins(0, 0, 0, 0);
    tipColumn->setSpacing(10);
    tipColumn->addWidget(new WrappingText(QStringLiteral("Also good to know"), systemFont(15, QFont::Bold),
                                          WrappingText::Style::primary, tips));
    for (const SetupTip& tip : setupTips())
        tipColumn->addWidget(
            makeTipRow(tip.symbol, QString::fromStdString(tip.title), QString::fromStdString(tip.text), tips));
    column->addWidget(tips);
    column->addStretch(1);
}

QString FeaturesPage::displayModeCaption() const { return modeCaption_->text(); }

void FeaturesPage::syncDisplayMode() {
    // With no getter the page shows window mode. The caption comes from the free function of the
    // same name, hence the namespace qualification that keeps this from calling the member.
    const AppDisplayMode mode = displayMode_.get ? displayMode_.get() : AppDisplayMode::window;
    modePicker_->setCurrentIndex(mode == AppDisplayMode::window ? 0 : 1);
    modeCaption_->setText(QString::fromStdString(tembrel::displayModeCaption(mode)));
}

}  // namespace tembrel
