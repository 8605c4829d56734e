// The nesting pre-scan of scene files (see SceneDepth.h).
#include "SceneDepth.h"

#include <cstddef>
#include <vector>

namespace armscene {

namespace {

// Walks the text byte by byte, keeping the place of the next byte.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool AtEnd() const { return i_ >= text_.size(); }
    char Peek(std::size_t ahead = 0) const { return i_ + ahead < text_.size() ? text_[i_ + ahead] : '\0'; }
    TextPlace Place() const { return place_; }

    void Step()
    {
        const auto c = static_cast<unsigned char>(text_[i_++]);
        if (c == '\n') {
            ++place_.line;
            place_.column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++place_.column;  // a character's first byte
        }
    }

    // Past a string that starts here: basic or literal, single- or
    // multi-line. A single-line string ends at its line's end, closed or not.
    void SkipString()
    {
        const char quote = Peek();
        const bool multi = Peek(1) == quote && Peek(2) == quote;
        for (int k = 0; k < (multi ? 3 : 1); ++k)
            Step();
        const bool escapes = quote == '"';
        while (!AtEnd()) {
            const char c = Peek();
            if (escapes && c == '\\') {
                Step();
                if (!AtEnd() && (multi || Peek() != '\n'))
                    Step();
                continue;
            }
            if (!multi && c == '\n')
                return;
            if (c == quote) {
                if (!multi) {
                    Step();
                    return;
                }
                if (Peek(1) == quote && Peek(2) == quote) {
                    // Up to two quotes more belong to the string.
                    int closing = 3;
                    while (closing < 5 && Peek(static_cast<std::size_t>(closing)) == quote)
                        ++closing;
                    for (int k = 0; k < closing; ++k)
                        Step();
                    return;
                }
            }
            Step();
        }
    }

    void SkipComment()
    {
        while (!AtEnd() && Peek() != '\n')
            Step();
    }

private:
    std::string_view text_;
    std::size_t i_ = 0;
    TextPlace place_;
};

}  // namespace

std::optional<TextPlace> FirstTooDeep(std::string_view text)
{
    Cursor at(text);
    std::vector<int> levels;  // what each open bracket or brace adds
    int open = 0;             // the sum of `levels`
    int headerParts = 0;      // the depth of the table the last header opened
    bool inHeader = false, headerOfArray = false;
    int headerRun = 0;
    int run = 0;          // parts of the dotted key being read (0: none)
    bool afterDot = false;
    bool inPart = false;  // within a bare part, which a space ends
    int pending = 0;      // parts of the key whose value comes next
    bool lineStart = true;

    const auto depth = [&] { return (inHeader ? 0 : headerParts) + open + run; };
    const auto endRun = [&] {
        run = 0;
        afterDot = inPart = false;
    };
    // A part of a key begins here: one more level when it follows a dot.
    const auto part = [&] {
        run = run > 0 && afterDot ? run + 1 : 1;
        afterDot = false;
        return depth() > kMaxSceneNesting;
    };
    const auto push = [&](int level) {
        levels.push_back(level);
        open += level;
        endRun();
        return depth() > kMaxSceneNesting;
    };
    const auto pop = [&] {
        if (!levels.empty()) {
            open -= levels.back();
            levels.pop_back();
        }
        endRun();
    };

    while (!at.AtEnd()) {
        const TextPlace here = at.Place();
        const char c = at.Peek();
        const bool wasLineStart = lineStart;
        lineStart = false;
        switch (c) {
        case '\n':
            endRun();
            pending = 0;
            lineStart = true;
            at.Step();
            break;
        case ' ':
        case '\t':
        case '\r':
            inPart = false;
            lineStart = wasLineStart;
            at.Step();
            break;
        case '#':
            endRun();
            at.SkipComment();
            break;
        case '"':
        case '\'':
            if (part())
                return here;
            at.SkipString();
            inPart = true;
            break;
        case '.':
            if (run > 0 && !afterDot)
                afterDot = true;
            else
                endRun();
            inPart = false;
            at.Step();
            break;
        case '=':
            pending = run;
            endRun();
            at.Step();
            break;
        case ',':
            pending = 0;
            endRun();
            at.Step();
            break;
        case '[':
            if (levels.empty() && wasLineStart) {
                // A table header: [a.b] or [[a.b]].
                inHeader = true;
                headerOfArray = at.Peek(1) == '[';
                headerParts = headerRun = 0;
                at.Step();
                if (push(1))
                    return here;
                if (headerOfArray) {
                    at.Step();
                    if (push(1))
                        return here;
                }
                break;
            }
            if (push(pending + 1))
                return here;
            pending = 0;
            at.Step();
            break;
        case '{':
            if (push(pending + 1))
                return here;
            pending = 0;
            at.Step();
            break;
        case ']':
        case '}':
            if (inHeader && run > 0)
                headerRun = run;
            pop();
            if (inHeader && levels.empty()) {
                inHeader = false;
                headerParts = headerRun + (headerOfArray ? 1 : 0);
            }
            at.Step();
            break;
        default:
            if (!inPart) {
                if (part())
                    return here;
                inPart = true;
            }
            at.Step();
            break;
        }
    }
    return std::nullopt;
}

}  // namespace armscene
