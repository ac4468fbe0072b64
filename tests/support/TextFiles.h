#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tembrel::test {

// A file's bytes as text (empty when it cannot be read).
inline std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces a file's bytes with the text.
inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

}  // namespace tembrel::test
