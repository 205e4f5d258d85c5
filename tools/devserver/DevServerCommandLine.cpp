/*
 * Turns command-line arguments into settings on a DevServer and builds the help text. Apply reads
 * the arguments once from left to right. Documents, queued replies and the reports file go to the
 * server as their flags are met, while standing replies, the template and the TLS files are
 * collected and applied after the loop, because they depend on several flags. An error therefore
 * can leave earlier settings applied, so the caller should not go on with that server. Apply does
 * not start the server; the port is handed back in the options.
 */
#include "tools/devserver/DevServerCommandLine.h"

#include <fmt/format.h>

#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "tools/devserver/RemoteConfigTemplate.h"

namespace sixths {
namespace {

Result<std::string> ReadFile(const std::string& path) {
  // Binary mode keeps line endings as they are in the file, so a served document is not altered on
  // platforms that translate them.
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{fmt::format("cannot read \"{}\"", path)};
  std::ostringstream text;
  // An empty file inserts nothing, which sets the failure bit on text; str() still returns an
  // empty string, so this is not an error.
  text << in.rdbuf();
  return text.str();
}

std::optional<int> ToInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: "30" passes, while "30x", "+30", " 30" and empty text are
  // refused. A number too large for int is reported through error.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "ROUTE=VALUE" split into the route and its value.
Result<std::pair<DevRoute, std::string>> RouteValue(std::string_view flag, const std::string& argument) {
  // The first equals sign ends the route, so the value may hold more of them: "config=a=b" gives
  // the text "a=b". The value may also be empty, as in "config=", which callers that need a number
  // refuse through ToInt.
  const auto equals = argument.find('=');
  if (equals == std::string::npos) return Error{fmt::format("{} expects ROUTE=VALUE, got \"{}\"", flag, argument)};
  const auto route = DevRouteFromName(std::string_view(argument).substr(0, equals));
  if (!route) {
    return Error{fmt::format("{}: unknown route \"{}\" (consent, config, valid-user, progress)", flag,
                             argument.substr(0, equals))};
  }
  return std::pair{*route, argument.substr(equals + 1)};
}

}  // namespace

Result<DevServerCommandLine::Options> DevServerCommandLine::Apply(const std::vector<std::string>& args,
                                                                  DevServer& server) {
  Options options;
  // One reply per route, filled by several flags. "--status config=503 --delay config=200" must
  // end as a single reply with both settings, and SetReply replaces a reply as a whole, so they
  // are merged here first.
  std::map<DevRoute, DevReply> standing;
  std::set<std::string> conditions;
  std::optional<std::string> templateText;
  std::string tlsCertificate;
  std::string tlsKey;

  // The first use of a route creates a default reply, which later flags for that route then change
  // field by field.
  const auto reply = [&standing](DevRoute route) -> DevReply& { return standing[route]; };

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help" || flag == "-h") {
      // The loop goes on after this, so a bad option elsewhere on the line is still reported as an
      // error.
      options.help = true;
      continue;
    }
    if (flag == "--quiet") {
      options.echo = false;
      continue;
    }
    // Every flag that takes a value must be listed here as well as in the chain below: one missing
    // here is refused as unknown, and one missing below would be accepted and do nothing.
    static const std::set<std::string> valued = {
        "--port",  "--consent",    "--remote-config", "--remote-config-template", "--condition",     "--valid-user",
        "--status", "--once",      "--body",          "--body-file",              "--delay",         "--delay-once",
        "--throttle", "--throttle-once", "--drop",    "--drop-once",              "--truncate",      "--truncate-once",
        "--tls-cert", "--tls-key", "--reports"};
    if (!valued.contains(flag)) return Error{fmt::format("unknown option \"{}\" (see --help)", flag)};
    // Checked after the name, so that an unknown flag at the end of the line is called unknown and
    // not short of a value.
    if (i + 1 >= args.size()) return Error{fmt::format("{} needs a value (see --help)", flag)};
    // Moves past the value, whatever it looks like, so a value may itself begin with dashes.
    const std::string& value = args[++i];

