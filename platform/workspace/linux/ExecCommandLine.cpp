/*
 * Turns a desktop entry's Exec value into an argument vector in two passes. split undoes blanks
 * and double quotes, keeping for each word whether any part was quoted; expandInline then replaces
 * field codes within a word. arguments fails as a whole on any bad quote, code or missing program,
 * and programName runs arguments with empty fields to name the executable.
 */
#include "platform/workspace/linux/ExecCommandLine.h"

#include "platform/workspace/linux/ProgramName.h"

namespace tembrel {

namespace {

struct Word {
    std::string text;
    // Marks a word that had a quoted part, so an empty "" still yields an argument.
    bool quoted = false;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::optional<std::vector<Word>> split(std::string_view exec) {
    std::vector<Word> words;
    std::optional<Word> word;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (isBlank(c)) {
            if (word) words.push_back(std::move(*word));
            word.reset();
            continue;
        }
        // A word begins at its first non-blank character, and a quote inside it continues the same
        // word: --name="a b" gives the single word --name=a b.
        if (!word) word.emplace();
        if (c != '"') {
            word->text.push_back(c);
            continue;
        }
        word->quoted = true;
        for (++i;; ++i) {
            if (i == exec.size()) return std::nullopt;  // unterminated quote
            const char q = exec[i];
            if (q == '"') break;
            // Only the four listed characters are escaped: inside quotes, a\nb keeps its
            // backslash, and a backslash just before the closing quote escapes it, leaving the
            // quote unterminated.
            if (q == '\\' && i + 1 < exec.size()) {
                const char next = exec[i + 1];
                if (next == '"' || next == '`' || next == '$' || next == '\\') {
                    word->text.push_back(next);
                    ++i;
                    continue;
                }
            }
            word->text.push_back(q);
        }
    }
    if (word) words.push_back(std::move(*word));
    return words;
}

bool isDeprecatedCode(char c) {
    return c == 'd' || c == 'D' || c == 'n' || c == 'N' || c == 'v' || c == 'm';
}
bool isFileCode(char c) { return c == 'f' || c == 'F' || c == 'u' || c == 'U'; }

// Expands the codes inside one word; none for an unknown code.
std::optional<std::string> expandInline(const std::string& text, const ExecCommandLine::Fields& fields) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // A % as the last character of a word, as in "foo%", has no code and fails the whole line.
        if (++i == text.size()) return std::nullopt;
        const char code = text[i];
        if (code == '%') {
            out.push_back('%');
        } else if (code == 'c') {
            out += fields.name;
        } else if (code == 'k') {
            out += fields.location;
        } else if (code == 'i' || isFileCode(code) || isDeprecatedCode(code)) {
            // dropped: no files are opened, and an icon is only ever a separate argument pair
        } else {
            return std::nullopt;
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> ExecCommandLine::arguments(std::string_view exec, const Fields& fields) {
    auto words = split(exec);
    if (!words) return std::nullopt;
    std::vector<std::string> args;
    for (const Word& word : *words) {
        // Only a word that is exactly %i becomes the pair; %i inside a longer word is dropped by
        // expandInline.
        if (word.text == "%i") {
            if (fields.icon && !fields.icon->empty()) {
                args.push_back("--icon");
                args.push_back(*fields.icon);
            }
            continue;
        }
        auto expanded = expandInline(word.text, fields);
        if (!expanded) return std::nullopt;
        // A bare code that expands to nothing leaves no argument; "" stays an empty one.
        if (expanded->empty() && !word.quoted) continue;
        args.push_back(std::move(*expanded));
    }
    // An empty first argument, as from Exec="" or a lone %f, leaves no program to run.
    if (args.empty() || args.front().empty()) return std::nullopt;
    return args;
}

std::optional<std::string> ExecCommandLine::programName(std::string_view exec) {
    // What would be run, with no files and no name filled in.
    const auto argv = arguments(exec, Fields{});
    if (!argv) return std::nullopt;
    // Qualified to reach the free function rather than this static member of the same name.
    std::string name = tembrel::programName(*argv);
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace tembrel
