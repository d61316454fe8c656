// toml++'s parser built into the fuzz targets where the sanitizers are on, so
// that the fuzzer sees its branches and the sanitizers check it; the system's
// shared copy is neither.
#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
