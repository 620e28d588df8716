// Language strings: one table of user texts, merged at start-up from the language files the
// app ships, answering each request with its placeholders filled in.
#pragma once

#include <string>
#include <vector>

#include "engine/json.h"

namespace tiltmoss::mgr_lang {

// Chooses the language (app info "lang" when set and not empty, else the device's language,
// lower-cased), sets the file list and merges the files.
void init();

// values: an array fills "{1}".."{6}" (a null entry leaves its placeholder); an object fills
// "{name}" for each of its entries. Replacement is literal.
// A missing key gives "!!MISSING!![key]" and an error log line.
std::string getString(const std::string& key, const engine::json& values = engine::json::array());
// The first key of the list that exists; "" (nothing logged) when none does.
std::string getString(const std::vector<std::string>& keys,
                      const engine::json& values = engine::json::array());

bool stringExists(const std::string& key);
// The raw merged value: a text, or an object keyed by store target.
const engine::json& getValue(const std::string& key);

std::string getLang();
// Sets the language (case unchanged) and merges again; the new language's file joins the end
// of the list, so keys it lacks keep the earlier languages' texts. A code that is not made
// of letters, digits, "_" and "-" forms no file name.
void setLang(const std::string& lang);

// The files merged, in order (resource names).
std::vector<std::string> files();

}  // namespace tiltmoss::mgr_lang
