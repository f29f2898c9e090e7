#include "zot/zot.h"

namespace zot {}  // namespace zot
