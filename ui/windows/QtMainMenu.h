#pragma once

#include <QObject>
#include <QPointer>
#include <map>
#include <vector>

#include "app/ShellParts.h"
#include "ui/windows/AboutDialog.h"
#include "ui/windows/model/MainMenuModel.h"

class QAction;
class QMenuBar;
class QWidget;

namespace tembrel {



// The main menu on Linux: menus belong to windows here, so each of our
// windows gets a menu bar of its own, all sharing one set of actions (one
// shortcut each, never ambiguous). "Keyboard Shortcuts…", "Hide Tembrel" and
// "Quit Tembrel" work from any of our windows; the Edit items act on the
// focused text field, the Window items on the active window. A text field
// keeps Ctrl+H and Ctrl+M for itself.
class QtMainMenu final : public QObject, public MainMenu {
    Q_OBJECT
public:
    explicit QtMainMenu(QObject* parent = nullptr);
    ~QtMainMenu() override;

    // Makes the actions from the delegate's and starts giving every window
    // that is shown its menu bar. Only the first build counts.
    void build(MainMenuActions actions) override;

    // Gives a window its menu bar, once; a window without a layout, a
    // frameless one or one that is no plain window (a dialog, a tool window,
    // the popover) gets none, only the application-wide actions. Before build
    // nothing happens.
    void attachTo(QWidget* window);
    QMenuBar* menuBarOf(const QWidget* window) const;

    const std::vector<MainMenuSection>& sections() const { return sections_; }
    // Nullptr for a command the menu does not have.
    QAction* action(MainMenuCommand command) const;
    AboutDialog* aboutDialog() const { return about_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lendApplicationWideActions(QWidget* window);
    void perform(MainMenuCommand command);
    void showAbout();

    bool built_ = false;
    MainMenuActions delegateActions_;
    std::vector<MainMenuSection> sections_;
    std::map<MainMenuCommand, QAction*> actions_;
    QPointer<AboutDialog> about_;
};

}  // namespace tembrel
