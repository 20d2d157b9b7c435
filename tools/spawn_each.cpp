// Runs one program once for each answers file, one run after another, with
// standard input from that file and standard output to /dev/null: a loop of
// processes with no shell in it, so that what it costs is the program's own
// processes. Ends with status 1 at the first run that does not end with
// status 0.
//
//   spawn_each PROGRAM ANSWERS...
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s PROGRAM ANSWERS...\n", argv[0]);
    return 2;
  }
  char* programArgv[] = {argv[1], nullptr};
  for (int i = 2; i < argc; ++i) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, argv[i], O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    const bool started = posix_spawn(&pid, argv[1], &actions, nullptr,
                                     programArgv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "%s < %s did not end with status 0\n", argv[1],
                   argv[i]);
      return 1;
    }
  }
  return 0;
}
