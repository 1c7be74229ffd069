// Host-visible parameters. A parameter holds one value, maps it to and from the
// normalised range 0..1 in which the host reads, writes and automates it, turns
// it into display text and back, guards it with a recursive lock of its own,
// notifies its listeners of every change and relays the editor's gestures to the
// host.
//
//     auto* threshold = mallocNew<LinearFloatParameter>(0, "Threshold", "dB", -48.0f, 0.0f, -6.0f);
//     threshold->setFromHost(0.5);            // host: normalised value, -24 dB
//     float t = float(threshold->valueAtomic()); // audio thread: one lock-free load
//
// Threads. The host's control thread calls the host side (setFromHost,
// getForHost, toDisplayN), the editor thread the editor side (beginParamEdit,
// setFromGUI..., endParamEdit), the audio thread reads with valueAtomic() only.
// Every store is an atomic exchange of the whole value made under the value
// lock; valueAtomic() is one load without it, so it sees the old or the new
// value, never a mixture. Listeners run on the thread that made the change with
// the value lock released; they may take the parameter's own lock.
//
// Listener list. Adding and removing listeners is serialised with notification
// by a second recursive lock, held while listeners are called: once
// removeListener() returns, no thread will call that listener again, so an
// editor element may remove itself and be destroyed while the host automates
// from another thread. A listener must therefore never wait for a thread that
// adds or removes listeners of the same parameter.
#pragma once

#include "framework/core/vec.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string_view>

class Client;
class Parameter;

/// Receives a parameter's changes and the editor's gesture brackets.
class IParameterListener
{
public:
    virtual ~IParameterListener() = default;

    /// The value changed (host automation, program switch or editor edit).
    virtual void onParameterChanged(Parameter* sender) = 0;
    /// An editor gesture on this parameter starts.
    virtual void onBeginParameterEdit(Parameter* sender) = 0;
    /// The editor gesture ends.
    virtual void onEndParameterEdit(Parameter* sender) = 0;
};

/// Abstract base of every parameter. Virtual operations are listed in slot order.
class Parameter
{
public:
    virtual ~Parameter();

    Parameter(const Parameter&)            = delete;
    Parameter& operator=(const Parameter&) = delete;

    // ---- identity and listeners --------------------------------------------------
    /// Appends a listener (no duplicate check); the parameter does not own it.
    virtual void addListener(IParameterListener* listener);
    /// Removes a listener by identity: the last listener takes its place. Absent: nothing.
    virtual void removeListener(IParameterListener* listener);
    /// Display name, a zero-terminated constant text kept by reference.
    virtual const char* name() const;
    /// Unit label ("dB", "ms", "Hz", "%" or empty), kept by reference.
    virtual const char* label() const;
    /// Position in the client's parameter list.
    virtual int index() const;
    virtual bool isAutomatable() const;
    /// Clears the automatable flag; returns the parameter itself.
    virtual Parameter* nonAutomatable();

    // ---- host side (host's control thread) ------------------------------------
    /// setNormalized(normalized), then notifyListeners().
    virtual void setFromHost(double normalized);
    /// getNormalized().
    virtual double getForHost() const;
    /// toStringN(buffer, size).
    virtual void toDisplayN(char* buffer, std::size_t size) const;

    // ---- editor gestures (editor thread) ----------------------------------------
    /// Host command beginParamEdit(index), then onBeginParameterEdit on every listener.
    virtual void beginParamEdit();
    /// Host command endParamEdit(index), then onEndParameterEdit on every listener.
    virtual void endParamEdit();

    // ---- value mapping and text -------------------------------------------------
    /// The current value, normalised to [0, 1] (takes the value lock).
    virtual double getNormalized() const = 0;
    /// The default value, normalised (no lock: the default never changes).
    virtual double getNormalizedDefault() const = 0;
    /// The display text the value for `normalized` would show.
    virtual void stringFromNormalizedValue(double normalized, char* buffer, std::size_t size) const = 0;
    /// Parses display text; on failure returns false with `normalized` not-a-number.
    virtual bool normalizedValueFromString(std::string_view text, double& normalized) const = 0;
    /// False for continuous parameters, true for switches.
    virtual bool isDiscrete() const = 0;
    /// Maps and stores a normalised value under the value lock; notifies nobody.
    virtual void setNormalized(double normalized) = 0;
    /// The display text: at most size - 1 characters and a terminating zero.
    virtual void toStringN(char* buffer, std::size_t size) const = 0;

