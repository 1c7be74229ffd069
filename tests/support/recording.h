// Test doubles that record what the plug-in tells the outside world: a host
// command (for parameters used in-process) and a listener.
#pragma once

#include "client/params.h"
#include "framework/client/hostcommand.h"

#include <cstdio>
#include <string>
#include <vector>

/// Records begin edit, automate and end edit as "begin 3", "automate 3 1", "end 3".
class RecordingHostCommand final : public IHostCommand
{
public:
    void beginParamEdit(int i) override { log.push_back("begin " + std::to_string(i)); }
    void paramAutomate(int i, float v) override
    {
        log.push_back("automate " + std::to_string(i) + " " + format(v));
        automated.push_back(v);
    }
    void endParamEdit(int i) override { log.push_back("end " + std::to_string(i)); }

    std::vector<std::string> log;
    std::vector<float>       automated;

private:
    static std::string format(float v)
    {
        char s[32];
        std::snprintf(s, sizeof s, "%.9g", static_cast<double>(v));
        return s;
    }
};

/// Appends "<name> changed", "<name> begin", "<name> end" to a shared log.
class RecordingListener final : public IParameterListener
{
public:
    RecordingListener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

    void onParameterChanged(Parameter*) override { log_.push_back(name_ + " changed"); }
    void onBeginParameterEdit(Parameter*) override { log_.push_back(name_ + " begin"); }
    void onEndParameterEdit(Parameter*) override { log_.push_back(name_ + " end"); }

private:
    std::string               name_;
    std::vector<std::string>& log_;
};
