/*
 * Smoke checks that the default facade builds its parsers, and that a pattern with named groups
 * finds each group in a release title, an absent group included.
 */
#include "core/patterns/Regex.h"
#include "support/TestSupport.h"
using namespace KestrinTest;
TEST(Smoke, Builds) { EXPECT_EQ(Facade().GetParserList().size(), 16u); }
TEST(Smoke, Pattern) {
    Patterns::Regex r(U(R"(\[(?<group>(?:[^\[\]]+&)?ANK-Raws(?:&[^\[\]]+)?)](?<title>[^\[\]]+?)\((?<source>[a-z]+Rip)\s(?<resolution>\d+x\d+)\s(?<vCodec>HEVC)-?(?<pixelFmt>YUV420P)(?<rate>10)\s(?<aCodec>FLAC)\sDTS-HDMA\))"));
    auto subject = U("[Foo&ank-raws&Bar] Example Show (2019) (BDRip 3840x2160 HEVCYUV420P10 FLAC DTS-HDMA)");
    auto m = r.Find(subject);
    ASSERT_TRUE(m);
    EXPECT_EQ(S(m->Group(u"group").Value), "Foo&ank-raws&Bar");
    // The lazy title group reaches past "(2019)" because that bracket cannot start the "(BDRip"
    // part, so it keeps its surrounding spaces.
    EXPECT_EQ(S(m->Group(u"title").Value), " Example Show (2019) ");
    EXPECT_EQ(S(m->Group(u"resolution").Value), "3840x2160");
    EXPECT_FALSE(m->Group(u"lang").Success);
    // Prints the translated pattern without checking it.
    std::printf("%s\n", S(Patterns::TranslatePattern(U("\\[ANi](?<title>.+?)-\\s?(?<episode>\\d+)"))).c_str());
}
