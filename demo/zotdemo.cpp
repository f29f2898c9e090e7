#include "zotdemo.h"

int zotdemo_main() { return 0; }
