/*
 * Lays out the final setup page as a vertically centred column. It holds a 56-point tinted check
 * mark, a single-line bold title and the closing text from setupReadyText, all centred
 * horizontally.
 */
#include "ui/setup/ReadyPage.h"

#include <QVBoxLayout>

#include "ui/common/SymbolIcon.h"
#include "ui/common/ViewTheme.h"
#include "ui/setup/model/SetupPageTexts.h"
#include "ui/setup/WrappingText.h"

namespace tembrel {

ReadyPage::ReadyPage(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addStretch(1);
    column->addWidget(new SymbolIcon("checkmark.circle.fill", 56, SymbolIcon::Style::tint, this), 0,
                      Qt::AlignHCenter);
    auto* title = new WrappingText(QStringLiteral("You're all set"), systemFont(26, QFont::Bold),
                                   WrappingText::Style::primary, this);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    title->setWordWrap(false);
    column->addWidget(title, 0, Qt::AlignHCenter);
    auto* text = new WrappingText(QString::fromStdString(setupReadyText()), systemFont(13),
                                  WrappingText::Style::secondary, this);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The 340-point cap makes the closing text wrap into a narrow centred block instead of
    // spanning the page.
    text->setMaximumWidth(340);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

}  // namespace tembrel
