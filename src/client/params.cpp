/*
 * Implements the parameter types. Parameter keeps the identity, the listener list and both locks.
 * FloatParameter and BoolParameter keep an atomic value, make the locked stores and convert to and
 * from text, and LinearFloatParameter supplies the linear mapping. Host writes go from setFromHost
 * to setNormalized and then notifyListeners. Editor writes clamp and store under the value lock,
 * then call reportAutomation, then notifyListeners, so the host hears the new value before the
 * listeners run. The value lock is released before the host or any listener is called.
 */
#include "client/params.h"

#include "framework/client/client.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

// This is the normalised result left behind by every failed parse.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Writes `text` into the buffer, cut to size - 1 characters and terminated.
void copyText(const char* text, char* buffer, std::size_t size)
{
    // A null buffer or zero size writes nothing. With size 3, "yes" is cut to "ye" plus the
    // terminator.
    if (!buffer || size == 0)
        return;
    std::size_t n = std::strlen(text);
    if (n > size - 1)
        n = size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

} // namespace

// ---- Parameter ------------------------------------------------------------------

Parameter::Parameter(int index, const char* name, const char* label)
    : index_(index), name_(name), label_(label)
{
    void* storage = alignedMallocOrDie(sizeof(Locks), alignof(Locks));
    // Locks is built in place in the raw aligned block, so the destructor must run ~Locks() before
    // it releases the storage.
    locks_ = new (storage) Locks;
}

Parameter::~Parameter()
{
    locks_->~Locks();
    std::free(locks_);
}

void Parameter::addListener(IParameterListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(locks_->listeners);
    listeners_.pushBack(listener);
}

void Parameter::removeListener(IParameterListener* listener)
{
    std::lock_guard<std::recursive_mutex> lock(locks_->listeners);
    // Only the first match is removed. Because the last listener fills the gap, notification order
    // after a removal is no longer insertion order.
    const int i = listeners_.indexOf(listener);
    if (i >= 0)
        listeners_.removeAndReplaceByLastElement(i);
}

const char* Parameter::name() const { return name_; }
const char* Parameter::label() const { return label_; }
int         Parameter::index() const { return index_; }
bool        Parameter::isAutomatable() const { return isAutomatable_; }

Parameter* Parameter::nonAutomatable()
{
    // Returns this so the call can be chained onto construction.
    isAutomatable_ = false;
    return this;
}

void Parameter::setFromHost(double normalized)
{
    setNormalized(normalized);
    notifyListeners();
}

double Parameter::getForHost() const { return getNormalized(); }

void Parameter::toDisplayN(char* buffer, std::size_t size) const { toStringN(buffer, size); }

void Parameter::beginParamEdit()
{
    // The host is told first, then the listeners under the listener lock. client_ must already be
    // set through setClientReference.
    client_->hostCommand().beginParamEdit(index_);
    std::lock_guard<std::recursive_mutex> lock(locks_->listeners);
    for (int i = 0; i < listeners_.length(); ++i)
        listeners_[i]->onBeginParameterEdit(this);
}

void Parameter::endParamEdit()
{
    client_->hostCommand().endParamEdit(index_);
    std::lock_guard<std::recursive_mutex> lock(locks_->listeners);
    for (int i = 0; i < listeners_.length(); ++i)
        listeners_[i]->onEndParameterEdit(this);
}

void Parameter::notifyListeners()
{
    // Holding the listener lock during the calls makes removeListener on another thread wait until
    // this round of notifications ends.
    std::lock_guard<std::recursive_mutex> lock(locks_->listeners);
    for (int i = 0; i < listeners_.length(); ++i)
        listeners_[i]->onParameterChanged(this);
}

void Parameter::checkBeingEdited() {}

void Parameter::reportAutomation(double normalized) const
{
    // The normalised value is narrowed to float for the host command.
    client_->hostCommand().paramAutomate(index_, static_cast<float>(normalized));
}

// ---- FloatParameter -------------------------------------------------------------

FloatParameter::FloatParameter(int index, const char* name, const char* label, double min, double max,
                               double defaultValue)
    : Parameter(index, name, label), value_(defaultValue), min_(min), max_(max), default_(defaultValue)
{
}

double FloatParameter::value() const
{
    // Taking the value lock orders this read with the locked stores, so a relaxed load is enough.
    std::lock_guard<std::recursive_mutex> lock(valueLock());
    return value_.load(std::memory_order_relaxed);
}

double FloatParameter::getNormalized() const { return toNormalized(value()); }

double FloatParameter::getNormalizedDefault() const { return toNormalized(default_); }

void FloatParameter::setNormalized(double normalized)
{
    // The mapping runs before the lock is taken; only the store itself is locked.
    const double v = fromNormalized(normalized);
    std::lock_guard<std::recursive_mutex> lock(valueLock());
    value_.exchange(v);
}

void FloatParameter::printValue(double value, const char* format, char* buffer, std::size_t size) const
{
    if (!buffer || size == 0)
        return;
    std::snprintf(buffer, size, format, value);
}

void FloatParameter::toStringN(char* buffer, std::size_t size) const
{
    double v;
    char   format[sizeof format_];
    {
        // The value and the format are copied in one locked section, so a concurrent
        // setDecimalPrecision cannot change the format under snprintf. Printing then runs with the
        // lock released.
        std::lock_guard<std::recursive_mutex> lock(valueLock());
        v = value_.load(std::memory_order_relaxed);
        std::memcpy(format, format_, sizeof format);
    }
    printValue(v, format, buffer, size);
}

