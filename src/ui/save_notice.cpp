/*
 * Asks storage for its reason every frame, but touches label and notice only when that text
 * changes.
 */
#include "ui/save_notice.h"

#include "platform/engine.h"
#include "platform/storage.h"

namespace bq {

void SaveNotice::Refresh() {
  std::string why = engine().storage().Unkept();
  if (why == shown_) return;
  shown_ = std::move(why);
  if (label) label->text = shown_;
  if (notice) notice->SetActive(!shown_.empty());
}

}  // namespace bq
