// The queue of analytics event records waiting for the collector, kept on disk until the
// collector has accepted them.
//
// The queue is the file "gta_log_list" in the documents folder: the list of records as JSON
// text, that text stored once more as a JSON string through the saved-file writer (plain in
// debug mode, else scrambled), written atomically. It is written once for each record queued
// and once for each batch the collector accepted, so a kill at any moment leaves the old or the
// new queue whole: a record may go out twice, but none is torn or lost (except by the bound).
//
// A repeating timer (app param "gta_interval" ms, 30000 when absent or not a positive number)
// sends the oldest records in batches of at most 100; only status 200 takes records out of the
// queue. After k refused batches in a row the next waits i x (1 + 2k) seconds. The records that
// frame a play span ("install", "open", "close") are also sent alone the moment they are queued.
// A digest in a request is busy: no record is in two requests at once.
//
// The queue holds at most app param "gta_max_queue" records (5000 when absent): beyond that
// the oldest are dropped, with one error line for each burst of drops.
#pragma once

#include <cstddef>
#include <string>

#include "engine/json.h"

namespace tiltmoss::gta_uploader {

// Reads the queue file, the collector's address (app info "gta_service_url" + "/t/", or
// "/t2/" in the simulator) and the debug flag (sys "debuggta"), and starts the upload
// timer. Called by the analytics start.
void init();

// Keeps the base parameters for the uploads and queues the record. False when analytics are
// switched off (app param "gta_disabled" other than "0" or 0) and the record was dropped.
bool upload_event(const engine::json& base_params, const engine::json& record);

// The queued records, oldest first.
const engine::json& log_list();
// The base parameters kept for uploads (absent before the first record).
const engine::json& base_params();
// The collector's address for this run ("" before init).
const std::string& request_url();

// ---- inner steps, reachable for tests ----
// The upload tick: sends the next batch unless the queue is empty or the back-off holds.
void upload_log_list();
// The upload interval in milliseconds and in seconds.
double get_request_interval();
double get_request_interval_sec();
// Failed batches in a row.
int request_fail_count();
// Digests in a request now.
size_t busy_count();

}  // namespace tiltmoss::gta_uploader
