// Numbers as text that reads back as the same number, for files that are
// saved, loaded and saved again: six significant digits (a stream's own
// form, which older readers know) where they are exact, more only where
// they are needed (at most 9 for a float, 17 for a double).
#ifndef KEST_UTILS_STRING_FLOATTEXT_H
#define KEST_UTILS_STRING_FLOATTEXT_H

#include <string>

namespace kest {

std::string FloatToText(float value);
std::string FloatToText(double value);

} // namespace kest

#endif
