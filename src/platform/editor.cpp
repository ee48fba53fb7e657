#include "platform/editor.h"

namespace bq::Application {

namespace {
bool inEditor = false;
}

bool isEditor() { return inEditor; }
void SetIsEditor(bool on) { inEditor = on; }

}  // namespace bq::Application
