#include "app/Program.h"
#include "ui/shell/AppearancePalette.h"
#include "ui/shell/WidgetDisplayViews.h"

int main(int argc, char** argv) {
    tembrel::ProgramViews views;
    views.makeDisplayViews = [](const std::shared_ptr<tembrel::AppDelegate>& delegate,
                                std::shared_ptr<tembrel::ApplicationShell> application) {
        // The settings panel is not part of these views yet: the button opens nothing.
        return std::make_shared<tembrel::WidgetDisplayViews>(delegate, std::move(application), nullptr);
    };
    views.attach = [](const std::shared_ptr<tembrel::AppDelegate>& delegate) {
        // Lives as long as the process, like the delegate.
        new tembrel::AppearancePalette(delegate->appearanceStore(), delegate->appIconManager());
    };
    return tembrel::runProgram(argc, argv, views);
}
