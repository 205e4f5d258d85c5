/*
 * Writes a board as JSON by hand with fmt and reads it back through nlohmann::json. Parse works
 * from the outside in: the text, the root object, the two turns, the slot list, then each piece. A
 * fault in the frame ends in Refused, which returns an error and no data, while a fault in a
 * single turn or piece is only named in the dropped list. ReadPiece applies the same checks to
 * turns and pieces; the overlap check needs the other pieces of the slot and so sits in Parse.
 */
#include "game/SavedDataCodec.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace sixths {

namespace {

using Json = nlohmann::json;

// Doubled braces are fmt's escape for a single one, so type 1 at angle 1 becomes
// {"type":1,"angle":1}.
void AppendPiece(fmt::memory_buffer& out, SliceType type, std::int32_t angle) {
  fmt::format_to(std::back_inserter(out), R"({{"type":{},"angle":{}}})", static_cast<int>(type), angle);
}

// Reads an integer member into the 32-bit range; false for a missing, non-integer or too large one.
bool ReadInt(const Json& object, const char* name, std::int64_t& value) {
  const auto it = object.find(name);
  if (it == object.end()) return false;
  // Unsigned numbers are tested first, in their own type. Converted straight to 64-bit signed,
  // 18446744073709551615 would turn into -1 and pass the range test below.
  if (it->is_number_unsigned()) {
    const auto raw = it->get<std::uint64_t>();
    if (raw > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
    value = static_cast<std::int64_t>(raw);
    return true;
  }
  // A number written as 1.0 is a float to the parser and is refused here.
  if (!it->is_number_integer()) return false;
  value = it->get<std::int64_t>();
  return value >= std::numeric_limits<std::int32_t>::min() &&
         value <= std::numeric_limits<std::int32_t>::max();
}

// ReadPiece returns each of these except Overlap, which Parse sets itself.
enum class PieceError { None, NotObject, NotInteger, Kind, Angle, Overlap };

// Reads {"type":..,"angle":..} of a turn or of a piece lying in a slot.
PieceError ReadPiece(const Json& value, SliceType& type, std::int32_t& angle) {
  if (!value.is_object()) return PieceError::NotObject;
  std::int64_t rawType = 0;
  std::int64_t rawAngle = 0;
  if (!ReadInt(value, "type", rawType) || !ReadInt(value, "angle", rawAngle)) {
    return PieceError::NotInteger;
  }
  // The kind is checked on the wide raw value, before the cast to the enum.
  if (!IsSliceType(rawType)) return PieceError::Kind;
  type = static_cast<SliceType>(rawType);
  angle = static_cast<std::int32_t>(rawAngle);
  // By now type and angle have been written, so after an Angle error they hold refused values that
  // the caller must not use.
  if (!IsWithinSlot(type, angle)) return PieceError::Angle;
  return PieceError::None;
}

// The reason text for a refused piece; `what` names it ("currentTurn", "slot 2 piece 0").
std::string Describe(PieceError error, const std::string& what) {
  switch (error) {
    case PieceError::NotObject: return what + " is not an object";
    case PieceError::NotInteger: return what + " lacks an integer type or angle";
    case PieceError::Kind: return what + " has a kind out of range";
    case PieceError::Angle: return what + " does not stay within positions 0 to 5";
    case PieceError::Overlap: return what + " covers a position an earlier piece of its slot covers";
    case PieceError::None: break;
  }
  return {};
}

SavedDataCodec::ParseResult Refused(std::string error) {
  SavedDataCodec::ParseResult result;
  result.error = std::move(error);
  return result;
}

// A missing turn refuses the text; an unreadable one is dropped (left at its default) and named.
bool ReadTurn(const Json& root, const char* name, Turn& turn, bool& dropped, SavedDataCodec::ParseResult& result) {
  const auto it = root.find(name);
  if (it == root.end()) {
    result.error = fmt::format("{} is missing", name);
    return false;
  }
  const PieceError pieceError = ReadPiece(*it, turn.type, turn.angle);
  if (pieceError != PieceError::None) {
    // Removes whatever ReadPiece wrote before it failed, so the turn holds its plain default.
    turn = Turn{};
    dropped = true;
    result.dropped.push_back(Describe(pieceError, name));
  }
  // An unreadable turn still counts as success; only a missing one returns false and ends the
  // parse.
  return true;
}

}  // namespace

// Writes as many slot entries as the data holds, without checking the number. Parse accepts
// exactly SLOT_COUNT, so a board meant to be read back needs six, empty slots included.
std::string SavedDataCodec::ToJson(const SavedData& data) {
  fmt::memory_buffer out;
  auto inserter = std::back_inserter(out);
  fmt::format_to(inserter, R"({{"currentTurn":)");
  AppendPiece(out, data.currentTurn.type, data.currentTurn.angle);
  fmt::format_to(inserter, R"(,"nextTurn":)");
  AppendPiece(out, data.nextTurn.type, data.nextTurn.angle);
  fmt::format_to(inserter, R"(,"slotDatas":[)");
  for (std::size_t slot = 0; slot < data.slotDatas.size(); ++slot) {
    if (slot > 0) out.push_back(',');
    fmt::format_to(inserter, R"({{"sliceDatas":[)");
    const auto& pieces = data.slotDatas[slot].sliceDatas;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) out.push_back(',');
      AppendPiece(out, pieces[i].type, pieces[i].angle);
    }
    // After fmt's unescaping this is one bracket and one brace, closing the piece list and its
    // slot.
    fmt::format_to(inserter, "]}}");
  }
  fmt::format_to(inserter, "]}}");
  return fmt::to_string(out);
}

