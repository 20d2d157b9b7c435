// The console of the built program on a terminal: a pseudo-terminal in raw
// mode, so that what is read from its master side is exactly the bytes the
// program wrote to standard output. Without raw mode the terminal would turn
// each LF into CR LF (ONLCR) and echo the typed answers (ECHO), and the
// screen bytes could no longer be compared with the program's own bytes.
// Raw mode also leaves the typed LF as it is (no ICRNL) and hands the
// answers over without line editing (no ICANON); the program reads them
// line by line itself.
#ifdef _WIN32
#include <gtest/gtest.h>

TEST(TerminalConsole, NeedsPosix) {
  GTEST_SKIP()
      << "Not on Windows: these runs need a POSIX pseudo-terminal and fork.";
}
#else
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/expected_bytes.h"
#include "support/expected_console.h"
#include "support/program_run.h"
#include "support/test_data.h"

namespace kajiyama::testing {
namespace {

struct TerminalResult {
  std::string screen;  // every byte the program wrote to the terminal
  int status = -1;
  bool timedOut = false;
};

// Runs the built binary in `dir` on a raw pseudo-terminal (standard input,
// output and error alike) with LC_ALL=`locale`, types `input`, and reads the
// terminal until the program has closed it. A run that takes longer than
// 20 seconds is killed.
TerminalResult runOnTerminal(const TempDir& dir, std::string_view locale,
                             std::string_view input) {
  termios raw{};
  ::cfmakeraw(&raw);
  winsize size{};
  size.ws_row = 40;
  size.ws_col = 132;
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, &raw, &size);
  if (child < 0) throw std::runtime_error("forkpty failed");
  if (child == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    ::setenv("LC_ALL", std::string(locale).c_str(), 1);
    ::setenv("LANG", std::string(locale).c_str(), 1);
    char* argv[] = {const_cast<char*>(KAJIYAMA_BINARY), nullptr};
    ::execv(KAJIYAMA_BINARY, argv);
    ::_exit(127);
  }
  TerminalResult result;
  std::size_t written = 0;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char buffer[4096];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      ::kill(child, SIGKILL);
      break;
    }
    pollfd fd{master, POLLIN, 0};
    if (written < input.size()) fd.events |= POLLOUT;
    const int ready = ::poll(&fd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    if ((fd.revents & POLLOUT) != 0) {
      const ssize_t put =
          ::write(master, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
    }
    if ((fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) break;  // EIO: the program has closed the terminal
      result.screen.append(buffer, static_cast<std::size_t>(got));
    }
  }
  ::close(master);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.status =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// 철원 C3 B6 BF F8, 동송 B5 BF BC DB, 전곡 C0 FC B0 EE, 연천 BF AC C3 B5
const std::vector<std::string> HANTAN_STATIONS = {
    padded("CHEORWON \xC3\xB6\xBF\xF8", 40),
    padded("DONGSONG \xB5\xBF\xBC\xDB", 40), padded("GIMHWA", 40),
    padded("JEONGOK \xC0\xFC\xB0\xEE", 40),
    padded("YEONCHEON \xBF\xAC\xC3\xB5", 40)};

// The run of the example as EUC-KR bytes, with the answers typed at the
// prompts (the terminal doesn't echo in raw mode).
std::string hantanConsole() { return completeRunOutput(HANTAN_STATIONS); }

// The same text as a UTF-8 terminal shows it: each EUC-KR text of the run
// in its UTF-8 form, every other byte (the control bytes' CR LF, FF, BS
// among them) unchanged.
std::string hantanConsoleInUtf8() {
  struct Text {
    std::string_view euc;
    std::string_view utf8;
  };
  const Text texts[] = {
      {"(\xDA\xB2\xDF\xA3)\xE3\xD2\xBF\xA1 \xEB\xEE\xC7\xD1 "
       "\xEA\xFC\xF5\xF3\xCD\xD4 \xCD\xAA\xDF\xA9)",
       // 流 is the compatibility ideograph U+F9CA, EF A7 8A.
       "(梶山)式에 依한 \xEF\xA7\x8A出高 計算)"},
      {"\xC0\xD4\xB7\xC2\xC0\xDA\xB7\xE1", "입력자료"},
      {"\xC3\xE2\xB7\xC2\xC0\xDA\xB7\xE1", "출력자료"},
      {"\xC3\xB6\xBF\xF8", "철원"},
      {"\xB5\xBF\xBC\xDB", "동송"},
      {"\xC0\xFC\xB0\xEE", "전곡"},
      {"\xBF\xAC\xC3\xB5", "연천"},
  };
  std::string shown = hantanConsole();
  for (const Text& t : texts) {
    std::size_t at = shown.find(t.euc);
    if (at == std::string::npos) ADD_FAILURE() << "not in the run: " << t.utf8;
    for (; at != std::string::npos; at = shown.find(t.euc, at)) {
      shown.replace(at, t.euc.size(), t.utf8);
      at += t.utf8.size();
    }
  }
  return shown;
}

class TerminalConsole : public ::testing::Test {
 protected:
  void SetUp() override { dir_.write("hantan.dat", exampleFile("hantan.dat")); }
  TempDir dir_;
};

TEST_F(TerminalConsole, Utf8LocaleShowsTheTextsInUtf8) {
  const std::string expected = hantanConsoleInUtf8();
  const TerminalResult run =
      runOnTerminal(dir_, "C.UTF-8", "hantan.dat\nhantan.out\n");
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.screen, expected);
  EXPECT_EQ(run.status, 0);
  // The report is the same on every console.
  EXPECT_EQ(dir_.read("hantan.out"), exampleFile("hantan.out"));
}

TEST_F(TerminalConsole, OtherLocalesGetTheBytesAsTheyAre) {
  std::vector<std::string> locales = {"C", "POSIX"};
  // An EUC-KR locale where the system has one (localedef -i ko_KR -f EUC-KR
  // ko_KR.EUC-KR).
  if (std::setlocale(LC_CTYPE, "ko_KR.EUC-KR") != nullptr) {
    locales.push_back("ko_KR.EUC-KR");
  }
  std::setlocale(LC_CTYPE, "C");
  for (const std::string& locale : locales) {
    const TerminalResult run =
        runOnTerminal(dir_, locale, "hantan.dat\nhantan.out\n");
    ASSERT_FALSE(run.timedOut) << locale;
    EXPECT_EQ(run.screen, hantanConsole()) << locale;
    EXPECT_EQ(run.status, 0) << locale;
  }
}

TEST_F(TerminalConsole, NamesTypedInUtf8AreUsedAsTyped) {
  // A report name typed in UTF-8 on a UTF-8 terminal names the file with
  // those bytes; the failure message shows the name as typed as well.
  const TerminalResult run = runOnTerminal(dir_, "C.UTF-8", "없음.dat\n");
  ASSERT_FALSE(run.timedOut);
  const std::string banner = hantanConsoleInUtf8();
  const std::string prompt =
      "* ==========>  입력자료 ? (??.DAT)" + std::string(11, ' ');
  const std::size_t promptEnd = banner.find(prompt) + prompt.size();
  EXPECT_EQ(run.screen,
            banner.substr(0, promptEnd) +
                runTimeError("F6416", "OPEN", "없음.dat", "file not found"));
  EXPECT_EQ(run.status, 1);
}

TEST(PipedConsole, AUtf8LocaleChangesNothingOnAPipe) {
  TempDir dir;
  dir.write("hantan.dat", exampleFile("hantan.dat"));
  const char* previous = std::getenv("LC_ALL");
  const std::string saved = previous != nullptr ? previous : "";
  ::setenv("LC_ALL", "C.UTF-8", 1);
  const ProgramResult result = runProgram(dir, "hantan.dat\nhantan.out\n");
  if (previous != nullptr) {
    ::setenv("LC_ALL", saved.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
  EXPECT_EQ(result.output, hantanConsole());
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.status, 0);
}

}  // namespace
}  // namespace kajiyama::testing
#endif  // _WIN32
