// IHostCommand: what the plug-in tells the host on its own initiative. Parameters
// use it to bracket an editor gesture and to report each value the gesture sets.
// A plug-in format adapter implements it; calls go out on the calling thread.
#pragma once

class IHostCommand
{
public:
    virtual ~IHostCommand() = default;

    /// An editor gesture on parameter `paramIndex` starts.
    virtual void beginParamEdit(int paramIndex) = 0;
    /// The editor set parameter `paramIndex` to `normalizedValue`; the host records it as automation.
    virtual void paramAutomate(int paramIndex, float normalizedValue) = 0;
    /// The editor gesture on parameter `paramIndex` ends.
    virtual void endParamEdit(int paramIndex) = 0;
};
