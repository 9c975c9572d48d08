// Word wrap: a text cut into lines that each stay narrower than a width.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Calls emit with each line of text, in order, for lines narrower than
// width as measure tells a line's width. A line ends at the last space
// before the character that would make it as wide as width or wider (that
// space and those after it go); a word wider than the whole width is cut
// where it stops fitting, a character wider than the width gets a line of
// its own, and a line never holds more than 199 characters, so wrapping
// always ends. An empty text makes no line.
void break_lines(const char* text, int width, const std::function<int(const char*)>& measure,
                 const std::function<void(const char*)>& emit);

// Paragraphs broken into lines for a room of max_lines lines: an empty line
// between two paragraphs when all of it fits, none when only the text
// does; when even that is too much, the paragraph with the most lines loses
// its last line, again and again, and the last line it keeps ends in
// "...". Never more than max_lines lines, however few that is. With
// paragraph_of, each line's paragraph (an index into paragraphs; -1 for the
// empty lines between them) is stored there too.
std::vector<std::string> fit_paragraphs(const std::vector<std::string>& paragraphs, int width,
                                        int max_lines,
                                        const std::function<int(const char*)>& measure,
                                        std::vector<int>* paragraph_of = nullptr);
