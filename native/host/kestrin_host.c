/*
 * kestrin_host: a small host program of the Kestrin library.
 *
 *   kestrin_host [--mode N] [--batch] [--lists] [TITLE...]
 *
 * Parses the titles given as arguments or, when there are none, one title per line of
 * standard input (empty lines and lines starting with # are skipped), and prints each reply
 * on its own line. --batch sends all titles in one JSON array through Kes_ParseBatch and
 * prints its single reply; --mode sets the conversion mode of the handle (0 none,
 * 1 simplified, 2 traditional); --lists prints the four group lists first.
 */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "kestrin/kestrin.h"

struct TitleList {
    char** items;
    size_t count;
    size_t capacity;
};

static void Die(const char* what) {
    fprintf(stderr, "kestrin_host: %s\n", what);
    exit(2);
}

static void Add(struct TitleList* list, const char* title) {
    if (list->count == list->capacity) {
        size_t capacity = list->capacity ? list->capacity * 2 : 16;
        char** items = realloc(list->items, capacity * sizeof *items);
        if (!items) Die("out of memory");
        list->items = items;
        list->capacity = capacity;
    }
    list->items[list->count] = strdup(title);
    if (!list->items[list->count]) Die("out of memory");
    list->count++;
}

static void ReadLines(struct TitleList* list, FILE* in) {
    char* line = NULL;
    size_t size = 0;
    ssize_t length;
    while ((length = getline(&line, &size, in)) >= 0) {
        while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) line[--length] = '\0';
        if (length == 0 || line[0] == '#') continue;
        Add(list, line);
    }
    free(line);
}

/* Prints a reply on its own line and gives it back to the library. */
static void Print(char* reply) {
    puts(reply);
    Kes_Free(reply);
}

/* A growing byte buffer for the JSON array of a batch. */
struct Buffer {
    char* data;
    size_t length;
    size_t capacity;
};

static void Append(struct Buffer* b, const char* bytes, size_t n) {
    if (b->length + n + 1 > b->capacity) {
        size_t capacity = b->capacity ? b->capacity : 256;
        while (b->length + n + 1 > capacity) capacity *= 2;
        char* data = realloc(b->data, capacity);
        if (!data) Die("out of memory");
        b->data = data;
        b->capacity = capacity;
    }
    memcpy(b->data + b->length, bytes, n);
    b->length += n;
    b->data[b->length] = '\0';
}

/* Appends a title as a JSON string; bytes from 0x80 on pass through as UTF-8. */
static void AppendJsonString(struct Buffer* b, const char* text) {
    Append(b, "\"", 1);
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        char escape[8];
        if (*p == '"' || *p == '\\') {
            escape[0] = '\\';
            escape[1] = (char)*p;
            Append(b, escape, 2);
        } else if (*p < 0x20) {
            snprintf(escape, sizeof escape, "\\u%04X", *p);
            Append(b, escape, 6);
        } else {
            Append(b, (const char*)p, 1);
        }
    }
    Append(b, "\"", 1);
}

int main(int argc, char** argv) {
    int mode = 0, batch = 0, lists = 0;
    struct TitleList titles = {NULL, 0, 0};
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--batch") == 0) {
            batch = 1;
        } else if (strcmp(argv[i], "--lists") == 0) {
            lists = 1;
        } else if (strcmp(argv[i], "--mode") == 0) {
            if (++i == argc) Die("--mode needs a number");
            mode = atoi(argv[i]);
        } else if (strcmp(argv[i], "--") == 0) {
            for (++i; i < argc; ++i) Add(&titles, argv[i]);
        } else {
            Add(&titles, argv[i]);
        }
    }
    /* With --lists alone at a terminal there is nothing to wait for on standard input. */
    if (titles.count == 0 && !(lists && isatty(STDIN_FILENO))) ReadLines(&titles, stdin);

    void* handle = Kes_Init(mode);
    if (lists) {
        Print(Kes_GetParserList(handle));
        Print(Kes_GetTranslationParserList(handle));
        Print(Kes_GetTransferParserList(handle));
        Print(Kes_GetCompressionParserList(handle));
    }
    if (batch) {
        struct Buffer json = {NULL, 0, 0};
        Append(&json, "[", 1);
        for (size_t i = 0; i < titles.count; ++i) {
            if (i) Append(&json, ",", 1);
            AppendJsonString(&json, titles.items[i]);
        }
        Append(&json, "]", 1);
        Print(Kes_ParseBatch(handle, json.data));
        free(json.data);
    } else {
        for (size_t i = 0; i < titles.count; ++i) Print(Kes_Parse(handle, titles.items[i]));
    }
    Kes_Destroy(handle);

    for (size_t i = 0; i < titles.count; ++i) free(titles.items[i]);
    free(titles.items);
    return 0;
}
