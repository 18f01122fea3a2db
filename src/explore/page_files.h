// The page's files, embedded in the program when it is built, so that the
// explorer works offline and reads nothing from disk.
#pragma once

#include <span>
#include <string_view>

struct page_file {
  std::string_view path;  // "/explorer.js"
  std::string_view content_type;
  std::string_view body;
};

// All of them; generated from the files of src/explore/page.
std::span<const page_file> embedded_files();

// The file served at path, "/" being /index.html; nullptr for none.
const page_file* find_page_file(std::string_view path);
