#include "app/PrefsTool.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/engine/NumberText.h"
#include "platform/engine/SqlitePrefsStore.h"

namespace sixths {

std::string PrefsTool::ValueText(const PrefValue& value) {
  if (const auto* number = std::get_if<std::int32_t>(&value)) return NumberText::ToText(*number);
  if (const auto* real = std::get_if<float>(&value)) return NumberText::ToText(*real);
  return std::get<std::string>(value);
}

Result<PrefValue> PrefsTool::ValueFor(std::string_view text, std::optional<PrefKind> kind) {
  if (!kind) {
    if (const auto number = NumberText::TryParseInt(text)) return PrefValue(std::int32_t{*number});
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

  auto opened = SqlitePrefsStore::Open(file);
  if (!opened) {
    fmt::print(err, "sixths: {}\n", opened.ErrorMessage());
    return EXIT_ERROR;
  }
  SqlitePrefsStore& store = *opened.Value();
  const auto notFound = [&] {
    fmt::print(err, "sixths: no preference '{}' in {}\n", command.key, file.string());
    return EXIT_NOT_FOUND;
  };

  switch (command.action) {
    case PrefsCommand::Action::List:
      for (const auto& [key, value] : store.Entries()) {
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
      if (auto written = store.Set(command.key, std::move(*newValue)); !written) {
        fmt::print(err, "sixths: {}\n", written.ErrorMessage());
        return EXIT_ERROR;
      }
      return EXIT_OK;
    case PrefsCommand::Action::Delete:
      if (!store.Get(command.key)) return notFound();
      if (auto deleted = store.Delete(command.key); !deleted) {
        fmt::print(err, "sixths: {}\n", deleted.ErrorMessage());
        return EXIT_ERROR;
      }
      return EXIT_OK;
  }
  return EXIT_ERROR;
}

}  // namespace sixths
