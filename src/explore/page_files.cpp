/*
 * Compares paths exactly and in order, and returns a pointer into the embedded table itself, not
 * to a copy.
 */
#include "explore/page_files.h"

#include <algorithm>

const page_file* find_page_file(std::string_view path) {
  if (path == "/") path = "/index.html";
  const auto files = embedded_files();
  const auto found = std::find_if(files.begin(), files.end(),
                                  [path](const page_file& f) { return f.path == path; });
  return found == files.end() ? nullptr : &*found;
}
