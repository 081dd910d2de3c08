// The host's atom table: each distinct string gets a 16-bit number, never reused.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "sdk/CoreTypes.h"

namespace viewer {

class AtomTable {
  public:
    ASAtom intern(const std::string& text);  // raises when the table is full
    bool find(const std::string& text, ASAtom* atom) const;
    const char* text(ASAtom atom) const;  // null for an unknown atom

  private:
    std::unordered_map<std::string, ASAtom> byText_;
    std::vector<std::string> texts_{std::string()};  // atom 0 is "no atom"
};

}  // namespace viewer
