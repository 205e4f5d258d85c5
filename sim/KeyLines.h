// The line of every key in a JSON text, by key path ("simulation.skill", "[1].model.demandTiers[0].fill"),
// so that an error found after parsing can name the line to look at. The JSON library keeps no
// positions once a document is parsed; this reads the text once more with a line-counting input.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace sixths::sim {

class KeyLines {
 public:
  // Text that does not parse gives an empty map (the parse error names its own line).
  [[nodiscard]] static KeyLines Of(std::string_view text);

  // The line (from 1) of path's key, or of the nearest enclosing key or list item when path itself
  // is not in the text (a missing key); 1 when nothing encloses it.
  [[nodiscard]] int LineOf(std::string_view path) const;

 private:
  std::map<std::string, int, std::less<>> lines_;
};

}  // namespace sixths::sim
