// The plug-in's exported entry points (filled in with the client and the VST 2.4 adapter).
#include <cstdint>

extern "C" __attribute__((visibility("default"))) void* VSTPluginMain(void*) { return nullptr; }
extern "C" __attribute__((visibility("default"))) void* main_macho(void*) { return nullptr; }
