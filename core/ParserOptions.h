#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Orvane::Kestrin {

namespace Core {
class BaseParser;
}

// How the facade converts the Title of a result.
enum class EnumChineseConvert : int32_t { None = 0, ToSimplified = 1, ToTraditional = 2 };

// The facade's options, handed to its configuration callback.
struct ParserOptions {
    // Parsers asked after the built-in ones, in order. Must be present (an empty list is fine).
    std::optional<std::vector<std::shared_ptr<const Core::BaseParser>>> CustomParsers{std::in_place};
    EnumChineseConvert ChineseConvert = EnumChineseConvert::None;
    bool UseDefaultParsers = true;
};

}  // namespace Orvane::Kestrin
