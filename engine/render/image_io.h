#pragma once
// Writing PNG pictures (photos, render-texture saves, test output).
//
// The writer filters every row with one cheap filter and compresses at a low level, in
// parallel strips for big pictures: a 768x1024 capture takes a few milliseconds instead of the
// ~65 ms of a default libpng write, for a file of about the same size. Pixels are straight
// RGBA, rows top first.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/texture/texture.h"

namespace vexel {

enum class PNGFilter { None = 0, Sub = 1, Up = 2, Paeth = 4 };  // PNG filter type bytes

struct PNGWriteOptions {
  int level = 4;                     // 1 (fastest) .. 9 (smallest)
  PNGFilter filter = PNGFilter::Up;  // applied to every row
  bool alpha = true;                 // false writes RGB (alpha dropped)
  // Big pictures are filtered and compressed in horizontal strips on this many threads
  // (0 = one per core, at most 8). Each strip ends on a byte boundary with an empty stored
  // block, so the strips join into one zlib stream; 1 compresses in one piece with libdeflate.
  int threads = 0;
};

// Encodes to memory. False only for an empty or inconsistent image.
bool encodePNG(const Image& straightRGBA, std::vector<uint8_t>& out, const PNGWriteOptions& options = {});
// Writes atomically (temporary file, then rename). False (logged) when the file cannot be written.
bool savePNG(const std::string& path, const Image& straightRGBA);
bool savePNG(const std::string& path, const Image& straightRGBA, const PNGWriteOptions& options);

// Premultiplied to straight alpha (for read-backs of render targets).
void unpremultiplyAlpha(Image& image);

}  // namespace vexel
