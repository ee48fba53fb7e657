#include "app/options.h"

#include "content/library.h"
#include "import/picture_import.h"

namespace bq {

std::string ValidateOptions(const Options& o) {
  if (o.levels && *o.levels < 1) return "--levels must be at least 1";
  if (o.frames && *o.frames < 1) return "--frames must be at least 1";
  if (o.width < 64 || o.height < 64 || o.width > 16384 || o.height > 16384)
    return "--size must be WxH with each side between 64 and 16384";
  if (o.testLevel && *o.testLevel < 0) return "--test-level must not be negative";
  if (!o.picture.empty() && LevelFileName(o.picture) != o.picture && !IsLibraryPath(o.picture))
    return "--picture takes the name of an imported picture (letters, digits, - and _) or a library "
           "picture (Library/<category>/<name>)";
  if (!o.picture.empty() && o.testLevel) return "--picture and --test-level each choose the level: give one";
  // Without a window nobody but the bot can play: such a run would never end.
  if (o.headless && !o.autoplay && (o.levels || !o.frames))
    return "--headless without --autoplay: nobody plays, so no level is ever completed "
           "(add --autoplay, or use --frames N alone)";
  if (o.holdComplete && !o.autoplay) return "--hold-complete holds the bot: add --autoplay";
  if (o.headless && !o.screenshot.empty()) return "--screenshot needs the window: leave out --headless";
  return {};
}

}  // namespace bq
