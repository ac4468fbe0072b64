#pragma once

#include <QKeyCombination>
#include <cstdint>
#include <optional>

namespace tembrel {

// Qt's keys against the X keysyms they stand for, both ways, from one table.

// The keysym of a Qt key: F keys, the named keys the recorder knows, and
// Latin-1 (a shifted US symbol gives the key it is typed with).
std::optional<std::uint32_t> keysymOfQtKey(int key);

// The Qt key a keysym types; keypad keys come with the keypad modifier.
std::optional<QKeyCombination> qtKeyOfKeysym(std::uint32_t keysym);

}  // namespace tembrel
