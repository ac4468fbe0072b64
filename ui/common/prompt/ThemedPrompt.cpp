/*
 * Builds the prompt's frameless, application-modal panel around a ThemedPromptView, centres it on
 * the primary screen and runs it as a nested dialog loop while the main run loop is in its modal
 * mode. The view's callback stores its answer in a shared holder and ends the dialog, and run()
 * returns that answer. show() and inform() only fill the texts, inform() marking them as a notice.
 * The store-reading show() resolves the look, then calls the other show().
 */
#include "ui/common/prompt/ThemedPrompt.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

#include "platform/core/RunLoop.h"
#include "ui/common/prompt/ThemedPromptView.h"

namespace tembrel {

namespace {

// A frameless panel that the user moves by dragging its background.
class PromptPanel : public QDialog {
public:
    PromptPanel() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // Keeps the offset from the panel's top-left to the pointer, so the panel follows the
        // pointer without jumping.
        if (e->button() == Qt::LeftButton) dragOffset_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        // Moves only while a drag has begun and the left button is still held.
        if (dragOffset_ && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - *dragOffset_);
    }
    void mouseReleaseEvent(QMouseEvent*) override { dragOffset_.reset(); }

private:
    std::optional<QPoint> dragOffset_;
};

ThemedPrompt::Result run(ThemedPromptView::Texts texts, const ThemeLook& look) {
    using Result = ThemedPrompt::Result;
    // Starts as cancel, so a dialog that ends without the view's callback returns cancel.
    auto holder = std::make_shared<Result>(Result::cancel());
    // A new panel every time; nothing survives the call.
    auto panel = std::make_unique<PromptPanel>();
    panel->setWindowModality(Qt::ApplicationModal);
    // The panel takes the look's preferred scheme, or the system's when the look has none.
    applyColorScheme(panel.get(), look.preferredScheme.value_or(systemColorScheme()), look.accent);
    auto* layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    QDialog* dialog = panel.get();
    auto* view = new ThemedPromptView(std::move(texts), look,
                                      [holder, dialog](Result result) {
                                          // A later answer (a double click) replaces an earlier one.
                                          *holder = std::move(result);
                                          dialog->done(QDialog::Accepted);
                                      },
                                      panel.get());
    layout->addWidget(view);
    panel->adjustSize();
    // Without a primary screen the panel stays where Qt places it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area = screen->availableGeometry();
        panel->move(area.center() - QPoint(panel->width() / 2, panel->height() / 2));
    }
    {
        // The scope lives only for this block, so the modal mode covers exactly the dialog's event
        // loop.
        const RunLoopModeScope modal(RunLoop::main(), RunLoopMode::modal);
        panel->show();
        panel->raise();
        panel->activateWindow();
        panel->exec();
    }
    // The unique_ptr then deletes the panel and the view inside it when run() returns.
    panel->hide();
    return *holder;
}

}  // namespace

ThemedPrompt::Result ThemedPrompt::show(const std::string& title, const std::string& message,
                                        const std::string& initialText, const std::string& placeholder,
                                        const std::string& saveTitle, const std::optional<std::string>& resetTitle,
                                        const ThemeLook& look) {
    return run({title, message, initialText, placeholder, saveTitle, resetTitle}, look);
}

void ThemedPrompt::inform(const std::string& title, const std::string& message, const std::string& buttonTitle,
                          const ThemeLook& look) {
    ThemedPromptView::Texts texts{title, message, {}, {}, buttonTitle, std::nullopt};
    texts.notice = true;
    run(std::move(texts), look);
}

}  // namespace tembrel

namespace tembrel {

ThemedPrompt::Result ThemedPrompt::show(const std::string& title, const std::string& message,
                                        const std::string& initialText, const std::string& placeholder,
                                        const std::string& saveTitle, const std::optional<std::string>& resetTitle,
                                        const AppIconManager* icons, const AppearanceStore* appearance) {
    return show(title, message, initialText, placeholder, saveTitle, resetTitle, ThemeLook::current(icons, appearance));
}

}  // namespace tembrel
