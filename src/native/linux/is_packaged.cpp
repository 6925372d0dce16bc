// No Windows app packages here.
#include "native/is_packaged.hpp"

namespace lv::native {

bool is_packaged() { return false; }

}  // namespace lv::native
