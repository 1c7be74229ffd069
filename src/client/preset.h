// Programs. A Preset is one program: a name and one normalised value per
// parameter, in index order. A PresetBank holds the programs of a client, knows
// which one is current, and switches programs for the host: the live parameter
// values are first saved into the current program, then the chosen program's
// values are applied through setFromHost, one parameter after the other.
//
//     PresetBank& bank = client.presetBank();
//     if (bank.isValidPresetIndex(n)) bank.loadPresetFromHost(n);
//
// The bank is built by the client base right after the parameters and is used on
// the host's control thread only.
#pragma once

#include "framework/core/vec.h"

#include <string_view>

class Client;

class Preset
{
public:
    /// Copies the name and the values.
    Preset(std::string_view name, const Vec<float>& normalizedValues);

    Preset(const Preset&)            = delete;
    Preset& operator=(const Preset&) = delete;

    std::string_view name() const noexcept { return {name_.begin(), static_cast<std::size_t>(name_.length())}; }
    /// Stores a copy of the whole text (no length limit).
    void             setName(std::string_view name);
    /// Makes the name empty.
    void             clearName() noexcept;

    const Vec<float>& getNormalizedParamValues() const noexcept { return values_; }
    /// Stores one value; an index outside the value list is ignored.
    void              setNormalized(int index, float value) noexcept;

    /// values[i] = the normalised value of parameter i as a 32-bit float, for every parameter.
    void saveFromHost(Client& client);
    /// setFromHost of every parameter with its value, or its default where this program
    /// holds no value for it.
    void loadFromHost(Client& client) const;

private:
    Vec<char>  name_;
    Vec<float> values_;
};

class PresetBank
{
public:
    /// Takes over the programs (each made with mallocNew); current program 0.
    PresetBank(Client* client, Vec<Preset*> programs);
    ~PresetBank();

    PresetBank(const PresetBank&)            = delete;
    PresetBank& operator=(const PresetBank&) = delete;

    int     numPresets() const noexcept { return presets_.length(); }
    /// The program at `index`; the caller checks the index.
    Preset* preset(int index) const noexcept { return presets_[index]; }
    int     currentPresetIndex() const noexcept { return current_; }
    /// The current program, or null when the current number is not a valid one.
    Preset* currentPreset() const noexcept;
    bool    isValidPresetIndex(int index) const noexcept { return index >= 0 && index < presets_.length(); }

    /// The program switch: saves the live values into the current program, loads
    /// program `index`, makes it current. The caller checks the index.
    void loadPresetFromHost(int index);

private:
    Vec<Preset*> presets_;
    Client*      client_;
    int          current_ = 0;
};
