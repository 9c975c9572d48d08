// Word wrap, shared by the page's wrapped texts and the explanation of a
// failure.
#include "wizard/line_break.h"

#include "wizard/widget.h"

namespace {

constexpr int LINE_CAPACITY = WIDGET_TEXT_SIZE - 1;  // characters of one line

}  // namespace

void break_lines(const char* text, int width, const std::function<int(const char*)>& measure,
                 const std::function<void(const char*)>& emit) {
    if (text == nullptr || text[0] == '\0') return;

    char line[LINE_CAPACITY + 1] = {};
    int length = 0;
    int start = 0;  // index in text of the line's first character
    int i = 0;

    auto emit_line = [&]() {
        line[length] = '\0';
        emit(line);
        length = 0;
    };

    while (text[i] != '\0') {
        if (length < LINE_CAPACITY) {
            line[length++] = text[i];
            line[length] = '\0';
            if (measure(line) < width) {
                ++i;
                continue;
            }
            --length;
        }
        // text[i] does not fit; the line holds text[start .. i - 1].

        int space = -1;
        for (int p = i; p >= start; --p) {
            if (text[p] == ' ') {
                space = p;
                break;
            }
        }
        if (space >= 0) {
            length = space - start;
            i = space;
            while (text[i] == ' ') ++i;
        } else if (length == 0) {
            // Not even one character fits: it goes on a line by itself.
            line[0] = text[i];
            length = 1;
            ++i;
        }
        // else: no space to cut at; the line ends before text[i].
        emit_line();
        start = i;
    }
    if (length > 0) emit_line();
}

std::vector<std::string> fit_paragraphs(const std::vector<std::string>& paragraphs, int width,
                                        int max_lines,
                                        const std::function<int(const char*)>& measure,
                                        std::vector<int>* paragraph_of) {
    std::vector<std::vector<std::string>> broken;
    std::vector<int> source;  // the paragraph each entry of broken comes from
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        std::vector<std::string> lines;
        break_lines(paragraphs[i].c_str(), width, measure,
                    [&](const char* line) { lines.emplace_back(line); });
        if (lines.empty()) continue;
        broken.push_back(std::move(lines));
        source.push_back(static_cast<int>(i));
    }
    size_t text_lines = 0;
    for (const std::vector<std::string>& lines : broken) text_lines += lines.size();
    const size_t room = max_lines > 0 ? static_cast<size_t>(max_lines) : 0;
    const bool spaced = !broken.empty() && text_lines + broken.size() - 1 <= room;

    // Shortened from the longest paragraph, so each keeps what it can.
    std::vector<bool> shortened(broken.size(), false);
    while (text_lines > room) {
        size_t longest = 0;
        for (size_t p = 1; p < broken.size(); ++p)
            if (broken[p].size() > broken[longest].size()) longest = p;
        if (broken[longest].size() <= 1) break;
        broken[longest].pop_back();
        shortened[longest] = true;
        --text_lines;
    }
    for (size_t p = 0; p < broken.size(); ++p) {
        if (!shortened[p]) continue;
        std::string& last = broken[p].back();
        while (!last.empty() && measure((last + "...").c_str()) >= width) last.pop_back();
        last += "...";
    }

    std::vector<std::string> fitted;
    std::vector<int> from;
    for (size_t p = 0; p < broken.size(); ++p) {
        if (spaced && p > 0) {
            fitted.emplace_back();
            from.push_back(-1);
        }
        for (const std::string& line : broken[p]) {
            fitted.push_back(line);
            from.push_back(source[p]);
        }
    }
    // Paragraphs of a line each that still do not fit: the first ones stay.
    if (fitted.size() > room) {
        fitted.resize(room);
        from.resize(room);
    }
    if (paragraph_of != nullptr) *paragraph_of = std::move(from);
    return fitted;
}
