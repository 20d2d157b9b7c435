#include "encoding/euc_kr.h"

#include <gtest/gtest.h>

#include <set>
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

// Codes at the edges of the rows and of the character set, each with its
// character: the last cells (second byte FE) and the codes added to
// KS X 1001 after its first edition.
TEST(EucKr, CodesAtTheEdgesOfTheTable) {
  struct Case {
    std::string_view euc;
    std::string_view utf8;
  };
  const Case cases[] = {
      {"\xA1\xA1", "\u3000"},  // the first code: IDEOGRAPHIC SPACE
      {"\xA1\xFE", "\uFFE2"},  // the end of row 1: FULLWIDTH NOT SIGN
      {"\xA2\xE6", "\u20AC"},  // EURO SIGN, added in 1998
      {"\xA2\xE7", "\u00AE"},  // REGISTERED SIGN, added in 1998
      {"\xA2\xE8", "\u327E"},  // CIRCLED HANGUL IEUNG U, added in 2002
      {"\xA3\xDC", "\uFFE6"},  // FULLWIDTH WON SIGN
      {"\xA3\xFE", "\uFFE3"},  // the end of row 3: FULLWIDTH MACRON
      {"\xA4\xD4", "\u3164"},  // HANGUL FILLER
      {"\xAC\xF1", "\u044F"},  // the last Cyrillic letter
      {"\xB0\xA1", "가"},      // the first Hangul syllable
      {"\xBC\xFE", "숭"},      // a syllable at the end of its row
      {"\xC8\xFE", "힝"},      // the last Hangul syllable
      {"\xCA\xA1", "伽"},      // the first Hanja
      {"\xFD\xFE", "詰"},      // the last Hanja, the last code of all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eucKrToUtf8Lenient(c.euc), c.utf8) << c.utf8;
    const Conversion utf8 = eucKrToUtf8(c.euc);
    EXPECT_TRUE(utf8.ok()) << c.utf8;
    EXPECT_EQ(utf8.bytes, c.utf8);
    const Conversion euc = utf8ToEucKr(c.utf8);
    EXPECT_TRUE(euc.ok()) << c.utf8;
    EXPECT_EQ(euc.bytes, c.euc) << c.utf8;
  }
}

// Every pair of bytes 0xA1 to 0xFE: 8,227 of them are characters (2,350
// Hangul syllables in rows B0 to C8, 4,888 Hanja in rows CA to FD and 989
// others in rows A1 to AC), each a different one, and each comes back to
// its pair; the others are no character, which the lenient conversion shows
// as the two bytes they are and the strict one stops at.
TEST(EucKr, EveryPairConvertsAndComesBackOrIsNoCharacter) {
  std::set<std::string> characters;
  int hangul = 0;
  int hanja = 0;
  for (int first = 0xA1; first <= 0xFE; ++first) {
    for (int second = 0xA1; second <= 0xFE; ++second) {
      const std::string pair = {static_cast<char>(first),
                                static_cast<char>(second)};
      const Conversion utf8 = eucKrToUtf8(pair);
      if (!utf8.ok()) {
        EXPECT_EQ(utf8.errorOffset, 0u);
        EXPECT_EQ(utf8.bytes, "");
        EXPECT_EQ(eucKrToUtf8Lenient(pair), pair);
        continue;
      }
      ASSERT_GE(utf8.bytes.size(), 2u) << first << " " << second;
      ASSERT_EQ(utf8SequenceLength(utf8.bytes), utf8.bytes.size())
          << first << " " << second;
      EXPECT_EQ(eucKrToUtf8Lenient(pair), utf8.bytes);
      const Conversion back = utf8ToEucKr(utf8.bytes);
      EXPECT_TRUE(back.ok());
      EXPECT_EQ(back.bytes, pair) << first << " " << second;
      characters.insert(utf8.bytes);
      if (first >= 0xB0 && first <= 0xC8) ++hangul;
      if (first >= 0xCA && first <= 0xFD) ++hanja;
    }
  }
  EXPECT_EQ(characters.size(), 8227u);
  EXPECT_EQ(hangul, 2350);
  EXPECT_EQ(hanja, 4888);
}

// Pairs of high bytes that are no character, in the lenient conversion:
// the first byte goes out as it is and the second may begin the next pair.
TEST(EucKr, LenientConversionOfPairsWithoutACharacter) {
  struct Case {
    std::string_view euc;
    std::string_view shown;
  };
  const Case cases[] = {
      {"\xC9\xA1", "\xC9\xA1"},            // row C9 is for the user's own codes
      {"\xFE\xFE", "\xFE\xFE"},            // and so is row FE
      {"\xA2\xE9\xB0\xA1", "\xA2欲\xA1"},  // A2 E9 is free; E9 B0 is 欲
      {"\xFE\xB0\xA1", "\xFE가"},          // FE alone, then B0 A1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(eucKrToUtf8Lenient(c.euc), c.shown) << c.euc;
  }
}

// The code points outside the table that still have EUC-KR bytes, and
// some that have none.
TEST(EucKr, Utf8OutsideTheTable) {
  struct Case {
    std::string_view utf8;
    std::string_view euc;
    std::size_t errorOffset;
  };
  const Case cases[] = {
      {"\u20A9", "\xA3\xDC", CONVERTED},  // WON SIGN: the full-width won
      {"\u0080", "\x80", CONVERTED},      // a C1 control: its own byte
      {"\u009F", "\x9F", CONVERTED},      // the last C1 control
      {"A\u00A0", "A", 1},                // NO-BREAK SPACE has no code
      {"A\U000E0001B", "AB", CONVERTED},  // a tag character: left out
      {"\U000E007F", "", CONVERTED},      // the last tag character
      {"A\U000E0080", "A", 1},            // unassigned, just after the tags
      {"\uFFFF", "", 0},                  // a noncharacter
  };
  for (const Case& c : cases) {
    const Conversion result = utf8ToEucKr(c.utf8);
    EXPECT_EQ(result.bytes, c.euc) << c.utf8;
    EXPECT_EQ(result.errorOffset, c.errorOffset) << c.utf8;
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
