// Texts put before pieces already written: where each lands in the final text, alone and where
// several land at one place, and in the metered translations that make them.
#include <gtest/gtest.h>

#include <string>

#include "core/patterns/Dialect.h"
#include "core/patterns/Insertions.h"
#include "support/TestSupport.h"

using namespace KestrinTest;
using Orvane::Kestrin::Patterns::Insertions;
using Orvane::Kestrin::Patterns::Translate;
using Orvane::Kestrin::Patterns::TranslationForm;

TEST(Insertions, LandWhereInsertingIntoTheTextAsItStandsWould) {
    Insertions none;
    EXPECT_EQ(none.Apply(u"abc"), u"abc");

    // At the start, inside and at the end; at one place the later before the earlier, as a
    // second insert at the same position goes before the first.
    Insertions spread;
    spread.Insert({0}, u"<");
    spread.Insert({3}, u">");
    spread.Insert({1}, u"1");
    spread.Insert({1}, u"2");
    EXPECT_EQ(spread.Apply(u"abc"), u"<a21bc>");

    // Right after an earlier insertion: before what was inserted after it so far, and after it
    // whatever goes in first at that place later (a wrapper, a callout after its "(?:", then
    // an atomic group around both).
    Insertions chained;
    const Insertions::Place wrapper = chained.Insert({1}, u"(?:");
    chained.Insert(wrapper, u"B");
    chained.Insert(wrapper, u"A");
    chained.Insert({1}, u"(?>");
    EXPECT_EQ(chained.Apply(u"x(y"), u"x(?>(?:AB(y");
}

TEST(Insertions, MeteredTranslationsWithSeveralAtOnePlace) {
    struct Case {
        const char* pattern;
        const char* metered;
    };
    const Case cases[] = {
        // A look-around's body callout, its wrapper, the per-pass callout after the wrapper and
        // the atomic group of the possessive repetition around them.
        {"(?=\\d+)*+x", "(?C)(?:(?>(?:(?C)(?=(?C)\\p{Nd}+(?C)))*(?C)))[Xx]"},
        // A repeated group's per-pass callout before the {0} group and the wrapper that start
        // its body.
        {"(?:(?<=\\d+){0}|y)+", "(?C)(?:(?C)(?:(?:(?<=(?C)\\p{Nd}+(?C)))){0}(?C)|(?C)[Yy])+(?C)"},
        // A per-pass callout before the callout that pays ahead for the item starting the body.
        {"(?:\\p{L}{900})+", "(?C)(?:(?C)(?C1)\\p{L}{900}(?C))+(?C)"},
        {"(?:(?=\\p{L}{900})){2}", "(?C)(?:(?C)(?=(?C)(?C1)\\p{L}{900}(?C))(?C)){2}(?C)"},
        // \Z quantified: a wrapper inside the {0} group's wrapper.
        {"(?:\\Z{2}){0}x", "(?C)(?:(?:(?:(?C)(?=\\n?\\z)){2}(?C))){0}(?C)[Xx]"},
        // Possessive groups nested: each atomic group before the callouts of the groups inside.
        {"(?:(?:\\d)*+)++", "(?C)(?:(?>(?:(?C)(?:(?>(?:(?C)\\p{Nd})*(?C))))+(?C)))"},
        {"(\\d{9}|x)*+", "(?C)(?:(?>((?C)\\p{Nd}{9}(?C)|(?C)[Xx])*(?C)))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Translate(U(c.pattern), TranslationForm::Metered).Pcre, U(c.metered));
    }
}
