/*
 * Turns the menu model into one shared set of QActions and hangs them on windows as they appear.
 * build makes an action for each non-separator item, then installs an application-wide event
 * filter so that each later Show event sends its window through attachTo; windows already visible
 * at build time are attached directly. A plain window with a layout gets a QMenuBar filled with
 * the shared actions, remembered in a dynamic property; other windows get only the
 * application-wide actions so that their shortcuts stay live. Every triggered action goes through
 * perform, which calls the delegate's callbacks or acts on the focused widget or the active
 * window.
 */
#include "ui/windows/QtMainMenu.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ui/windows/AboutDialog.h"

namespace tembrel {

namespace {

// Dynamic property under which attachTo stores a window's bar; menuBarOf reads it back, so a
// second attach finds the bar and adds no other.
constexpr const char* menuBarProperty = "tembrelMenuBar";

// Commands that reach across windows: they work from any of ours, also from
// the popover and dialogs, which have no menu bar.
bool applicationWide(MainMenuCommand command) {
    // These three get Qt::ApplicationShortcut in build and are the only actions lent to windows
    // without a bar.
    return command == MainMenuCommand::keyboardShortcuts || command == MainMenuCommand::hide ||
           command == MainMenuCommand::quit;
}

// Maps each Edit command to the slot signature that perform checks with indexOfMethod; any other
// command gives nullptr.
const char* editSlot(MainMenuCommand command) {
    switch (command) {
        case MainMenuCommand::undo: return "undo()";
        case MainMenuCommand::cut: return "cut()";
        case MainMenuCommand::copy: return "copy()";
        case MainMenuCommand::paste: return "paste()";
        case MainMenuCommand::selectAll: return "selectAll()";
        default: return nullptr;
    }
}

// The widgets that keep Ctrl+H and Ctrl+M and that the Edit commands may act on; a null or
// non-widget object is no field.
bool isTextField(const QObject* object) {
    const auto* widget = qobject_cast<const QWidget*>(object);
    if (!widget) return false;
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// A bar goes only to a top-level Qt::Window that has a frame and a layout, since the bar is
// installed through QLayout::setMenuBar.
bool takesMenuBar(const QWidget* window) {
    return window->isWindow() && window->windowType() == Qt::Window &&
           !window->windowFlags().testFlag(Qt::FramelessWindowHint) && window->layout() != nullptr;
}

}  // namespace

QtMainMenu::QtMainMenu(QObject* parent) : QObject(parent) {}

QtMainMenu::~QtMainMenu() {
    // The filter is removed only while an application object still exists.
    if (qApp) qApp->removeEventFilter(this);
    // about_ is a QPointer, so a dialog already deleted elsewhere reads as null here and nothing
    // is deleted twice.
    delete about_;
}

void QtMainMenu::build(MainMenuActions actions) {
    // Later calls return at once, keeping the first delegate's callbacks and the sections made
    // from them.
    if (built_) return;
    built_ = true;
    delegateActions_ = std::move(actions);
    sections_ = mainMenuSections(delegateActions_.updatesAvailable);
    for (const MainMenuSection& section : sections_) {
        for (const MainMenuItem& item : section.items) {
            if (item.separator) continue;
            auto* action = new QAction(QString::fromStdString(item.title), this);
            // An item without a key gives empty text and so an empty QKeySequence, that is, no
            // shortcut.
            action->setShortcut(QKeySequence(QString::fromStdString(mainMenuShortcutText(item))));
            // A window shortcut fires only in the window holding the action; every bar shares this
            // one QAction, so each key is bound once.
            action->setShortcutContext(applicationWide(item.command) ? Qt::ApplicationShortcut : Qt::WindowShortcut);
            const MainMenuCommand command = item.command;
            // The command is captured by value, so each action sends its own command into perform.
            connect(action, &QAction::triggered, this, [this, command] { perform(command); });
            // attachTo looks actions up here with at(), so every non-separator item needs its
            // entry.
            actions_[command] = action;
        }
    }
    // Installed only after the map is complete, so the Show events reaching attachTo find every
    // action.
    qApp->installEventFilter(this);
    // Windows shown before build raised no Show event this filter saw, so they are attached here.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) attachTo(window);
}

void QtMainMenu::attachTo(QWidget* window) {
    // Before build there are neither actions nor sections to place.
    if (!built_ || !window || !window->isWindow()) return;
    if (!takesMenuBar(window)) {
        lendApplicationWideActions(window);
        return;
    }
    // attachTo is called both from the filter and by callers such as the window factory, so a
    // window that already has its bar is left as it is.
    if (menuBarOf(window)) return;
    auto* bar = new QMenuBar(window);
    for (const MainMenuSection& section : sections_) {
        QMenu* menu = bar->addMenu(QString::fromStdString(section.title));
        for (const MainMenuItem& item : section.items) {
            if (item.separator)
                menu->addSeparator();
            else
                menu->addAction(actions_.at(item.command));
        }
    }
    // Setting the bar through the layout keeps it above the content; takesMenuBar has checked that
    // the layout exists.
    window->layout()->setMenuBar(bar);
    // Stored as a QObject pointer so that menuBarOf can cast it back with qobject_cast.
    window->setProperty(menuBarProperty, QVariant::fromValue(static_cast<QObject*>(bar)));
}

void QtMainMenu::lendApplicationWideActions(QWidget* window) {
    // A shortcut counts only while a widget holding its action is visible:
    // without this, a tray user with only the popover open has none. Menus
    // would list the actions as items, and tooltips never take keys.
    if (qobject_cast<QMenu*>(window) || window->windowType() == Qt::ToolTip) return;
    // An action already on the window is skipped, so repeated Show events add nothing twice.
    for (const auto& [command, action] : actions_)
        if (applicationWide(command) && !window->actions().contains(action)) window->addAction(action);
}

QMenuBar* QtMainMenu::menuBarOf(const QWidget* window) const {
    // A window without the property yields a null QObject, which qobject_cast turns into nullptr.
    return window ? qobject_cast<QMenuBar*>(window->property(menuBarProperty).value<QObject*>()) : nullptr;
}

QAction* QtMainMenu::action(MainMenuCommand command) const {
    const auto found = actions_.find(command);
    return found == actions_.end() ? nullptr : found->second;
}

bool QtMainMenu::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees every object's Show event; only top-level windows go on to attachTo.
    if (event->type() == QEvent::Show) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->isWindow()) attachTo(widget);
    } else if (event->type() == QEvent::ShortcutOverride && isTextField(watched)) {
        // Ctrl+H and Ctrl+M edit text in a field that uses them: the key goes
        // to the field instead of hiding or minimizing.
        auto* key = static_cast<QKeyEvent*>(event);
        // Only Ctrl alone matches, so Ctrl+Shift+H still reaches the shortcut; accepting the
        // override makes Qt hand the key to the field as an ordinary key press.
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_H || key->key() == Qt::Key_M)) {
            key->accept();
            return true;
        }
    }
    // All other events pass on unchanged.
    return QObject::eventFilter(watched, event);
}

