# Writes the public key the update fixtures are signed with (base64 of the
# .pub file, from FIXTURES' "pubkey") as a C++ header at OUTPUT.
file(READ "${FIXTURES}" _fixtures)
string(JSON _key GET "${_fixtures}" pubkey)
if(NOT _key MATCHES "^[A-Za-z0-9+/]+=*$")
  message(FATAL_ERROR "${FIXTURES}: the public key is not base64 text")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from the update fixtures: their throwaway public key.
#pragma once

namespace lv::test {

inline constexpr const char* kUpdateFixturesPubkey = \"${_key}\";

}  // namespace lv::test
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
