#include "platform/editor.h"

#include "platform/engine.h"

namespace bq::Application {

// The flag belongs to the current engine (Engine::isEditor).
bool isEditor() { return Engine::exists() && Engine::current().isEditor; }
void SetIsEditor(bool on) {
  if (Engine::exists()) Engine::current().isEditor = on;
}

}  // namespace bq::Application
