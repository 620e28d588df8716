// The framework's own byte scrambler of saved-file text (used where the native extension is
// absent). Each byte moves by a key byte and a fixed offset; the key starts one byte further on
// with every pass over it.
//
// The key text and the offset are a setting the build ships, read once per run from the
// resource file "tiltmoss/dat/scrambler.jsn" ({"key": text, "offset": 0-255}); they are never
// logged. A build must keep them unchanged as long as files it wrote are to be read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tiltmoss::enc {

// Text of the same length; nullopt when the key setting is missing or unusable.
std::optional<std::string> encode(std::string_view text, bool reverse = false);
std::optional<std::string> decode(std::string_view text);
// Reads the key setting into the byte list when that has not happened yet in this run.
// False when the setting is missing or unusable (an error line is logged, without the key).
bool prepairKey();

}  // namespace tiltmoss::enc
