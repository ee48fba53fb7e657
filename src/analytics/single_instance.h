#pragma once
// Internal to the analytics wrappers: the single-instance step they share.
#include <string>

#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"

namespace bq::detail {

// Run in Awake. When `instance` still refers to a live wrapper, writes a debug warning, destroys
// self's scene object and answers false: this copy must initialise nothing. Otherwise keeps self's
// object across scene loads, makes self the instance and answers true.
template <class T>
bool ClaimSingleInstance(T& self, Ref<T>& instance, const char* kind) {
  if (instance && instance.get() != &self) {
    Log::Debug("warning: " + std::string(kind) + " already exists; destroying the copy on '" + self.gameObject().name + "'");
    Destroy(&self.gameObject());
    return false;
  }
  DontDestroyOnLoad(self.gameObject());
  instance = &self;
  return true;
}

}  // namespace bq::detail
