/*
 * Builds version 4 UUIDs from a per-thread 64-bit Mersenne Twister seeded from the system entropy
 * source, parses and prints the 36-character hyphenated text form, and hashes the 16 bytes with
 * FNV-1a. parse accepts hex digits in either case, and toString always writes upper case.
 */
#include "platform/core/Uuid.h"

#include <random>

namespace tembrel {

namespace {

std::mt19937_64& generator() {
    // One generator per thread, seeded fully from the system's entropy source.
    thread_local std::mt19937_64 gen = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return gen;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

Uuid Uuid::random() {
    Bytes bytes;
    auto& gen = generator();
    // Two 64-bit words fill the 16 bytes, each written lowest byte first.
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        std::uint64_t word = gen();
        for (std::size_t j = 0; j < 8; ++j) {
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
        }
    }
    // The high nibble of byte 6 holds the version number.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    // The top two bits of byte 8 become binary 10.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
    // Any length but 36 is rejected before a character is read, so the 32 hex digits exactly fill
    // the 16 bytes.
    if (text.size() != 36) return std::nullopt;
    Bytes bytes{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        int v = hexValue(text[i]);
        if (v < 0) return std::nullopt;
        // Bytes start at zero, so OR builds each byte: for "A1", 'A' gives 0xA0 on the even nibble
        // and '1' then gives 0xA1.
        bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (nibble % 2 == 0 ? v << 4 : v));
        ++nibble;
    }
    return Uuid(bytes);
}

std::string Uuid::toString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 produce the 8-4-4-4-12 grouping.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[bytes_[i] >> 4]);
        out.push_back(digits[bytes_[i] & 0x0F]);
    }
    return out;
}

}  // namespace tembrel

std::size_t std::hash<tembrel::Uuid>::operator()(const tembrel::Uuid& u) const noexcept {
    // FNV-1a over the bytes; random UUIDs are already well mixed.
    std::uint64_t h = 14695981039346656037ull;
    for (auto b : u.bytes()) {
        h = (h ^ b) * 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}
