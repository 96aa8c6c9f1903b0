#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/BaseParser.h"
#include "core/ParserDispatch.h"
#include "core/ParserOptions.h"
#include "models/ParseResult.h"

namespace Orvane::Kestrin {

using Models::ParseResult;

// The facade: offers a title to its prioritised parsers and returns the first answer.
// After construction it is only read, so any number of threads may use one facade at once.
class Kestrin {
public:
    using ParserList = std::vector<std::shared_ptr<const Core::BaseParser>>;
    using Configure = std::function<void(ParserOptions&)>;

    // The 26 built-in parsers in priority order, built once per process on first use.
    static const ParserList& DefaultParsers();

    explicit Kestrin(const Configure& configure = nullptr);

    // The first parser's answer with the conversion mode applied, or null. The title is
    // searched once for the texts the patterns require, and only patterns that can match run.
    [[nodiscard]] std::unique_ptr<ParseResult> Parse(std::optional<std::u16string_view> title) const;
    // The same answer found without skipping any pattern: every parser's patterns in turn,
    // with the same checks and the same one work budget per parse as Parse. Slower; it exists
    // to check that the skipping changes nothing. (On a title longer than
    // Patterns::Utilities::MeteredLength the patterns it runs beyond Parse's also draw on the
    // budget, so it can hit the limit where Parse answers.)
    [[nodiscard]] std::unique_ptr<ParseResult> ParseExhaustive(std::optional<std::u16string_view> title) const;

    // A sequence that parses the titles one after another as it is walked and yields the
    // present results in order. Walking it again parses the titles again.
    class BatchSequence;
    BatchSequence ParseBatch(std::span<const std::optional<std::u16string>> titles) const;

    std::vector<std::u16string> GetParserList() const;
    std::vector<std::u16string> GetTranslationParserList() const;
    std::vector<std::u16string> GetTransferParserList() const;
    std::vector<std::u16string> GetCompressionParserList() const;

    // The facade's options object; the conversion mode is read from it at every parse, so
    // changing it while another thread parses with this facade is a data race.
    ParserOptions& Options() { return *_options; }
    const ParserOptions& Options() const { return *_options; }
    const ParserList& Parsers() const { return _parsers; }

private:
    std::vector<std::u16string> NamesOf(std::optional<Core::EnumGroupType> type) const;
    // Applies the conversion mode to the answer of `parser` within the parse's session. The
    // answer of a custom parser is checked first: each of its texts may hold at most
    // Patterns::Utilities::MaxGroupLength units; and its conversion is charged.
    std::unique_ptr<ParseResult> Convert(std::unique_ptr<ParseResult> result, const Core::BaseParser& parser,
                                         Patterns::Session& session) const;

    ParserList _parsers;
    std::unique_ptr<ParserOptions> _options;
    std::shared_ptr<const Core::ParserDispatch> dispatch_;
};

class Kestrin::BatchSequence {
public:
    class iterator {
    public:
        using value_type = std::unique_ptr<ParseResult>;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        std::unique_ptr<ParseResult>& operator*() { return current_; }
        iterator& operator++() {
            Advance();
            return *this;
        }
        void operator++(int) { Advance(); }
        friend bool operator==(const iterator& a, const iterator& b) {
            return a.titles_.data() == b.titles_.data() && a.next_ == b.next_ && a.done_ == b.done_;
        }

    private:
        friend class BatchSequence;
        iterator(const Kestrin* owner, std::span<const std::optional<std::u16string>> titles, bool end)
            : owner_(owner), titles_(titles), next_(end ? titles.size() : 0), done_(end) {
            if (!end) Advance();
        }
        void Advance();

        const Kestrin* owner_ = nullptr;
        std::span<const std::optional<std::u16string>> titles_;
        size_t next_ = 0;
        bool done_ = true;
        std::unique_ptr<ParseResult> current_;
    };

    iterator begin() const { return iterator(owner_, titles_, false); }
    iterator end() const { return iterator(owner_, titles_, true); }

private:
    friend class Kestrin;
    BatchSequence(const Kestrin* owner, std::span<const std::optional<std::u16string>> titles)
        : owner_(owner), titles_(titles) {}
    const Kestrin* owner_;
    std::span<const std::optional<std::u16string>> titles_;
};

}  // namespace Orvane::Kestrin
