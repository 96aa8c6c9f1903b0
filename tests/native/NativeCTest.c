/* A host written in C: the public header compiles as C and the library links from C. */
#include <stdio.h>
#include <string.h>

#include "kestrin/kestrin.h"

/* Tallies shared by Expect and ExpectPrefix; main returns 1 when any check failed. */
static int passed = 0, failed = 0;

/* Checks a reply against its expected text and frees it. */
static void Expect(const char* what, char* reply, const char* expected) {
    /* A null reply counts as a failure instead of reaching strcmp, and it is still handed to
       Kes_Free, which this test also calls with NULL. */
    if (reply && strcmp(reply, expected) == 0) {
        ++passed;
    } else {
        ++failed;
        fprintf(stderr, "FAILED %s: got %s, expected %s\n", what, reply ? reply : "(null pointer)", expected);
    }
    Kes_Free(reply);
}

/* Compares only the first strlen(prefix) bytes, so a group list is checked by its opening entries
   without fixing its whole contents. */
static void ExpectPrefix(const char* what, char* reply, const char* prefix) {
    if (reply && strncmp(reply, prefix, strlen(prefix)) == 0) {
        ++passed;
    } else {
        ++failed;
        fprintf(stderr, "FAILED %s: got %s, expected it to start with %s\n", what, reply ? reply : "(null)", prefix);
    }
    Kes_Free(reply);
}

int main(void) {
    void* handle = Kes_Init(KES_CONVERT_TO_SIMPLIFIED);
    if (!handle) {
        fprintf(stderr, "Kes_Init returned NULL\n");
        return 1;
    }
    /* Null and whitespace-only titles both come back as the JSON text null, not as an error
       object. */
    Expect("null title", Kes_Parse(handle, NULL), "null");
    Expect("blank title", Kes_Parse(handle, " \t "), "null");
    /* Failures are reported as a JSON object with an error field, so every reply is checked and
       freed the same way. */
    Expect("null handle", Kes_Parse(NULL, "x"), "{\"error\":\"Handle is not initialized.\"}");
    /* A batch holding only null yields an empty array: null entries get no reply element. */
    Expect("empty batch", Kes_ParseBatch(handle, "[null]"), "[]");
    Expect("bad batch", Kes_ParseBatch(handle, "[\"a\",]"),
           "{\"error\":\"The JSON array contains a trailing comma at the end which is not supported in this mode. "
           "Change the reader options. Path: $[1] | LineNumber: 0 | BytePositionInLine: 5.\"}");
    ExpectPrefix("all groups", Kes_GetParserList(handle), "[\"");
    ExpectPrefix("translation groups", Kes_GetTranslationParserList(handle), "[\"");
    ExpectPrefix("transfer groups", Kes_GetTransferParserList(handle), "[\"ANi\"");
    ExpectPrefix("compression groups", Kes_GetCompressionParserList(handle), "[\"ANK-Raws\",\"Moozzi2\",");
    Kes_Destroy(handle);
    Expect("destroyed handle", Kes_GetParserList(handle),
           "{\"error\":\"Object reference not set to an instance of an object.\"}");
    /* Both calls are expected to return quietly when given NULL. */
    Kes_Destroy(NULL);
    Kes_Free(NULL);

    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
