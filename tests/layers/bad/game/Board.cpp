#include <sqlite3.h>
#include "app/App.h"
