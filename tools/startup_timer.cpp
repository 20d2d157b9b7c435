// Times whole processes side by side on the largest input: the floor
// program (tools/largest_run_floor.c, the run's file calls and nothing
// else) and one or more builds of kajiyama, one after another in every
// round, in an order that rotates from round to round so that none always
// runs first. Prints the median, 10th and 90th percentile wall time of each
// and its peak resident set (at least that of this program, which the
// kernel counts for a child until its exec), and for each build the median,
// 10th and 90th percentile of its rounds' own ratios to the floor: a round
// that the host slows, slows both of its runs alike.
//
//   startup_timer ROUNDS MODE DIR FLOOR [LABEL=]KAJIYAMA...
//
// DIR holds largest.dat; every program runs in DIR and answers its two
// prompts with largest.dat and largest.out. MODE "fresh" removes
// largest.out before each run (outside the timing), so each run creates its
// report; "rerun" leaves the report of the run before, which each run then
// cuts.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Program {
  std::string label;
  std::string path;
  std::vector<double> micros;  // one a round, in round order
  long peakKilobytes = 0;
};

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 +
         static_cast<double>(t.tv_nsec) / 1e3;
}

// Runs `program` once; its wall time in microseconds. Ends this process
// when the program can't be started or does not end with status 0.
double runOnce(Program& program, const char* answersPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, answersPath, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {program.path.data(), nullptr};

  const double start = now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    std::perror("wait4");
    std::exit(2);
  }
  const double elapsed = now() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not end with status 0\n", argv[0]);
    std::exit(2);
  }
  program.peakKilobytes = std::max(program.peakKilobytes, usage.ru_maxrss);
  return elapsed;
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const std::size_t at = static_cast<std::size_t>(
      fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr,
                 "usage: %s ROUNDS fresh|rerun DIR FLOOR [LABEL=]KAJIYAMA...\n",
                 argv[0]);
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  const std::string mode = argv[2];
  const bool fresh = mode == "fresh";
  if (rounds < 1 || (!fresh && mode != "rerun")) {
    std::fprintf(stderr, "ROUNDS must be positive, MODE fresh or rerun\n");
    return 2;
  }
  if (chdir(argv[3]) != 0) {
    std::perror(argv[3]);
    return 2;
  }
  const char* answersPath = "answers.txt";
  {
    FILE* answers = std::fopen(answersPath, "wb");
    if (answers == nullptr) {
      std::perror(answersPath);
      return 2;
    }
    std::fputs("largest.dat\nlargest.out\n", answers);
    std::fclose(answers);
  }

  std::vector<Program> programs = {{"floor", argv[4], {}, 0}};
  for (int i = 5; i < argc; ++i) {
    const std::string given = argv[i];
    const std::size_t equals = given.find('=');
    if (equals == std::string::npos) {
      programs.push_back({given, given, {}, 0});
    } else {
      programs.push_back(
          {given.substr(0, equals), given.substr(equals + 1), {}, 0});
    }
  }
  const auto runRound = [&](int round, bool keep) {
    for (std::size_t i = 0; i < programs.size(); ++i) {
      const std::size_t at =
          (i + static_cast<std::size_t>(round)) % programs.size();
      Program& program = programs[at];
      if (fresh) unlink("largest.out");
      const double micros = runOnce(program, answersPath);
      if (keep) program.micros.push_back(micros);
    }
  };
  const int warmUp = std::max(3, rounds / 20);
  for (int round = 0; round < warmUp; ++round) runRound(round, false);
  for (int round = 0; round < rounds; ++round) runRound(round, true);

  std::printf("%d rounds, report %s\n", rounds,
              fresh ? "created by each run" : "cut by each rerun");
  std::printf("%-24s %10s %10s %10s %10s\n", "program", "median us", "p10 us",
              "p90 us", "peak RSS");
  for (const Program& program : programs) {
    std::printf("%-24s %10.1f %10.1f %10.1f %7ld KB\n", program.label.c_str(),
                percentile(program.micros, 0.5),
                percentile(program.micros, 0.1),
                percentile(program.micros, 0.9), program.peakKilobytes);
  }
  std::printf("%-24s %10s %10s %10s  (of the rounds' own ratios)\n",
              "over the floor", "median", "p10", "p90");
  const std::vector<double>& floor = programs[0].micros;
  for (std::size_t i = 1; i < programs.size(); ++i) {
    std::vector<double> ratios;
    for (std::size_t round = 0; round < floor.size(); ++round) {
      ratios.push_back(programs[i].micros[round] / floor[round]);
    }
    std::printf("%-24s %9.3fx %9.3fx %9.3fx\n", programs[i].label.c_str(),
                percentile(ratios, 0.5), percentile(ratios, 0.1),
                percentile(ratios, 0.9));
  }
  return 0;
}
