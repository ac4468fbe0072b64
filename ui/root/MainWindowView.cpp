#include "ui/root/MainWindowView.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/common/AppBackdrop.h"
#include "ui/header/EqualizerView.h"
#include "ui/root/ArtworkView.h"
#include "ui/root/MixerColumn.h"
#include "ui/root/RootHeader.h"
#include "ui/root/RootStyle.h"

namespace tembrel {

MainWindowView::MainWindowView(RootViewInputs inputs, std::shared_ptr<LevelMeterStore> levelMeterStore,
                               QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
    // Its least size is a hint only: on a short screen the window gives it less.
    // The view itself takes the first focus, so no control wears a focus ring on opening.
    setFocusPolicy(Qt::ClickFocus);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The header block stays in place while the cards scroll beneath it.
    auto* headerBlock = new QWidget(this);
    auto* headerLayout = new QVBoxLayout(headerBlock);
    headerLayout->setContentsMargins(24, 28, 24, 20);
    headerLayout->setSpacing(16);
    header_ = new RootHeader(RootHeader::window, inputs_.displayMode, inputs_.makeSettingsPanel,
                             {true, false, inputs_.onOpenSetup, inputs_.onRestartApp}, headerBlock);
    headerLayout->addWidget(header_);
    visualizer_ = new EqualizerView(std::move(levelMeterStore), rootThemeLook(inputs_).accent, barProfile, headerBlock);
    visualizer_->setFixedHeight(visualizerHeight);
    headerLayout->addWidget(visualizer_);
    stack->addWidget(headerBlock);

    scroll_ = new QScrollArea(this);
    makeTransparent(scroll_);
    column_ = new MixerColumn(inputs_, {16, 14, 20, 20}, [this] { return themeLook(); });
    scroll_->setWidget(column_);
    // The scroll area fills the widget it holds; the backdrop shows through instead.
    column_->setAutoFillBackground(false);
    stack->addWidget(scroll_, 1);

    auto restyleOn = [this](const auto&) { restyle(); };
    if (inputs_.iconManager) subscriptions_.insert(inputs_.iconManager->currentTheme().sink(restyleOn));
    if (inputs_.appearanceStore) subscriptions_.insert(inputs_.appearanceStore->mode().sink(restyleOn));
    restyle();
}

MainWindowView::~MainWindowView() { subscriptions_.cancelAll(); }

ThemeLook MainWindowView::themeLook() const { return rootThemeLook(inputs_); }

ColorScheme MainWindowView::effectiveColorScheme() const { return tembrel::effectiveColorScheme(themeLook()); }

void MainWindowView::restyle() {
    const ThemeLook look = themeLook();
    restyling_ = true;
    applyColorScheme(this, tembrel::effectiveColorScheme(look), look.accent);
    styleScrollIndicator(scroll_, tembrel::effectiveColorScheme(look));
    restyling_ = false;
    header_->artwork()->setTheme(look.theme);
    visualizer_->setAccentColor(look.accent);
    update();
}

void MainWindowView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Following the system: a new system palette recolours the view.
    if (event->type() == QEvent::ApplicationPaletteChange && !restyling_ && !themeLook().preferredScheme) restyle();
}

void MainWindowView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!focusWidget()) setFocus(Qt::OtherFocusReason);
}

void MainWindowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ThemeLook look = themeLook();
    AppBackdrop::paint(painter, rect(), tembrel::effectiveColorScheme(look), look.accent);
}

}  // namespace tembrel