void FloatParameter::stringFromNormalizedValue(double normalized, char* buffer, std::size_t size) const
{
    char format[sizeof format_];
    {
        std::lock_guard<std::recursive_mutex> lock(valueLock());
        std::memcpy(format, format_, sizeof format);
    }
    printValue(fromNormalized(normalized), format, buffer, size);
}

bool FloatParameter::normalizedValueFromString(std::string_view text, double& normalized) const
{
    normalized = kNaN;
    char buffer[64];
    // The 64-byte buffer holds at most 63 characters plus the terminator. Longer text is rejected
    // rather than cut.
    if (text.size() >= sizeof buffer)
        return false;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    double number;
    // %lf skips leading spaces and ignores trailing text, so "-24 dB" parses as -24. On a -48..0
    // range that maps to 0.5.
    if (std::sscanf(buffer, "%lf", &number) != 1)
        return false;
    normalized = toNormalized(number);
    return true;
}

void FloatParameter::setFromGUI(double value)
{
    checkBeingEdited();
    double n;
    {
        std::lock_guard<std::recursive_mutex> lock(valueLock());
        // Clamps into [min, max]. On a -48..0 range, 3 is stored as 0.
        double c = min_ > value ? min_ : value;
        c = max_ < c ? max_ : c;
        value_.exchange(c);
        // getNormalized takes the value lock again, which works only because the lock is
        // recursive.
        n = getNormalized();
    }
    reportAutomation(n);
    notifyListeners();
}

void FloatParameter::setFromGUINormalized(double normalized) { setFromGUI(fromNormalized(normalized)); }

void FloatParameter::setDecimalPrecision(int digits)
{
    if (digits < 0 || digits > 9)
        return;
    std::lock_guard<std::recursive_mutex> lock(valueLock());
    // Index 3 is the precision digit of the "%2.2f" format, so 3 digits gives "%2.3f".
    format_[3] = static_cast<char>('0' + digits);
}

// ---- LinearFloatParameter -------------------------------------------------------

LinearFloatParameter::LinearFloatParameter(int index, const char* name, const char* label, float min, float max,
                                           float defaultValue)
    : FloatParameter(index, name, label, min, max, defaultValue)
{
}

double LinearFloatParameter::toNormalized(double value) const
{
    // On a -48..0 range, -6 gives 42 / 48 = 0.875. The result is then held to [0, 1].
    double q = (value - minValue()) / (maxValue() - minValue());
    q = q < 1.0 ? q : 1.0;
    q = q > 0.0 ? q : 0.0;
    return q;
}

double LinearFloatParameter::fromNormalized(double normalized) const
{
    // On a -48..0 range, 0.5 gives -24. The result is held to [min, max].
    double x = (maxValue() - minValue()) * normalized + minValue();
    x = x < maxValue() ? x : maxValue();
    x = x > minValue() ? x : minValue();
    return x;
}

// ---- BoolParameter --------------------------------------------------------------

BoolParameter::BoolParameter(int index, const char* name, bool defaultValue)
    : Parameter(index, name, ""), value_(defaultValue), default_(defaultValue)
{
}

bool BoolParameter::value() const
{
    std::lock_guard<std::recursive_mutex> lock(valueLock());
    return value_.load(std::memory_order_relaxed);
}

double BoolParameter::getNormalized() const { return value() ? 1.0 : 0.0; }

double BoolParameter::getNormalizedDefault() const { return default_ ? 1.0 : 0.0; }

void BoolParameter::setNormalized(double normalized)
{
    // The midpoint switches on: 0.5 stores true and 0.49 stores false.
    const bool b = normalized >= 0.5;
    std::lock_guard<std::recursive_mutex> lock(valueLock());
    value_.exchange(b);
}

void BoolParameter::toStringN(char* buffer, std::size_t size) const
{
    copyText(value() ? "yes" : "no", buffer, size);
}

void BoolParameter::stringFromNormalizedValue(double normalized, char* buffer, std::size_t size) const
{
    copyText(normalized >= 0.5 ? "yes" : "no", buffer, size);
}

bool BoolParameter::normalizedValueFromString(std::string_view text, double& normalized) const
{
    normalized = kNaN;
    // Only these exact lowercase words parse; "Yes" fails.
    if (text == "no") {
        normalized = 0.0;
        return true;
    }
    if (text == "yes") {
        normalized = 1.0;
        return true;
    }
    return false;
}

void BoolParameter::setFromGUI(bool value)
{
    checkBeingEdited();
    double n;
    {
        std::lock_guard<std::recursive_mutex> lock(valueLock());
        value_.exchange(value);
        n = getNormalized();
    }
    reportAutomation(n);
    notifyListeners();
}

void BoolParameter::toggleFromGUI()
{
    // The state is read in its own locked section, and the inverse is stored in a second one.
    const bool s = value();
    checkBeingEdited();
    double n;
    {
        std::lock_guard<std::recursive_mutex> lock(valueLock());
        value_.exchange(!s);
        n = getNormalized();
    }
    reportAutomation(n);
    notifyListeners();
}
