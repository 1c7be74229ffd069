// morvane-host editor: the picture of a plug-in's editor, taken from a real
// window, written to a PNG file.
#include "framework/core/memory.h"
#include "reference.h"

#include "support/hostrun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each process gets its own directory under the test temp directory, named after its pid, so
// parallel runs of the suite do not write to the same PNG; create_directories does nothing when
// the directory already exists.
std::string scratchFile(const std::string& name)
{
    const auto dir = std::filesystem::path(::testing::TempDir()) / ("morvane-editor-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

TEST(MorvaneHostEditor, WritesExactlyThePictureTheEditorDraws)
{
    const std::string file = scratchFile("editor.png");
    // runHost runs morvane-host with this argument string; on failure, the captured output is
    // printed with both checks.
    const HostRun run = runHost(std::string("editor ") + MORVANE_PLUGIN_PATH + " " + file);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The tool must report the editor's size, 1241 x 671, in its output.
    EXPECT_NE(run.output.find("1241 x 671"), std::string::npos) << run.output;

    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A null result means the bytes did not decode, which includes a missing file read as an empty
    // vector; a non-null image must be released with destroyFree.
    OwnedImage* written = loadOwnedImage(bytes.data(), bytes.size());
    ASSERT_NE(written, nullptr) << file << " is no picture";
    OwnedImage expected;
    // With no settings, referencePicture is the editor at its defaults rendered in-process, so the
    // PNG must match it pixel for pixel.
    referencePicture(expected);
    EXPECT_TRUE(sameImage(written->toRef(), expected.toRef())) << "the PNG must show the editor at its defaults";
    destroyFree(written);
}

TEST(MorvaneHostEditor, SaysWhyItCannotWriteThePicture)
{
    struct Row
    {
        std::string arguments, environment, message;
    };
    const std::string plugin = MORVANE_PLUGIN_PATH;
    // Each row pairs a failing invocation with text its output must contain: a missing output
    // argument, a plug-in path that does not exist, an environment without DISPLAY, and an output
    // directory that does not exist.
    const Row rows[] = {
        {"editor " + plugin, "", "usage: morvane-host editor PLUGIN.so OUT.png"},
        {"editor /nonexistent/plugin.so " + scratchFile("a.png"), "", "/nonexistent/plugin.so"},
        {"editor " + plugin + " " + scratchFile("b.png"), "env -u DISPLAY", "no X display"},
        {"editor " + plugin + " /nonexistent/dir/c.png", "", "cannot write /nonexistent/dir/c.png"},
    };
    for (const Row& r : rows) {
        // The environment string, empty for most rows, goes to runHost alongside the arguments.
        const HostRun run = runHost(r.arguments, r.environment);
        EXPECT_NE(run.exitCode, 0) << r.arguments << " must fail";
        EXPECT_NE(run.output.find(r.message), std::string::npos)
            << r.arguments << ": expected \"" << r.message << "\" in: " << run.output;
    }
}

} // namespace
