/*
 * Backs ApplicationIcon with the compiled-in images, setting a found image as the application-wide
 * default window icon.
 */
#include "app/appearance/QtApplicationIcon.h"

#include <QGuiApplication>

#include "app/appearance/AppImages.h"

namespace tembrel {

bool QtApplicationIcon::hasImage(const std::string& imageName) const { return hasAppImage(imageName); }

void QtApplicationIcon::setIcon(const std::string& imageName) {
    QGuiApplication::setWindowIcon(appImage(imageName));
}

}  // namespace tembrel
