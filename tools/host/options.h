// Small helpers for reading command-line options.
#pragma once

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

/// Reads a whole string as a finite number.
inline bool parseNumber(const std::string& text, double& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno     = 0;
    out       = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(out);
}

/// Reads a whole string as a whole number in [minimum, maximum].
inline bool parseCount(const std::string& text, long minimum, long maximum, long& out)
{
    double v;
    if (!parseNumber(text, v) || v != std::floor(v) || v < minimum || v > maximum)
        return false;
    out = static_cast<long>(v);
    return true;
}
