/*
 * Frames the setup view in a window with title, close and minimize buttons only; a layout with no
 * margins or spacing lets the view fill it, and that layout is what lets the main menu give it a
 * bar.
 */
#include "ui/windows/SetupWindow.h"

#include <QVBoxLayout>

#include "ui/setup/SetupView.h"

namespace tembrel {

SetupWindow::SetupWindow(SetupViewInputs inputs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint) {
    setWindowTitle(QStringLiteral("Tembrel Setup"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    view_ = new SetupView(std::move(inputs), this);
    layout->addWidget(view_);
}

}  // namespace tembrel