    if (flag == "--port") {
      const auto port = ToInt(value);
      // Port 0 is allowed, since it asks the system for a free port.
      if (!port || *port < 0 || *port > 65535) return Error{fmt::format("--port: \"{}\" is not a port", value)};
      options.port = *port;
    } else if (flag == "--consent") {
      auto text = ReadFile(value);
      if (!text) return Error{"--consent: " + text.ErrorMessage()};
      server.SetConsentText(std::move(text).Value());
    } else if (flag == "--remote-config") {
      auto text = ReadFile(value);
      if (!text) return Error{"--remote-config: " + text.ErrorMessage()};
      // The file is parsed into a map and written out anew, so the reply need not match the file
      // byte for byte. A reply that is to be malformed goes through --body or --body-file.
      auto values = RemoteConfigTemplate::ParseMap(text.Value());
      if (!values) return Error{"--remote-config: " + values.ErrorMessage()};
      server.SetRemoteConfig(std::move(values).Value());
    } else if (flag == "--remote-config-template") {
      auto text = ReadFile(value);
      if (!text) return Error{"--remote-config-template: " + text.ErrorMessage()};
      // Only kept for now: the template cannot be resolved until all --condition flags are known,
      // and they may come after it. A repeated flag replaces the earlier template.
      templateText = std::move(text).Value();
    } else if (flag == "--condition") {
      // A set, so naming a condition twice changes nothing, and the order of the flags is lost.
      conditions.insert(value);
    } else if (flag == "--valid-user") {
      if (value != "true" && value != "false") return Error{"--valid-user expects true or false"};
      server.SetValidUser(value == "true");
    } else if (flag == "--status" || flag == "--once") {
      auto parsed = RouteValue(flag, value);
      if (!parsed) return Error{parsed.ErrorMessage()};
      const auto status = ToInt(parsed.Value().second);
      if (!status || *status < 100 || *status > 599) return Error{fmt::format("{}: \"{}\" is not a status", flag, value)};
      if (flag == "--once") {
        // Queued at once as a reply of its own, which does not take over fields from the route's
        // standing reply. All the "-once" flags for a route share this queue, so "--once
        // config=500 --delay-once config=200" gives the 500 first and the delayed reply second.
        server.QueueReply(parsed.Value().first, DevReply::Status(*status));
      } else {
        reply(parsed.Value().first).status = *status;
      }
    } else if (flag == "--body" || flag == "--body-file") {
      auto parsed = RouteValue(flag, value);
      if (!parsed) return Error{parsed.ErrorMessage()};
      // The text to serve for --body, but the path of a file for --body-file.
      std::string body = parsed.Value().second;
      if (flag == "--body-file") {
        auto text = ReadFile(body);
        if (!text) return Error{flag + ": " + text.ErrorMessage()};
        body = std::move(text).Value();
      }
      // The status is left alone, so "--status config=503 --body config=oops" answers 503 with
      // that text, in either order of the flags.
      reply(parsed.Value().first).body = std::move(body);
    } else if (flag == "--delay" || flag == "--delay-once") {
      auto parsed = RouteValue(flag, value);
      if (!parsed) return Error{parsed.ErrorMessage()};
      const auto ms = ToInt(parsed.Value().second);
      if (!ms || *ms < 0) return Error{fmt::format("{}: \"{}\" is not a number of milliseconds", flag, value)};
      if (flag == "--delay-once") {
        server.QueueReply(parsed.Value().first, DevReply::Delayed(std::chrono::milliseconds(*ms)));
      } else {
        reply(parsed.Value().first).delay = std::chrono::milliseconds(*ms);
      }
    } else if (flag == "--throttle" || flag == "--throttle-once") {
      auto parsed = RouteValue(flag, value);
      if (!parsed) return Error{parsed.ErrorMessage()};
      const auto seconds = ToInt(parsed.Value().second);
      if (!seconds || *seconds < 0) return Error{fmt::format("{}: \"{}\" is not a number of seconds", flag, value)};
      if (flag == "--throttle-once") {
        server.QueueReply(parsed.Value().first, DevReply::Throttled(*seconds));
      } else {
        // Changes the same reply as --status, so the later flag decides the status: "--throttle
        // config=30 --status config=503" answers 503 and still sends Retry-After with 30.
        DevReply& throttled = reply(parsed.Value().first);
        throttled.status = 429;
        throttled.retryAfterSeconds = *seconds;
      }
    } else if (flag == "--drop" || flag == "--drop-once" || flag == "--truncate" || flag == "--truncate-once") {
      // These flags take a bare route name with no equals sign, so RouteValue is not used.
      const auto route = DevRouteFromName(value);
      if (!route) {
        return Error{fmt::format("{}: unknown route \"{}\" (consent, config, valid-user, progress)", flag, value)};
      }
      // The branch admits four flags, so a prefix test is enough to tell dropping from truncating,
      // and it covers the "-once" forms too.
      const DevFault fault = flag.starts_with("--drop") ? DevFault::DropConnection : DevFault::TruncateBody;
      if (flag.ends_with("-once")) {
        server.QueueReply(*route, DevReply::Faulty(fault));
      } else {
        reply(*route).fault = fault;
      }
    } else if (flag == "--reports") {
      // Opened while the arguments are read, so a path that cannot be written is reported before
      // the server is started.
      if (auto opened = server.SetReportsFile(value); !opened) return Error{"--reports: " + opened.ErrorMessage()};
    } else if (flag == "--tls-cert") {
      tlsCertificate = value;
    } else if (flag == "--tls-key") {
      tlsKey = value;
    }
  }

  if (templateText) {
    // Applied after the loop, so with both configuration flags given the template's values replace
    // those of --remote-config, whatever their order.
    auto values = RemoteConfigTemplate::Resolve(*templateText, conditions);
    if (!values) return Error{"--remote-config-template: " + values.ErrorMessage()};
    server.SetRemoteConfig(std::move(values).Value());
  } else if (!conditions.empty()) {
    // Refused, since without a template the conditions would have no effect and a mistyped command
    // line would go unnoticed.
    return Error{"--condition applies only with --remote-config-template"};
  }
  // True when exactly one of the two is given; both or neither pass.
  if (tlsCertificate.empty() != tlsKey.empty()) return Error{"--tls-cert and --tls-key go together"};
  // Called before Apply returns because the choice of HTTPS takes effect at the next Start.
  if (!tlsCertificate.empty()) server.UseTls(tlsCertificate, tlsKey);
  // Setting a standing reply does not clear the queue, so replies queued during the loop are still
  // given first. Routes without such flags keep the reply they had.
  for (auto& [route, standingReply] : standing) server.SetReply(route, std::move(standingReply));
  server.SetEcho(options.echo);
  return options;
}

