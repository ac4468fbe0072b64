#include "platform/desktop/WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace tembrel {

namespace {
// The frame last seen on one of our windows: a window not yet mapped has none
// of its own, and the window manager gives every window the same.
QMargins lastKnownFrame;
}  // namespace

void WindowPlacement::place(QWidget* window, Sizing sizing, QSize designed) {
    if (!window) return;
    auto* placement = window->findChild<WindowPlacement*>(QString(), Qt::FindDirectChildrenOnly);
    if (!placement) placement = new WindowPlacement(window, sizing, designed);
    placement->fit(true);
}

void WindowPlacement::keepOnScreen(QWidget* window) {
    if (!window) return;
    if (auto* placement = window->findChild<WindowPlacement*>(QString(), Qt::FindDirectChildrenOnly))
        placement->fit(false);
}

QRect WindowPlacement::frameWithin(QSize frame, std::optional<QPoint> topLeft, QRect available) {
    const QSize size = frame.boundedTo(available.size());
    QPoint at = topLeft.value_or(available.center() - QPoint((size.width() - 1) / 2, (size.height() - 1) / 2));
    at.setX(std::clamp(at.x(), available.left(), available.right() + 1 - size.width()));
    at.setY(std::clamp(at.y(), available.top(), available.bottom() + 1 - size.height()));
    return QRect(at, size);
}

WindowPlacement::WindowPlacement(QWidget* window, Sizing sizing, QSize designed)
    : QObject(window), window_(window), sizing_(sizing), designed_(designed) {
    window->installEventFilter(this);
}

QMargins WindowPlacement::frameMargins() const {
    const QWindow* handle = window_->windowHandle();
    const QMargins own = handle ? handle->frameMargins() : QMargins();
    if (!own.isNull()) lastKnownFrame = own;
    return own.isNull() ? lastKnownFrame : own;
}

bool WindowPlacement::ownFrameKnown() const {
    const QWindow* handle = window_->windowHandle();
    return handle && !handle->frameMargins().isNull();
}

void WindowPlacement::fit(bool centred) {
    // Resizing and moving the window below come back here as events.
    if (fitting_ || window_->isMaximized() || window_->isFullScreen()) return;
    fitting_ = true;
    const QScreen* screen = centred ? nullptr : QGuiApplication::screenAt(window_->frameGeometry().center());
    if (!screen) screen = centred ? QGuiApplication::primaryScreen() : window_->screen();
    if (!screen) {
        fitting_ = false;
        return;
    }
    const QRect available = screen->availableGeometry();
    const QMargins margins = frameMargins();
    const QSize room = available.size().shrunkBy(margins);
    const QSize designed = designed_.isValid() ? designed_ : window_->sizeHint();
    if (sizing_ == Sizing::fixed) {
        window_->setFixedSize(designed.boundedTo(room));
    } else {
        // The designed least size, or less where the screen has less room.
        window_->setMinimumSize(window_->minimumSizeHint().boundedTo(room));
        window_->resize((centred ? designed : window_->size()).boundedTo(room));
    }
    const QRect frame = frameWithin(window_->size().grownBy(margins),
                                    centred ? std::nullopt : std::optional(window_->pos()),
                                    available);
    // A top-level window's position (pos, move) is its frame's.
    window_->move(frame.topLeft());
    fittedWith_ = margins;
    fittedWithOwnFrame_ = ownFrameKnown();
    fitting_ = false;
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
            case QEvent::Show:
                settled_ = false;
                fit(false);
                break;
            case QEvent::Move:
            case QEvent::Resize:
                // The window manager framed the window: it was fitted without its frame,
                // or with a frame guessed from another window.
                if (frameMargins() != fittedWith_ || (!fittedWithOwnFrame_ && ownFrameKnown())) {
                    fit(false);
                } else if (!settled_ && ownFrameKnown()) {
                    // It may have put the frame, not the window, where the window was meant to go.
                    const QScreen* screen = window_->screen();
                    if (!screen || screen->availableGeometry().contains(window_->frameGeometry()))
                        settled_ = true;
                    else
                        fit(false);
                }
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tembrel
