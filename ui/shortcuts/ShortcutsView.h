#pragma once

#include <QWidget>
#include <map>
#include <memory>

#include "platform/core/Cancellable.h"
#include "ui/shortcuts/model/ShortcutsViewModel.h"

class QPushButton;

namespace tembrel {

class RecorderButton;
class SetupCard;
class SwitchToggle;

// The keyboard-shortcuts window's content: the master switch, one row per
// action with its recorder button, and Reset to Defaults. 460 points wide,
// tinted with the accent colour it was made with. Hiding it ends a
// recording.
class ShortcutsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int viewWidth = 460;

    // With no monitor factory, recordings listen to the whole application.
    ShortcutsView(HotKeyManager& hotKeys, AppSettings& settings, const QColor& accentColor,
                  KeyMonitorFactory installKeyMonitor = {}, std::function<void()> beep = {},
                  QWidget* parent = nullptr);
    ~ShortcutsView() override;

    ShortcutsViewModel& model() { return *model_; }
    SwitchToggle* enableToggle() const { return enable_; }
    RecorderButton* recorder(ShortcutAction action) const { return recorders_.at(action); }
    QWidget* rowsBox() const;
    qreal rowsOpacity() const;
    QPushButton* resetButton() const { return reset_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void syncLabels();
    void syncEnabled();

    std::unique_ptr<ShortcutsViewModel> model_;
    QColor accent_;
    SwitchToggle* enable_;
    SetupCard* box_;
    std::map<ShortcutAction, RecorderButton*> recorders_;
    QPushButton* reset_;
    CancellableBag subscriptions_;
};

}  // namespace tembrel
