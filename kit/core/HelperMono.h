// The hidden helper object on which code that is not a scene component runs its routines and delayed
// actions (see Coroutines). A singleton service like any other; it adds nothing of its own.
#pragma once

#include "kit/core/SingletonMono.h"

namespace sixths {

class HelperMono : public SingletonMono<HelperMono> {
 public:
  HelperMono() = default;
  HelperMono(const HelperMono& other) = default;
};

}  // namespace sixths
