/*
 * Converts the UTF-8 text and doubles every '&' for Qt titles.
 */
#include "ui/common/LiteralTitle.h"

namespace tembrel {

QString literalTitle(const std::string& text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace tembrel
