/*
 * Turns each submission into query text, keeps it as a pending report in the preferences, and
 * sends it as a GET once the advertising id is known. _SubmitEvent stores the report, Build
 * completes its query and logs the address, and SendEvent passes that address to _Send, which
 * queues it for the one SendRequests coroutine. OnRequestDone then removes the report or leaves it
 * for the next start. Queue entries and callbacks refer to a report by id, because entries of
 * _pending can move or go in between. AwakeSingleton has to load the kept reports before Start
 * resends them.
 */
#include "kit/analytics/NetworkStatsSender.h"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>

#include "kit/consent/GAIDGetter.h"
#include "platform/engine/Application.h"
#include "platform/engine/Debug.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ServerAddresses.h"

namespace sixths {

namespace {

const TypeRegistration<NetworkStatsSender, Behaviour> registration{"NetworkStatsSender"};

// Gives one query field with its leading "&", so fields can be joined as they are but must follow
// a first parameter: Value("score", "3") is "&score=3". Both sides are encoded, so that an "&" or
// "=" inside a name or value does not split the query.
std::string Value(std::string_view name, std::string_view value) {
  return "&" + HttpRequest::EncodeQueryValue(name) + "=" + HttpRequest::EncodeQueryValue(value);
}

std::string NewRecord(bool isNewRecord) { return Value("is_new_record", NumberText::ToText(isNewRecord)); }

// A request whose fault is the report itself (the server refuses it as it is): sending it again
// cannot succeed. Time-outs and throttling are not the report's fault.
bool IsRefused(const HttpResponse& response) {
  // A 404 is refused and dropped, for example, while 408, 429, 503 and a failure without a server
  // status leave the report kept.
  return response.failure == HttpFailure::HttpStatus && response.status >= 400 && response.status < 500 &&
         response.status != 408 && response.status != 429;
}

}  // namespace

void NetworkStatsSender::Awake() {
  _name = LOG_NAME;
  GdprDependAnalyticsService::Awake();
}

void NetworkStatsSender::AwakeSingleton() {
  // ServerBase answers from this map, so it has to be filled before the first report is built or
  // resent; until then the base address is empty.
  _serverList[ServerType::newServer] = ServerAddresses::Get().rewardServer + PROGRESS_PATH;
  // The first cooldown submission is never on cooldown.
  _timeLastSend = -_cooldown;
  LoadPending();
}

void NetworkStatsSender::Start() {
  GdprDependAnalyticsService::Start();
  if (Existing() == this) ResendPending();
}

bool NetworkStatsSender::CheckConditions() { return GAIDGetter::isGaidSet(); }

std::string NetworkStatsSender::ServerBase() const {
  const auto found = _serverList.find(_server);
  return found == _serverList.end() ? std::string() : found->second;
}

std::string NetworkStatsSender::AppIdentifier() const {
  return _isCustomIdentifier ? _identifierCustom : Application::identifier();
}

// The identifier is read when a report is built. A change therefore reaches reports still waiting
// for the advertising id, while a query already built keeps the identifier it was built with.
void NetworkStatsSender::SetAppIdentifier(std::string_view value) {
  _identifierCustom = std::string(value);
  if (value.empty()) {
    _isCustomIdentifier = false;
    Log("Set default identifier: " + Application::identifier());
  } else {
    _isCustomIdentifier = true;
    Log("Set custom identifier: " + _identifierCustom);
  }
}

// --- Submissions ---------------------------------------------------------------------------------

void NetworkStatsSender::SubmitScore(int score, bool isNewRecord) {
  _SubmitEvent(Value("score", NumberText::ToText(GetScoreMultiplied(score))) + NewRecord(isNewRecord));
}

void NetworkStatsSender::SubmitAmount(int amount, bool isNewRecord) {
  _SubmitEvent(Value("amount", NumberText::ToText(amount)) + NewRecord(isNewRecord));
}

void NetworkStatsSender::SubmitScoreAmount(int score, int amount, bool isNewRecord) {
  _SubmitEvent(Value("score", NumberText::ToText(GetScoreMultiplied(score))) +
               Value("amount", NumberText::ToText(amount)) + NewRecord(isNewRecord));
}

// Names are not checked for repeats: two entries with one name give two fields. An empty list
// still makes a report, holding only is_new_record.
void NetworkStatsSender::SubmitCustomStats(const Stats& stats, bool isNewRecord) {
  std::string parameters;
  for (const auto& [name, value] : stats) parameters += Value(name, value);
  _SubmitEvent(parameters + NewRecord(isNewRecord));
}

// The score is added before the cooldown is checked, so the sum includes this call. With a
// cooldown of 10 and the last send at 20, a score of 5 at 25 is held back; 3 at 31 finds 11
// seconds elapsed and sends 8, or just 3 when _isIgnoreOnCooldown is set. Exactly 10 seconds still
// counts as cooldown. The new-record flag sent is that of the call that sends.
void NetworkStatsSender::SubmitScoreCooldown(int score, bool isNewRecord) {
  _scoreDelayed += score;
  const float elapsed = Time::time() - _timeLastSend;
  if (elapsed > _cooldown) {
    Log("SubmitScoreCooldown " + NumberText::ToText(_scoreDelayed));
    _timeLastSend = Time::time();
    // The multiplier is applied to the whole sum here, as it stands at sending and not as it stood
    // when the parts were added.
    SubmitScore(_scoreDelayed, isNewRecord);
    _scoreDelayed = 0;
  } else if (!_isIgnoreOnCooldown) {
    Log("Not submit - cooldown: " + NumberText::ToText(elapsed) + " delayed: " + NumberText::ToText(_scoreDelayed));
  } else {
    Log("Not submit - cooldown: " + NumberText::ToText(elapsed));
    _scoreDelayed = 0;
  }
}

void NetworkStatsSender::SubmitScoreCooldownForced(bool isNewRecord) {
  Log("Force SubmitScoreCooldown " + NumberText::ToText(_scoreDelayed));
  // Restarted even when no score is held, so a forced call also puts off the next
  // SubmitScoreCooldown.
  _timeLastSend = Time::time();
  if (_scoreDelayed > 0) {
    SubmitScore(_scoreDelayed, isNewRecord);
    _scoreDelayed = 0;
  }
}

void NetworkStatsSender::SubmitScoreAmountCooldownForced(int amount, bool isNewRecord) {
  Log("Force SubmitScoreCooldown " + NumberText::ToText(_scoreDelayed));
  _timeLastSend = Time::time();
  // The amount only travels with a delayed score: when none is held, no report is made.
  if (_scoreDelayed > 0) {
    SubmitScoreAmount(_scoreDelayed, amount, isNewRecord);
    _scoreDelayed = 0;
  }
}

// A second call while a multiplier is running replaces it and starts its time afresh; the two do
// not add up.
void NetworkStatsSender::SetScoreMultiplier(int multiplier, int seconds) {
  _scoreMultiplier = multiplier;
  _multiplierDuration = seconds;
  _multiplierStartsTime = DateTime::UtcNow();
  _isMultiplierSet = true;
}

void NetworkStatsSender::SetScoreMultiplier(int multiplier) {
  _scoreMultiplier = multiplier;
  _isMultiplierSet = false;
}

int NetworkStatsSender::GetScoreMultiplied(int score) {
  Log("SCORE " + NumberText::ToText(score) + " MULT " + NumberText::ToText(_scoreMultiplier));
  // Expiry is noticed here, when a score is asked for; no timer runs. With a multiplier of 2 for
  // 60 seconds, a score of 10 gives 20 until the 60 seconds are over and 10 after that, as the
  // multiplier has gone back to 1.
  if (_isMultiplierSet && DateTime::UtcNow() > _multiplierStartsTime.AddSeconds(_multiplierDuration)) {
    _scoreMultiplier = 1;
    _isMultiplierSet = false;
  }
  // Wraps as the 32-bit product would rather than overflowing.
  return static_cast<int>(static_cast<std::uint32_t>(score) * static_cast<std::uint32_t>(_scoreMultiplier));
}

// --- Building and sending ------------------------------------------------------------------------

void NetworkStatsSender::_SubmitEvent(std::string parameters) {
  // Stored before the advertising id is checked, so that a report made while the id is unknown is
  // already in the preferences. The callback below carries the number and not a pointer, because
  // _pending may reallocate or drop the entry before the id arrives.
  const std::uint64_t id = Keep(std::move(parameters));
  if (GAIDGetter::isGaidSet()) {
    Build(id);
    return;
  }
  GAIDGetter::ExecuteOnGaid([self = Ref<NetworkStatsSender>(this), id] {
    // A sender gone by then leaves the report kept for the next start.
    if (NetworkStatsSender* sender = self.Get()) sender->Build(id);
  });
}

void NetworkStatsSender::Build(std::uint64_t id) {
  PendingReport* report = Find(id);
  // The report may have been pushed out by the limit in Keep while it waited for the id.
  if (report == nullptr) return;
  // With the identifier "app", the id "x" and a score of 3 this gives
  // "progress?game_id=app&gaid=x&score=3&is_new_record=True". The server base stays out of it,
  // since only the query is stored.
  report->query = "progress?game_id=" + HttpRequest::EncodeQueryValue(AppIdentifier()) +
                  "&gaid=" + HttpRequest::EncodeQueryValue(GAIDGetter::gaid()) + report->parameters;
  const std::string address = ServerBase() + report->query;
  // Saved before the address is logged: from here the stored entry is the query instead of the
  // bare parameters, and a resend repeats it exactly.
  SavePending();
  LogEvent(address);
}

// The whole address travels as the event's parameters, so the event name is not needed.
void NetworkStatsSender::SendEvent(const std::string& /*name*/, std::string& parameters) { _Send(parameters); }

void NetworkStatsSender::_Send(const std::string& address) {
  Debug::Log("RequestString = " + address);
  // The kept report this address belongs to (none for an address logged from outside).
  std::uint64_t id = 0;
  const std::string base = ServerBase();
  // Matched by text, as the address is all that arrives here. Two equal reports, such as two
  // scores of 3, share one address; inFlight makes the second call take the second entry instead
  // of the first one again.
  for (PendingReport& report : _pending) {
    if (!report.inFlight && !report.query.empty() && base + report.query == address) {
      report.inFlight = true;
      id = report.id;
      break;
    }
  }
  _sendQueue.emplace_back(address, id);
  // The running loop picks up the new entry itself; starting another would put two requests under
  // way at once.
  if (_requests.IsRunning()) return;
  _requests = StartCoroutine(SendRequests());
  if (!_requests) {
    // Refused (the object is inactive): the reports stay kept for the next start.
    for (const auto& [unsent, unsentId] : _sendQueue) {
      // Cleared so that a later _Send can match the report again. The queue is emptied as well, or
      // the same addresses would go out twice then.
      if (PendingReport* report = Find(unsentId)) report->inFlight = false;
    }
    _sendQueue.clear();
  }
}

Routine NetworkStatsSender::SendRequests() {
  while (!_sendQueue.empty()) {
    // A copy and not a reference: the entry is popped at once, and _Send may add to the queue
    // while this coroutine waits.
    const auto [address, id] = _sendQueue.front();
    _sendQueue.pop_front();
    Log("Send Request ");
    HttpClient* client = HttpClient::Default();
    if (client == nullptr) {
      HttpResponse unsent;
      // InvalidRequest is not a server status, so IsRefused is false and OnRequestDone keeps the
      // report.
      unsent.failure = HttpFailure::InvalidRequest;
      unsent.error = "no HTTP client";
      OnRequestDone(id, unsent);
      continue;
    }
    std::shared_ptr<HttpOperation> operation = client->Send(HttpRequest::Get(address));
    Log("Send Request SENDED");
    while (!operation->isDone()) co_await NextFrame{};
    OnRequestDone(id, operation->Response());
  }
}

void NetworkStatsSender::OnRequestDone(std::uint64_t id, const HttpResponse& response) {
  if (response.Ok()) {
    Log("= Request responce: " + response.body);
    Forget(id);
    return;
  }
  Debug::Log("= Request Error: " + response.error);
  PendingReport* report = Find(id);
  // Nothing is found for id 0, or for a report that Keep pushed out while its request was under
  // way.
  if (report == nullptr) return;
  if (IsRefused(response)) {
    Debug::LogError(fmt::format("{}: the server refused the report, dropped: {}", LOG_NAME, report->query));
    Forget(id);
    return;
  }
  // Sent again at the next start.
  report->inFlight = false;
}

// --- Reports kept across runs --------------------------------------------------------------------

NetworkStatsSender::PendingReport* NetworkStatsSender::Find(std::uint64_t id) {
  // Id 0 marks an address without a report; real ids start at 1. The pointer returned below holds
  // only until _pending next grows or shrinks.
  if (id == 0) return nullptr;
  const auto found = std::find_if(_pending.begin(), _pending.end(), [id](const PendingReport& r) { return r.id == id; });
  return found == _pending.end() ? nullptr : &*found;
}

std::uint64_t NetworkStatsSender::Keep(std::string parameters) {
  // With 1000 reports waiting, the new one pushes out the first. It is logged before the erase,
  // because oldest refers into the vector.
  if (_pending.size() >= PENDING_LIMIT) {
    const PendingReport& oldest = _pending.front();
    Debug::LogError(fmt::format("{}: too many reports waiting, dropped the oldest: {}", LOG_NAME,
                                oldest.query.empty() ? oldest.parameters : oldest.query));
    _pending.erase(_pending.begin());
  }
  // Ids count up within a run and are not stored; LoadPending gives the loaded reports new ones
  // from the same counter.
  const std::uint64_t id = _nextPendingId++;
  _pending.push_back(PendingReport{id, std::move(parameters), {}, false});
  SavePending();
  return id;
}

void NetworkStatsSender::Forget(std::uint64_t id) {
  const auto found = std::find_if(_pending.begin(), _pending.end(), [id](const PendingReport& r) { return r.id == id; });
  if (found == _pending.end()) return;
  _pending.erase(found);
  SavePending();
}

void NetworkStatsSender::LoadPending() {
  _pending.clear();
  const std::string text = PlayerPrefs::GetString(PENDING_KEY);
  if (text.empty()) return;
  // The last argument turns parse exceptions off: broken text gives a discarded value, which is
  // not an array and so takes the branch below.
  const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
  if (!list.is_array()) {
    Debug::LogError(fmt::format("{}: the kept reports under {} cannot be read; dropped: {}", LOG_NAME, PENDING_KEY, text));
    PlayerPrefs::DeleteKey(PENDING_KEY);
    return;
  }
  for (const nlohmann::json& entry : list) {
    PendingReport report;
    report.id = _nextPendingId++;
    if (entry.is_object() && entry.contains("query") && entry["query"].is_string()) {
      report.query = entry["query"].get<std::string>();
    } else if (entry.is_object() && entry.contains("parameters") && entry["parameters"].is_string()) {
      report.parameters = entry["parameters"].get<std::string>();
    } else {
      // The entry is only skipped here; it leaves the preferences when the list is next saved.
      Debug::LogError(fmt::format("{}: a kept report cannot be read; dropped: {}", LOG_NAME, entry.dump()));
      continue;
    }
    _pending.push_back(std::move(report));
  }
}

void NetworkStatsSender::SavePending() const {
  if (_pending.empty()) {
    PlayerPrefs::DeleteKey(PENDING_KEY);
    return;
  }
  nlohmann::json list = nlohmann::json::array();
  for (const PendingReport& report : _pending) {
    // A built report is kept as built (its advertising id and identifier of that moment), on
    // whatever server address the next run uses.
    if (report.query.empty()) {
      list.push_back({{"parameters", report.parameters}});
    } else {
      list.push_back({{"query", report.query}});
    }
  }
  // Bytes that are not valid UTF-8 are written as replacement characters; the default handler
  // would throw instead.
  PlayerPrefs::SetString(PENDING_KEY, list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void NetworkStatsSender::ResendPending() {
  if (_pending.empty()) return;
  Log(fmt::format("Sending {} reports kept from an earlier run", _pending.size()));
  // Copied first: sending may change the list.
  std::vector<std::pair<std::uint64_t, std::string>> kept;
  for (const PendingReport& report : _pending) kept.emplace_back(report.id, report.query);
  for (const auto& [id, query] : kept) {
    // A built query goes out with the identifier and advertising id it was stored with. One
    // without a query takes the usual way through Build, now or when the id arrives.
    if (!query.empty()) {
      LogEvent(ServerBase() + query);
    } else if (GAIDGetter::isGaidSet()) {
      Build(id);
    } else {
      GAIDGetter::ExecuteOnGaid([self = Ref<NetworkStatsSender>(this), reportId = id] {
        if (NetworkStatsSender* sender = self.Get()) sender->Build(reportId);
      });
    }
  }
}

}  // namespace sixths
