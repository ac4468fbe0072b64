/*
 * Checks Uuid in two ways. Random values print as 36 upper-case hex characters with hyphens at 8,
 * 13, 18 and 23, carry version 4 and the RFC 4122 variant in both text and bytes, and differ
 * across 200 draws. parse reads either case back to equal values with equal hashes and rejects any
 * text of another shape.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "platform/core/Uuid.h"

namespace tembrel {
namespace {

// Only '0'-'9' and 'A'-'F' pass, so a lower-case digit from toString fails the check.
bool isUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

TEST(UuidTest, RandomHasUpperCaseFormVersion4AndVariantBits) {
    std::unordered_set<Uuid> seen;
    for (int i = 0; i < 200; ++i) {
        const Uuid u = Uuid::random();
        const std::string text = u.toString();
        ASSERT_EQ(text.size(), 36u) << text;
        for (std::size_t j = 0; j < text.size(); ++j) {
            if (j == 8 || j == 13 || j == 18 || j == 23) {
                EXPECT_EQ(text[j], '-') << text;
            } else {
                EXPECT_TRUE(isUpperHex(text[j])) << text;
            }
        }
        // Index 14 is the first character of the third group, which is the high nibble of byte 6,
        // so it must read 4 to agree with the byte check below.
        EXPECT_EQ(text[14], '4') << text;
        // Index 19 begins the fourth group. With the top two bits of byte 8 set to 10, its first
        // hex digit can only be 8, 9, A or B.
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(u.bytes()[6] >> 4, 4);
        EXPECT_EQ(u.bytes()[8] & 0xC0, 0x80);
        seen.insert(u);
    }
    // 200 inserts leaving 200 entries means no two draws were equal under Uuid's hash and
    // equality.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UuidTest, TextRoundTripsAndParsesEitherCase) {
    const Uuid u = Uuid::random();
    EXPECT_EQ(Uuid::parse(u.toString()), u);

    const auto upper = Uuid::parse("0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F3");
    const auto lower = Uuid::parse("0a1b2c3d-4e5f-4a7b-8c9d-aebfc0d1e2f3");
    const auto mixed = Uuid::parse("0a1B2c3D-4e5F-4a7B-8c9D-AeBfC0d1E2f3");
    ASSERT_TRUE(upper && lower && mixed);
    EXPECT_EQ(*upper, *lower);
    EXPECT_EQ(*upper, *mixed);
    EXPECT_EQ(lower->toString(), "0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F3");
    // Bytes follow the text left to right: the first two hex digits become byte 0 and the last two
    // become byte 15.
    EXPECT_EQ(upper->bytes()[0], 0x0A);
    EXPECT_EQ(upper->bytes()[15], 0xF3);
    EXPECT_EQ(std::hash<Uuid>{}(*upper), std::hash<Uuid>{}(*lower));

    // Other versions and the nil UUID are valid text too.
    EXPECT_EQ(Uuid::parse("00000000-0000-0000-0000-000000000000"), Uuid());
    // parse checks only the shape: the third group here does not start with 4, and it is still
    // accepted.
    EXPECT_TRUE(Uuid::parse("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
}

TEST(UuidTest, RejectsMalformedText) {
    const char* cases[] = {
        "",
        "0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F",     // 35 characters
        "0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F30",   // 37 characters
        "0A1B2C3D4E5F4A7B8C9DAEBFC0D1E2F3",        // no hyphens
        "0A1B2C3D-4E5F-4A7B-8C9DAAEBFC0D1E2F3",    // hyphen replaced by a digit
        "0A1B2C3D-4E5F4-A7B-8C9D-AEBFC0D1E2F3",    // hyphen misplaced
        "0A1B2C3G-4E5F-4A7B-8C9D-AEBFC0D1E2F3",    // not hex
        "{0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F}",   // braces
        " 0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F",    // leading blank
        "0A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F ",    // trailing blank
        "+A1B2C3D-4E5F-4A7B-8C9D-AEBFC0D1E2F3",    // sign
        "0A1B2C3D_4E5F_4A7B_8C9D_AEBFC0D1E2F3",    // wrong separator
    };
    // Each must fail, whether its length, hyphen positions or hex digits are wrong or it carries
    // any extra character around the 36.
    for (const char* text : cases) {
        EXPECT_FALSE(Uuid::parse(text).has_value()) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace tembrel
