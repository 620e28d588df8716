#include "engine/share_popup.h"

#include <algorithm>

#include "engine/call_record.h"
#include "engine/runtime.h"

namespace engine {

namespace {

std::string join_lines(const std::string& first, const std::vector<std::string>& rest) {
  std::string out = first;
  for (const std::string& line : rest) {
    if (!out.empty()) out += "\n";
    out += line;
  }
  return out;
}

// The host of an address, as a share sheet names the link it attaches (a whole address with
// its query would run off the card).
std::string link_host(const std::string& url) {
  const size_t scheme = url.find("://");
  const size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const size_t end = url.find_first_of("/?#", start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// text with every run of more than 40 characters without a blank cut to 37 and "...", so a
// long address in a mail's text stays on the card.
std::string shorten_words(const std::string& text) {
  std::string out, word;
  auto flush = [&] {
    out += word.size() > 40 ? word.substr(0, 37) + "..." : word;
    word.clear();
  };
  for (char c : text) {
    if (c == ' ' || c == '\n') {
      flush();
      out += c;
    } else {
      word += c;
    }
  }
  flush();
  return out;
}

std::string title_case(std::string s) {
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

}  // namespace

SharePopup::SharePopup(Runtime& rt) : rt_(rt), present_as_alerts_(rt.virtual_clock() == nullptr) {}

bool SharePopup::canShow(const std::string& service) const {
  return !service.empty() && unavailable_.count(service) == 0;
}

void SharePopup::set_available(const std::string& service, bool available) {
  if (available)
    unavailable_.erase(service);
  else
    unavailable_.insert(service);
}

PopupId SharePopup::show(SocialPopupOptions options, SocialPopupListener listener) {
  if (!canShow(options.service)) return 0;
  const PopupId id = next_id_++;
  record_call(shown_, options);
  open_.push_back({id, options});
  listeners_.emplace_back(id, std::move(listener));
  if (present_as_alerts_) {
    std::vector<std::string> links;
    for (const std::string& url : options.url) links.push_back(link_host(url));
    const AlertId alert = rt_.service<Alerts>().show_native(
        "Share to " + title_case(options.service), join_lines(options.message, links), {"Post", "Cancel"},
        [this, id](const AlertEvent& e) {
          if (e.action == "clicked") {
            answer(e.index == 1 ? "sent" : "cancelled", id);
            return;
          }
          // Cancelled: by answer() (which forgets the alert first), or dismissed by the user
          // (the Android back key) while the popup is still open, which cancels the share.
          auto a =
              std::find_if(alerts_.begin(), alerts_.end(), [id](const auto& p) { return p.first == id; });
          if (a != alerts_.end()) answer("cancelled", id);
        });
    alerts_.emplace_back(id, alert);
  }
  return id;
}

bool SharePopup::answer(const std::string& action, PopupId id, const std::string& limit_reached) {
  if (open_.empty()) return false;
  if (id == 0) id = open_.back().id;
  auto it = std::find_if(open_.begin(), open_.end(), [&](const OpenSocialPopup& p) { return p.id == id; });
  if (it == open_.end()) return false;
  open_.erase(it);
  auto a = std::find_if(alerts_.begin(), alerts_.end(), [&](const auto& p) { return p.first == id; });
  if (a != alerts_.end()) {
    const AlertId alert = a->second;
    alerts_.erase(a);
    rt_.service<Alerts>().cancelAlert(alert);  // a no-op when the alert was the one pressed
  }
  SocialPopupListener fn;
  auto l = std::find_if(listeners_.begin(), listeners_.end(), [&](const auto& p) { return p.first == id; });
  if (l != listeners_.end()) {
    fn = std::move(l->second);
    listeners_.erase(l);
  }
  SocialPopupEvent e;
  e.action = action;
  e.limitReached = limit_reached;
  // The popup is gone before its listener runs, so the listener may open the next one.
  if (fn) fn(e);
  return true;
}

MailComposer::MailComposer(Runtime& rt) : rt_(rt), present_as_alerts_(rt.virtual_clock() == nullptr) {}

bool MailComposer::show(MailOptions options) {
  if (!has_account_) return false;
  if (present_as_alerts_) {
    std::vector<std::string> lines;
    if (!options.to.empty()) {
      std::string to = "To:";
      for (const std::string& r : options.to) to += " " + r;
      lines.push_back(to);
    }
    lines.push_back(shorten_words(options.body));
    for (const PopupFile& f : options.attachment) lines.push_back("Attached: " + f.filename);
    rt_.service<Alerts>().show_native(options.subject.empty() ? "New Message" : options.subject,
                                      join_lines("", lines), {"Send", "Cancel"}, nullptr);
  }
  record_call(composed_, std::move(options));
  return true;
}

}  // namespace engine
