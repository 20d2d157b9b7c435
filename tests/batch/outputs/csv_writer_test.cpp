// CSV fields and numbers as the batch writes them.
#include "batch/outputs/csv_writer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>

namespace kajiyama::batch {
namespace {

TEST(CsvField, QuotesWhatASpreadsheetWouldSplitTrimOrRun) {
  const std::pair<std::string, std::string> cases[] = {
      {"CHEORWON 철원", "CHEORWON 철원"},
      {"", ""},
      {"A, B", "\"A, B\""},
      {"the \"north\" gauge", "\"the \"\"north\"\" gauge\""},
      {" 1990", "\" 1990\""},
      {"line\rend", "\"line\rend\""},
      // What a spreadsheet would run as a formula is shown as text.
      {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
      {"+1+1", "\"'+1+1\""},
      {"-2+3", "\"'-2+3\""},
      {"@SUM(A1)", "\"'@SUM(A1)\""},
      {"\t=1", "\"'\t=1\""},
      {"\r=1", "\"'\r=1\""},
      {"=", "\"'=\""},
      {"-", "\"'-\""},
      {"- 3", "\"'- 3\""},
      {"-1e", "\"'-1e\""},
      {"A=1", "A=1"},  // only the first byte starts a formula
      // Plain numbers stay numbers.
      {"-3.5", "-3.5"},
      {"+12", "+12"},
      {"-.5", "-.5"},
      {"-2001", "-2001"},
      {"-1.5e-3", "-1.5e-3"},
  };
  for (const auto& [text, field] : cases) {
    EXPECT_EQ(csvField(text), field) << text;
  }
}

TEST(ShortestFloat, FewestDigitsThatReadBackToTheSameFloat) {
  const std::pair<float, std::string> cases[] = {
      {0.1f, "0.1"},
      {0.0f, "0"},
      {-1.6658714f, "-1.6658714"},
      {1742.7412f, "1742.7412"},
      {1e-8f, "1e-08"},
      {3.0e38f, "3e+38"},
      {16777216.0f, "16777216"},
      {11500.402f, "11500.402"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(shortestFloat(value), text);
    float back = std::nanf("");
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(back, value) << text;
  }
}

}  // namespace
}  // namespace kajiyama::batch
