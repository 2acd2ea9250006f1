// Preloaded into the program before libfaketime: CLOCK_REALTIME, the system's time of day,
// reads the seconds written in the file KORVELIN_CLOCK_STEP_FILE (read at every call) more
// than it otherwise would, as after a time service has set the clock; every other clock is
// left as it is.
#include <dlfcn.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long stepSeconds() {
  const char* path = std::getenv("KORVELIN_CLOCK_STEP_FILE");
  if (path == nullptr) return 0;
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return 0;
  long seconds = 0;
  if (std::fscanf(file, "%ld", &seconds) != 1) seconds = 0;
  std::fclose(file);
  return seconds;
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, struct timespec* now) noexcept {
  static auto real =
      reinterpret_cast<int (*)(clockid_t, timespec*)>(dlsym(RTLD_NEXT, "clock_gettime"));
  const int result = real(clock, now);
  if (result == 0 && clock == CLOCK_REALTIME) now->tv_sec += stepSeconds();
  return result;
}
