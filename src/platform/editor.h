#pragma once
// Whether the game runs inside the engine's editor rather than on a device. There is no editor build on
// the desktop, so this is false unless a test sets it. The flag is the current engine's (Engine::isEditor).
namespace bq::Application {

bool isEditor();
void SetIsEditor(bool inEditor);

}  // namespace bq::Application
