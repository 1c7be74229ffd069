/*
 * Keeps named snapshots of normalised parameter values and moves them between a client's
 * parameters and a bank. saveFromHost reads each parameter's getNormalized into a float array.
 * loadFromHost pushes the values back through setFromHost, so the listeners hear every change.
 * PresetBank owns its Preset pointers, and on a switch it saves the live parameters into the
 * current preset before loading the chosen one.
 */
#include "client/preset.h"

#include "client/params.h"
#include "framework/client/client.h"

#include <cstring>

namespace {

void copyInto(Vec<char>& to, std::string_view text)
{
    // The text is sized to its exact length, with no terminating zero stored.
    to.resize(static_cast<int>(text.size()));
    if (!text.empty())
        std::memcpy(to.ptr(), text.data(), text.size());
}

} // namespace

// ---- Preset ---------------------------------------------------------------------

Preset::Preset(std::string_view name, const Vec<float>& normalizedValues)
{
    copyInto(name_, name);
    values_.resize(normalizedValues.length());
    for (int i = 0; i < normalizedValues.length(); ++i)
        values_[i] = normalizedValues[i];
}

void Preset::setName(std::string_view name)
{
    Vec<char> copy;
    copyInto(copy, name); // the text may point into the current name
    name_ = std::move(copy);
}

void Preset::clearName() noexcept { name_ = Vec<char>(); }

void Preset::setNormalized(int index, float value) noexcept
{
    if (index >= 0 && index < values_.length())
        values_[index] = value;
}

void Preset::saveFromHost(Client& client)
{
    const int n = client.numParams();
    // The array only grows, so a longer preset keeps its extra values.
    if (values_.length() < n)
        values_.resize(n);
    for (int i = 0; i < n; ++i)
        values_[i] = static_cast<float>(client.param(i)->getNormalized());
}

void Preset::loadFromHost(Client& client) const
{
    const int n = client.numParams();
    for (int j = 0; j < n; ++j) {
        Parameter* p = client.param(j);
        // Parameters beyond the stored values are reset to their defaults.
        const double v = j < values_.length() ? static_cast<double>(values_[j]) : p->getNormalizedDefault();
        p->setFromHost(v);
    }
}

// ---- PresetBank -----------------------------------------------------------------

PresetBank::PresetBank(Client* client, Vec<Preset*> programs) : client_(client)
{
    // The bank takes ownership; each pointer is released with destroyFree in the destructor.
    for (Preset* p : programs)
        presets_.pushBack(p);
}

PresetBank::~PresetBank()
{
    for (Preset* p : presets_)
        destroyFree(p);
}

Preset* PresetBank::currentPreset() const noexcept
{
    // Returns nullptr while current_ is not a valid index.
    return isValidPresetIndex(current_) ? presets_[current_] : nullptr;
}

void PresetBank::loadPresetFromHost(int index)
{
    // With no parameters, only the index is recorded. index must name an existing preset.
    if (client_->numParams() > 0) {
        if (Preset* current = currentPreset())
            current->saveFromHost(*client_);
        presets_[index]->loadFromHost(*client_);
    }
    current_ = index;
}
