/* A slow disk for kill tests: preloaded (LD_PRELOAD), it makes every fsync and fdatasync take
 * SLOW_FSYNC_MS milliseconds (default 200) longer before doing the real one. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

static void Delay(void) {
  const char* ms = getenv("SLOW_FSYNC_MS");
  long wait = ms ? strtol(ms, NULL, 10) : 200;
  if (wait <= 0) return;
  struct timespec t = {wait / 1000, (wait % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
}

int fsync(int fd) {
  static int (*real)(int) = NULL;
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  Delay();
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int) = NULL;
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  Delay();
  return real(fd);
}
