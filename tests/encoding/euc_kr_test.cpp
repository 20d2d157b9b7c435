#include "encoding/euc_kr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kajiyama::encoding {
namespace {

// 입력자료 in both encodings, and the banner's second code of 流 (EA FC),
// which is the compatibility ideograph U+F9CA.
constexpr std::string_view INPUT_EUC = "\xC0\xD4\xB7\xC2\xC0\xDA\xB7\xE1";
constexpr std::string_view INPUT_UTF8 = "입력자료";

TEST(EucKr, ConvertsHangulHanjaAndTheCompatibilityIdeograph) {
  EXPECT_EQ(eucKrToUtf8Lenient(INPUT_EUC), INPUT_UTF8);
  EXPECT_EQ(eucKrToUtf8Lenient("\xDA\xB2\xDF\xA3"), "梶山");
  EXPECT_EQ(eucKrToUtf8Lenient("\xEA\xFC"), "\xEF\xA7\x8A");  // U+F9CA
  EXPECT_EQ(eucKrToUtf8Lenient("\xA2\xC3"), "▣");
}

TEST(EucKr, LenientConversionPassesOtherBytesThrough) {
  struct Case {
    std::string_view euc;
    std::string_view shown;
  };
  const Case cases[] = {
      {"A B\r\n\f", "A B\r\n\f"},  // ASCII and control bytes
      {"\xFF", "\xFF"},            // not a lead byte
      {"\xC0", "\xC0"},            // a lead byte at the end
      {"\xC0"
       "A",
       "\xC0"
       "A"},                       // a lead byte before ASCII
      {"\xC0\xD4\xC0", "입\xC0"},  // a pair, then a lone lead
      {"\xA2\xF0", "\xA2\xF0"},    // a pair without a code
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eucKrToUtf8Lenient(c.euc), c.shown) << c.euc;
  }
}

TEST(EucKr, StrictConversionStopsAtTheFirstInvalidByte) {
  const Conversion good =
      eucKrToUtf8(std::string("AB") + std::string(INPUT_EUC));
  EXPECT_TRUE(good.ok());
  EXPECT_EQ(good.bytes, std::string("AB") + std::string(INPUT_UTF8));

  const Conversion bad = eucKrToUtf8(
      "A\xC0\xD4\xC0"
      "B");
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad.errorOffset, 3u);
  EXPECT_EQ(bad.bytes, "A입");
}

TEST(EucKr, Utf8ToEucKrAndBack) {
  // The names and units of the reports: 북 BA CF, 한 C7 D1, 강 B0 AD,
  // ㎢ A7 B4, ㎥ A7 A9, ▣ A2 C3, 서울 BC AD BF EF.
  const Conversion euc = utf8ToEucKr("북한강 (㎢) ㎥ ▣ 서울");
  ASSERT_TRUE(euc.ok());
  EXPECT_EQ(euc.bytes,
            "\xBA\xCF\xC7\xD1\xB0\xAD (\xA7\xB4) \xA7\xA9 \xA2\xC3 "
            "\xBC\xAD\xBF\xEF");
  EXPECT_EQ(eucKrToUtf8(euc.bytes).bytes, "북한강 (㎢) ㎥ ▣ 서울");

  // Hanja take two bytes each as well, and come back as they were.
  const Conversion hanja = utf8ToEucKr("梶山");
  ASSERT_TRUE(hanja.ok());
  EXPECT_EQ(hanja.bytes.size(), 4u);
  EXPECT_EQ(eucKrToUtf8(hanja.bytes).bytes, "梶山");
}

TEST(EucKr, Utf8WithoutACodeStopsAtItsCharacter) {
  struct Case {
    std::string_view utf8;
    std::size_t errorOffset;
  };
  const Case cases[] = {
      {"A\xF0\x9F\x98\x80", 1},  // an emoji has no KS X 1001 code
      {"AB똠", 2},               // a Hangul syllable outside the 2,350
      {"A\xC3\x28", 1},          // not UTF-8
      {"\xED\xA0\x80", 0},       // a surrogate
  };
  for (const Case& c : cases) {
    const Conversion result = utf8ToEucKr(c.utf8);
    EXPECT_EQ(result.errorOffset, c.errorOffset) << c.utf8;
  }
}

