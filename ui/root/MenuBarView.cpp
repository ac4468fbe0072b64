#include "ui/root/MenuBarView.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "ui/common/AppBackdrop.h"
#include "ui/common/FocusMark.h"
#include "ui/common/StyledText.h"
#include "ui/common/TextFit.h"
#include "ui/root/ArtworkView.h"
#include "ui/root/MixerColumn.h"
#include "ui/root/RootHeader.h"
#include "ui/root/RootStyle.h"

namespace tembrel {

namespace {
// A plain button of the footer: secondary text, no border.
class FooterButton : public QPushButton {
public:
    FooterButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
        setFont(systemFont(11));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override { return {textWidth(this, text()) + 4, fontMetrics().height() + 4}; }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme scheme = colorSchemeOf(this);
        QPainter painter(this);
        paintFocusMark(painter, this, 4);
        painter.setPen(isDown() || underMouse() ? primaryColor(scheme) : secondaryColor(scheme));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};
}  // namespace

MenuBarView::MenuBarView(RootViewInputs inputs, Options options, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      options_(std::move(options)),
      height_(options_.maxHeight, options_.onPreferredHeightChange) {
    if (!options_.quit) options_.quit = [] { QCoreApplication::exit(0); };
    // The view itself takes the first focus, so no control wears a focus ring on opening.
    setFocusPolicy(Qt::ClickFocus);

    // The content keeps the popover's width and its preferred height, at the top
    // of whatever the popover gives it; the backdrop fills the rest.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    frame_ = new QWidget(this);
    frame_->setFixedWidth(popoverWidth);
    outer->addWidget(frame_, 0, Qt::AlignTop | Qt::AlignHCenter);
    auto* stack = new QVBoxLayout(frame_);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    headerBlock_ = new QWidget(frame_);
    auto* headerLayout = new QVBoxLayout(headerBlock_);
    headerLayout->setContentsMargins(16, 16, 16, 12);
    header_ = new RootHeader(RootHeader::popover, inputs_.displayMode, inputs_.makeSettingsPanel,
                             {false, true, inputs_.onOpenSetup, inputs_.onRestartApp}, headerBlock_);
    headerLayout->addWidget(header_);
    headerBlock_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    stack->addWidget(headerBlock_);

    auto* footer = new QWidget;
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 2, 0, 0);
    footerRow->setSpacing(10);
    footerRow->addStretch(1);
    restart_ = new FooterButton(tr("Restart Tembrel"), footer);
    footerRow->addWidget(restart_);
    footerRow->addWidget(new StyledText(QStringLiteral("\u00b7"), systemFont(13), StyledText::Style::tertiary, footer));
    quit_ = new FooterButton(tr("Quit Tembrel"), footer);
    footerRow->addWidget(quit_);
    footerRow->addStretch(1);
    connect(restart_, &QPushButton::clicked, this, [this] {
        if (inputs_.onRestartApp) inputs_.onRestartApp();
    });
    connect(quit_, &QPushButton::clicked, this, [this] { options_.quit(); });

    scroll_ = new QScrollArea(frame_);
    makeTransparent(scroll_);
    column_ = new MixerColumn(inputs_, {14, 12, 16, 16}, [this] { return themeLook(); }, footer);
    scroll_->setWidget(column_);
    // The scroll area fills the widget it holds; the backdrop shows through instead.
    column_->setAutoFillBackground(false);
    stack->addWidget(scroll_, 1);

    // Any change of size inside the header or the column reaches these as a layout request.
    headerBlock_->installEventFilter(this);
    column_->installEventFilter(this);

    auto restyleOn = [this](const auto&) { restyle(); };
    if (inputs_.iconManager) subscriptions_.insert(inputs_.iconManager->currentTheme().sink(restyleOn));
    if (inputs_.appearanceStore) subscriptions_.insert(inputs_.appearanceStore->mode().sink(restyleOn));
    restyle();
    applyPreferredHeight();
}

MenuBarView::~MenuBarView() { subscriptions_.cancelAll(); }

ThemeLook MenuBarView::themeLook() const { return rootThemeLook(inputs_); }

ColorScheme MenuBarView::effectiveColorScheme() const { return tembrel::effectiveColorScheme(themeLook()); }

QSize MenuBarView::sizeHint() const { return {popoverWidth, static_cast<int>(std::ceil(preferredHeight()))}; }

void MenuBarView::restyle() {
    const ThemeLook look = themeLook();
    restyling_ = true;
    applyColorScheme(this, tembrel::effectiveColorScheme(look), look.accent);
    styleScrollIndicator(scroll_, tembrel::effectiveColorScheme(look));
    restyling_ = false;
    header_->artwork()->setTheme(look.theme);
    update();
}

void MenuBarView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange && !restyling_ && !themeLook().preferredScheme) restyle();
}

bool MenuBarView::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == headerBlock_ || watched == column_) &&
        (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show || event->type() == QEvent::Hide))
        scheduleMeasure();
    return QWidget::eventFilter(watched, event);
}

void MenuBarView::scheduleMeasure() {
    // A turn later: a layout pass never writes the heights it is laying out by.
    if (measurePending_) return;
    measurePending_ = true;
    QPointer<MenuBarView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->measurePending_ = false;
        self->measure();
    });
}

void MenuBarView::measure() {
    // From the size hints at the popover's width: the whole column with its
    // padding, not the part the scroll view shows.
    // A layout's height for a width leaves out the minimum heights of items
    // that do not wrap; the larger of the two is what the column needs.
    auto needed = [](const QWidget* w) {
        const int least = w->minimumSizeHint().height();
        return w->hasHeightForWidth() ? std::max(w->heightForWidth(popoverWidth), least) : std::max(w->sizeHint().height(), least);
    };
    const int header = needed(headerBlock_);
    const int content = needed(column_);
    height_.measured(header, content);
    applyPreferredHeight();
}

void MenuBarView::applyPreferredHeight() {
    const int h = static_cast<int>(std::ceil(preferredHeight()));
    if (frame_->height() == h && frame_->minimumHeight() == h) return;
    frame_->setFixedHeight(h);
    updateGeometry();
}

void MenuBarView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!focusWidget()) setFocus(Qt::OtherFocusReason);
    // Brings the program to the front even while another application is active.
    if (QWidget* w = window()) {
        w->raise();
        w->activateWindow();
    }
    scheduleMeasure();
}

void MenuBarView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ThemeLook look = themeLook();
    AppBackdrop::paint(painter, rect(), tembrel::effectiveColorScheme(look), look.accent);
}

}  // namespace tembrel
