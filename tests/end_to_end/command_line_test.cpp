// The program's two options, run as a process: --help and --version as the
// only argument show their text and end; in every other place they are file
// names like any other argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/expected_console.h"
#include "support/program_run.h"

namespace kajiyama::testing {
namespace {

const std::string USAGE =
    "Usage: kajiyama [FILE]...\n"
    "       kajiyama --help | --version\n"
    "\n"
    "Computes the monthly runoff of a river watershed from its monthly\n"
    "rainfall by the Kajiyama method and writes every stage as a report.\n"
    "\n"
    "It asks at the console for two file names: first the input data file\n"
    "(??.DAT), then the report file (??.OUT). A blank answer takes the next\n"
    "FILE of the command line instead; when none is left, it asks again.\n"
    "\n"
    "The report goes to the file named at the second prompt, which is\n"
    "created, or replaced from its first record on: EUC-KR text with CR LF\n"
    "line ends, one section per page. The console texts are EUC-KR too;\n"
    "a terminal whose character set is UTF-8 shows them in UTF-8.\n"
    "\n"
    "Exit status: 0 at the stop line, 1 after a failure message on standard\n"
    "error, 129, 131 or 132 after a floating-point fault.\n"
    "\n"
    "See kajiyama(1) and the user guide (docs/user-guide.md).\n";

TEST(CommandLine, HelpAndVersionAsTheOnlyArgument) {
  struct Case {
    std::string argument;
    std::string output;
  };
  const Case cases[] = {
      {"--help", USAGE},
      {"--version", "kajiyama " KAJIYAMA_TEST_VERSION "\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // Standard input is not read: an answer waiting there stays unread.
    const ProgramResult result = runProgram(dir, "x.dat\n", {c.argument});
    EXPECT_EQ(result.output, c.output) << c.argument;
    EXPECT_EQ(result.error, "") << c.argument;
    EXPECT_EQ(result.status, 0) << c.argument;
    EXPECT_FALSE(dir.exists("x.dat")) << c.argument;
  }
}

TEST(CommandLine, WithOtherArgumentsTheOptionsAreFileNames) {
  struct Case {
    std::vector<std::string> arguments;
    std::string name;  // the name the blank first answer opens
  };
  const Case cases[] = {
      {{"--version", "b.out"}, "--version"},
      {{"--help", "--version"}, "--help"},
      {{"a.dat", "--help"}, "a.dat"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const ProgramResult result = runProgram(dir, "\n", c.arguments);
    EXPECT_EQ(result.output, startAndFirstPrompt()) << c.name;
    EXPECT_EQ(result.error,
              runTimeError("F6416", "OPEN", c.name, "file not found"))
        << c.name;
    EXPECT_EQ(result.status, 1) << c.name;
  }
}

}  // namespace
}  // namespace kajiyama::testing
