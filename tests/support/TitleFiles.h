#pragma once

// Reading title files: one UTF-8 title per line; blank lines and lines that begin with '#'
// are skipped. Shared by the tests and the benchmarks.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/Text.h"

namespace Orvane::Kestrin::TitleFiles {

// Calls `visit` with every line of the file that is not blank, without its line ending.
template <typename Visit>
void ForEachLine(const std::filesystem::path& file, Visit visit) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) visit(line);
    }
}

inline std::vector<std::u16string> ReadFile(const std::filesystem::path& file) {
    std::vector<std::u16string> titles;
    ForEachLine(file, [&](const std::string& line) {
        if (line[0] != '#') titles.push_back(Text::FromUtf8(line));
    });
    return titles;
}

// The titles of one group's file (bench/data/<group>.txt): those its parser recognises, then,
// after a comment line that begins with "# declined", those it declines. Readers that know no
// sections (ReadFile) take both kinds as titles.
struct GroupTitles {
    std::vector<std::u16string> Recognised;
    std::vector<std::u16string> Declined;
};

inline constexpr std::string_view kDeclinedMarker = "# declined";

inline GroupTitles ReadGroupFile(const std::filesystem::path& file) {
    GroupTitles titles;
    bool declined = false;
    ForEachLine(file, [&](const std::string& line) {
        if (line[0] == '#')
            declined = declined || line.starts_with(kDeclinedMarker);
        else
            (declined ? titles.Declined : titles.Recognised).push_back(Text::FromUtf8(line));
    });
    return titles;
}

// The .txt files of a folder in name order, each with its titles.
inline std::vector<std::pair<std::filesystem::path, std::vector<std::u16string>>> ReadFolderByFile(
    const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::filesystem::path, std::vector<std::u16string>>> out;
    for (const auto& file : files) out.emplace_back(file, ReadFile(file));
    return out;
}

// Every title of the .txt files of a folder, files in name order.
inline std::vector<std::u16string> ReadFolder(const std::filesystem::path& folder) {
    std::vector<std::u16string> titles;
    for (auto& [file, lines] : ReadFolderByFile(folder)) titles.insert(titles.end(), lines.begin(), lines.end());
    return titles;
}

// Every title of the .txt files of a folder, then those of a file when it exists (a corpus kept
// beside the project, which a checkout may lack).
inline std::vector<std::u16string> ReadFolderAndFile(const std::filesystem::path& folder,
                                                     const std::filesystem::path& file) {
    std::vector<std::u16string> titles = ReadFolder(folder);
    if (std::filesystem::is_regular_file(file)) {
        auto more = ReadFile(file);
        titles.insert(titles.end(), more.begin(), more.end());
    }
    return titles;
}

// The titles of the .title files of a folder, each with its file, in name order: one title per
// file, its raw UTF-8 bytes whole (no line ending; a title may begin with '#'). None when the
// folder does not exist.
inline std::vector<std::pair<std::filesystem::path, std::u16string>> ReadTitleFiles(
    const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".title") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::filesystem::path, std::u16string>> out;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        out.emplace_back(file, Text::FromUtf8(bytes));
    }
    return out;
}

}  // namespace Orvane::Kestrin::TitleFiles
