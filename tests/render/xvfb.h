// A display for GL tests and benchmarks: when DISPLAY names no reachable X server, starts a
// private Xvfb (which picks a free display number itself) and points DISPLAY at it. The server
// is stopped when the process exits; it never resets between clients (a reset races the next
// window). Header-only so tests and benchmarks share it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace eng::testing {

inline pid_t& XvfbPid() {
  static pid_t pid = 0;
  return pid;
}

inline void StopXvfb() {
  pid_t pid = XvfbPid();
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XvfbPid() = 0;
  }
}

inline bool DisplayReachable(const char* display) {
  if (!display || display[0] != ':') return display && display[0];  // remote: trust it
  std::string socket = "/tmp/.X11-unix/X" + std::string(display + 1);
  size_t dot = socket.find('.', socket.rfind('X'));
  if (dot != std::string::npos) socket.resize(dot);
  struct stat st;
  return stat(socket.c_str(), &st) == 0;
}

// Empty on success, else why no display could be made. `screen` is the private server's screen
// (width x height x depth): room for the largest window to be opened.
inline std::string EnsureDisplay(const char* screen = "1280x1024x24") {
  if (DisplayReachable(std::getenv("DISPLAY"))) return "";
  if (XvfbPid() > 0) return "";
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    freopen("/dev/null", "w", stderr);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  struct pollfd p {
    fds[0], POLLIN, 0
  };
  while (poll(&p, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return "Xvfb did not start (is the xvfb package installed?)";
  }
  XvfbPid() = pid;
  std::atexit(StopXvfb);
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return "";
}

}  // namespace eng::testing
