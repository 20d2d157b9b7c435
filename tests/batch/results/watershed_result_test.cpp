// Texts of the run as the batch's outputs show them.
#include "batch/results/watershed_result.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kajiyama::batch {
namespace {

TEST(TextToUtf8, NamesAreTrimmedConvertedAndKeptValid) {
  auto text80 = [](std::string_view bytes, char fill) {
    records::Text80 text;
    text.fill(fill);
    std::copy(bytes.begin(), bytes.end(), text.begin());
    return text;
  };
  // 서울 is BC AD BF EF; FF is no byte of either encoding.
  EXPECT_EQ(textToUtf8(text80("  SEOUL \xBC\xAD\xBF\xEF", ' ')), "SEOUL 서울");
  EXPECT_EQ(textToUtf8(text80("A\xFF"
                              "B",
                              ' ')),
            "A\xEF\xBF\xBD"
            "B");
  EXPECT_EQ(textToUtf8(text80("", '\0')), "");
  // A cut inside a character: the lone first byte is not kept as it is.
  EXPECT_EQ(textToUtf8(text80("1990 \xBC\xAD", ' '), 6), "1990 \xEF\xBF\xBD");
}

}  // namespace
}  // namespace kajiyama::batch
