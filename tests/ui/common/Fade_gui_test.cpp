/*
 * Checks the fade helpers on a child widget: fading in shows it at once, fading out keeps it shown
 * until finishFades ends the fade, and a fade back in before that wins.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "support/QtApplication.h"
#include "ui/common/Fade.h"

namespace tembrel {
namespace {

TEST(Fade, HidingCompletesWhenTheFadeEndsAndAReverseTakesOver) {
    test::qtApplication();
    QWidget root;
    auto* block = new QWidget(&root);
    // Hidden first, so the first fade in has to unhide it.
    block->hide();
    root.show();

    fadeVisible(block, true);
    EXPECT_FALSE(block->isHidden());
    EXPECT_TRUE(isFadingTowardsVisible(block));

    fadeVisible(block, false);
    EXPECT_FALSE(block->isHidden());  // still fading out
    EXPECT_FALSE(isFadingTowardsVisible(block));
    fadeVisible(block, true);  // opened again before the fade ended
    finishFades(&root);
    EXPECT_FALSE(block->isHidden());

    fadeVisible(block, false);
    finishFades(&root);
    EXPECT_TRUE(block->isHidden());
    fadeVisible(block, false);  // already heading there: nothing
    EXPECT_TRUE(block->isHidden());
}

}  // namespace
}  // namespace tembrel
