// The required-text analysis: what the pieces of a pattern can match, combined as the pattern
// combines them, and the choice of texts worth a search.
#include "core/patterns/RequiredTexts.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <iterator>
#include <utility>

#include "core/patterns/CaseFolding.h"

namespace Orvane::Kestrin::Patterns {
namespace {

// Memory for the analysis of one pattern. The analysis builds and drops a great many small
// lists while it reads a pattern; they are cut from blocks released together when the analysis
// ends, instead of being allocated and freed one by one (translating the built-in patterns is
// most of the library's start-up).
class ScratchArea {
public:
    // `first` is the area's first block; further blocks come from the heap.
    ScratchArea(char* first, size_t size) : at_(first), left_(size) {}
    ScratchArea(const ScratchArea&) = delete;
    ScratchArea& operator=(const ScratchArea&) = delete;
    ~ScratchArea() {
        for (void* block : blocks_) ::operator delete(block);
    }

    void* Allocate(size_t bytes) {
        bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
        if (bytes > left_) {
            const size_t size = std::max(bytes, kBlock);
            blocks_.reserve(blocks_.size() + 1);  // so that the block is recorded as soon as it exists
            blocks_.push_back(::operator new(size));
            at_ = static_cast<char*>(blocks_.back());
            left_ = size;
        }
        void* p = at_;
        at_ += bytes;
        left_ -= bytes;
        return p;
    }

private:
    static constexpr size_t kAlign = alignof(std::max_align_t);
    static constexpr size_t kBlock = 32 * 1024;
    std::vector<void*> blocks_;
    char* at_ = nullptr;
    size_t left_ = 0;
};

// The area of the analysis under way on this thread, if any.
thread_local ScratchArea* tScratch = nullptr;

// Allocates from the area of the analysis under way when the list is made (from the heap
// outside one); giving memory back is left to the area.
template <typename T>
struct ScratchAllocator {
    using value_type = T;
    ScratchArea* area = tScratch;

