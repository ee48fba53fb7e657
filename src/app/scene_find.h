#pragma once
// Looking up components in the current engine's scene from a front end.
#include <vector>

#include "platform/engine.h"
#include "platform/object.h"

namespace bq {

// The first component of type T (depth first) that `match` accepts, on an
// active object unless `includeInactive`.
template <class T, class F>
T* FindInScene(F&& match, bool includeInactive = false) {
  T* found = nullptr;
  std::vector<GameObject*> stack;
  for (const auto& root : Engine::current().roots())
    if (root->sceneId() != 0) stack.push_back(root.get());
  while (!stack.empty() && !found) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (!includeInactive && !g->activeInHierarchy()) continue;
    if (T* c = g->GetComponent<T>(); c && match(*g, *c)) found = c;
    const Transform& t = g->transform();
    for (int i = 0; i < t.childCount(); ++i) stack.push_back(&t.GetChild(i).gameObject());
  }
  return found;
}

}  // namespace bq
