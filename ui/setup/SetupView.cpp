/*
 * Assembles the setup window: a stack of five pages inside a fitting scroll area, with the
 * progress dots and a Back, Skip and main button row below, all driven by a SetupViewModel the
 * view owns. Button clicks only forward to the model. The model's step publisher calls syncStep,
 * which switches the page, lets only that page ask for height and refreshes the navigation row
 * from the model. syncLook pushes the theme's accent and the system colour scheme into the window,
 * the dots, the permissions page and the welcome artwork whenever the theme or the application
 * palette changes.
 */
#include "ui/setup/SetupView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/appearance/AppImages.h"
#include "ui/common/AdaptiveButton.h"
#include "ui/common/FittingScrollArea.h"
#include "ui/common/ViewTheme.h"
#include "ui/setup/FeaturesPage.h"
#include "ui/setup/PermissionsPage.h"
#include "ui/setup/PersonalizePage.h"
#include "ui/setup/ProgressDots.h"
#include "ui/setup/ReadyPage.h"
#include "ui/setup/SetupPieces.h"
#include "ui/setup/WelcomePage.h"

namespace tembrel {

// model_ reads from inputs_, which works because inputs_ is declared, and therefore initialised,
// before model_; the moved-from parameter must not be used after that.
SetupView::SetupView(SetupViewInputs inputs, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      model_(std::make_unique<SetupViewModel>(inputs_.startAtPermissions, inputs_.onFinish,
                                              inputs_.permissionSources)) {
    // Its designed height where the screen has room (see sizeHint); less
    // where it has not, and then the page scrolls above the navigation row.
    setFixedWidth(viewWidth);
    // The background comes from the palette that syncLook applies to the window.
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 28, 0, 28);
    column->setSpacing(0);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(28, 0, 28, 0);
    pages_ = new QStackedWidget(body);
    bodyLayout->addWidget(pages_);
    welcome_ = new WelcomePage(pages_);
    permissions_ = new PermissionsPage(*model_, pages_);
    features_ = new FeaturesPage(inputs_, pages_);
    personalize_ = new PersonalizePage(inputs_, pages_);
    // The order of insertion fixes each page's index, which must match rawValue of its
    // OnboardingStep, because syncStep selects pages and dots by that raw value.
    pages_->addWidget(welcome_);
    pages_->addWidget(permissions_);
    pages_->addWidget(features_);
    pages_->addWidget(personalize_);
    pages_->addWidget(new ReadyPage(pages_));
    // Stretch 1 gives the scroll area all the height left over after the bottom part, so on a
    // short screen only the page shrinks and scrolls.
    column->addWidget(new FittingScrollArea(body, this), 1);

    // The dots over the navigation row, 20 points below the page.
    auto* bottom = new QWidget(this);
    auto* bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(28, 20, 28, 0);
    bottomColumn->setSpacing(14);
    // The dots start without a valid accent colour; syncLook sets it.
    dots_ = new ProgressDots(setupDotCount, 0, QColor(), bottom);
    bottomColumn->addWidget(dots_, 0, Qt::AlignHCenter);
    auto* nav = new QHBoxLayout;
    nav->setSpacing(8);
    back_ = new AdaptiveButton(QStringLiteral("Back"), false, ControlSize::regular, bottom);
    skip_ = new PlainTintButton(QStringLiteral("Skip"), 13, bottom);
    main_ = new AdaptiveButton(QString(), true, ControlSize::regular, bottom);
    nav->addWidget(back_);
    nav->addStretch(1);
    nav->addWidget(skip_);
    nav->addSpacing(8);
    nav->addWidget(main_);
    bottomColumn->addLayout(nav);
    column->addWidget(bottom);

    // The handlers change only the model; what is shown changes when the step publisher calls
    // syncStep.
    connect(back_, &QPushButton::clicked, this, [this] { model_->goBack(); });
    connect(skip_, &QAbstractButton::clicked, this, [this] { model_->skip(); });
    connect(main_, &QPushButton::clicked, this, [this] { model_->pressMain(); });

    subscriptions_.insert(model_->step().sink([this](OnboardingStep) { syncStep(); }));
    // Without an icon manager there is no theme publisher, so the look is set once, with the blue
    // default.
    if (inputs_.iconManager)
        subscriptions_.insert(inputs_.iconManager->currentTheme().sink([this](AppIconTheme) { syncLook(); }));
    else
        syncLook();
}

// The destructor body runs before model_ is destroyed, so deleting pages_ here removes the pages
// while the model still exists, rather than leaving them to the child deletion in ~QWidget, which
// comes after the members are gone.
SetupView::~SetupView() {
    // The pages hold on to the model's permission objects: they go first.
    delete pages_;
}

QColor SetupView::themeColor() const {
    // Falls back to blue without an icon manager, the same default that syncLook uses.
    return accentQColor(inputs_.iconManager ? inputs_.iconManager->currentTheme().value() : AppIconTheme::blue);
}

QSize SetupView::sizeHint() const { return {viewWidth, viewHeight}; }

QWidget* SetupView::currentPage() const { return pages_->currentWidget(); }

void SetupView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, so onAppear runs only when the program itself shows the view.
    if (!event->spontaneous()) model_->onAppear();
}

void SetupView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The setup follows the system's colour scheme, whatever the appearance store holds.
    if (event->type() == QEvent::ApplicationPaletteChange) syncLook();
}

void SetupView::syncStep() {
    const OnboardingStep step = model_->step().value();
    pages_->setCurrentIndex(rawValue(step));
    // Only the page shown asks for room: a taller hidden one would make it scroll.
    for (int i = 0; i < pages_->count(); ++i) {
        const auto policy = i == rawValue(step) ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        pages_->widget(i)->setSizePolicy(QSizePolicy::Preferred, policy);
    }
    // The layout must recompute after the size-policy changes, or it keeps the previous page's
    // height.
    pages_->updateGeometry();
    const SetupNavigationRow row = model_->navigation();
    back_->setVisible(row.backShown);
    skip_->setVisible(row.skipShown);
    main_->setText(QString::fromStdString(row.mainTitle));
    // The new title can change the button's width, so its hint is refreshed for the navigation
    // row.
    main_->updateGeometry();
    dots_->setCurrent(rawValue(step));
}

void SetupView::syncLook() {
    // applyColorScheme changes palettes, which can deliver palette events back into changeEvent;
    // the flag makes such nested calls return at once.
    if (syncingLook_) return;
    syncingLook_ = true;
    const AppIconTheme theme = inputs_.iconManager ? inputs_.iconManager->currentTheme().value() : AppIconTheme::blue;
    const QColor accent = accentQColor(theme);
    // The whole window takes the palette, so its menu bar matches the page.
    applyColorScheme(window(), systemColorScheme(), accent);
    dots_->setAccentColor(accent);
    permissions_->setAccentColor(accent);
    welcome_->setTheme(theme);
    syncingLook_ = false;
}

}  // namespace tembrel
