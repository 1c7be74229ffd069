/*
 * Implements testEffect and compiles the float instance of AudioEffect and testEffect for float
 * and double. testEffect feeds the effect a fixed pseudo-random sequence, keeps every thousandth
 * output beside the effect's demangled dynamic type name, and prints them only when verbose.
 */
#include "taliso/effect/effect.h"

#include "framework/core/memory.h"
#include "framework/core/vec.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <random>
#include <typeinfo>

namespace {

/// The demangled C++ type, e.g. "HighpassO2<float>", on the C heap.
char* demangledName(const std::type_info& type)
{
    int   status = 0;
    char* name   = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // If demangling fails, the raw mangled name is copied instead, so a name is always returned.
    if (status == 0 && name)
        return name;
    const std::size_t n = std::strlen(type.name()) + 1;
    name = static_cast<char*>(mallocOrDie(n));
    std::memcpy(name, type.name(), n);
    return name;
}

} // namespace

template <typename T>
void testEffect(AudioEffect<T>& effect, const char* name, int count, bool verbose)
{
    std::mt19937 random; // default seed 5489
    char* className = demangledName(typeid(effect));
    if (verbose) {
        std::printf("Testing %s..\n", name);
        std::printf("Initial State: %s\n", className);
    }

    Vec<T>           outputs;
    Vec<const char*> texts;
    for (int i = 0; i < count; ++i) {
        // One 32-bit draw scaled into [0, 1) in extended precision.
        const long double u = static_cast<long double>(random()) / 4294967296.0L;
        // The input is rounded to float first, so the double instance sees the same values as the
        // float one.
        const T y = effect.getNextSample(static_cast<T>(static_cast<float>(u)));
        // Keeps samples 0, 1000, 2000 and so on: a count of 2500 keeps three.
        if (i % 1000 == 0) {
            outputs.pushBack(y);
            texts.pushBack(className);
        }
    }

    if (verbose) {
        for (int i = 0; i < outputs.length(); ++i)
            std::printf("Output: %g ||| String: %s    \n", static_cast<double>(outputs[i]), texts[i]);
        std::printf("End %s test..\n", name);
        std::fflush(stdout);
    }
    // Freed whether or not anything was printed.
    std::free(className);
}

template class AudioEffect<float>;
template void testEffect<float>(AudioEffect<float>&, const char*, int, bool);
template void testEffect<double>(AudioEffect<double>&, const char*, int, bool);
