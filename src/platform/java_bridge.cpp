#include "platform/java_bridge.h"

namespace bq {

namespace {
JavaBridge* installed = nullptr;
}

JavaBridge* Java() { return installed; }

void SetJavaBridgeForTests(JavaBridge* bridge) { installed = bridge; }

}  // namespace bq
