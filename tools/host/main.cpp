// morvane-host: a small VST 2.4 host for the command line.
//
//     morvane-host info /usr/lib/vst/ZamComp-vst.so
//     morvane-host generate signal.wav
//     morvane-host process build/Morvane.so signal.wav out.wav --block 256 --set Ratio=0.5
//     morvane-host editor build/Morvane.so editor.png
//     morvane-host bench build/Morvane.so --repetitions 9
#include "commands.h"

#include <cstdio>
#include <cstring>

namespace {

struct Command
{
    const char* name;
    int (*run)(const Args&);
    const char* usage;
};

constexpr Command kCommands[] = {
    {"info", runInfo, "info PLUGIN.so"},
    {"process", runProcess,
     "process PLUGIN.so IN.wav OUT.wav [--block N] [--rate R] [--set NAME_OR_INDEX=NORMALISED ...]"},
    {"generate", runGenerate, "generate OUT.wav [--seconds S] [--rate R]"},
    {"editor", runEditor, "editor PLUGIN.so OUT.png"},
    {"bench", runBench, "bench MORVANE.so [--seconds S] [--repetitions N] [--cpu C] [--zam PATH] [--lsp PATH]"},
};

int usage()
{
    std::fputs("usage:\n", stderr);
    for (const Command& c : kCommands)
        std::fprintf(stderr, "  morvane-host %s\n", c.usage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    for (const Command& c : kCommands)
        if (std::strcmp(argv[1], c.name) == 0)
            return c.run(Args(argv + 2, argv + argc));
    std::fprintf(stderr, "morvane-host: unknown command '%s'\n", argv[1]);
    return usage();
}
