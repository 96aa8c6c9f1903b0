// Kes_ParseBatch: whatever the text, the reply is an array of result objects of the documented
// shape or the error object.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/ReplyCheck.h"
#include "kestrin/kestrin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static void* const handle = Kes_Init(KES_CONVERT_NONE);
    const std::string titles(reinterpret_cast<const char*>(data), size);
    char* reply = Kes_ParseBatch(handle, titles.c_str());
    Orvane::Kestrin::Fuzz::ReplyReader(reply).BatchReply();
    Kes_Free(reply);
    return 0;
}
