/*
 * Encodes bytes as standard padded base64 and decodes only the canonical padded form, using a
 * 256-entry table built at compile time from the alphabet. Encoding packs each three bytes into a
 * 24-bit number and writes four 6-bit symbols; a tail of one or two bytes gets two or one '='.
 * Decoding rejects a length that is not a multiple of four, any byte outside the alphabet, and
 * stray bits in the last group.
 */
#include "platform/prefs/Base64.h"

#include <array>
#include <cstdint>

namespace tembrel {

namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet, '=' included, maps to -1, so padding anywhere but the counted
// tail is rejected.
constexpr std::array<std::int8_t, 256> decodingTable() {
    std::array<std::int8_t, 256> table{};
    for (auto& entry : table) entry = -1;
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr auto decoding = decodingTable();

}  // namespace

std::string base64Encode(const PreferenceData& bytes) {
    std::string out;
    // One group of four symbols per started group of three bytes: 5 bytes reserve 7 / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    // Example: "ab" leaves rest 2, n = 0x616200, whose 6-bit groups 24, 22, 8 give "YWI=".
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t n = std::uint32_t{bytes[i]} << 16;
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t n = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
        out += alphabet[(n >> 18) & 63];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<PreferenceData> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // Empty text gives padding 0 and an empty result; otherwise the size is at least 4, so
    // text[size - 2] exists.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;

    PreferenceData out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // Only the last group may be short: "YWI=" has 3 symbols and yields 2 bytes.
        const std::size_t symbols = last ? 4 - padding : 4;
        std::uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::int8_t v = 0;
            if (k < symbols) {
                v = decoding[static_cast<unsigned char>(text[i + k])];
                if (v < 0) return std::nullopt;
            }
            // Missing symbols shift in as zero bits, so the bytes present keep their positions in
            // n.
            n = (n << 6) | static_cast<std::uint32_t>(v);
        }
        out.push_back(static_cast<std::uint8_t>(n >> 16));
        if (symbols >= 3) out.push_back(static_cast<std::uint8_t>(n >> 8));
        if (symbols == 4) out.push_back(static_cast<std::uint8_t>(n));
        // Bits below the last full byte must be zero in the canonical form.
        if (symbols == 2 && (n & 0xFFFF) != 0) return std::nullopt;
        if (symbols == 3 && (n & 0xFF) != 0) return std::nullopt;
    }
    return out;
}

}  // namespace tembrel
