#include "platform/render/ViewShake.h"
#include <curl/curl.h>
