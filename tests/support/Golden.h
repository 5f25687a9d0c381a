#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IFile;

namespace TestSupport {

// Writes a PNG through the engine's writer; pixels are 0xAABBGGRR values
// (bytes red, green, blue, alpha), rows top to bottom.
bool WritePng(const std::string& path, int w, int h, const std::vector<uint32_t>& rgbaTopDown);
// Decodes a PNG through the engine's reader: 0xAARRGGBB, rows top to bottom.
bool ReadPng(const std::string& path, int* w, int* h, std::vector<uint32_t>* pixels);
// The same from a file opened by the caller; without pixels, only the size.
bool ReadPng(IFile* file, int* w, int* h, std::vector<uint32_t>* pixels = nullptr);

// The pixels of a rectangle of the current GL frame, whose height is
// frameHeight: 0xAABBGGRR, rows top to bottom, (x, y) its top-left corner.
std::vector<uint32_t> ReadFrame(int x, int y, int w, int h, int frameHeight = 768);

// Compares a picture (0xAABBGGRR, rows top to bottom) with
// tests/<folder>/<name>.png within a per-channel tolerance, with at most a
// few pixels off at all. A missing golden is written and kept, except under
// CI=true or after a failure in the test, where it fails; delete a golden to
// take a picture that changed on purpose.
void ExpectMatchesGolden(const std::string& folder, const std::string& name, const std::vector<uint32_t>& pixels, int w,
                         int h, int tolerance = 8);
// Compares a text with tests/<folder>/<name>.txt, line by line, by the same
// rules as the pictures; a difference names the first few differing lines.
void ExpectMatchesGoldenText(const std::string& folder, const std::string& name, const std::string& text);

} // namespace TestSupport
