// Settings section "kit": values the kit's helpers take from the application rather than from code.
// Each field is read in Read by its JSON key; a key that Read does not read is reported as unknown.
#pragma once

#include <string>

#include "app/SettingsReader.h"

namespace sixths {

struct KitSection {
  // PASS_DEFAULT of CryptographyHelper, the pass phrase of its one-argument operations. Empty leaves
  // it unset, so those operations fail instead of using a guessed phrase. Never logged.
  std::string passDefault;

  void Read(SettingsReader& reader) { reader.Read("passDefault", passDefault); }
};

}  // namespace sixths
