#pragma once
// The soak run: the bot plays many levels in one process while this front
// end checks, after every level, that nothing was lost: the save file holds
// all 22 members and the advanced level, the analytics log one start and one
// complete per level in order, every pooled ball and reward label is back.
#include <string>
#include <vector>

#include "app/game_runner.h"

namespace bq {

class SoakFrontEnd : public FrontEnd, public LevelListener {
 public:
  void LevelCompleted(long long levelNumber) override;

  std::vector<std::string> failures;  // empty when every check held
  std::vector<long> residentKb;       // resident memory after each level
  int levels = 0;
};

}  // namespace bq
