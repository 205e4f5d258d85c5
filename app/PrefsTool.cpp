/*
 * Runs one preferences command against the store file in a data directory. Run first converts the
 * text of a `set` with ValueFor, then opens the store read-only or read-write depending on the
 * action, and last acts on the key; a stage that fails prints to err and returns its exit status.
 * ValueFor and ValueText are the two directions between text and typed value.
 */
#include "app/PrefsTool.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/engine/NumberText.h"
#include "platform/engine/SqlitePrefsStore.h"

namespace sixths {

namespace {

// An optional sign and digits only.
bool IsWholeNumberText(std::string_view text) {
  // Only one sign is dropped, so "-12" passes while "-" and "--1" do not.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// std::get throws for anything but a string, so a new kind of value needs its own branch before
// the last line.
std::string PrefsTool::ValueText(const PrefValue& value) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) return NumberText::ToText(*number);
  if (const auto* real = std::get_if<float>(&value)) return NumberText::ToText(*real);
  return std::get<std::string>(value);
}

// Without a kind the order of the attempts decides: "12" becomes an int, "3000000000" an error,
// "1.5" a float and "abc" a string.
Result<PrefValue> PrefsTool::ValueFor(std::string_view text, std::optional<PrefKind> kind) {
  if (!kind) {
    if (const auto number = NumberText::TryParseInt(text)) return PrefValue(std::int32_t{*number});
    if (IsWholeNumberText(text)) {
      // A whole number the game could not read back as an int; storing it as a float would quietly
      // round it.
      return Error{fmt::format("'{}' is a whole number outside the 32-bit range (-2147483648 to 2147483647); "
                               "use --float to store it as a float or --string to store it as text",
                               text)};
    }
    // Text that parses to an infinity or NaN falls through to a string here; with an explicit
    // --float there is no such test.
    if (const auto real = NumberText::TryParseFloat(text); real && std::isfinite(*real)) return PrefValue(*real);
    return PrefValue(std::string(text));
  }
  switch (*kind) {
    case PrefKind::Int:
      if (const auto number = NumberText::TryParseInt(text)) return PrefValue(std::int32_t{*number});
      return Error{fmt::format("'{}' is not a 32-bit integer", text)};
    case PrefKind::Float:
      if (const auto real = NumberText::TryParseFloat(text)) return PrefValue(*real);
      return Error{fmt::format("'{}' is not a float (use a dot for decimals)", text)};
    case PrefKind::String:
      break;
  }
  return PrefValue(std::string(text));
}

int PrefsTool::Run(const PrefsCommand& command, const std::filesystem::path& dataDirectory, std::FILE* out,
                   std::FILE* err) {
  const auto file = dataDirectory / SqlitePrefsStore::FILE_NAME;
  // Check the value before touching the file, so a typo changes nothing.
  std::optional<PrefValue> newValue;
  if (command.action == PrefsCommand::Action::Set) {
    auto value = ValueFor(command.value, command.kind);
    if (!value) {
      fmt::print(err, "sixths: {}\n", value.ErrorMessage());
      return EXIT_ERROR;
    }
    newValue = std::move(value).Value();
  }

  // Reading never writes: list and get leave a read-only or missing file exactly as it was.
  const bool reads = command.action == PrefsCommand::Action::List || command.action == PrefsCommand::Action::Get;
  auto opened = SqlitePrefsStore::Open(file, reads ? SqlitePrefsStore::Access::ReadOnly
                                                   : SqlitePrefsStore::Access::ReadWrite);
  if (!opened) {
    fmt::print(err, "sixths: {}\n", opened.ErrorMessage());
    return EXIT_ERROR;
  }
  // The store is reached through `opened`, which therefore has to live until the command is done.
  SqlitePrefsStore& store = *opened.Value();
  const auto notFound = [&] {
    fmt::print(err, "sixths: no preference '{}' in {}\n", command.key, file.string());
    return EXIT_NOT_FOUND;
  };

  switch (command.action) {
    case PrefsCommand::Action::List:
      for (const auto& [key, value] : store.Entries()) {
        // The value comes last, so a tab inside it can still be told from the separators as long
        // as the key has none.
        fmt::print(out, "{}\t{}\t{}\n", key, KindName(KindOf(value)), ValueText(value));
      }
      return EXIT_OK;
    case PrefsCommand::Action::Get: {
      const auto value = store.Get(command.key);
      if (!value) return notFound();
      fmt::print(out, "{}\n", ValueText(*value));
      return EXIT_OK;
    }
    case PrefsCommand::Action::Set:
      // newValue is filled whenever the action is Set, so it holds a value here.
      if (auto written = store.Set(command.key, std::move(*newValue)); !written) {
        fmt::print(err, "sixths: {}\n", written.ErrorMessage());
        return EXIT_ERROR;
      }
      return EXIT_OK;
    case PrefsCommand::Action::Delete:
      // Looked up first so that a missing key gives EXIT_NOT_FOUND, whatever Delete itself would
      // report.
      if (!store.Get(command.key)) return notFound();
      if (auto deleted = store.Delete(command.key); !deleted) {
        fmt::print(err, "sixths: {}\n", deleted.ErrorMessage());
        return EXIT_ERROR;
      }
      return EXIT_OK;
  }
  // Reached only if `action` holds none of the four enumerators, since each case returns.
  return EXIT_ERROR;
}

}  // namespace sixths
