#include "ui/root/RootStyle.h"

#include <QScrollArea>

namespace tembrel {

ThemeLook rootThemeLook(const RootViewInputs& inputs) {
    return ThemeLook::current(inputs.iconManager.get(), inputs.appearanceStore.get());
}

ColorScheme effectiveColorScheme(const ThemeLook& look) { return look.preferredScheme.value_or(systemColorScheme()); }

void makeTransparent(QScrollArea* scroll) {
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
}

}  // namespace tembrel
