// The Kattis package as one Zip archive, which DOMjudge imports.
#include <cstdint>

#include "packages/packages.h"

namespace pkg {
// A Zip archive of the files under the folder `dir` of the packages, stored uncompressed, every
// entry a regular file (DOMjudge imports only zip files, and would turn a link into the text of its
// target's path). Fixed times, so that the same files give the same archive.
std::string zipOf(const Files& all, const std::string& dir) {
  std::uint32_t table[256];
  for (std::uint32_t n = 0; n < 256; n++) {
    std::uint32_t c = n;
    for (int b = 0; b < 8; b++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  auto le = [](std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  constexpr std::uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
  std::string zip, central;
  std::uint32_t count = 0;
  for (const auto& [path, file] : all) {
    if (path.rfind(dir + "/", 0) != 0) continue;
    const std::string name = path.substr(dir.size() + 1), &data = file.bytes;
    count++;
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;
    const auto size = static_cast<std::uint32_t>(data.size()), offset = static_cast<std::uint32_t>(zip.size());
    const auto nameSize = static_cast<std::uint32_t>(name.size());
    le(zip, 0x04034b50, 4), le(zip, 20, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, 0, 2), le(zip, kDosDate, 2);
    le(zip, crc, 4), le(zip, size, 4), le(zip, size, 4), le(zip, nameSize, 2), le(zip, 0, 2);
    zip += name + data;
    le(central, 0x02014b50, 4), le(central, 0x0314, 2), le(central, 20, 2), le(central, 0, 2), le(central, 0, 2);
    le(central, 0, 2), le(central, kDosDate, 2), le(central, crc, 4), le(central, size, 4), le(central, size, 4);
    le(central, nameSize, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2), le(central, 0, 2);
    le(central, 0100644u << 16, 4), le(central, offset, 4);
    central += name;
  }
  const auto at = static_cast<std::uint32_t>(zip.size()), length = static_cast<std::uint32_t>(central.size());
  zip += central;
  le(zip, 0x06054b50, 4), le(zip, 0, 2), le(zip, 0, 2), le(zip, count, 2), le(zip, count, 2);
  le(zip, length, 4), le(zip, at, 4), le(zip, 0, 2);
  return zip;
}
}  // namespace pkg
