#include "kit/consent/Getter.h"
