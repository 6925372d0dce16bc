// Throwaway signing keys made with the `minisign` tool, for update fixtures.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "base/base64.hpp"

namespace lv::test {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// Wraps text in single quotes and turns each quote into '\'' (close, escaped quote, reopen). For
// example, it's becomes 'it'\''s'.
inline std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Redirecting all three streams keeps the tool from prompting or writing into test output. A
// failed system call, a signal or a non-zero exit all throw.
inline void run_or_throw(const std::string& command) {
  const int rc = std::system((command + " >/dev/null 2>&1 </dev/null").c_str());
  if (rc == -1 || !WIFEXITED(rc) || WEXITSTATUS(rc) != 0) throw std::runtime_error("command failed: " + command);
}

class MinisignKey {
 public:
  // mkdtemp rewrites the XXXXXX in place, so pattern then names the new directory. -W leaves the
  // secret key without a password, so signing never prompts.
  MinisignKey() {
    char pattern[] = "/tmp/lv-minisign-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    run_or_throw("minisign -G -W -p " + shell_quote((dir_ / "key.pub").string()) + " -s " +
                 shell_quote((dir_ / "key.sec").string()));
  }
  // The error_code overload keeps the destructor from throwing.
  ~MinisignKey() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  MinisignKey(const MinisignKey&) = delete;
  MinisignKey& operator=(const MinisignKey&) = delete;

  // The text of the ".pub" file, and its base64 as the configuration holds it.
  std::string public_key_file() const { return read_file(dir_ / "key.pub"); }
  // Base64 of the whole .pub text, not just its key line.
  std::string public_key_base64() const { return base64_encode(as_bytes(public_key_file())); }

  // The ".minisig" text for `data`, prehashed unless `legacy`.
  std::string sign(const std::string& data, const std::string& trusted_comment, bool legacy = false) const {
    // Each call overwrites the same two files in dir_, so calls on one key must not overlap.
    const auto message = dir_ / "message";
    const auto signature = dir_ / "message.minisig";
    write_file(message, data);
    run_or_throw(std::string("minisign -S") + (legacy ? " -l" : "") + " -s " + shell_quote((dir_ / "key.sec").string()) +
                 " -m " + shell_quote(message.string()) + " -x " + shell_quote(signature.string()) + " -t " +
                 shell_quote(trusted_comment));
    return read_file(signature);
  }
  // The signature file's full text as base64, in the form the manifest's signature field holds.
  std::string sign_base64(const std::string& data, const std::string& trusted_comment, bool legacy = false) const {
    return base64_encode(as_bytes(sign(data, trusted_comment, legacy)));
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace lv::test
