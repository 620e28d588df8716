/*
 * Builds a complete app runtime for one test, on virtual time and with a data folder that is
 * temporary unless the test passes one to reuse. The constructor settles the folders first, then
 * makes the runtime, then the run on top of it, and only then applies the config and optionally
 * starts the game. The remaining methods drive that runtime by frames, time or events, or reach
 * its files, so they need it alive: none may be called after stop().
 */
#include "support/harness.h"

#include <cstdlib>
#include <filesystem>

#include "app/app_main.h"
#include "app/config.h"
#include "engine/call_record.h"
#include "engine/files.h"
#include "engine/http.h"
#include "engine/native_ext.h"

namespace harness {

namespace fs = std::filesystem;

std::string source_dir() {
  return TILTMOSS_SOURCE_DIR;
}
std::string resource_dir() {
  return TILTMOSS_RESOURCE_DIR;
}

// The generated files are copied second, so they replace resources of the same name.
void copy_resources(const std::string& dir) {
  fs::copy(resource_dir(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  if (fs::is_directory(TILTMOSS_GENERATED_DIR))
    fs::copy(TILTMOSS_GENERATED_DIR, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

namespace {
// mkdtemp fills in the X's inside tmpl itself and returns a pointer into it; the return copies
// that text into a new string before tmpl goes away.
std::string make_temp_dir() {
  std::string tmpl = (fs::temp_directory_path() / "wordblocks-test-XXXXXX").string();
  char* made = ::mkdtemp(tmpl.data());
  if (!made) std::abort();
  return made;
}
}  // namespace

TempDir::TempDir() : path_(make_temp_dir()) {}
TempDir::~TempDir() {
  // With an error code, a failed removal is ignored instead of throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

Harness::Harness(Options options) : options_(std::move(options)) {
  engine::set_call_record_limit(0);  // tests read every call the simulated services record
  // The project's resources come with the build's generated files (the dictionary) over them.
  bool project_resources = options_.resource_dir.empty();
  if (project_resources) options_.resource_dir = resource_dir();
  if (options_.reuse_data_dir.empty()) {
    data_dir_ = make_temp_dir();
    owns_data_ = true;
  } else {
    // owns_data_ is not set here, so the destructor leaves a reused folder for its owner.
    data_dir_ = options_.reuse_data_dir;
  }
  auto profile = engine::DeviceProfile::named(options_.profile);
  if (!profile) std::abort();
  engine::Runtime::Options ro;
  ro.profile = *profile;
  std::vector<std::string> overlays = options_.overlays;
  std::string app_dir = options_.resource_dir + "/apps/" + options_.app;
  if (fs::is_directory(app_dir)) overlays.push_back(app_dir);
  if (project_resources) overlays.push_back(TILTMOSS_GENERATED_DIR);
  ro.folders = engine::make_folder_roots(options_.resource_dir, data_dir_, overlays);
  ro.virtual_time = true;
  runtime_ = std::make_unique<engine::Runtime>(ro);
  runtime_scope_ = std::make_unique<engine::RuntimeScope>(*runtime_);
  // Tests talk only to servers they start themselves.
  runtime_->service<engine::Http>().set_loopback_only(true);
  run_ = std::make_unique<tiltmoss::Run>(*runtime_);
  run_scope_ = std::make_unique<tiltmoss::RunScope>(*run_);
  game::config::apply(*runtime_);
  if (options_.start_game) {
    engine::WriteGroup writes;  // as the program starts: the start and its event write once
    game::app_main({options_.app});
    system_event("applicationStart");
  }
}

Harness::~Harness() {
  stop();
  if (owns_data_ && !keep_data_) {
    std::error_code ec;
    fs::remove_all(data_dir_, ec);
  }
}

// Tears down in reverse order of construction, since the run refers to the runtime. A second call
// finds empty pointers and does nothing, so a test may stop early and still let the destructor
// run.
void Harness::stop() {
  run_scope_.reset();
  run_.reset();
  runtime_scope_.reset();
  runtime_.reset();
}

std::string Harness::path_in(engine::Folder f, const std::string& name) const {
  return runtime_->files().root(f) + "/" + name;
}

void Harness::frames(int n) {
  for (int i = 0; i < n; ++i) runtime_->step_frame();
}

void Harness::advance_ms(double ms) {
  runtime_->advance_ms(ms);
}

void Harness::advance_process_ms(double ms) {
  // The clock takes whole microseconds: 1.5 ms becomes 1500, and any smaller fraction is cut off.
  if (auto* clock = runtime_->virtual_clock()) clock->advance_process_us(static_cast<int64_t>(ms * 1000.0));
}

void Harness::system_event(const std::string& type, const std::string& url) {
  runtime_->dispatch_system_event({type, url});
}

bool Harness::back_key() {
  // Both results are stored before being combined, so the release is sent even when the press was
  // handled.
  bool down = runtime_->dispatch_key_event({"back", "down"});
  bool up = runtime_->dispatch_key_event({"back", "up"});
  return down || up;
}

std::optional<std::string> Harness::read_document(const std::string& name) const {
  return engine::Files::read(documents() + "/" + name);
}

void Harness::write_document(const std::string& name, const std::string& bytes) const {
  engine::Files::write_atomic(documents() + "/" + name, bytes);
}

}  // namespace harness