SavedDataCodec::ParseResult SavedDataCodec::Parse(std::string_view text) {
  ParseResult result;
  // With exceptions off, a syntax error yields a discarded value, tested next, instead of a throw.
  const Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    result.error = "not valid JSON";
    return result;
  }
  if (!root.is_object()) {
    result.error = "not a JSON object";
    return result;
  }

  SavedData data;
  if (!ReadTurn(root, "currentTurn", data.currentTurn, result.currentTurnDropped, result) ||
      !ReadTurn(root, "nextTurn", data.nextTurn, result.nextTurnDropped, result)) {
    // Refused starts a fresh result, so an error never comes with drop names or flags gathered
    // earlier, such as those of a bad currentTurn before a missing nextTurn.
    return Refused(std::move(result.error));
  }

  const auto slots = root.find("slotDatas");
  if (slots == root.end() || !slots->is_array()) {
    return Refused("slotDatas is not a list");
  }
  // The exact count is also what keeps the indexing in the loop below within the list.
  if (slots->size() != SLOT_COUNT) {
    return Refused(fmt::format("{} slot entries instead of {}", slots->size(), SLOT_COUNT));
  }
  data.slotDatas.resize(SLOT_COUNT);
  for (std::size_t slot = 0; slot < SLOT_COUNT; ++slot) {
    const Json& entry = (*slots)[slot];
    const auto pieces = entry.is_object() ? entry.find("sliceDatas") : entry.end();
    if (!entry.is_object() || pieces == entry.end() || !pieces->is_array()) {
      return Refused(fmt::format("slot {} has no list of pieces", slot));
    }
    auto& out = data.slotDatas[slot].sliceDatas;
    out.reserve(pieces->size());
    // Pieces of one slot never overlap; a later piece over an earlier one is the bad record.
    std::array<bool, SLOT_POSITIONS> covered{};
    for (std::size_t i = 0; i < pieces->size(); ++i) {
      SliceData piece;
      PieceError pieceError = ReadPiece((*pieces)[i], piece.type, piece.angle);
      if (pieceError == PieceError::None) {
        // ReadPiece has accepted the angle, so the range from first up to but not including last
        // fits the covered array. A piece of size 2 at angle 1 takes positions 1 and 2; a later
        // one at angle 2 overlaps, one at angle 3 does not.
        const auto first = static_cast<std::size_t>(piece.angle);
        const auto last = first + static_cast<std::size_t>(SliceSize(piece.type));
        for (std::size_t p = first; p < last; ++p) {
          if (covered[p]) pieceError = PieceError::Overlap;
        }
        if (pieceError == PieceError::None) {
          // Positions are marked only once the whole piece has passed, so a dropped piece blocks
          // none of the later ones.
          for (std::size_t p = first; p < last; ++p) covered[p] = true;
          out.push_back(piece);
          continue;
        }
      }
      // The index counts the stored entries, not the kept ones: after piece 0 is dropped, the next
      // is still named piece 1.
      result.dropped.push_back(Describe(pieceError, fmt::format("slot {} piece {}", slot, i)));
    }
  }
  // Data is set only here, after each frame check has passed, so its presence tells the caller
  // that the board can be used.
  result.data = std::move(data);
  return result;
}

}  // namespace sixths
