#include "platform/java_bridge.h"

#include "platform/engine.h"

namespace bq {

// The bridge is the current engine's (Engine::java); with no engine there is none.
JavaBridge* Java() { return Engine::exists() ? Engine::current().java() : nullptr; }

void SetJavaBridgeForTests(JavaBridge* bridge) {
  if (Engine::exists()) Engine::current().SetJava(bridge);
}

}  // namespace bq