void QtMainMenu::perform(MainMenuCommand command) {
    switch (command) {
        case MainMenuCommand::about:
            showAbout();
            return;
        case MainMenuCommand::checkForUpdates:
            if (delegateActions_.checkForUpdates) delegateActions_.checkForUpdates();
            return;
        case MainMenuCommand::keyboardShortcuts:
            if (delegateActions_.showShortcuts) delegateActions_.showShortcuts();
            return;
        case MainMenuCommand::hide:
            // Every visible top-level widget is hidden, the popover and dialogs included.
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible()) window->hide();
            return;
        case MainMenuCommand::quit:
            // Not quit(): it asks the windows to close first, and the main
            // window refuses (it only hides).
            QCoreApplication::exit(0);
            return;
        case MainMenuCommand::close:
            // With no active window of ours the command does nothing.
            if (QWidget* window = QApplication::activeWindow()) window->close();
            return;
        case MainMenuCommand::minimize:
            if (QWidget* window = QApplication::activeWindow()) {
                // A window made without a minimize button (the keyboard-shortcuts window) stays.
                const Qt::WindowFlags flags = window->windowFlags();
                // Without CustomizeWindowHint the default title buttons apply, so only a
                // customized window lacking the minimize hint is refused; the setup window
                // minimizes, the keyboard-shortcuts window beeps.
                if (flags.testFlag(Qt::CustomizeWindowHint) && !flags.testFlag(Qt::WindowMinimizeButtonHint))
                    QApplication::beep();
                else
                    window->showMinimized();
            }
            return;
        case MainMenuCommand::undo:
        case MainMenuCommand::cut:
        case MainMenuCommand::copy:
        case MainMenuCommand::paste:
        case MainMenuCommand::selectAll: {
            QWidget* focus = QApplication::focusWidget();
            const char* slot = editSlot(command);
            // For a spin box only Select All acts; the other Edit commands are ignored.
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus)) {
                if (command == MainMenuCommand::selectAll) spin->selectAll();
                return;
            }
            // A null focus fails isTextField before focus is dereferenced; the widget's class must
            // also declare the slot.
            if (!isTextField(focus) || focus->metaObject()->indexOfMethod(slot) < 0) return;
            // invokeMethod takes the bare name, so the trailing "()" is dropped: "selectAll()"
            // with 11 characters becomes "selectAll" with 9.
            const QByteArray name(slot, static_cast<int>(qstrlen(slot)) - 2);
            QMetaObject::invokeMethod(focus, name.constData());
            return;
        }
    }
}

void QtMainMenu::showAbout() {
    // The dialog is made on first use and then reused; once it is deleted, QPointer resets about_
    // and the next call makes a new one.
    if (!about_) about_ = new AboutDialog();
    about_->show();
    about_->raise();
    about_->activateWindow();
}

}  // namespace tembrel
