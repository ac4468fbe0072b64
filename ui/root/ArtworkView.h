#pragma once

#include <QWidget>
#include <string>

#include "app/appearance/AppIconTheme.h"

namespace tembrel {

// The theme's artwork ("Overlay-Blue", "-Green" or "-Red"), fitted to its
// aspect ratio inside a square frame.
class ArtworkView : public QWidget {
    Q_OBJECT
public:
    ArtworkView(int frame, QWidget* parent = nullptr);

    void setTheme(AppIconTheme theme);
    const std::string& imageName() const { return imageName_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string imageName_;
};

// "Overlay-" followed by the theme's name with a capital first letter.
std::string artworkName(AppIconTheme theme);

}  // namespace tembrel
