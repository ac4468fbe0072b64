#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tembrel {

// A 128-bit universally unique identifier. Text form: 36 characters, hex
// digits in groups of 8-4-4-4-12 separated by hyphens, written upper case.
class Uuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // The nil UUID (all zero).
    constexpr Uuid() = default;
    explicit constexpr Uuid(const Bytes& bytes) : bytes_(bytes) {}

    // A fresh random (version 4) UUID. Safe from any thread.
    static Uuid random();
    // Accepts the 36-character form with hex digits in either case; any
    // version and variant. Anything else gives nullopt.
    static std::optional<Uuid> parse(std::string_view text);

    // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper case.
    std::string toString() const;
    const Bytes& bytes() const { return bytes_; }

    friend bool operator==(const Uuid&, const Uuid&) = default;
    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    Bytes bytes_{};
};

}  // namespace tembrel

template <>
struct std::hash<tembrel::Uuid> {
    std::size_t operator()(const tembrel::Uuid& u) const noexcept;
};
