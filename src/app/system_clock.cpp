/*
 * Gives the standard system clock's time in whole milliseconds since its epoch.
 */
#include "app/system_clock.h"

#include <chrono>

namespace bq {

int64_t SystemClock::UnixMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace bq