TEST(EucKr, Utf8Validity) {
  EXPECT_TRUE(isValidUtf8("plain ASCII"));
  EXPECT_TRUE(isValidUtf8("한탄강"));
  EXPECT_FALSE(isValidUtf8(INPUT_EUC));           // EUC-KR is not UTF-8
  EXPECT_FALSE(isValidUtf8("\xC0\x80"));          // an overlong NUL
  EXPECT_FALSE(isValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(isValidUtf8("\xE2\x82"));          // cut short
}

// Each byte that is no part of a well-formed sequence is one U+FFFD; the
// sequences around it are kept whole.
TEST(EucKr, ValidUtf8ReplacesEachStrayByte) {
  const std::string_view R = "\xEF\xBF\xBD";
  const struct {
    std::string_view bytes;
    std::string expected;
  } cases[] = {
      {"plain \x01 ASCII", "plain \x01 ASCII"},  // a control byte is UTF-8
      {"한탄강", "한탄강"},
      {"A\xFF", "A" + std::string(R)},
      {"\xE2\x82!", std::string(R) + std::string(R) + "!"},  // cut short
      {"\xC0\x80", std::string(R) + std::string(R)},         // overlong NUL
      {"\xED\xA0\x80", std::string(R) + std::string(R) + std::string(R)},
      {"\xF4\x90\x80\x80x",  // above U+10FFFF
       std::string(R) + std::string(R) + std::string(R) + std::string(R) + "x"},
      {"\xBC\xAD\xBF\xEF",  // EUC-KR 서울: no byte starts UTF-8
       std::string(R) + std::string(R) + std::string(R) + std::string(R)},
      {"\xEF\xBF\xBF\xF0\x9F\x98\x80", "\xEF\xBF\xBF\xF0\x9F\x98\x80"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validUtf8(c.bytes), c.expected) << c.bytes;
    EXPECT_TRUE(isValidUtf8(validUtf8(c.bytes)));
  }
}

// Pieces of one stream: what each piece shows, then what finish() shows.
TEST(EucKrStream, APairSplitBetweenPiecesStillConverts) {
  struct Case {
    std::vector<std::string_view> pieces;
    std::vector<std::string_view> shown;  // per piece, then finish()
    std::string_view what;
  };
  const Case cases[] = {
      {{"A\xC0",
        "\xD4"
        "B"},
       {"A", "입B", ""},
       "split after the lead byte"},
      {{"\xC0", "", "\xD4"}, {"", "", "입", ""}, "an empty piece in between"},
      {{"\xC0\xD4\xB7", "\xC2"}, {"입", "력", ""}, "a pair, then a split one"},
      {{"\xC0", "\r\n"}, {"", "\xC0\r\n", ""}, "a lead byte before CR LF"},
      {{"A\xC0"}, {"A", "\xC0"}, "a lead byte at the end of the stream"},
      {{"\xFF", "\xC0\xD4"}, {"\xFF", "입", ""}, "0xFF is no lead byte"},
      {{"\xA2",
        "\xF0"
        "A"},
       {"",
        "\xA2\xF0"
        "A",
        ""},
       "a pair without a code"},
      {{"\xD4", "\xB7\xC2"},
       {"", "韜", "\xC2"},
       "a held byte pairs with the next piece's first byte (D4 B7 is 韜)"},
  };
  for (const Case& c : cases) {
    EucKrToUtf8Stream stream;
    std::vector<std::string> shown;
    for (std::string_view piece : c.pieces)
      shown.push_back(stream.convert(piece));
    shown.push_back(stream.finish());
    EXPECT_EQ(shown, std::vector<std::string>(c.shown.begin(), c.shown.end()))
        << c.what;
    EXPECT_FALSE(stream.holding()) << c.what;
  }
}

}  // namespace
}  // namespace kajiyama::encoding
