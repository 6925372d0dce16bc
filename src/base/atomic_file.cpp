#include "base/atomic_file.hpp"

#include <filesystem>
#include <string>

#include "base/crypto.hpp"
#include "base/file_calls.hpp"
#include "base/utf8_path.hpp"

namespace lv {
namespace {

namespace fs = std::filesystem;

using namespace file_calls;  // NOLINT(google-build-using-namespace): the few calls that differ by system

std::string random_suffix() {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (auto b : secure_random_bytes(8)) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

}  // namespace

Status write_file_atomically(const std::string& path, std::string_view contents) {
  const fs::path target = path_from_utf8(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  if (ec) return make_error("cannot create " + utf8_from_path(target.parent_path()) + ": " + ec.message());

  // A fixed temporary name can be taken in advance (by a link to another
  // file, say); a fresh random one, created exclusively, cannot.
  std::string tmp;
  Handle file = kNoFile;
  for (int attempt = 0; attempt < 8 && file == kNoFile; ++attempt) {
    tmp = path + "." + random_suffix() + ".tmp";
    file = create_new(tmp);
    if (file == kNoFile && !already_exists()) break;
  }
  if (file == kNoFile) return make_error("cannot write " + tmp + ": " + last_error());

  // On disk before it takes the old file's place: after a crash the file is
  // the old one or the new one.
  bool written = write_all(file, contents) && sync(file);
  std::string why = written ? std::string() : last_error();
  if (!close_file(file) && written) {
    written = false;
    why = last_error();
  }
  if (!written) {
    remove_file(tmp);
    return make_error("cannot write " + tmp + ": " + why);
  }
  if (!replace(tmp, path)) {
    why = last_error();
    remove_file(tmp);
    return make_error("cannot replace " + path + ": " + why);
  }
  return {};
}

}  // namespace lv
