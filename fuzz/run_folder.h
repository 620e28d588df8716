// A scratch folder for a fuzz target's whole run: made and filled on first use, under the
// system's temporary folder with the process id in its name, and removed when the program ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

class RunFolder {
 public:
  // fill(path) lays out what the target needs in the new folder.
  template <class Fill>
  RunFolder(const std::string& name, Fill fill)
      : path_((std::filesystem::temp_directory_path() /
               ("tiltmoss-fuzz-" + name + "-" + std::to_string(::getpid())))
                  .string()) {
    std::filesystem::create_directories(path_);
    fill(path_);
  }
  ~RunFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace fuzz
