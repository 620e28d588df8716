#include "tiltmoss/core/enc.h"

#include <vector>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/runtime.h"
#include "tiltmoss/core/log.h"
#include "tiltmoss/core/run.h"

namespace tiltmoss::enc {

namespace {

constexpr const char* kKeySetting = "tiltmoss/dat/scrambler.jsn";

struct State : ModuleState {
  static constexpr const char* kName = "tiltmoss.enc";
  bool tried = false;
  std::vector<unsigned char> ka;  // the key's bytes
  size_t kc = 0;                  // the key's length
  int offset = 0;
};

State& st() {
  return tk_require<State>();
}

// The one place that reads the key setting. Read directly (not through the saved-file reader,
// which itself unscrambles), and never echoed into a log line.
bool read_key_setting(State& s) {
  engine::Runtime* rt = engine::Runtime::current_or_null();
  if (!rt) return false;
  auto path = rt->files().path_for(kKeySetting, engine::Folder::Resource);
  auto text = path ? engine::Files::read(*path) : std::nullopt;
  engine::json rec = text ? engine::parse_json(*text).value_or(engine::json()) : engine::json();
  const engine::json& key = engine::field(rec, "key");
  const engine::json& offset = engine::field(rec, "offset");
  if (!key.is_string() || key.get<std::string>().empty() || !offset.is_number_integer() ||
      offset.get<int64_t>() < 0 || offset.get<int64_t>() > 255) {
    log::error("enc: the scrambler setting", kKeySetting, "is missing or unusable");
    return false;
  }
  const std::string k = key.get<std::string>();
  s.ka.assign(k.begin(), k.end());
  s.kc = s.ka.size();
  s.offset = static_cast<int>(offset.get<int64_t>());
  return true;
}

}  // namespace

bool prepairKey() {
  State& s = st();
  if (!s.tried) {
    s.tried = true;
    read_key_setting(s);
  }
  return s.kc > 0;
}

std::optional<std::string> encode(std::string_view text, bool reverse) {
  if (!prepairKey()) return std::nullopt;
  const State& s = st();
  const size_t L = s.kc;
  std::string out(text.size(), '\0');
  for (size_t p = 1; p <= text.size(); ++p) {
    // The key starts one byte further on with each pass over it.
    size_t i = p + p / L;
    i = (i - 1) % L + 1;
    int k = s.ka[i - 1];
    int b = static_cast<unsigned char>(text[p - 1]);
    int v = reverse ? b - k - s.offset : b + k + s.offset;
    v = ((v % 256) + 256) % 256;
    out[p - 1] = static_cast<char>(v);
  }
  return out;
}

std::optional<std::string> decode(std::string_view text) {
  return encode(text, true);
}

}  // namespace tiltmoss::enc
