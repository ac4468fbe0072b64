#pragma once

#include <QString>
#include <string>

namespace tembrel {

// A title for a menu item, menu or button that shows the text as written:
// Qt reads '&' in such titles as the mark of a keyboard mnemonic, so names
// from other programs and from the user ("Rock & Roll") have it doubled.
QString literalTitle(const std::string& text);

}  // namespace tembrel
