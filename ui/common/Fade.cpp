/*
 * Fades widgets in and out by animating a QGraphicsOpacityEffect attached to each widget. The
 * target is kept in a dynamic property, so a repeated request is ignored and a reversed one
 * restarts from the current opacity. Animations are named children of the widget, so a new fade
 * stops the old one and finishFades can find them.
 */
#include "ui/common/Fade.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace tembrel {

namespace {
constexpr int durationMs = 150;
constexpr const char* targetProperty = "tembrelFadeTarget";
constexpr const char* animationName = "tembrelFade";

QGraphicsOpacityEffect* effectOf(QWidget* widget) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        effect->setOpacity(1);
        widget->setGraphicsEffect(effect);
    }
    return effect;
}
}  // namespace

bool isFadingTowardsVisible(const QWidget* widget) {
    const QVariant target = widget->property(targetProperty);
    return target.isValid() ? target.toBool() : !widget->isHidden();
}

void fadeVisible(QWidget* widget, bool visible) {
    if (isFadingTowardsVisible(widget) == visible) return;
    widget->setProperty(targetProperty, visible);
    QGraphicsOpacityEffect* effect = effectOf(widget);
    for (auto* running : widget->findChildren<QPropertyAnimation*>(animationName, Qt::FindDirectChildrenOnly))
        running->stop();  // deletes itself

    // A hidden widget starts from 0 whatever the effect last held, so fading in after a finished
    // fade-out does not jump.
    const qreal from = widget->isHidden() ? 0.0 : effect->opacity();
    if (visible) widget->show();
    auto* fade = new QPropertyAnimation(effect, "opacity", widget);
    fade->setObjectName(animationName);
    fade->setDuration(durationMs);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    fade->setStartValue(from);
    fade->setEndValue(visible ? 1.0 : 0.0);
    if (!visible) {
        // The guard and the recheck stop a finished fade-out from hiding a widget that was deleted
        // or has since been asked to show again.
        QPointer<QWidget> guard(widget);
        QObject::connect(fade, &QPropertyAnimation::finished, widget, [guard] {
            if (guard && !isFadingTowardsVisible(guard)) guard->hide();
        });
    }
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void finishFades(QWidget* root) {
    for (auto* fade : root->findChildren<QPropertyAnimation*>(animationName))
        if (fade->state() == QAbstractAnimation::Running) fade->setCurrentTime(fade->totalDuration());
}

}  // namespace tembrel
