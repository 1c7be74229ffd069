// The plug-in as a host first meets it: exported symbols, the entry points and
// the effect record.
#include "support/vsthost.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

/// Names of the symbols a shared object defines in its dynamic symbol table.
std::set<std::string> definedDynamicSymbols(const std::string& path)
{
    // The whole file is read into memory; a missing or short file gives an empty set, which fails
    // the export test.
    std::ifstream     file(path, std::ios::binary);
    std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    // Only 64-bit objects with the ELF magic are read; anything else gives an empty set.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64)
        return names;
    // Copies section header i out of the byte image, taking the header table's offset and entry
    // size from the file header.
    auto section = [&](int i) {
        Elf64_Shdr s;
        std::memcpy(&s, image.data() + header.e_shoff + static_cast<std::size_t>(i) * header.e_shentsize, sizeof s);
        return s;
    };
    for (int i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM)
            continue;
        // sh_link of a dynamic symbol table names the string table that holds its symbol names.
        const Elf64_Shdr strings = section(static_cast<int>(symbols.sh_link));
        // Index 0 is skipped, as it is the null symbol by the format's rules.
        for (std::size_t k = 1; k < symbols.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym sym;
            std::memcpy(&sym, image.data() + symbols.sh_offset + k * sizeof sym, sizeof sym);
            const int binding = ELF64_ST_BIND(sym.st_info);
            // Undefined symbols are imports; only global or weak symbols the object defines count
            // as exported.
            if (sym.st_shndx != SHN_UNDEF && (binding == STB_GLOBAL || binding == STB_WEAK))
                names.insert(image.data() + strings.sh_offset + sym.st_name);
        }
    }
    return names;
}

TEST(PluginModule, ExportsExactlyTheTwoEntryPoints)
{
    // The path macro is expected to come from the build.
    const std::set<std::string> exported = definedDynamicSymbols(MORVANE_PLUGIN_PATH);
    EXPECT_EQ(exported, (std::set<std::string>{"VSTPluginMain", "main_macho"}))
        << "the plug-in must export its two entry points and nothing else";
}

TEST(PluginEntry, NullCallbackGivesNoInstance)
{
    // Both entry points are checked, since a host may call either.
    for (const char* name : {"VSTPluginMain", "main_macho"}) {
        VSTPluginMainProc entry = pluginEntry(name);
        ASSERT_NE(entry, nullptr) << name << " is missing";
        EXPECT_EQ(entry(nullptr), nullptr) << name << " with a null host callback must give null";
    }
}

TEST(PluginEntry, EffectRecordDescribesTheCompressor)
{
    for (const char* name : {"VSTPluginMain", "main_macho"}) {
        // Each entry point gets the recording host callback and builds its own instance.
        PluginInstance plugin(pluginEntry(name)(&HostRecorder::callback));
        const AEffect* e = plugin.e;
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->magic, 0x56737450) << "magic 'VstP'";
        EXPECT_EQ(e->uniqueID, ('M' << 24) | ('r' << 16) | ('v' << 8) | 'n') << "identifier Mrvn";
        EXPECT_EQ(e->version, 2010);
        EXPECT_EQ(e->flags, 0x1011) << "editor, replacing, double replacing; no chunks, not a synth";
        EXPECT_EQ(e->numPrograms, 1);
        EXPECT_EQ(e->numParams, 12);
        EXPECT_EQ(e->numInputs, 2);
        EXPECT_EQ(e->numOutputs, 2);
        EXPECT_EQ(e->initialDelay, 0);
        EXPECT_EQ(e->ioRatio, 1.0f);
        EXPECT_EQ(e->resvd1, 0);
        EXPECT_EQ(e->resvd2, 0);
        EXPECT_EQ(e->user, nullptr) << "the user field belongs to the host";
        EXPECT_NE(e->object, nullptr);
        EXPECT_TRUE(e->dispatcher && e->process && e->processReplacing && e->processDoubleReplacing &&
                    e->setParameter && e->getParameter);
        // Every reserved byte of the record is checked.
        for (char c : e->future)
            EXPECT_EQ(c, 0) << "the reserved bytes must be zero";
    }
}

TEST(PluginEntry, TwoInstancesAreIndependent)
{
    PluginInstance a, b;
    ASSERT_TRUE(a.e && b.e);
    EXPECT_NE(a.e, b.e);
    // Sets parameter 0 of a to normalised 0, which the display shows as −48.00.
    a.set(0, 0.0f);
    a.dispatch(effSetProgramName, 0, 0, const_cast<char*>("mine"));
    EXPECT_EQ(a.text(effGetParamDisplay, 0, 8), "-48.00");
    EXPECT_EQ(b.text(effGetParamDisplay, 0, 8), "-6.00") << "setting one instance changed the other";
    // The program name set on a must not show in b.
    EXPECT_EQ(b.text(effGetProgramName, 0, 24), "Default");
    a.close();
    // b keeps its default of −6 dB, normalised (−6 + 48) / 48 = 0.875 on the −48 to 0 range shown
    // above.
    EXPECT_EQ(b.get(0), 0.875f) << "closing one instance disturbed the other";
    EXPECT_EQ(b.text(effGetEffectName, 0, 32), "Morvane");
}

} // namespace