std::string DevServerCommandLine::Usage() {
  // The text is a format string: names in single braces are filled in from the arguments at the
  // end, and doubled braces print as one. Paths, port and limits come from the constants the code
  // uses, so the help follows when they change. The limits shown are the defaults of
  // DevServerLimits, not those of a particular server.
  return fmt::format(
      R"(Usage: sixths-devserver [options]

Serves, on 127.0.0.1 only, what the game asks of its servers:
  {consent_kvr}
  {consent_dorvel}    the consent-text document (route "consent")
  {config}                               the remote configuration, a JSON object of key to text (route "config")
  {valid}?package=..&gaid=..                     the valid-user check; needs the "vd" header (route "valid-user")
  {progress}progress?game_id=..&gaid=..&..         the progress report, recorded (route "progress")
  {list_progress}, {list_all}   what was recorded, as JSON
  {list_reports}         the progress reports answered with success, with their values

Options:
  --port N                        port to listen on (default {port}; 0 picks a free one)
  --consent FILE                  serve FILE as the consent-text document
  --remote-config FILE            serve FILE, a JSON object of key to text, as the configuration
  --remote-config-template FILE   serve a template exported from the configuration service
                                  (parameters, parameterGroups, defaultValue, conditionalValues)
  --condition NAME                a condition of the template that holds (repeatable); the first
                                  holding condition in the template's own order wins
  --valid-user true|false         the answer of the valid-user check (default true)
  --status ROUTE=CODE             answer ROUTE with this HTTP status
  --once ROUTE=CODE               answer ROUTE once with CODE before the standing reply (repeatable)
  --body ROUTE=TEXT               answer ROUTE with TEXT instead of its document (malformed replies)
  --body-file ROUTE=FILE          the same, from a file
  --delay ROUTE=MS                wait MS milliseconds before answering ROUTE
  --delay-once ROUTE=MS           the same, for the next request only (repeatable, like --once)
  --throttle ROUTE=SECONDS        answer ROUTE with 429 and "Retry-After: SECONDS"
  --throttle-once ROUTE=SECONDS   the same, once
  --drop ROUTE                    close the connection without a reply
  --drop-once ROUTE               the same, once
  --truncate ROUTE                announce the whole body, send half of it and close
  --truncate-once ROUTE           the same, once
  --reports FILE                  append each progress report answered with success to FILE, one
                                  JSON line each ({{"target": ..., "query": {{name: value, ...}}}})
  --tls-cert FILE --tls-key FILE  serve HTTPS with this certificate and key (PEM)
  --quiet                         do not print each request
  --help                          this text

ROUTE is one of: consent, config, valid-user, progress. Replies given once come first, in the order
of their flags, then the standing reply. Request bodies above {max_body} bytes are refused (413); a
client has {client_ms} ms to send a request head and {request_ms} ms for its body.
Example: sixths-devserver --port 0 --throttle config=30 --valid-user false
)",
      fmt::arg("consent_kvr", DevServer::CONSENT_PATH_KVR), fmt::arg("consent_dorvel", DevServer::CONSENT_PATH_DORVEL),
      fmt::arg("config", DevServer::REMOTE_CONFIG_PATH), fmt::arg("valid", DevServer::VALID_USER_PATH),
      fmt::arg("progress", DevServer::PROGRESS_PREFIX), fmt::arg("list_progress", DevServer::LIST_PROGRESS_PATH),
      fmt::arg("list_all", DevServer::LIST_REQUESTS_PATH),
      fmt::arg("list_reports", DevServer::LIST_REPORTS_PATH), fmt::arg("port", DEFAULT_PORT),
      fmt::arg("max_body", DevServerLimits{}.maxBodyBytes),
      fmt::arg("client_ms", DevServerLimits{}.clientTimeout.count()),
      fmt::arg("request_ms", DevServerLimits{}.requestTimeout.count()));
}

}  // namespace sixths
