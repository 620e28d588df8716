// The queue of analytics event records waiting for the collector.
//
// For now the queue lives in memory only: records join it in the order they were made and stay
// there for the run. The queue file and the timed upload come with the collector's client.
#pragma once

#include "engine/json.h"

namespace tiltmoss::gta_uploader {

// Keeps the base parameters for the uploads and appends the record. True when it was queued.
bool upload_event(const engine::json& base_params, const engine::json& record);

// The queued records, oldest first.
const engine::json& log_list();
// The base parameters given with the last record (absent before the first).
const engine::json& base_params();

}  // namespace tiltmoss::gta_uploader