    ScratchAllocator() = default;
    template <typename U>
    ScratchAllocator(const ScratchAllocator<U>& other) noexcept : area(other.area) {}

    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(area != nullptr ? area->Allocate(n * sizeof(T)) : ::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t) noexcept {
        if (area == nullptr) ::operator delete(p);
    }
    template <typename U>
    bool operator==(const ScratchAllocator<U>& other) const noexcept {
        return area == other.area;
    }
};

template <typename T>
using ScratchVector = std::vector<T, ScratchAllocator<T>>;

// What the analysis knows of a piece of pattern: the texts it can match, when they are few
// (`exact`), and choices of texts of which every match contains at least one (`factors`).
using Texts = ScratchVector<std::u16string>;
using Factor = Texts;
struct Info {
    bool exact = true;
    Texts set{std::u16string()};
    ScratchVector<Factor> factors;
    // A run of literal characters outside any group, which the next literal may extend.
    bool literal = false;
};

constexpr size_t kMaxSet = 64;
constexpr size_t kMaxText = 64;
constexpr size_t kKeptFactors = 3;
// A class of at most this many single characters is a choice of texts.
constexpr size_t kMaxClassTexts = 8;

Info AnyInfo() {
    return Info{.exact = false, .set = {}, .factors = {}, .literal = false};
}

bool HasEmpty(const Texts& set) {
    return std::find(set.begin(), set.end(), std::u16string()) != set.end();
}

void Dedupe(Texts& set) {
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
}

// Drops the texts of a choice that contain another of its texts: finding the shorter one is
// the same test.
void Minimise(Factor& f) {
    Dedupe(f);
    Factor kept;
    for (const auto& t : f) {
        bool redundant = std::any_of(f.begin(), f.end(), [&](const std::u16string& other) {
            return other.size() < t.size() && t.find(other) != std::u16string::npos;
        });
        if (!redundant) kept.push_back(t);
    }
    f.swap(kept);
}

bool Product(const Texts& a, const Texts& b, Texts& out) {
    if (a.size() * b.size() > kMaxSet) return false;
    out.clear();
    for (const auto& x : a)
        for (const auto& y : b) {
            if (x.size() + y.size() > kMaxText) return false;
            out.push_back(x + y);
        }
    Dedupe(out);
    return true;
}

// How selective a text is when searched for: a CJK character is rarer than a Latin letter or
// digit, which is rarer than punctuation such as brackets, found in nearly every title.
double Weight(const std::u16string& text) {
    double w = 0;
    for (char16_t c : text) {
        if (c >= 0x80)
            w += 2;
        else if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            w += 1;
        else
            w += 0.5;
    }
    return w;
}
double Score(const Factor& f) {
    double s = 1e9;
    for (const auto& t : f) s = std::min(s, Weight(t));
    return f.empty() ? 0 : s;
}

// The factors of a piece, with its exact texts as one more factor when no text is empty.
ScratchVector<Factor> AllFactors(const Info& i) {
    ScratchVector<Factor> out = i.factors;
    if (i.exact && !HasEmpty(i.set)) out.push_back(i.set);
    return out;
}

const Factor* BestFactor(const ScratchVector<Factor>& factors) {
    const Factor* best = nullptr;
    for (const auto& f : factors)
        if (best == nullptr || Score(f) > Score(*best)) best = &f;
    return best;
}

Info Concat(ScratchVector<Info>& items) {
    Info r;
    Texts run{std::u16string()}, next;
    auto flush = [&] {
        if (!HasEmpty(run)) r.factors.push_back(run);
    };
    for (auto& it : items) {
        if (it.exact && it.set.size() == 1) {
            // One text (a literal character, mostly): extend the run in place.
            const std::u16string& tail = it.set.front();
            bool fits = std::all_of(run.begin(), run.end(),
                                    [&](const std::u16string& t) { return t.size() + tail.size() <= kMaxText; });
            if (fits) {
                for (auto& t : run) t += tail;
                continue;
            }
        }
        if (it.exact) {
            if (Product(run, it.set, next)) {
                run.swap(next);
                continue;
            }
            flush();
            r.exact = false;
            run = it.set;
            continue;
        }
        flush();
        run = {std::u16string()};
        r.exact = false;
        r.factors.insert(r.factors.end(), std::make_move_iterator(it.factors.begin()),
                         std::make_move_iterator(it.factors.end()));
    }
    flush();
    if (r.exact)
        r.set = run;
    else
        r.set.clear();
    return r;
}

Info Alternation(ScratchVector<Info>& alts) {
    if (alts.size() == 1) return std::move(alts.front());
    bool allExact = std::all_of(alts.begin(), alts.end(), [](const Info& i) { return i.exact; });
    if (allExact) {
        Info r;
        r.set.clear();
        for (const auto& a : alts) r.set.insert(r.set.end(), a.set.begin(), a.set.end());
        Dedupe(r.set);
        if (r.set.size() <= kMaxSet) {
            if (!HasEmpty(r.set)) r.factors.push_back(r.set);
            return r;
        }
    }
    Info r = AnyInfo();
    Factor joined;
    for (const auto& a : alts) {
        ScratchVector<Factor> candidates = AllFactors(a);
        const Factor* best = BestFactor(candidates);
        if (best == nullptr) return r;
        joined.insert(joined.end(), best->begin(), best->end());
    }
    Dedupe(joined);
    r.factors.push_back(std::move(joined));
    return r;
}

Info RepeatInfo(const Info& item, size_t min, size_t max) {
    if (min == 0) {
        if (item.exact && max == 1) {
            Info r = item;
            r.literal = false;
            r.set.emplace_back();
            Dedupe(r.set);
            r.factors.clear();
            return r;
        }
        return AnyInfo();
    }
    Info r = AnyInfo();
    r.factors = AllFactors(item);
    if (item.exact && min == max && min <= 4) {
        Texts set{std::u16string()}, next;
        bool ok = true;
        for (size_t k = 0; k < min && ok; ++k) {
            ok = Product(set, item.set, next);
            set.swap(next);
        }
        if (ok) {
            r.exact = true;
            r.set = set;
        }
    }
    return r;
}

}  // namespace

// The pieces read so far, by open group: the alternatives the group has finished and the
// pieces of the one under way.
//
// Their lists are cut from the state's scratch area, which is the thread's current one from
// the state's construction to its destruction (analyses on one thread nest); the first block
// is a part of the state, enough for a typical pattern (1-30 KB), so most analyses allocate
// nothing else.
struct RequiredTextAnalysis::State {
    struct Frame {
        ScratchVector<ScratchVector<Info>> alts;
        ScratchVector<Info> cur;
        bool zeroWidth = false;
    };

    // Leaves `first` uninitialised: it is the area's to write.
    State() : area(first, sizeof first), outer(std::exchange(tScratch, &area)), frames(1) {}
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        frames.clear();
        tScratch = outer;
    }

