#pragma once
// Internal to the engine: calls into game code that must not take the frame
// down. An exception is a bug in the behaviour; it is logged, and the loop
// goes on with the next call.
#include "platform/internal/guard.h"
#include <exception>
#include <string>

#include "platform/log.h"
#include "platform/scene.h"

namespace bq::detail {

template <class F>
void Guarded(const char* what, Component& c, F&& f) {
  try {
    f();
  } catch (const std::exception& ex) {
    Log::Error(std::string(what) + " of '" + c.gameObject().name + "' threw: " + ex.what());
  } catch (...) {
    Log::Error(std::string(what) + " of '" + c.gameObject().name + "' threw something that is not an exception");
  }
}

}  // namespace bq::detail
