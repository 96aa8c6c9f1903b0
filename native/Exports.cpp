// The nine exported C functions. Each of the six functions that reply turns every failure
// of its steps into the error reply, so no exception ever crosses into the host; Kes_Init,
// Kes_Destroy and Kes_Free report nothing.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "core/Kestrin.h"
#include "core/Text.h"
#include "kestrin/kestrin.h"
#include "native/BatchReader.h"
#include "native/HandleTable.h"
#include "native/NativeJsonContext.h"
#include "native/ReplyBuffer.h"

namespace Orvane::Kestrin::Native {
namespace {

constexpr std::string_view kHandleNotInitialized = "Handle is not initialized.";
constexpr std::string_view kNullReference = "Object reference not set to an instance of an object.";
constexpr std::string_view kOutOfMemory = "Insufficient memory to continue the execution of the program.";
constexpr std::string_view kUnknownFailure = "An unexpected failure occurred.";

// Room for a typical reply (a result with escaped CJK texts: 500 bytes, rarely beyond 700), so
// that writing one rarely has to grow its block; a batch reserves about the typical size of a
// result per result.
constexpr size_t kReplyReserve = 768;
constexpr size_t kBatchResultReserve = 640;
// Titles beyond this many grow the block as they come (most large batches are mostly unrecognised).
constexpr size_t kBatchReserveCap = 4096;
// What the encoder claims beyond the longest form of the texts it writes: room to copy a
// property name as one block, and for the escaper to write a block of eight escapes.
constexpr size_t kEncoderRoom = 96;
// A title of up to this many bytes is decoded into a buffer on the stack (it has at most as many
// code units); a longer one, rare and mostly refused for its length, into a string of its own.
constexpr size_t kLocalTitleUnits = 512;

// A failure of the C interface's own argument checks.
class InterfaceError : public KestrinError {
public:
    explicit InterfaceError(std::string_view message) : KestrinError(std::string(message)) {}
};

// The error reply for a message (UTF-8). If even that cannot be built the process ends.
char* ErrorReply(std::string_view message) noexcept {
    try {
        ErrorDto dto;
        dto.error = Text::FromUtf8(message);
        ReplyBuffer out;
        // Room for the object and the message with every character escaped, and the working
        // room the encoder claims beyond that.
        out.Reserve(dto.error->size() * 6 + kEncoderRoom);
        NativeJsonContext::Default().ErrorDtoSerializeHandler(out, dto);
        return out.Release();
    } catch (...) {
        std::abort();
    }
}

// Runs the steps of a replying function: `write` writes the reply into its block, which is
// then returned as it is. Whatever fails on the way becomes the error reply in place of the
// reply; the partly written block goes away.
template <typename Write>
char* Reply(Write&& write) noexcept {
    try {
        ReplyBuffer out;
        write(out);
        return out.Release();
    } catch (const std::bad_alloc&) {
        return ErrorReply(kOutOfMemory);
    } catch (const std::exception& failure) {
        return ErrorReply(failure.what());
    } catch (...) {
        return ErrorReply(kUnknownFailure);
    }
}

// The handle checks shared by the replying functions: null first, then whether the handle
// names a live facade. The lease keeps the facade alive until the call is done.
const Kestrin& Resolve(void* handle, HandleTable::Lease& lease) {
    if (!handle) throw InterfaceError(kHandleNotInitialized);
    HandleTable::Acquire(handle, lease);
    if (!lease) throw InterfaceError(kNullReference);
    return *lease.get();
}

EnumChineseConvert ConversionMode(int32_t mode) {
    switch (mode) {
        case 1:
            return EnumChineseConvert::ToSimplified;
        case 2:
            return EnumChineseConvert::ToTraditional;
        default:
            return EnumChineseConvert::None;
    }
}

using ListQuery = std::vector<std::u16string> (Kestrin::*)() const;

char* ListReply(void* handle, ListQuery query) {
    return Reply([&](ReplyBuffer& out) {
        HandleTable::Lease lease;
        const Kestrin& facade = Resolve(handle, lease);
        const std::vector<std::u16string> names = (facade.*query)();
        size_t bound = kEncoderRoom;  // every name quoted and escaped, with its comma
        for (const auto& name : names) bound += name.size() * 6 + 3;
        out.Reserve(bound);
        NativeJsonContext::Default().StringArraySerializeHandler(out, names);
    });
}

}  // namespace
}  // namespace Orvane::Kestrin::Native

using namespace Orvane::Kestrin;
using namespace Orvane::Kestrin::Native;

extern "C" {

KES_API void* Kes_Init(int32_t mode) {
    const EnumChineseConvert convert = ConversionMode(mode);
    try {
        auto facade =
            std::make_unique<Kestrin>([convert](ParserOptions& options) { options.ChineseConvert = convert; });
        return HandleTable::Add(std::move(facade));
    } catch (...) {
        // No handle can be returned and no error can be reported.
        std::abort();
    }
}

KES_API void Kes_Destroy(void* handle) {
    if (!handle) return;
    try {
        HandleTable::Remove(handle);
    } catch (...) {
        // Nothing to report: at worst the slot is not reused.
    }
}

KES_API char* Kes_Parse(void* handle, const char* title) {
    return Reply([&](ReplyBuffer& out) {
        std::optional<std::u16string_view> text;
        char16_t local[kLocalTitleUnits];
        std::u16string decoded;
        if (title) {
            const std::string_view bytes(title);
            if (bytes.size() <= kLocalTitleUnits) {
                text = std::u16string_view(local, Text::DecodeUtf8(bytes, local));
            } else {
                decoded = Text::FromUtf8(bytes);
                text = decoded;
            }
        }
        HandleTable::Lease lease;
        const Kestrin& facade = Resolve(handle, lease);
        const auto result = facade.Parse(text);
        out.Reserve(result ? kReplyReserve : 4);  // the block of a null reply holds just that
        NativeJsonContext::Default().ParseResultSerializeHandler(out, result.get());
    });
}

KES_API char* Kes_ParseBatch(void* handle, const char* titlesJson) {
    return Reply([&](ReplyBuffer& out) {
        if (!titlesJson) throw InterfaceError(kNullReference);
        const std::vector<std::optional<std::u16string>> titles = ReadTitleArray(std::string_view(titlesJson));
        HandleTable::Lease lease;
        const Kestrin& facade = Resolve(handle, lease);
        // The titles are parsed one after another as the reply is written; each result is
        // written and released before the next title is parsed. A failure on any title
        // discards the whole output.
        out.Reserve(std::min(titles.size(), kBatchReserveCap) * kBatchResultReserve + 2);
        NativeJsonContext::Default().ParseResultArraySerializeHandler(out, facade.ParseBatch(titles));
    });
}

KES_API char* Kes_GetParserList(void* handle) {
    return ListReply(handle, &Kestrin::GetParserList);
}

KES_API char* Kes_GetTranslationParserList(void* handle) {
    return ListReply(handle, &Kestrin::GetTranslationParserList);
}

KES_API char* Kes_GetTransferParserList(void* handle) {
    return ListReply(handle, &Kestrin::GetTransferParserList);
}

KES_API char* Kes_GetCompressionParserList(void* handle) {
    return ListReply(handle, &Kestrin::GetCompressionParserList);
}

KES_API void Kes_Free(char* reply) {
    std::free(reply);
}

}  // extern "C"
