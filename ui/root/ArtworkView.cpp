/*
 * Paints the icon theme's overlay artwork, looked up by name, into a fixed square frame. setTheme
 * maps a theme to its image name and repaints only on a change. paintEvent draws nothing while the
 * lookup gives a null icon.
 */
#include "ui/root/ArtworkView.h"

#include <QIcon>
#include <QPainter>

#include "app/appearance/AppImages.h"
#include "ui/common/SharedAppImage.h"

namespace tembrel {

std::string artworkName(AppIconTheme theme) {
    switch (theme) {
        case AppIconTheme::blue: return "Overlay-Blue";
        case AppIconTheme::green: return "Overlay-Green";
        case AppIconTheme::red: return "Overlay-Red";
    }
    // Reached only for a value outside the listed themes; it falls back to the constructor's
    // default artwork.
    return "Overlay-Blue";
}

ArtworkView::ArtworkView(int frame, QWidget* parent) : QWidget(parent), imageName_(artworkName(AppIconTheme::blue)) {
    setFixedSize(frame, frame);
}

void ArtworkView::setTheme(AppIconTheme theme) {
    const std::string name = artworkName(theme);
    // The same name means the same image, so no repaint is needed.
    if (name == imageName_) return;
    imageName_ = name;
    update();
}

void ArtworkView::paintEvent(QPaintEvent*) {
    const QIcon& image = sharedAppImage(imageName_);
    if (image.isNull()) return;
    // The icon keeps the image's aspect ratio, centred in the frame.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    image.paint(&painter, rect());
}

}  // namespace tembrel
