#pragma once
// Writing an Image to a PNG file (sprite sheets for review, screenshots of generated art).
#include <string>

#include "content/content_types.hpp"

namespace tw::content {

// Writes `img` as an RGBA PNG. Returns false (and logs a warning) when the image is empty or
// malformed, or the file cannot be written.
bool write_png(const Image& img, const std::string& path);

}  // namespace tw::content
