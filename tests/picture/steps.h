// The transcript that a dialogue's steps write, and the copies that people
// make of a transcript: for the reader's tests and its fuzzer, which check
// that the steps read from a text write that text again, and that every copy
// of a transcript gives the steps of the transcript itself.
#ifndef TESTS_PICTURE_STEPS_H
#define TESTS_PICTURE_STEPS_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "../transcript_rules.h"
#include "transcript.h"

namespace steps {

using transcript::Lists;

// The lists after the first `pairCount` pairs of `d`, one for every vertex.
inline Lists listsAfter(const picture::Dialogue& d, std::size_t pairCount) {
    Lists lists(static_cast<std::size_t>(d.vertexCount));
    for (std::size_t k = 0; k < pairCount && k < d.pairs.size(); ++k) {
        const picture::Pair& pair = d.pairs[k];
        if (pair.outcome == picture::Pair::Outcome::added)
            lists[static_cast<std::size_t>(pair.from)].push_back(pair.to);
    }
    return lists;
}

// The listing of `lists` exactly as printAdj writes it, header included.
inline std::string listingText(const Lists& lists) {
    std::string text = transcript::header;
    for (std::size_t v = 0; v < lists.size(); ++v) {
        text += std::to_string(v) + "-> ";
        for (const long long id : lists[v]) text += std::to_string(id) + ", ";
        text += '\n';
    }
    return text;
}

// Every text that the program writes for the steps of `d`, but retry texts.
inline std::string transcriptOf(const picture::Dialogue& d) {
    const int n = d.vertexCount;
    std::string text = transcript::opening(n);
    for (std::size_t k = 0; k < d.pairs.size(); ++k) {
        const std::string message = picture::messageText(d.pairs[k], n);
        text += transcript::prompt(n) + (message.empty() ? "" : message + "\n") +
                listingText(listsAfter(d, k + 1));
    }
    if (d.reversed)
        text += transcript::prompt(n) + transcript::ready +
                listingText(transcript::transpose(listsAfter(d, d.pairs.size())));
    return text;
}

// `text` without the retry texts that stand after its prompts.
inline std::string withoutRetries(std::string text, int n) {
    const std::string question = transcript::prompt(n);
    const std::string& retry = transcript::retry;
    for (std::size_t at = text.find(question); at != std::string::npos;
         at = text.find(question, at)) {
        at += question.size();
        while (text.compare(at, retry.size(), retry) == 0) text.erase(at, retry.size());
    }
    return text;
}

// Copies of a transcript, or of a terminal's screen, as people make them.

inline std::string asCopied(const std::string& text) { return text; }

// As a terminal of `width` columns shows the text, and a copy of its
// window that keeps the wrapped rows leaves it: every line in rows of the
// width, a blank past the last column on a row of its own, each row
// without its trailing blanks.
inline std::string wrappedAt(const std::string& text, std::size_t width) {
    std::string copy;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool fed = end != std::string::npos;
        if (!fed) end = text.size();
        std::size_t row = start;
        do {
            const std::size_t rowEnd = std::min(end, row + width);
            std::string shown = text.substr(row, rowEnd - row);
            while (!shown.empty() && shown.back() == ' ') shown.pop_back();
            copy += shown;
            if (rowEnd < end || fed) copy += '\n';
            row = rowEnd;
        } while (row < end);
        start = end + 1;
    }
    return copy;
}

// As editors, terminals' copy and mail clients leave it: a window wider
// than any line, which wraps none.
inline std::string withoutTrailingBlanks(const std::string& text) {
    return wrappedAt(text, text.size() + 1);
}

// As a terminal's copy of a block of its window leaves it: blanks after
// the text of every line, two of them, since a reader that strips only one
// would still read a copy with one.
inline std::string withBlanksAtLineEnds(const std::string& text) {
    std::string copy;
    for (const char c : text) {
        if (c == '\n') copy += "  ";
        copy += c;
    }
    return copy;
}

// Every line end, or every other one, as CR LF.
inline std::string withLineEnds(const std::string& text, std::size_t every) {
    std::string copy;
    std::size_t line = 0;
    for (const char c : text) {
        if (c == '\n' && line++ % every == 0) copy += '\r';
        copy += c;
    }
    return copy;
}

inline std::string withCrLf(const std::string& text) { return withLineEnds(text, 1); }

inline std::string withMixedLineEnds(const std::string& text) { return withLineEnds(text, 2); }

inline std::string withByteOrderMark(const std::string& text) { return "\xEF\xBB\xBF" + text; }

// A copy of the whole window: the shell's command line before, and its next
// prompt after.
inline std::string inTheShell(const std::string& text) {
    return "user@lab:~/graph-reversal$ ./build/graph-reversal\n" + text +
           "user@lab:~/graph-reversal$ ";
}

// All of the above at once.
inline std::string mangled(const std::string& text) {
    return withByteOrderMark(inTheShell(withMixedLineEnds(withoutTrailingBlanks(text))));
}

struct Copy {
    const char* name;
    std::string (*make)(const std::string&);
};

inline const std::vector<Copy>& copies() {
    static const std::vector<Copy> all{
        {"AsCopied", asCopied},
        {"WithoutTrailingBlanks", withoutTrailingBlanks},
        {"WithBlanksAtLineEnds", withBlanksAtLineEnds},
        {"WithCrLf", withCrLf},
        {"WithMixedLineEnds", withMixedLineEnds},
        {"WithByteOrderMark", withByteOrderMark},
        {"InTheShell", inTheShell},
        {"AllAtOnce", mangled},
    };
    return all;
}

}  // namespace steps

#endif
