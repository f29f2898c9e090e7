/*
 * Runs the tour directly, reading no arguments, and exits with its status.
 */
#include "zotdemo.h"

int main() { return zotdemo_main(); }
