#pragma once
// UI model: the data the game's interface is made of; the front end draws it.
#include <string>

#include "platform/math.h"
#include "platform/scene.h"

namespace bq {

// A text label.
class Text : public Component {
 public:
  std::string text;
  Color color = Color::white();
  float fontSize = 36;
};

}  // namespace bq
