/*
 * Kestrin: reads anime release titles and answers in JSON.
 *
 * A host creates a parser handle with Kes_Init, passes UTF-8 titles to Kes_Parse (one at a
 * time) or Kes_ParseBatch (a JSON array of strings and nulls), asks for the supported groups
 * with the list functions, and releases the handle with Kes_Destroy.
 *
 * Every reply is a newly allocated, NUL-terminated JSON text of 7-bit ASCII characters
 * (every other character arrives as a \uXXXX escape). It belongs to the caller, stays valid
 * after its handle is destroyed and is released exactly once with Kes_Free. A failure is
 * answered with the object {"error":"<message>"}; a result object starts with "MediaType",
 * the other successful replies are arrays or the literal null.
 *
 * All functions may be called from any thread at the same time, also on one handle; a
 * handle must not be destroyed while another thread is using it.
 */
#ifndef KESTRIN_KESTRIN_H
#define KESTRIN_KESTRIN_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(KESTRIN_BUILDING_NATIVE)
#define KES_API __declspec(dllexport)
#else
#define KES_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define KES_API __attribute__((visibility("default")))
#else
#define KES_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Conversion modes of Kes_Init for the Title of each result; any other value means none. */
#define KES_CONVERT_NONE 0
#define KES_CONVERT_TO_SIMPLIFIED 1
#define KES_CONVERT_TO_TRADITIONAL 2

/* Creates a parser handle (never NULL) with the given conversion mode. */
KES_API void* Kes_Init(int32_t mode);

/* Releases a handle. NULL, or a handle that is no longer live, is ignored. */
KES_API void Kes_Destroy(void* handle);

/* Parses one title (UTF-8 up to its first NUL; NULL is an absent title). The reply is the
 * result object, or null when no group recognises the title. */
KES_API char* Kes_Parse(void* handle, const char* title);

/* Parses the titles of a JSON array of strings and nulls (the literal null is an empty
 * array). The reply is an array of the results of the recognised titles, in input order. */
KES_API char* Kes_ParseBatch(void* handle, const char* titlesJson);

/* The names of the supported groups (all, or those of one kind), as a sorted JSON array. */
KES_API char* Kes_GetParserList(void* handle);
KES_API char* Kes_GetTranslationParserList(void* handle);
KES_API char* Kes_GetTransferParserList(void* handle);
KES_API char* Kes_GetCompressionParserList(void* handle);

/* Releases a reply; NULL is ignored. */
KES_API void Kes_Free(char* reply);

#ifdef __cplusplus
}
#endif

#endif /* KESTRIN_KESTRIN_H */
