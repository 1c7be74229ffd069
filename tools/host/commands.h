// morvane-host's commands, one function each: arguments after the command name
// in, process exit code out. main.cpp lists them.
#pragma once

#include <string>
#include <vector>

using Args = std::vector<std::string>;

/// info PLUGIN.so: what a host sees of the plug-in.
int runInfo(const Args& args);
/// process PLUGIN.so IN.wav OUT.wav [--block N] [--rate R] [--set NAME_OR_INDEX=NORMALISED ...]
int runProcess(const Args& args);
/// generate OUT.wav [--seconds S] [--rate R]: a stereo test signal.
int runGenerate(const Args& args);
/// editor PLUGIN.so OUT.png: the plug-in's editor, opened in an X window, as a picture.
int runEditor(const Args& args);
/// bench MORVANE.so [--seconds S] [--repetitions N] [--cpu C] [--zam PATH] [--lsp PATH]: Morvane's
/// time per stereo frame against the peer compressors that are installed.
int runBench(const Args& args);
