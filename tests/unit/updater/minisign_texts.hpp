// Verifying a minisign signature given as the texts of its files.
#pragma once

#include <string>

#include "base/base64.hpp"
#include "updater/minisign.hpp"

namespace lv::updater {

inline Result<std::string> verify_texts(const MinisignPublicKey& key, const std::string& signature_file,
                                        const std::string& message) {
  auto signature = parse_minisign_signature(signature_file);
  if (!signature) return signature.error();
  return verify_minisign(key, *signature, as_bytes(message));
}

}  // namespace lv::updater
