#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "models/ParseResult.h"
#include "native/ReplyBuffer.h"

namespace Orvane::Kestrin::Native {

// The error reply: one text property, `error`, that carries the message of a failure.
struct ErrorDto {
    std::optional<std::u16string> error;
};

// The JSON encoder of every reply. It writes compact JSON in one pass straight into the
// reply's block (a ReplyBuffer), with no intermediate document. Every character outside
// printable ASCII, and the eight printable characters " & ' + < > \ `, is written as an
// escape, so a reply is 7-bit ASCII throughout. Property names are plain ASCII and copied into
// each reply as they are. The writers that take a std::string append the same text to it.
class NativeJsonContext {
public:
    static const NativeJsonContext& Default();

    // One result, or the literal null for none (the reply of a single parse).
    void ParseResultSerializeHandler(ReplyBuffer& out, const Models::ParseResult* value) const;
    void ParseResultSerializeHandler(std::string& out, const Models::ParseResult* value) const;
    // An array of results (the reply of a batch parse): any sequence of result pointers,
    // also the facade's lazy batch sequence, which is written while it parses the titles.
    template <typename Out, typename Results>
    void ParseResultArraySerializeHandler(Out& out, Results&& values) const {
        out.push_back('[');
        bool first = true;
        for (auto&& value : values) {
            if (!first) out.push_back(',');
            first = false;
            ParseResultSerializeHandler(out, value.get());
        }
        out.push_back(']');
    }
    // An array of texts (the group-name lists).
    void StringArraySerializeHandler(ReplyBuffer& out, std::span<const std::u16string> values) const;
    void StringArraySerializeHandler(std::string& out, std::span<const std::u16string> values) const;
    void ErrorDtoSerializeHandler(ReplyBuffer& out, const ErrorDto& value) const;
    void ErrorDtoSerializeHandler(std::string& out, const ErrorDto& value) const;

    // The pieces the handlers above are made of; a batch reply streams its results with them.
    void ListLocalizedTitleSerializeHandler(ReplyBuffer& out, const std::vector<Models::LocalizedTitle>& values) const;
    void LocalizedTitleSerializeHandler(ReplyBuffer& out, const Models::LocalizedTitle& value) const;
    void WriteParseResultObject(ReplyBuffer& out, const Models::ParseResult& value) const;

    // A quoted JSON string for UTF-16 text: lone surrogates become \uFFFD. The escaper takes
    // its AVX-512 form where Simd::HasAvx512Kernels() and its portable form elsewhere
    // (JsonKernels.h names both).
    static void WriteString(ReplyBuffer& out, std::u16string_view text);
    static void WriteString(std::string& out, std::u16string_view text);

private:
    NativeJsonContext() = default;
};

}  // namespace Orvane::Kestrin::Native
