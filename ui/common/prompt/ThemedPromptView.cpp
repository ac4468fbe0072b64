/*
 * Builds the prompt's content top to bottom in one vertical layout: artwork, title and message,
 * then, for a prompt, the text field and the optional reset link, and last the button row. Every
 * way of answering (the buttons, Return, Enter and Escape) goes through finish() to the onFinish
 * callback, which can run more than once. The field gets its initial text and the focus only on
 * the first show, so hiding and showing the view again keeps what was typed.
 */
#include "ui/common/prompt/ThemedPromptView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "ui/common/AdaptiveButton.h"
#include "ui/common/AppBackdrop.h"
#include "app/appearance/AppImages.h"
#include "ui/common/SharedAppImage.h"

namespace tembrel {

ThemedPromptView::ThemedPromptView(Texts texts, const ThemeLook& look,
                                   std::function<void(ThemedPromptResult)> onFinish, QWidget* parent)
    : QWidget(parent), texts_(std::move(texts)), look_(look), onFinish_(std::move(onFinish)) {
    // A fixed width makes the word-wrapped message decide the panel's height when the panel is
    // sized.
    setFixedWidth(panelWidth);
    // A notice has no field: the panel itself takes the keys.
    if (texts_.notice) setFocusPolicy(Qt::StrongFocus);
    const ColorScheme scheme = colorSchemeOf(this);

    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(14);
    stack->setContentsMargins(22, 28, 22, 22);

    auto* artwork = new QLabel(this);
    // The theme's artwork, its aspect ratio kept inside 48 × 48.
    artwork->setPixmap(sharedAppImage(overlayImageName(look_.theme)).pixmap(QSize(48, 48), devicePixelRatioF()));
    artwork->setAlignment(Qt::AlignCenter);
    artwork->setFixedSize(48, 48);
    stack->addWidget(artwork);

    auto* heading = new QVBoxLayout;
    heading->setSpacing(6);
    auto* title = new QLabel(QString::fromStdString(texts_.title), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(systemFont(15, QFont::Bold));
    auto* message = new QLabel(QString::fromStdString(texts_.message), this);
    message->setTextFormat(Qt::PlainText);
    message->setFont(systemFont(12));
    message->setWordWrap(true);
    QPalette secondary = message->palette();
    // The message gets the scheme's secondary colour through its palette's window-text role.
    secondary.setColor(QPalette::WindowText, secondaryColor(scheme));
    message->setPalette(secondary);
    heading->addWidget(title);
    heading->addWidget(message);
    stack->addLayout(heading);

    if (!texts_.notice) {
        field_ = new QLineEdit(this);
        field_->setPlaceholderText(QString::fromStdString(texts_.placeholder));
        field_->setFont(systemFont(13));
        stack->addWidget(field_);
    }

    // A notice shows no reset link even when a reset title is given.
    if (texts_.resetTitle && !texts_.notice) {
        resetButton_ = new QPushButton(QString::fromStdString(*texts_.resetTitle), this);
        resetButton_->setFlat(true);
        resetButton_->setFont(systemFont(11));
        resetButton_->setCursor(Qt::PointingHandCursor);
        // Drawn as bare text in the accent colour, with no border or padding, so it reads as a
        // link.
        resetButton_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; text-align: left; }")
                                        .arg(look_.accent.name()));
        connect(resetButton_, &QPushButton::clicked, this, [this] { finish(ThemedPromptResult::reset()); });
        stack->addWidget(resetButton_, 0, Qt::AlignLeft);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    // A notice has no Cancel button, and the loop below skips the null pointer.
    if (!texts_.notice) cancelButton_ = new AdaptiveButton(tr("Cancel"), false, ControlSize::large, this);
    saveButton_ = new AdaptiveButton(QString::fromStdString(texts_.saveTitle), true, ControlSize::large, this);
    for (AdaptiveButton* b : {cancelButton_, saveButton_}) {
        if (!b) continue;
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The buttons never take the focus, so it stays on the field, or on the view in a notice,
        // and Return and Escape reach the key handling.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b, 1);
    }
    if (cancelButton_)
        connect(cancelButton_, &QPushButton::clicked, this, [this] { finish(ThemedPromptResult::cancel()); });
    // In a notice answer() gives cancel, so the only button answers cancel.
    connect(saveButton_, &QPushButton::clicked, this, [this] { finish(answer()); });
    stack->addLayout(buttons);
}

void ThemedPromptView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (appeared_) return;
    appeared_ = true;
    // A notice focuses the view itself so its keys reach keyPressEvent().
    if (!field_) return setFocus(Qt::OtherFocusReason);
    // Filled on the first show only, so showing again does not overwrite what was typed.
    field_->setText(QString::fromStdString(texts_.initialText));
    field_->setFocus(Qt::OtherFocusReason);
}

ThemedPromptResult ThemedPromptView::answer() const {
    // The text is taken as typed, without trimming; an empty field still answers save, with an
    // empty string.
    return field_ ? ThemedPromptResult::save(field_->text().toStdString()) : ThemedPromptResult::cancel();
}

void ThemedPromptView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            finish(ThemedPromptResult::cancel());
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            finish(answer());
            return;
        default:
            // Any other key goes to the base class, which ignores it and lets it pass to the
            // parent.
            QWidget::keyPressEvent(event);
    }
}

void ThemedPromptView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The scheme is read again at each paint, so the backdrop follows a change of scheme.
    AppBackdrop::paint(painter, rect(), colorSchemeOf(this), look_.accent);
}

void ThemedPromptView::finish(ThemedPromptResult result) {
    // Without a callback the answer is dropped.
    if (onFinish_) onFinish_(std::move(result));
}

}  // namespace tembrel
