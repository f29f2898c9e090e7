// The guided tour of the ZOT library, as a callable program.
#pragma once

// Runs the whole tour from a fresh module state and returns the exit status.
int zotdemo_main();
