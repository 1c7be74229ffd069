// info: prints what a host sees of a plug-in.
#include "commands.h"
#include "plugin.h"

#include <cstdio>
#include <iterator>

namespace {

// Joins the names of the set bits with ", " in table order. Bits outside the table are left out,
// and flags with none of these bits give an empty string.
std::string flagNames(std::int32_t flags)
{
    struct Flag { std::int32_t bit; const char* name; };
    constexpr Flag kFlags[] = {
        {effFlagsHasEditor, "editor"},           {effFlagsCanReplacing, "replacing"},
        {effFlagsProgramChunks, "chunks"},       {effFlagsIsSynth, "synth"},
        {effFlagsNoSoundInStop, "no-sound-in-stop"}, {effFlagsCanDoubleReplacing, "double-replacing"},
    };
    std::string s;
    for (const Flag& f : kFlags)
        if (flags & f.bit)
            s += (s.empty() ? "" : ", ") + std::string(f.name);
    return s;
}

// The category number indexes the table directly. A negative number, or one above 11, gives "?".
const char* categoryName(std::intptr_t category)
{
    constexpr const char* kNames[] = {"unknown", "effect", "synth", "analysis", "mastering", "spatializer",
                                      "room effect", "surround", "restoration", "offline", "shell", "generator"};
    return category >= 0 && category < static_cast<std::intptr_t>(std::size(kNames)) ? kNames[category] : "?";
}

} // namespace

int runInfo(const Args& args)
{
    if (args.size() != 1) {
        std::fputs("usage: morvane-host info PLUGIN.so\n", stderr);
        // A wrong argument count exits with 2; a plug-in that fails to load exits with 1, with the
        // loader's message.
        return 2;
    }
    std::string error;
    auto        plugin = LoadedPlugin::load(args[0], error);
    if (!plugin) {
        std::fprintf(stderr, "morvane-host: %s\n", error.c_str());
        return 1;
    }
    const AEffect*      e        = plugin->effect();
    // The category is asked for once, then printed both as a number and through categoryName.
    const std::intptr_t category = plugin->dispatch(effGetPlugCategory);

    std::printf("plug-in         %s\n", args[0].c_str());
    std::printf("identifier      %s (0x%08x)\n", fourCharString(e->uniqueID).c_str(),
                static_cast<unsigned>(e->uniqueID));
    std::printf("version         %d\n", e->version);
    std::printf("flags           0x%x (%s)\n", static_cast<unsigned>(e->flags), flagNames(e->flags).c_str());
    std::printf("programs        %d\n", e->numPrograms);
    std::printf("parameters      %d\n", e->numParams);
    std::printf("inputs          %d\n", e->numInputs);
    std::printf("outputs         %d\n", e->numOutputs);
    std::printf("initial delay   %d\n", e->initialDelay);
    std::printf("effect name     %s\n", plugin->dispatchText(effGetEffectName).c_str());
    std::printf("vendor          %s\n", plugin->dispatchText(effGetVendorString).c_str());
    std::printf("product         %s\n", plugin->dispatchText(effGetProductString).c_str());
    std::printf("vendor version  %ld\n", static_cast<long>(plugin->dispatch(effGetVendorVersion)));
    std::printf("category        %ld (%s)\n", static_cast<long>(category), categoryName(category));
    std::printf("VST version     %ld\n", static_cast<long>(plugin->dispatch(effGetVstVersion)));

    std::printf("\nparameters\n  %-5s %-24s %-10s %-8s %s\n", "index", "name", "value", "display", "label");
    // Each row combines the raw value from getParameter with the name, display text and label the
    // dispatcher returns for that index.
    for (int i = 0; i < e->numParams; ++i)
        std::printf("  %-5d %-24s %-10.6f %-8s %s\n", i, plugin->parameterName(i).c_str(),
                    static_cast<double>(plugin->parameterValue(i)), plugin->parameterDisplay(i).c_str(),
                    plugin->parameterLabel(i).c_str());

    // The current program is read once before the list, and the matching row is marked.
    const std::intptr_t current = plugin->dispatch(effGetProgram);
    std::printf("\nprograms\n");
    for (int i = 0; i < e->numPrograms; ++i) {
        // Each program gets a freshly zeroed buffer, so a plug-in that writes no name prints an
        // empty one rather than the previous program's name.
        char name[256] = {};
        plugin->dispatch(effGetProgramNameIndexed, i, 0, name);
        std::printf("  %-5d %s%s\n", i, name, i == current ? "   (current)" : "");
    }
    return 0;
}
