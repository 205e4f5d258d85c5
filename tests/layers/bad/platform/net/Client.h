#include "platform/crypto/Digest.h"
