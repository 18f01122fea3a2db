// peak_memory_probe FD COMMAND [ARGS...]
// Runs COMMAND as its child, writes the child's peak resident memory in KiB
// to file descriptor FD, then ends as the child did.
//
// The kernel's peak for a process counts what the process that created it
// had resident when it started another program: a child of a large test
// process inherits the test's figure.  This probe is small, so the peak of
// its child is the command's own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: peak_memory_probe FD COMMAND [ARGS...]\n", stderr);
    return 127;
  }
  const int report_fd = std::atoi(argv[1]);
  const pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    close(report_fd);
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 127;
  }
  dprintf(report_fd, "%ld\n", usage.ru_maxrss);
  close(report_fd);
  if (WIFSIGNALED(status)) {
    std::signal(WTERMSIG(status), SIG_DFL);
    std::raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
