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
  // Big pictures are filtered and compressed in horizontal strips, each ending on a byte
  // boundary with an empty stored block, so the strips join into one zlib stream. The strips
  // change the compressed bytes, so their layout depends only on the picture and this number,
  // never on the machine: 0 = the default layout (8 strips), N = up to N strips; either way
  // a strip holds at least 128 KB of filtered rows, and a picture too small for two strips
  // is compressed in one piece with libdeflate (as is strips = 1).
  int strips = 0;
  // Threads that work through the strips: 0 = the CPUs this process may run on (its affinity
  // mask), never more than the strips. Any value gives the same bytes.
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
