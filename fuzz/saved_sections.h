// The invariant every fuzz target that feeds the started framework checks at its end: each named
// settings section whose file exists reads back as the table it holds in memory.
#pragma once

#include <initializer_list>

#include "engine/files.h"
#include "fuzz_target.h"
#include "tiltmoss/core/mod_data.h"
#include "tiltmoss/core/mod_utils.h"

namespace fuzz {

inline void check_saved_sections(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const tiltmoss::c_settings* s = tiltmoss::mod_data::section(name);
    FUZZ_CHECK(s);
    if (s->filename.empty()) continue;
    auto path = tiltmoss::mod_utils::path_for_file_safe(s->filename, s->filedir);
    if (!path || !engine::Files::exists(*path)) continue;
    auto reread = tiltmoss::mod_utils::read_file_jsnobj(s->filename, s->filedir);
    FUZZ_CHECK(reread.is_object());
    FUZZ_CHECK(reread == s->_settings());
  }
}

}  // namespace fuzz