    // ---- notification -----------------------------------------------------------
    /// onParameterChanged(this) on every listener in list order, value lock released.
    virtual void notifyListeners();
    /// Hook at the start of every editor-side set operation; does nothing.
    virtual void checkBeingEdited();

    // ---- non-virtual ------------------------------------------------------------
    /// Called by the client base for every parameter right after buildParameters.
    void    setClientReference(Client* client) noexcept { client_ = client; }
    Client* client() const noexcept { return client_; }

protected:
    Parameter(int index, const char* name, const char* label);

    /// Tells the host that the editor moved this parameter to `normalized`.
    void reportAutomation(double normalized) const;

    /// The value lock: recursive, so getNormalized() may run inside a locked store.
    std::recursive_mutex& valueLock() const noexcept { return locks_->value; }

private:
    // Both locks live in one separately allocated block aligned to 64 bytes.
    struct alignas(64) Locks
    {
        std::recursive_mutex value;
        std::recursive_mutex listeners;
    };

    Client*                  client_ = nullptr;
    int                      index_;
    const char*              name_;
    const char*              label_;
    bool                     isAutomatable_ = true;
    Vec<IParameterListener*> listeners_;
    Locks*                   locks_;
};

/// A 64-bit float value in the parameter's own unit, with bounds, default and a
/// printf format ("%2.2f") for its display text.
class FloatParameter : public Parameter
{
public:
    double getNormalized() const override;
    double getNormalizedDefault() const override;
    void   stringFromNormalizedValue(double normalized, char* buffer, std::size_t size) const override;
    bool   normalizedValueFromString(std::string_view text, double& normalized) const override;
    bool   isDiscrete() const override { return false; }
    void   setNormalized(double normalized) override;
    void   toStringN(char* buffer, std::size_t size) const override;

    /// Value to [0, 1]; below min gives 0, above max and not-a-number give 1.
    virtual double toNormalized(double value) const = 0;
    /// [0, 1] to value in [min, max]; not-a-number gives max.
    virtual double fromNormalized(double normalized) const = 0;

    /// The value under the lock.
    double value() const;
    /// One load of the value without the lock (audio thread).
    double valueAtomic() const noexcept { return value_.load(std::memory_order_relaxed); }
    double minValue() const noexcept { return min_; }
    double maxValue() const noexcept { return max_; }
    double defaultValue() const noexcept { return default_; }

    /// Editor: stores `value` clamped to [min, max], reports it to the host as
    /// automation and notifies the listeners.
    void setFromGUI(double value);
    /// Editor: setFromGUI(fromNormalized(normalized)).
    void setFromGUINormalized(double normalized);
    /// Number of decimals of the display text, 0 to 9 (other values are ignored).
    void setDecimalPrecision(int digits);

protected:
    FloatParameter(int index, const char* name, const char* label, double min, double max, double defaultValue);

private:
    void printValue(double value, const char* format, char* buffer, std::size_t size) const;

    alignas(8) std::atomic<double> value_;
    double min_;
    double max_;
    double default_;
    char   format_[6] = {'%', '2', '.', '2', 'f', '\0'};
};

/// A float parameter mapped linearly onto its range. Bounds and default are taken
/// as 32-bit floats and stored widened, so 0.001f is stored as 0.0010000000474974513.
class LinearFloatParameter final : public FloatParameter
{
public:
    LinearFloatParameter(int index, const char* name, const char* label, float min, float max, float defaultValue);

    double toNormalized(double value) const override;
    double fromNormalized(double normalized) const override;
};

/// An on/off switch: normalised 0 or 1, display text "yes" or "no", empty label.
class BoolParameter final : public Parameter
{
public:
    BoolParameter(int index, const char* name, bool defaultValue);

    double getNormalized() const override;
    double getNormalizedDefault() const override;
    void   stringFromNormalizedValue(double normalized, char* buffer, std::size_t size) const override;
    bool   normalizedValueFromString(std::string_view text, double& normalized) const override;
    bool   isDiscrete() const override { return true; }
    void   setNormalized(double normalized) override;
    void   toStringN(char* buffer, std::size_t size) const override;

    /// The state under the lock.
    bool value() const;
    /// One load of the state without the lock (audio thread, switch widget).
    bool valueAtomic() const noexcept { return value_.load(std::memory_order_relaxed); }
    bool defaultValue() const noexcept { return default_; }

    /// Editor: stores the state, reports it to the host and notifies the listeners.
    void setFromGUI(bool value);
    /// Editor: inverts the state (read and write are two separate locked sections).
    void toggleFromGUI();

private:
    std::atomic<bool> value_;
    bool              default_;
};
