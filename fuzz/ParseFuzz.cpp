// Kes_Parse in each conversion mode: whatever the title, the reply is null, a result object of
// the documented shape or the error object.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/ReplyCheck.h"
#include "kestrin/kestrin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static void* const handles[] = {Kes_Init(KES_CONVERT_NONE), Kes_Init(KES_CONVERT_TO_SIMPLIFIED),
                                    Kes_Init(KES_CONVERT_TO_TRADITIONAL)};
    // The title as a host passes it: up to its first NUL.
    const std::string title(reinterpret_cast<const char*>(data), size);
    for (void* handle : handles) {
        char* reply = Kes_Parse(handle, title.c_str());
        Orvane::Kestrin::Fuzz::ReplyReader(reply).ParseReply();
        Kes_Free(reply);
    }
    return 0;
}
