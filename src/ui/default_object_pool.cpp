/*
 * Keeps idle objects in a queue, taken from the front and returned to the back. InitPool fills it
 * once before use; Take gives null when the queue runs dry rather than cloning more, so callers
 * must check.
 */
#include "ui/default_object_pool.h"

#include "platform/ui.h"

namespace bq {

void DefaultObjectPool::InitPool() {
  if (!objectToPool) return;
  for (int i = 0; i < poolCapacity; ++i) {
    GameObject& clone = Instantiate(*objectToPool);
    clone.transform().SetParent(&transform(), true);
    queue.emplace_back(&clone);
    clone.SetActive(false);
  }
}

GameObject* DefaultObjectPool::Take() {
  while (!queue.empty()) {
    Ref<GameObject> go = queue.front();
    queue.pop_front();
    if (!go) continue;  // destroyed by someone else: skip it
    go->SetActive(true);
    return go.get();
  }
  return nullptr;
}

void DefaultObjectPool::Return(GameObject& go) {
  // Return each object once: duplicates are not checked, and a second entry would hand the same
  // object to two takers.
  queue.emplace_back(&go);
  go.transform().SetParent(&transform(), true);
  go.transform().SetLocalScale(Vector3::one());
  go.SetActive(false);
  if (auto* g = go.GetComponent<CanvasGroup>()) g->alpha = 1;
}

}  // namespace bq
