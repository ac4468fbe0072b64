#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <optional>

class QWidget;

namespace tembrel {

// Keeps a top-level window, its frame included, inside the free area of the
// screen it opens on. A window keeps its designed size and is centred where
// that fits; where it does not, it is made smaller (its content scrolls) and
// moved inside. The rule holds again whenever the window is shown or brought
// forward, and once the window manager's frame becomes known (it is not
// before the window is first mapped), but a window the user moves is left
// where it is.
class WindowPlacement final : public QObject {
    Q_OBJECT
public:
    enum class Sizing { fixed, resizable };

    // Places a new window in the middle of the primary screen's free area at
    // `designed` size (the window's size hint when empty). A resizable
    // window's least size gives way to the screen too.
    static void place(QWidget* window, Sizing sizing, QSize designed = {});
    // Puts a placed window back inside the free area of its screen, where it
    // is when that fits.
    static void keepOnScreen(QWidget* window);

    // The frame for a window that wants `frame` on a screen whose free area is
    // `available`: cut to the area, centred or at `topLeft`, moved inside.
    static QRect frameWithin(QSize frame, std::optional<QPoint> topLeft, QRect available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowPlacement(QWidget* window, Sizing sizing, QSize designed);
    void fit(bool centred);
    QMargins frameMargins() const;
    // Whether the window manager has told this window its own frame yet.
    bool ownFrameKnown() const;

    QWidget* window_;
    Sizing sizing_;
    QSize designed_;
    QMargins fittedWith_;
    // Fitted with another window's frame: Qt then placed the window, not its
    // frame, where the frame was meant to go.
    bool fittedWithOwnFrame_ = false;
    // Framed by the window manager inside the free area since it was last shown:
    // from then on a move is the user's.
    bool settled_ = false;
    bool fitting_ = false;
};

}  // namespace tembrel
