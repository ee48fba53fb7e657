#pragma once
// A letter holder: shows one letter and remembers whether it was reached.
#include <string>

#include "platform/behaviour.h"
#include "platform/ui.h"

namespace bq {

class Holder : public Behaviour {
 public:
  bool reached = false;
  Ref<Text> alphabetTxt;
  bool finalHolder = false;

  bool Reached() const { return reached; }
  void SetReached(bool r) { reached = r; }
  bool FinalHolder() const { return finalHolder; }
  void SetAlphabet(const std::string& text) {
    if (alphabetTxt) alphabetTxt->text = text;
  }
  std::string GetAlphabet() const { return alphabetTxt ? alphabetTxt->text : std::string(); }
  void EnableAlphabetTxt(bool enable) {
    if (alphabetTxt) alphabetTxt->gameObject().SetActive(enable);
  }
};

}  // namespace bq
