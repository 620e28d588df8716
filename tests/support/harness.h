// The test harness: one run of the real framework (and, when asked, the game) on the headless
// backend, in fresh temporary folders, with a virtual clock the test moves.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime.h"
#include "tiltmoss/core/run.h"

namespace harness {

struct Options {
  std::string profile = "android";
  std::string app = "stonebloom";  // resources/apps/<app> is laid over resources/
  // Resource folder; default the project's resources/. Tests with fixtures point it elsewhere.
  std::string resource_dir;
  // Keep the documents folder of an earlier harness (a second start of the same install).
  std::string reuse_data_dir;
  // Further resource folders laid over the app's (the first that holds a name wins), for test
  // fixtures such as small layouts.
  std::vector<std::string> overlays;
  bool start_game = false;  // run the game's entry (game::app_main) and the start event
};

class Harness {
 public:
  explicit Harness(Options options = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  engine::Runtime& rt() { return *runtime_; }
  tiltmoss::Run& run() { return *run_; }
  const Options& options() const { return options_; }

  // Folders of this run.
  const std::string& data_dir() const { return data_dir_; }
  std::string documents() const { return runtime_->files().roots().documents; }
  std::string caches() const { return runtime_->files().roots().caches; }
  std::string temporary() const { return runtime_->files().roots().temporary; }
  std::string path_in(engine::Folder f, const std::string& name) const;

  // Clock.
  void frames(int n);
  void advance_ms(double ms);
  double now_ms() const { return runtime_->now_ms(); }
  // Moves the virtual processor-time clock (frames leave it alone).
  void advance_process_ms(double ms);

  // System and key events.
  void system_event(const std::string& type, const std::string& url = "");
  bool back_key();

  // Documents folder contents.
  std::optional<std::string> read_document(const std::string& name) const;
  void write_document(const std::string& name, const std::string& bytes) const;

  // Ends the run now (modules torn down, runtime destroyed); the data folder stays
  // until the harness is destroyed, so a second harness can reuse it.
  void stop();
  // Keeps the data folder after destruction (for reuse_data_dir).
  void keep_data() { keep_data_ = true; }

 private:
  Options options_;
  std::string data_dir_;
  bool owns_data_ = false;
  bool keep_data_ = false;
  std::unique_ptr<engine::Runtime> runtime_;
  std::unique_ptr<engine::RuntimeScope> runtime_scope_;
  std::unique_ptr<tiltmoss::Run> run_;
  std::unique_ptr<tiltmoss::RunScope> run_scope_;
};

// A fresh empty folder under the system's temporary folder, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The project's source and resource folders.
std::string source_dir();
std::string resource_dir();
// Copies the project's resources with the build's generated files (the dictionary) laid over
// them into dir: a fixture resource folder that tests then change.
void copy_resources(const std::string& dir);

}  // namespace harness