    // A piece other than a literal character.
    void Atom(Info info) { frames.back().cur.push_back(std::move(info)); }

    alignas(std::max_align_t) char first[32 * 1024];
    ScratchArea area;
    ScratchArea* outer;
    ScratchVector<Frame> frames;  // after `area`, which it is made from
};

RequiredTextAnalysis::RequiredTextAnalysis(bool wanted) : state_(wanted ? std::make_unique<State>() : nullptr) {}

RequiredTextAnalysis::~RequiredTextAnalysis() = default;

void RequiredTextAnalysis::Literal(char16_t c) {
    if (!state_) return;
    // Consecutive literal characters are kept as one text, which spares the analysis a piece
    // per character.
    auto& cur = state_->frames.back().cur;
    if (!cur.empty() && cur.back().literal) {
        cur.back().set.front().push_back(CaseKey(c));
        return;
    }
    Info i;
    i.set.front().assign(1, CaseKey(c));
    i.literal = true;
    cur.push_back(std::move(i));
}

void RequiredTextAnalysis::Class(std::u16string_view members) {
    if (!state_) return;
    Texts keys;
    for (char16_t c : members) keys.push_back(std::u16string(1, CaseKey(c)));
    Dedupe(keys);
    if (keys.empty() || keys.size() > kMaxClassTexts) {
        AnyText();
        return;
    }
    Info i;
    i.set = std::move(keys);
    state_->Atom(std::move(i));
}

void RequiredTextAnalysis::AnyText() {
    if (!state_) return;
    state_->Atom(AnyInfo());
}

void RequiredTextAnalysis::Empty() {
    if (!state_) return;
    state_->Atom(Info{});
}

void RequiredTextAnalysis::OpenGroup(bool zeroWidth) {
    if (!state_) return;
    State::Frame f;
    f.zeroWidth = zeroWidth;
    state_->frames.push_back(std::move(f));
}

void RequiredTextAnalysis::Alternative() {
    if (!state_) return;
    State::Frame& f = state_->frames.back();
    f.alts.push_back(std::move(f.cur));
    f.cur.clear();
}

void RequiredTextAnalysis::CloseGroup() {
    if (!state_) return;
    auto& frames = state_->frames;
    if (frames.size() < 2) return;
    State::Frame f = std::move(frames.back());
    frames.pop_back();
    f.alts.push_back(std::move(f.cur));
    ScratchVector<Info> alts;
    for (auto& seq : f.alts) alts.push_back(Concat(seq));
    Info group = f.zeroWidth ? Info{} : Alternation(alts);
    group.literal = false;
    state_->Atom(std::move(group));
}

void RequiredTextAnalysis::Repeat(size_t min, size_t max) {
    if (!state_) return;
    auto& cur = state_->frames.back().cur;
    if (cur.empty()) return;
    if (cur.back().literal && cur.back().set.front().size() > 1) {
        std::u16string& run = cur.back().set.front();
        Info last;
        last.set = {std::u16string(1, run.back())};
        run.pop_back();
        cur.push_back(std::move(last));
    }
    cur.back() = RepeatInfo(cur.back(), min, max);
    cur.back().literal = false;
}

RequiredTexts RequiredTextAnalysis::Finish() {
    if (!state_) return {};
    auto& frames = state_->frames;
    while (frames.size() > 1) CloseGroup();
    State::Frame& top = frames.back();
    top.alts.push_back(std::move(top.cur));
    ScratchVector<Info> alts;
    for (auto& seq : top.alts) alts.push_back(Concat(seq));
    Info whole = Alternation(alts);

    RequiredTexts t;
    ScratchVector<Factor> factors = AllFactors(whole);
    for (auto& f : factors) Minimise(f);
    ScratchVector<std::pair<double, size_t>> ranked;
    for (size_t k = 0; k < factors.size(); ++k) ranked.emplace_back(Score(factors[k]), k);
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [score, k] : ranked) {
        if (t.Required.size() == kKeptFactors || score < 3) break;
        std::vector<std::u16string> choice(factors[k].begin(), factors[k].end());
        if (std::find(t.Required.begin(), t.Required.end(), choice) == t.Required.end())
            t.Required.push_back(std::move(choice));
    }
    if (t.Required.empty() && !ranked.empty() && ranked.front().first > 0)
        t.Hint.assign(factors[ranked.front().second].begin(), factors[ranked.front().second].end());
    return t;
}

}  // namespace Orvane::Kestrin::Patterns
