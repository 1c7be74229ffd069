// TimeInfo: the host's transport at the first frame of a block of audio.
#pragma once

#include <cstdint>

struct TimeInfo
{
    double       tempo         = 120.0; ///< beats per minute
    std::int64_t timeInSamples = 0;     ///< position of the block's first frame
    bool         hostIsPlaying = false;
};
