// Preloaded into the program: every fdatasync, the journal's sync, takes
// KORVELIN_SLOW_SYNC_MS milliseconds longer, as on a slow USB stick or a busy laptop disk.
#include <dlfcn.h>
#include <cstdlib>
#include <ctime>

namespace {

void slowDown() {
  const char* given = std::getenv("KORVELIN_SLOW_SYNC_MS");
  const long ms = given != nullptr ? std::atol(given) : 0;
  if (ms <= 0) return;
  timespec delay{ms / 1000, (ms % 1000) * 1000000L};
  // The real clock's sleep: a faked clock must not stretch or freeze it.
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &delay, &delay) != 0) {
  }
}

}  // namespace

extern "C" int fdatasync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"));
  slowDown();
  return real(fd);
}
