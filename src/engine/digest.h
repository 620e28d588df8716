// Digests and Base64 of byte strings. Digests come back as lower-case hex.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::digest {

std::string md5_hex(std::string_view bytes);
std::string sha1_hex(std::string_view bytes);

// Standard alphabet with "=" padding, on one line.
std::string base64_encode(std::string_view bytes);
// Accepts line breaks and spaces anywhere and missing trailing padding; nullopt for any
// other character or a length that no encoding gives.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace engine::digest
