#pragma once

// The groups of the built-in parsers as the facade lists them: every name in code-unit order,
// each with its kind. The one expected copy of the group lists: the core tests hold it against
// the built-in list (core/parsers/BuiltinParsers.h) and the facade, the C interface tests read
// their expected replies from it. Plain data, so that tests of the shared library alone can
// include it.
#include <string>
#include <string_view>
#include <vector>

namespace KestrinTest {

enum class GroupKind { Translation, Transfer, Compression };

struct BuiltinGroup {
    std::string_view Name;  // UTF-8
    GroupKind Kind;
};

// clang-format off
inline constexpr BuiltinGroup kBuiltinGroups[] = {
    {"ANK-Raws",         GroupKind::Compression},
    {"ANi",              GroupKind::Transfer},
    {"Kirara Fantasia",  GroupKind::Transfer},
    {"LoliHouse",        GroupKind::Translation},
    {"MingYSub",         GroupKind::Translation},
    {"Moozzi2",          GroupKind::Compression},
    {"Prejudice-Studio", GroupKind::Transfer},
    {"S1百综字幕组",     GroupKind::Translation},
    {"SweetSub",         GroupKind::Translation},
    {"Vcb-Studio",       GroupKind::Compression},
    {"jsum",             GroupKind::Compression},
    {"亿次研同好会",     GroupKind::Translation},
    {"动漫国字幕组",     GroupKind::Translation},
    {"北宇治字幕组",     GroupKind::Translation},
    {"喵萌奶茶屋",       GroupKind::Translation},
    {"悠哈璃羽字幕社",   GroupKind::Translation},
    {"拨雪寻春",         GroupKind::Translation},
    {"桜都字幕组",       GroupKind::Translation},
    {"樱桃花字幕组",     GroupKind::Translation},
    {"沸班亚马制作组",   GroupKind::Transfer},
    {"漫猫字幕组",       GroupKind::Translation},
    {"猎户发布组",       GroupKind::Transfer},
    {"绿茶字幕组",       GroupKind::Translation},
    {"豌豆字幕组",       GroupKind::Translation},
    {"雪飘工作室",       GroupKind::Translation},
    {"霜庭云花",         GroupKind::Translation},
};
// clang-format on

// The names of the built-in groups of one kind, in list order.
inline std::vector<std::string> BuiltinGroupNames(GroupKind kind) {
    std::vector<std::string> names;
    for (const auto& group : kBuiltinGroups)
        if (group.Kind == kind) names.emplace_back(group.Name);
    return names;
}

// The names of all built-in groups, in list order.
inline std::vector<std::string> BuiltinGroupNames() {
    std::vector<std::string> names;
    for (const auto& group : kBuiltinGroups) names.emplace_back(group.Name);
    return names;
}

}  // namespace KestrinTest
