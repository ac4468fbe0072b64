/*
 * Passes each hardware I/O cycle to TapControl::process with the master gain, loaded relaxed, once
 * per cycle.
 */
#include "engine/taps/TapIOBlock.h"

namespace tembrel {

void TapIOBlock::operator()(const AudioTimeStamp&, const AudioBufferList& inputData, const AudioTimeStamp&,
                            AudioBufferList& outputData, const AudioTimeStamp&) const {
    control->process(inputData, outputData, masterGain->value.load(std::memory_order_relaxed));
}

}  // namespace tembrel
